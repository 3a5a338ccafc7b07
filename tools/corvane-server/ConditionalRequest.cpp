/*
 * Judges a request's validator headers against the file's current ETag and modification time.
 * Evaluate works in a fixed order: checks that can end in 412, then those that give 304, and last
 * whether the range may be honoured. In the first two steps a tag header that is present hides its
 * date counterpart, even if the tag does not decide the outcome. The tag helpers return views into
 * the header strings, which must outlive them.
 */
#include "tools/corvane-server/ConditionalRequest.h"

#include "tools/corvane-server/HttpDate.h"

#include <string_view>
#include <vector>

namespace corvane::server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Tags(std::string_view list) {
  std::vector<std::string_view> tags;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string_view tag = Trim(list.substr(start, comma == std::string_view::npos ? list.npos : comma - start));
    if (!tag.empty()) tags.push_back(tag);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return tags;
}

// Strips only the listed tag, so W/"a" from a client matches an etag passed as "a".
std::string_view Opaque(std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; }

// If-Match wants strong comparison: a weak tag never matches.
bool StrongMatch(std::string_view list, const std::string& etag) {
  for (const auto tag : Tags(list)) {
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

bool WeakMatch(std::string_view list, const std::string& etag) {
  for (const auto tag : Tags(list)) {
    if (tag == "*" || Opaque(tag) == etag) return true;
  }
  return false;
}

}  // namespace

ConditionalRequest::Outcome ConditionalRequest::Evaluate(const std::string& etag, std::time_t modified,
                                                         std::time_t now) const {
  if (ifMatch) {
    if (!StrongMatch(*ifMatch, etag)) return Outcome::PreconditionFailed;
  } else if (ifUnmodifiedSince) {
    const auto since = HttpDate::Parse(*ifUnmodifiedSince);
    // A date that does not parse skips the check instead of failing it.
    if (since && modified > *since) return Outcome::PreconditionFailed;
  }
  if (ifNoneMatch) {
    if (WeakMatch(*ifNoneMatch, etag)) return Outcome::NotModified;
  } else if (ifModifiedSince) {
    const auto since = HttpDate::Parse(*ifModifiedSince);
    if (since && modified <= *since) return Outcome::NotModified;
  }
  if (!hasRange) return Outcome::Full;
  if (!ifRange) return Outcome::Range;
  const std::string_view validator = Trim(*ifRange);
  if (validator.empty()) return Outcome::Full;  // names no validator: nothing to resume against
  if (validator.starts_with("\"") || validator.starts_with("W/")) {
    return validator == etag ? Outcome::Range : Outcome::Full;
  }
  const auto date = HttpDate::Parse(validator);
  // With modified 100 and now 100 the file could still change within that second, so the answer is
  // full; from now 101 on the range is honoured.
  const bool strongDate = modified + 1 <= now;
  return date && *date == modified && strongDate ? Outcome::Range : Outcome::Full;
}

}  // namespace corvane::server
