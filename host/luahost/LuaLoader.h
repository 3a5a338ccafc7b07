#pragma once

#include <string>
#include <vector>

#include "engine/lua/LuaFileReader.h"

namespace Corvane {

class ILuaScriptSource;

// The runtime's file reader; constructing one makes it the binding layer's
// current reader. Debug mode (and, in UI-check mode, scripts whose name
// begins with "config") reads loose files through the runtime's search
// paths; everything else comes from the Lua cache of the script source,
// deciphered when it carries the cipher's head tag.
class LuaLoader final : public engine::LuaFileReader {
 public:
  explicit LuaLoader(ILuaScriptSource& source);
  ~LuaLoader() override;

  // The runtime's search paths, once the runtime exists.
  void SetSearchPaths(const std::vector<std::string>* paths) noexcept { searchPaths_ = paths; }

  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view fileName) override;

 private:
  std::optional<std::vector<std::uint8_t>> ReadLoose(std::string_view fileName) const;

  ILuaScriptSource& source_;
  const std::vector<std::string>* searchPaths_ = nullptr;
};

}  // namespace Corvane
