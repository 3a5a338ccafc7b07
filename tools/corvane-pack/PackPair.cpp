/*
 * Loads both halves of a pair into memory, lets the host's reader judge them, then parses the map
 * again to list the entries with their own names. The dictionary the reader fills is dropped; only
 * its report is kept. The entries view the map text held by the same object, so that text must not
 * change while they are in use.
 */
#include "tools/corvane-pack/PackPair.h"

#include <fstream>
#include <iterator>
#include <set>

#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaScriptName.h"

namespace corvane::pack {
namespace {

template <class Bytes>
bool Slurp(const std::filesystem::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::unique_ptr<PackPair> PackPair::Open(const std::filesystem::path& map, const std::filesystem::path& data,
                                         std::string& error) {
  std::unique_ptr<PackPair> pair(new PackPair());
  if (!std::filesystem::is_regular_file(map) || !Slurp(map, pair->mapText_)) {
    error = "the map is missing: " + map.string();
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(data) || !Slurp(data, pair->data_)) {
    error = "the data is missing: " + data.string();
    return nullptr;
  }
  Corvane::LuaDictionary scripts;
  pair->report_ = Corvane::LuaPackReader::Read(std::string_view(pair->mapText_),
                                               std::span<const std::uint8_t>(pair->data_), scripts);
  if (!pair->report_.ok) {
    error = pair->report_.error;
    return pair;  // the caller may still want the bad lines
  }
  std::set<std::string, std::less<>> seen;
  const Corvane::LuaPackMap parsed = Corvane::LuaPackMap::Parse(pair->mapText_);
  for (const Corvane::LuaPackMap::Entry& entry : parsed.entries()) {
    // Tested before the name is recorded, so an entry outside the data does not block a later good
    // one of the same name. With 100 bytes of data, offset 90 and length 10 is kept, length 11 is
    // not.
    if (entry.end() > pair->data_.size()) continue;
    if (!seen.insert(Corvane::LuaScriptName::Normalise(entry.name)).second) continue;
    pair->entries_.push_back(entry);
  }
  return pair;
}

// Does no range check: pass entries from entries(), which Open has already held against the data
// size.
std::vector<std::uint8_t> PackPair::Bytes(const Corvane::LuaPackMap::Entry& entry) const {
  const auto from = data_.begin() + entry.offset;
  return std::vector<std::uint8_t>(from, from + entry.length);
}

}  // namespace corvane::pack
