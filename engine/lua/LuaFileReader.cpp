#include "engine/lua/LuaFileReader.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Not owned: whoever installs a reader keeps it alive, and its destructor resets this.
LuaFileReader* gCurrent = nullptr;

// Only regular files are scripts: a folder opens as a stream but its first
// read throws, and a missing file is the next search path's turn.
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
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
