#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::server {

// A "Range" request header resolved against the size of the content.
struct ByteRange {
  enum class Kind {
    Whole,          // no usable range: answer 200 with everything
    Part,           // answer 206 with bytes [first, last]
    Unsatisfiable,  // answer 416
  };
  Kind kind = Kind::Whole;
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive

  uint64_t Length() const { return last - first + 1; }

  // One range of "bytes=a-b", "bytes=a-" or "bytes=-n". Malformed headers and
  // several ranges at once are answered whole, which a server may always do.
  static ByteRange Parse(std::string_view header, uint64_t size);
};

}  // namespace corvane::server
