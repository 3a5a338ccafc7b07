#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/lua/LuaFileReader.h"

namespace Corvane {

class ILuaScriptSource;

// The runtime's file reader; constructing one makes it the binding layer's
// current reader. Debug mode (and, in UI-check mode, scripts whose name
// begins with "config") reads loose files; everything else comes from the
// Lua cache of the script source, deciphered when it carries the cipher's
// head tag.
class LuaLoader final : public engine::LuaFileReader {
 public:
  // Asked on every read, so the source may come into being after the reader.
  using SourceFn = std::function<ILuaScriptSource&()>;
  using LooseReader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>;

  explicit LuaLoader(ILuaScriptSource& source);
  explicit LuaLoader(SourceFn source);
  ~LuaLoader() override;

  // The runtime's search paths, once the runtime exists.
  void SetSearchPaths(const std::vector<std::string>* paths) noexcept { searchPaths_ = paths; }
  // Where loose files come from; without one, the search paths.
  void SetLooseReader(LooseReader reader) { looseReader_ = std::move(reader); }

  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view fileName) override;

 private:
  std::optional<std::vector<std::uint8_t>> ReadLoose(std::string_view fileName) const;

  SourceFn source_;
  LooseReader looseReader_;
  const std::vector<std::string>* searchPaths_ = nullptr;
};

}  // namespace Corvane
