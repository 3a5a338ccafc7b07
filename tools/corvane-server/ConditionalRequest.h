#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace corvane::server {

// The validator headers of a GET or HEAD, judged against the file's current
// validators. Decides between a full answer, a part (Range honoured), 304
// and 412, so a client resuming a download gets the rest of the same file
// or the whole new one, never a mix.
struct ConditionalRequest {
  std::optional<std::string> ifMatch{};
  std::optional<std::string> ifNoneMatch{};
  std::optional<std::string> ifModifiedSince{};
  std::optional<std::string> ifUnmodifiedSince{};
  std::optional<std::string> ifRange{};
  bool hasRange = false;

  enum class Outcome {
    Full,                // 200, everything
    Range,               // honour the Range header
    NotModified,         // 304
    PreconditionFailed,  // 412
  };

  // now: the current time, so a date validator is trusted only once the file
  // is at least a second older than it (within its second it is weak).
  Outcome Evaluate(const std::string& etag, std::time_t modified, std::time_t now) const;
};

}  // namespace corvane::server
