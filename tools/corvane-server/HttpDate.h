#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::server {

// HTTP dates in the one format servers send ("Sun, 06 Nov 1994 08:49:37 GMT").
class HttpDate {
 public:
  HttpDate() = delete;
  static std::string Format(std::time_t seconds);
  // Older date formats are not understood; callers treat them as absent.
  static std::optional<std::time_t> Parse(std::string_view text);
};

}  // namespace corvane::server
