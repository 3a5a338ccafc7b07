#include "host/luahost/LuaPackMap.h"

#include <array>
#include <charconv>
#include <limits>

namespace Corvane {
namespace {

constexpr std::size_t kFields = 3;
// Enough to tell "three fields" from "more than three" without a list.
using Fields = std::array<std::string_view, kFields + 1>;

// Splits by "|", dropping empty fields; returns how many fields there were.
std::size_t SplitFields(std::string_view line, Fields& out) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) bar = line.size();
    if (bar > start) {
      if (count < out.size()) out[count] = line.substr(start, bar - start);
      ++count;
    }
    start = bar + 1;
  }
  return count;
}

// Quoted and cut short, so a binary blob pasted into a map stays readable.
std::string Shown(std::string_view field) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"" + std::string(field.substr(0, kShown));
  if (field.size() > kShown) out += "...";
  return out + "\"";
}

// A decimal 32-bit integer: digits only, 0 to 2147483647.
bool ReadNumber(std::string_view field, const char* what, std::uint32_t& out, std::string& problem) {
  if (field.starts_with('-')) {
    problem = std::string(what) + " is negative: " + Shown(field);
    return false;
  }
  std::uint64_t value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, ec] = std::from_chars(field.data(), end, value);
  if (ec == std::errc::result_out_of_range ||
      (ec == std::errc() && stop == end && value > std::uint64_t{std::numeric_limits<std::int32_t>::max()})) {
    problem = std::string(what) + " does not fit 32 bits: " + Shown(field);
    return false;
  }
  if (ec != std::errc() || stop != end) {
    problem = std::string(what) + " is not a number: " + Shown(field);
    return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

LuaPackMap LuaPackMap::Parse(std::string_view text) {
  LuaPackMap map;
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  const std::string_view separator = crlf ? std::string_view("\r\n") : std::string_view("\n");
  std::size_t number = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find(separator, start);
    if (stop == std::string_view::npos) stop = text.size();
    if (stop > start) map.ParseLine(text.substr(start, stop - start), number);
    start = stop + separator.size();
    ++number;
  }
  return map;
}

void LuaPackMap::ParseLine(std::string_view line, std::size_t number) {
  Fields fields;
  const std::size_t count = SplitFields(line, fields);
  if (count != kFields) {
    problems_.push_back({number, "expected name|offset|length, found " + std::to_string(count) +
                                     (count == 1 ? " field" : " fields")});
    return;
  }
  Entry entry{.name = fields[0], .line = number};
  std::string problem;
  if (!ReadNumber(fields[1], "offset", entry.offset, problem) ||
      !ReadNumber(fields[2], "length", entry.length, problem)) {
    problems_.push_back({number, std::move(problem)});
    return;
  }
  entries_.push_back(entry);
}

}  // namespace Corvane
