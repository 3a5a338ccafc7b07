#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Reads script files for the Lua layer. Every script load goes through the
// current reader: require of Lua modules, dofile, loadfile and
// LuaState::RunFile. `name` is relative to the search paths, with "/"
// separators and the ".lua" extension ("game/main.lua" for require
// "game.main"). Without a current reader each state reads from its search
// paths on disk (SearchPathReader).
class LuaFileReader {
 public:
  virtual ~LuaFileReader();

  virtual std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view name) = 0;

  // The reader every state uses, or nullptr. Not owned; a reader that is
  // current clears itself when destroyed.
  static LuaFileReader* Current();
  static void SetCurrent(LuaFileReader* reader);
};

// Reads `name` below each search path in order, then `name` itself.
class SearchPathReader final : public LuaFileReader {
 public:
  explicit SearchPathReader(const std::vector<std::string>& paths) : paths_(paths) {}
  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view name) override;

 private:
  const std::vector<std::string>& paths_;
};

}  // namespace engine
