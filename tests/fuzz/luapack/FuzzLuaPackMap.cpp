// Feeds a random map and data blob to the script-pack reader. The first two
// bytes tell where the map ends and the data begins. Besides crashes and
// sanitizer reports it checks what the reader promises: a refused pair
// leaves the dictionary as it was, an accepted one holds exactly the bytes
// its first entry of each name points at, and bad lines come in line order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "host/luahost/LuaPackMap.h"
#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaScriptName.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "lua pack reader: %s\n", what);
  std::abort();
}

const std::string kKept = "kept.before.lua.bytes";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>(size - 2, bytes[0] | (bytes[1] << 8));
  const std::string_view map(reinterpret_cast<const char*>(bytes + 2), split);
  const std::span<const std::uint8_t> data(bytes + 2 + split, size - 2 - split);

  Corvane::LuaDictionary scripts;
  scripts.emplace(kKept, std::vector<std::uint8_t>{1, 2, 3});
  const Corvane::LuaPackReport report = Corvane::LuaPackReader::Read(map, data, scripts);
  for (std::size_t i = 1; i < report.badLines.size(); ++i) {
    if (report.badLines[i].line < report.badLines[i - 1].line) Broken("bad lines out of order");
  }
  if (!report.ok) {
    if (report.error.empty()) Broken("refused without a reason");
    if (scripts.size() != 1 || scripts.at(kKept) != std::vector<std::uint8_t>{1, 2, 3}) {
      Broken("a refused pair changed the dictionary");
    }
    return 0;
  }
  if (scripts.size() != report.added + 1) Broken("added count does not match the dictionary");
  // Every first entry of a name holds its own bytes; the earlier entry kept its value.
  std::set<std::string> seen{kKept};
  const Corvane::LuaPackMap parsed = Corvane::LuaPackMap::Parse(map);
  for (const Corvane::LuaPackMap::Entry& entry : parsed.entries()) {
    if (entry.end() > data.size()) continue;
    const std::string name = Corvane::LuaScriptName::Normalise(entry.name);
    if (!seen.insert(name).second) continue;
    const std::vector<std::uint8_t>& stored = scripts.at(name);
    if (stored.size() != entry.length || !std::equal(stored.begin(), stored.end(), data.begin() + entry.offset)) {
      Broken("stored bytes differ from the data");
    }
  }
  if (scripts.at(kKept) != std::vector<std::uint8_t>{1, 2, 3}) Broken("an earlier entry was replaced");
  return 0;
}
