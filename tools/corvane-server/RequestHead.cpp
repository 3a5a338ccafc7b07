/*
 * Scans the raw head line by line for a named field whose value is blank, working on views without
 * copying.
 */
#include "tools/corvane-server/RequestHead.h"

namespace corvane::server {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsBlank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

bool RequestHead::HasEmptyField(std::string_view head, std::string_view name) {
  // The first line is the request line; the head ends at the empty line.
  size_t start = head.find('\n');
  // Here start is the newline that ended the previous line; a head without one, or with nothing
  // after it, has no fields.
  while (start != std::string_view::npos && start + 1 < head.size()) {
    ++start;
    const size_t end = head.find('\n', start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return false;
    const size_t colon = line.find(':');
    // The name must reach right up to the colon: "if-range: \t" matches If-Range, "If-Range : "
    // does not.
    if (colon != std::string_view::npos && SameLetters(line.substr(0, colon), name) && IsBlank(line.substr(colon + 1))) {
      return true;
    }
    start = end;
  }
  return false;
}

}  // namespace corvane::server
