#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/luahost/ILuaScriptSource.h"

namespace Corvane {

// The stand-in for the asset manager's Lua cache: scripts are loose files,
// read from the package's StreamingAssets/Lua and then the runtime's search
// paths. There are no packs: the built-in read answers "not read" and the
// pack loads finish at once with nothing to add, so the Lua host goes
// straight on to start the runtime.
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

  // The package's loose-script folder: streaming assets path + "/Lua".
  static std::string PackageLuaFolder();

 private:
  static engine::Ref<LuaPackOperation> Finished(bool succeeded);
  PathList searchPaths_;
};

}  // namespace Corvane
