/*
 * Checks how Range headers resolve against a file size and how HTTP dates are written and read,
 * with tables of accepted and refused texts.
 */
#include <gtest/gtest.h>

#include "tools/corvane-server/ByteRange.h"
#include "tools/corvane-server/HttpDate.h"

namespace corvane::server {
namespace {

// Text that is not one well-formed range gives Whole, as if there were no header, while a
// well-formed range that covers no byte gives Unsatisfiable. Both ends are inclusive, so
// "bytes=-10" of 10 bytes is 0 to 9. An end past the data is cut to the last byte:
// 0-18446744073709551615 of 10 bytes also ends at 9.
TEST(ByteRangeTest, ResolvesAgainstTheSize) {
  using Kind = ByteRange::Kind;
  const struct {
    const char* header;
    uint64_t size;
    Kind kind;
    uint64_t first;
    uint64_t last;
  } cases[] = {
      {"bytes=0-0", 10, Kind::Part, 0, 0},
      {"bytes=9-", 10, Kind::Part, 9, 9},
      {"bytes = 2 - 4", 10, Kind::Whole, 0, 0},  // space before "=" is not the syntax
      {"bytes= 2-4 ", 10, Kind::Part, 2, 4},
      {"bytes=-10", 10, Kind::Part, 0, 9},
      {"bytes=-0", 10, Kind::Unsatisfiable, 0, 0},
      {"bytes=10-", 10, Kind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
      {"bytes=-1", 0, Kind::Unsatisfiable, 0, 0},
      {"bytes=5-2", 10, Kind::Whole, 0, 0},
      {"bytes=a-2", 10, Kind::Whole, 0, 0},
      {"bytes=1-2x", 10, Kind::Whole, 0, 0},
      {"bytes=-", 10, Kind::Whole, 0, 0},
      {"bytes=18446744073709551616-", 10, Kind::Whole, 0, 0},  // does not fit 64 bits
      {"bytes=0-18446744073709551615", 10, Kind::Part, 0, 9},
      {"bytes=1-2,4-5", 10, Kind::Whole, 0, 0},
      {"", 10, Kind::Whole, 0, 0},
  };
  for (const auto& c : cases) {
    const ByteRange range = ByteRange::Parse(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind) << c.header;
    // Only a Part has meaningful ends; the zeros in the other rows are not compared.
    if (c.kind == Kind::Part) {
      EXPECT_EQ(range.first, c.first) << c.header;
      EXPECT_EQ(range.last, c.last) << c.header;
    }
  }
}

// Only the fixed GMT form is accepted; the two older HTTP date forms, another zone name and
// trailing text are refused.
TEST(HttpDateTest, RoundTripsAndRefusesOtherFormats) {
  EXPECT_EQ(HttpDate::Format(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HttpDate::Parse("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  for (const char* text : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37 UTC",
                           "Sun, 06 Nov 1994 08:49:37 GMT trailing", "Sun, 06 Foo 1994 08:49:37 GMT", ""}) {
    EXPECT_FALSE(HttpDate::Parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace corvane::server
