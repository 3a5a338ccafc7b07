#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/luahost/ILuaScriptSource.h"

namespace Corvane {

// Loose script files, read from the package's StreamingAssets/Lua and then
// the runtime's search paths: what debug mode reads. It also stands in for
// the asset manager when none is installed (host libraries used on their
// own): there are no packs, the built-in read answers "not read" and the
// pack loads finish at once with nothing to add. As a script source it
// serves only in debug mode; a release run reads scripts only from a Lua cache.
class SearchPathScriptSource final : public ILuaScriptSource {
 public:
  using PathList = std::function<std::vector<std::string>()>;
  explicit SearchPathScriptSource(PathList searchPaths) : searchPaths_(std::move(searchPaths)) {}

  void LoadLuaUpdateData() override {}
  bool IsMinLuaData() override;
  engine::Ref<LuaPackOperation> ReadBuiltInPacks() override;
  engine::Ref<LuaPackOperation> LoadLuaDataAsync() override;
  engine::Ref<LuaPackOperation> LoadLuaDataAsyncByOld() override;
  std::size_t LuaCacheCount() const override { return 0; }
  std::optional<std::vector<std::uint8_t>> GetLuaCache(std::string_view luapath) override;
  // The loose file `luapath` (relative, never leaving its root), in any mode.
  std::optional<std::vector<std::uint8_t>> ReadLoose(std::string_view luapath) const;

  // The package's loose-script folder: streaming assets path + "/Lua".
  static std::string PackageLuaFolder();

 private:
  static engine::Ref<LuaPackOperation> Finished(bool succeeded);
  PathList searchPaths_;
};

}  // namespace Corvane
