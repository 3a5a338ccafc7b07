/*
 * Turns a Range header into a first and last byte, or into a verdict that no part can be sent.
 * Text that does not parse yields Whole, while a well-formed range that no byte of the content can
 * meet yields Unsatisfiable. Both of these leave the positions at 0, so kind has to be read before
 * them.
 */
#include "tools/corvane-server/ByteRange.h"

#include <charconv>
#include <optional>

namespace corvane::server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Takes digits only: a sign, trailing text or a value beyond 64 bits gives nullopt.
std::optional<uint64_t> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRange ByteRange::Parse(std::string_view header, uint64_t size) {
  ByteRange whole;
  header = Trim(header);
  if (!header.starts_with("bytes=")) return whole;
  const std::string_view ranges = Trim(header.substr(6));
  if (ranges.find(',') != std::string_view::npos) return whole;
  const auto dash = ranges.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view from = Trim(ranges.substr(0, dash));
  const std::string_view to = Trim(ranges.substr(dash + 1));

  ByteRange range;
  range.kind = Kind::Part;
  if (from.empty()) {
    // Suffix: the last n bytes.
    const auto count = Number(to);
    if (!count) return whole;
    if (*count == 0 || size == 0) return ByteRange{Kind::Unsatisfiable, 0, 0};
    // With size 1000, "bytes=-200" gives 800 to 999, and "bytes=-5000" gives 0 to 999, still as a
    // Part.
    range.first = *count >= size ? 0 : size - *count;
    range.last = size - 1;
    return range;
  }
  const auto first = Number(from);
  if (!first) return whole;
  std::optional<uint64_t> last;
  if (!to.empty()) {
    last = Number(to);
    if (!last || *last < *first) return whole;
  }
  // Empty content also ends here, so size - 1 below cannot wrap. With size 1000, "bytes=900-5000"
  // is cut to 900 to 999.
  if (*first >= size) return ByteRange{Kind::Unsatisfiable, 0, 0};
  range.first = *first;
  range.last = last && *last < size ? *last : size - 1;
  return range;
}

}  // namespace corvane::server
