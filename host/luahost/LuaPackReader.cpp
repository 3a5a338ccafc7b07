#include "host/luahost/LuaPackReader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/luahost/LuaScriptName.h"

namespace Corvane {
namespace {

LuaPackReport Refused(std::string error, std::vector<LuaPackLineProblem> badLines = {}) {
  LuaPackReport report;
  report.error = std::move(error);
  report.badLines = std::move(badLines);
  return report;
}

std::string PastTheData(const LuaPackMap::Entry& entry, std::size_t dataSize) {
  return "entry ends at byte " + std::to_string(entry.end()) + ", past the end of the data (" +
         std::to_string(dataSize) + " bytes)";
}

// The entries that lie inside the data; the others join the bad lines.
std::vector<const LuaPackMap::Entry*> InsideTheData(const LuaPackMap& parsed, std::size_t dataSize,
                                                    std::vector<LuaPackLineProblem>& badLines) {
  std::vector<const LuaPackMap::Entry*> usable;
  usable.reserve(parsed.entries().size());
  for (const LuaPackMap::Entry& entry : parsed.entries()) {
    if (entry.end() <= dataSize) {
      usable.push_back(&entry);
    } else {
      badLines.push_back({entry.line, PastTheData(entry, dataSize)});
    }
  }
  return usable;
}

// Adds the entries whose names `into` lacks, first entry first.
void Insert(const std::vector<const LuaPackMap::Entry*>& usable, std::span<const std::uint8_t> data,
            LuaDictionary& into, LuaPackReport& report) {
  into.reserve(into.size() + usable.size());
  // Names first, bytes after: the table's nodes then sit together instead of
  // one between every two scripts, which keeps the inserts' bucket walks in cache.
  std::vector<std::pair<const LuaPackMap::Entry*, std::vector<std::uint8_t>*>> fills;
  fills.reserve(usable.size());
  for (const LuaPackMap::Entry* entry : usable) {
    auto [at, added] = into.try_emplace(LuaScriptName::Normalise(entry->name));
    if (added) {
      fills.emplace_back(entry, &at->second);
    } else {
      report.duplicates.push_back(at->first);
    }
  }
  for (const auto& [entry, bytes] : fills) {
    const std::uint8_t* from = data.data() + entry->offset;
    bytes->assign(from, from + entry->length);
  }
  report.added = fills.size();
}

// Whole file, or nullopt when it cannot be opened.
template <class Bytes>
std::optional<Bytes> Slurp(const std::filesystem::path& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  Bytes out;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) out.insert(out.end(), buffer, buffer + n);
  if (std::ferror(file.get())) return std::nullopt;
  return out;
}

}  // namespace

LuaPackReport LuaPackReader::Read(std::optional<std::string_view> map,
                                  std::optional<std::span<const std::uint8_t>> data, LuaDictionary& into) {
  if (!map) return Refused("the map is missing");
  if (!data) return Refused("the data is missing");
  const LuaPackMap parsed = LuaPackMap::Parse(*map);
  std::vector<LuaPackLineProblem> badLines = parsed.problems();
  if (parsed.empty()) {
    std::string error = badLines.empty() ? "the map is empty" : "the map has no usable line";
    return Refused(std::move(error), std::move(badLines));
  }
  // Packs are written in map order, so the last entry ends where the data
  // does; past the data it means the file was cut short. (It also means the
  // usable entries below are never none.)
  const LuaPackMap::Entry& last = parsed.entries().back();
  if (last.end() > data->size()) {
    return Refused("the data is truncated: the map's last entry ends at byte " + std::to_string(last.end()) +
                       " but the data has " + std::to_string(data->size()) + " bytes",
                   std::move(badLines));
  }
  const std::vector<const LuaPackMap::Entry*> usable = InsideTheData(parsed, data->size(), badLines);
  LuaPackReport report;
  report.ok = true;
  Insert(usable, *data, into, report);
  // Bad lines in line order, whichever check found them.
  std::stable_sort(badLines.begin(), badLines.end(),
            [](const LuaPackLineProblem& a, const LuaPackLineProblem& b) { return a.line < b.line; });
  report.badLines = std::move(badLines);
  return report;
}

LuaPackReport LuaPackReader::ReadFiles(const std::filesystem::path& map, const std::filesystem::path& data,
                                       LuaDictionary& into) {
  const std::optional<std::string> mapText = Slurp<std::string>(map);
  if (!mapText) return Refused("the map is missing: " + map.string());
  const std::optional<std::vector<std::uint8_t>> dataBytes = Slurp<std::vector<std::uint8_t>>(data);
  if (!dataBytes) return Refused("the data is missing: " + data.string());
  return Read(std::string_view(*mapText), std::span<const std::uint8_t>(*dataBytes), into);
}

}  // namespace Corvane
