/*
 * Checks how the text of a pack map, one name|offset|length per line, is parsed into entries and
 * problems. Parse does not stop at a bad line: good lines become entries, bad ones become
 * problems, and both carry the line number from the text. The tests copy entries into a plain
 * struct of their own, so that whole lists can be compared and printed on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/luahost/LuaPackMap.h"

namespace Corvane {
namespace {

// The expected form of an entry. Line numbers start at 1 and count empty lines too.
struct Line {
  std::string name;
  std::uint32_t offset;
  std::uint32_t length;
  std::size_t line;
};

struct SplitCase {
  const char* label;
  std::string text;
  std::vector<Line> expected;
};

std::vector<Line> Lines(const LuaPackMap& map) {
  std::vector<Line> out;
  for (const LuaPackMap::Entry& e : map.entries()) out.push_back({std::string(e.name), e.offset, e.length, e.line});
  return out;
}

// Comparing two vectors of Line needs this operator, and it has to stay in the namespace of Line
// to be found there.
bool operator==(const Line& a, const Line& b) {
  return a.name == b.name && a.offset == b.offset && a.length == b.length && a.line == b.line;
}

void PrintTo(const Line& l, std::ostream* os) { *os << l.name << "|" << l.offset << "|" << l.length << "@" << l.line; }

TEST(LuaPackMap, SplitsByCrLfOrElseByLf) {
  const std::vector<SplitCase> cases = {
      {"CR LF", "a.lua.bytes|0|3\r\nb.lua.bytes|3|4\r\n", {{"a.lua.bytes", 0, 3, 1}, {"b.lua.bytes", 3, 4, 2}}},
      {"LF only", "a.lua.bytes|0|3\nb.lua.bytes|3|4\n", {{"a.lua.bytes", 0, 3, 1}, {"b.lua.bytes", 3, 4, 2}}},
      {"single line, no break", "a.lua.bytes|0|3", {{"a.lua.bytes", 0, 3, 1}}},
      {"single line with CR LF", "a.lua.bytes|0|3\r\n", {{"a.lua.bytes", 0, 3, 1}}},
      {"empty lines keep their numbers", "\r\na|0|1\r\n\r\n\r\nb|1|1\r\n\r\n", {{"a", 0, 1, 2}, {"b", 1, 1, 5}}},
      {"empty fields are skipped", "||a|||0||1|\n", {{"a", 0, 1, 1}}},
      {"names keep their case and separators", "Game\\Main.lua.bytes|0|1\n", {{"Game\\Main.lua.bytes", 0, 1, 1}}},
      {"largest 32-bit numbers", "a|2147483647|2147483647", {{"a", 2147483647, 2147483647, 1}}},
      // A CR LF anywhere makes it the separator; a lone LF then stays inside a line.
      {"CR LF wins over LF", "a|0|1\nb|1|1\r\nc|2|1", {{"c", 2, 1, 2}}},
  };
  for (const SplitCase& c : cases) {
    const LuaPackMap map = LuaPackMap::Parse(c.text);
    EXPECT_EQ(Lines(map), c.expected) << c.label;
  }
}

TEST(LuaPackMap, ReportsEachBadLineWithItsNumberAndKeepsTheRest) {
  const std::string text =
      "good.lua.bytes|0|1\r\n"            // 1
      "only-a-name\r\n"                    // 2
      "a|1\r\n"                            // 3
      "a|1|2|3\r\n"                        // 4
      "a|x1|2\r\n"                         // 5
      "a|1|2x\r\n"                         // 6
      "a|-1|2\r\n"                         // 7
      "a|1|-2\r\n"                         // 8
      "a|2147483648|2\r\n"                 // 9
      "a|1|99999999999999999999999\r\n"    // 10
      "a| 1|2\r\n"                         // 11
      "|||\r\n"                            // 12
      "\r\n"                               // 13: empty, not a problem
      "also.lua.bytes|1|1\r\n";           // 14
  const LuaPackMap map = LuaPackMap::Parse(text);
  EXPECT_EQ(Lines(map), (std::vector<Line>{{"good.lua.bytes", 0, 1, 1}, {"also.lua.bytes", 1, 1, 14}}));
  const std::vector<std::pair<std::size_t, std::string>> expected = {
      {2, "expected name|offset|length, found 1 field"},
      {3, "expected name|offset|length, found 2 fields"},
      {4, "expected name|offset|length, found 4 fields"},
      {5, "offset is not a number: \"x1\""},
      {6, "length is not a number: \"2x\""},
      {7, "offset is negative: \"-1\""},
      {8, "length is negative: \"-2\""},
      {9, "offset does not fit 32 bits: \"2147483648\""},
      {10, "length does not fit 32 bits: \"99999999999999999999999\""},
      {11, "offset is not a number: \" 1\""},
      {12, "expected name|offset|length, found 0 fields"},
  };
  // Stops the test on a count mismatch, since the loop would otherwise index past the end of
  // problems().
  ASSERT_EQ(map.problems().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(map.problems()[i].line, expected[i].first);
    EXPECT_EQ(map.problems()[i].text, expected[i].second);
  }
}

TEST(LuaPackMap, ALongBadFieldIsShownCutShort) {
  const LuaPackMap map = LuaPackMap::Parse("a|" + std::string(500, 'z') + "|1");
  ASSERT_EQ(map.problems().size(), 1u);
  // Of the 500 characters, 40 are kept and "..." marks the cut, which keeps a damaged map from
  // flooding the message.
  EXPECT_EQ(map.problems()[0].text, "offset is not a number: \"" + std::string(40, 'z') + "...\"");
}

TEST(LuaPackMap, EmptyTextsHaveNoLines) {
  // Line breaks alone give neither entries nor problems, whichever separator applies.
  for (const char* text : {"", "\n", "\r\n\r\n", "\n\n\n"}) {
    const LuaPackMap map = LuaPackMap::Parse(text);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.problems().empty());
  }
}

}  // namespace
}  // namespace Corvane
