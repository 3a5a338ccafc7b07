#pragma once

#include <string_view>

namespace corvane::server {

// Looks at a request head as the client sent it ("GET / HTTP/1.1\r\n"
// fields "\r\n\r\n"), for what the HTTP library's parsed headers lose.
class RequestHead {
 public:
  RequestHead() = delete;
  // A field `name` (any case) is present with an empty value (blanks only);
  // the library drops such fields, but "If-Range:" must still refuse the range.
  static bool HasEmptyField(std::string_view head, std::string_view name);
};

}  // namespace corvane::server
