/*
 * Runs the pack reader on tiny packs whose map lines read name|offset|length and whose data is one
 * run of bytes that those lines cut up. A read has two results, the report and the dictionary
 * passed in, and the tests check one against the other. They go from whole packs, through
 * duplicates and bad lines that cost only themselves, to pairs refused outright. Log then turns a
 * report into messages, which a capture picks up. Only the last fixture touches the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "host/luahost/LuaPackReader.h"
#include "tests/support/TestFolder.h"

namespace Corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Both halves are passed as present, so an empty string here means an empty half and not a missing
// one. The span borrows the text's bytes without copying them.
LuaPackReport ReadPair(std::string_view map, std::string_view data, LuaDictionary& into) {
  return LuaPackReader::Read(map, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), into);
}

TEST(LuaPackReader, CopiesEachScriptUnderItsNormalisedName) {
  LuaDictionary scripts;
  // The entries cover bytes 0 to 4, then 5 to 7. The third starts at 8, the very end of the data,
  // which is allowed because its length is 0.
  const LuaPackReport report =
      ReadPair("Game/Main.lua.bytes|0|5\r\ngame\\util.lua.bytes|5|3\r\nempty.lua.bytes|8|0\r\n", "helloabc", scripts);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(report.added, 3u);
  EXPECT_TRUE(report.badLines.empty());
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(S(scripts.at("game.main.lua.bytes")), "hello");
  EXPECT_EQ(S(scripts.at("game.util.lua.bytes")), "abc");
  EXPECT_TRUE(scripts.at("empty.lua.bytes").empty());
  // The dictionary finds names by view, as the cache lookup does.
  EXPECT_NE(scripts.find(std::string_view("game.util.lua.bytes")), scripts.end());
}

TEST(LuaPackReader, FirstEntryOfANameWinsAndTheLaterOnesAreLoggedAsWarnings) {
  LuaDictionary scripts;
  ASSERT_TRUE(ReadPair("a.lua.bytes|0|4", "over", scripts).ok);  // an overlay read first
  // The lines cut "onepackx" into "one", "pack" and "x". Only the first is added: "A" lower-cases
  // to the name the overlay already holds, and "B" to the one added two lines earlier.
  const LuaPackReport report =
      ReadPair("b.lua.bytes|0|3\nA.lua.bytes|3|4\nB.LUA.BYTES|7|1\n", "onepackx", scripts);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.added, 1u);
  EXPECT_EQ(report.duplicates, (std::vector<std::string>{"a.lua.bytes", "b.lua.bytes"}));
  EXPECT_EQ(S(scripts.at("a.lua.bytes")), "over");
  EXPECT_EQ(S(scripts.at("b.lua.bytes")), "one");

  engine::Debug::Capture capture;
  report.Log("luamap.bytes");
  EXPECT_TRUE(capture.Contains("---has same key lua--a.lua.bytes", engine::LogType::Warning));
  EXPECT_TRUE(capture.Contains("---has same key lua--b.lua.bytes", engine::LogType::Warning));
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0);
}

TEST(LuaPackReader, BadLinesAreReportedInLineOrderAndTheGoodOnesStillLoad) {
  LuaDictionary scripts;
  // An entry's end is its offset plus its length: 100 + 2 = 102 and 1 + 9 = 10 both pass the 4
  // bytes, while 2 + 2 = 4 just fits. Line numbers count from 1 and include the bad lines.
  const LuaPackReport report = ReadPair(
      "far.lua.bytes|100|2\n"    // 1: past the data
      "a.lua.bytes|0|2\n"        // 2
      "bad|x|1\n"                // 3
      "long.lua.bytes|1|9\n"     // 4: runs past the end
      "b.lua.bytes|2|2\n",       // 5: the last entry fits, so the data is whole
      "aabb", scripts);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(scripts.size(), 2u);
  EXPECT_EQ(S(scripts.at("a.lua.bytes")), "aa");
  EXPECT_EQ(S(scripts.at("b.lua.bytes")), "bb");
  ASSERT_EQ(report.badLines.size(), 3u);
  EXPECT_EQ(report.badLines[0].line, 1u);
  EXPECT_EQ(report.badLines[0].text, "entry ends at byte 102, past the end of the data (4 bytes)");
  EXPECT_EQ(report.badLines[1].line, 3u);
  EXPECT_EQ(report.badLines[2].line, 4u);
  EXPECT_EQ(report.badLines[2].text, "entry ends at byte 10, past the end of the data (4 bytes)");

  engine::Debug::Capture capture;
  report.Log("kadata");
  EXPECT_TRUE(capture.Contains("lua pack kadata line 3: offset is not a number: \"x\"", engine::LogType::Error));
  // One error per bad line, and none for the pack itself, since the read succeeded.
  EXPECT_EQ(capture.Count(engine::LogType::Error), 3);
}

struct RefusedCase {
  const char* label;
  // An empty optional is a missing half, which is refused with a different message than a half
  // that is present but has no bytes.
  std::optional<std::string> map;
  std::optional<std::string> data;
  std::string error;
  std::size_t badLines;
};

TEST(LuaPackReader, ARefusedPairLeavesTheDictionaryAsItWas) {
  // Truncation is judged by the last usable line. In the final row "bad" does not parse, so "b"
  // decides: 3 + 3 = 6 is past 3 bytes, and the pair is refused although "a" fits exactly.
  const std::vector<RefusedCase> cases = {
      {"no map", std::nullopt, "abc", "the map is missing", 0},
      {"no data", "a.lua.bytes|0|1", std::nullopt, "the data is missing", 0},
      {"empty map", "", "abc", "the map is empty", 0},
      {"only empty lines", "\r\n\r\n", "abc", "the map is empty", 0},
      {"only bad lines", "a|b\nc|-1|2", "abc", "the map has no usable line", 2},
      {"every entry past the data", "a|9|1\nb|1|1\nc|0|1", "", "the data is truncated: the map's last entry ends at "
                                                             "byte 1 but the data has 0 bytes", 0},
      {"truncated data", "a.lua.bytes|0|3\r\nb.lua.bytes|3|3\r\n", "abcde",
       "the data is truncated: the map's last entry ends at byte 6 but the data has 5 bytes", 0},
      {"cut at a boundary", "a|0|3\nb|3|3\nbad\n", "abc",
       "the data is truncated: the map's last entry ends at byte 6 but the data has 3 bytes", 1},
  };
  for (const RefusedCase& c : cases) {
    LuaDictionary scripts;
    // The entry from before the call shows that a refusal neither adds, removes nor replaces
    // anything, even where some lines could have been read.
    scripts.emplace("kept.lua.bytes", B("old"));
    // The views point into the strings of the case table, which outlives the read.
    std::optional<std::span<const std::uint8_t>> data;
    if (c.data) data = std::span(reinterpret_cast<const std::uint8_t*>(c.data->data()), c.data->size());
    std::optional<std::string_view> map;
    if (c.map) map = *c.map;
    const LuaPackReport report = LuaPackReader::Read(map, data, scripts);
    EXPECT_FALSE(report.ok) << c.label;
    EXPECT_EQ(report.error, c.error) << c.label;
    EXPECT_EQ(report.badLines.size(), c.badLines) << c.label;
    EXPECT_EQ(report.added, 0u) << c.label;
    ASSERT_EQ(scripts.size(), 1u) << c.label;
    EXPECT_EQ(S(scripts.at("kept.lua.bytes")), "old") << c.label;
  }
}

TEST(LuaPackReader, ARefusalIsLoggedAsAnError) {
  LuaDictionary scripts;
  engine::Debug::Capture capture;
  ReadPair("", "", scripts).Log("min_luamap.bytes");
  EXPECT_TRUE(capture.Contains("lua pack min_luamap.bytes: the map is empty", engine::LogType::Error));
}

class LuaPackFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::TestFolder("lua-pack-files");
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps line ends and raw bytes as given.
    std::ofstream(root_ / name, std::ios::binary) << bytes;
    return root_ / name;
  }
  std::filesystem::path root_;
};

TEST_F(LuaPackFiles, ReadsAPairOfFilesAndNamesAMissingHalf) {
  const auto map = Write("luamap.bytes", "x/y.lua.bytes|0|2\r\n");
  // The length is given because a string built from the literal alone would stop at the leading
  // zero byte and be empty.
  const auto data = Write("kadata.bytes", std::string("\0\xff", 2));
  LuaDictionary scripts;
  ASSERT_TRUE(LuaPackReader::ReadFiles(map, data, scripts).ok);
  EXPECT_EQ(scripts.at("x.y.lua.bytes"), (Bytes{0x00, 0xff}));

  // The dictionary still holds the script from the first read, so the final size of 1 covers both
  // failed reads. From files, the error also names the path that was not found.
  const LuaPackReport noData = LuaPackReader::ReadFiles(map, root_ / "none.bytes", scripts);
  EXPECT_FALSE(noData.ok);
  EXPECT_EQ(noData.error, "the data is missing: " + (root_ / "none.bytes").string());
  const LuaPackReport noMap = LuaPackReader::ReadFiles(root_ / "none.bytes", data, scripts);
  EXPECT_EQ(noMap.error, "the map is missing: " + (root_ / "none.bytes").string());
  EXPECT_EQ(scripts.size(), 1u);
}

}  // namespace
}  // namespace Corvane
