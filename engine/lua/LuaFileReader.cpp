/*
 * Supplies script bytes from disk and keeps the one process-wide reader that replaces the disk
 * lookup when set. A reader is installed through SetCurrent and found through Current; the
 * destructor uninstalls it, so the shared pointer does not outlive the object it names. An empty
 * optional means that nothing could be opened, which is distinct from a file with no bytes.
 */
#include "engine/lua/LuaFileReader.h"

#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Not owned: whoever installs a reader keeps it alive, and its destructor resets this.
LuaFileReader* gCurrent = nullptr;

// Binary mode keeps the bytes exactly as stored, with no newline translation. An empty file gives
// an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

LuaFileReader::~LuaFileReader() {
  // The comparison matters: destroying a reader that is not installed must leave the installed one
  // in place.
  if (gCurrent == this) gCurrent = nullptr;
}

LuaFileReader* LuaFileReader::Current() { return gCurrent; }

void LuaFileReader::SetCurrent(LuaFileReader* reader) { gCurrent = reader; }

// With paths {"a", "b"} and name "game/main.lua" this tries a/game/main.lua, b/game/main.lua, then
// game/main.lua. The first one that opens wins, so earlier paths shadow later ones.
std::optional<std::vector<std::uint8_t>> SearchPathReader::ReadFile(std::string_view name) {
  const std::string file(name);
  for (const std::string& dir : paths_) {
    // Tests the optional and not the size, so an empty file still ends the search.
    if (auto bytes = ReadWhole(dir + "/" + file)) return bytes;
  }
  return ReadWhole(file);
}

}  // namespace engine
