/*
 * Checks that JsonReader refuses text nested deeper than kMaxJsonDepth and text that is malformed.
 * A table of texts runs through one parameterised test, which parses into a plain and an ordered
 * tree and also checks without a tree, expecting the same result from the three calls. Two more
 * tests cover the byte position in the message and the depth counter by itself.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/JsonReader.h"

namespace {

using engine::JsonReader;
using engine::kMaxJsonDepth;

// `depth` arrays inside each other, optionally around an object: "[[{}]]".
std::string Nested(int depth, bool objectInside = false) {
  std::string text;
  // The object is a level too: Nested(3, true) puts two arrays around it.
  const int arrays = objectInside ? depth - 1 : depth;
  text.append(arrays, '[');
  if (objectInside) text += R"({"k": 1})";
  text.append(arrays, ']');
  return text;
}

struct DepthCase {
  const char* name;
  std::string text;
  JsonReader::Result expected;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

class JsonReaderDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonReaderDepthTest, LimitHoldsForTreesAndChecks) {
  const DepthCase& c = GetParam();
  nlohmann::json tree;
  std::string problem;
  EXPECT_EQ(JsonReader::Parse(c.text, tree, problem), c.expected);
  if (c.expected == JsonReader::Result::Ok) {
    EXPECT_FALSE(tree.is_discarded());
    EXPECT_EQ(problem, "");
  } else {
    // A default-made tree is null, not discarded, so this shows that Parse marked it.
    EXPECT_TRUE(tree.is_discarded());
  }
  if (c.expected == JsonReader::Result::TooDeep) {
    EXPECT_EQ(problem, "JSON nested deeper than 256 levels");
  }

  nlohmann::ordered_json ordered;
  EXPECT_EQ(JsonReader::Parse(c.text, ordered, problem), c.expected);
  EXPECT_EQ(JsonReader::Check(c.text, problem), c.expected);
}

// Nested(10) has 20 brackets, and its first 15 leave five arrays open, so Truncated fails far
// below the limit. The names become part of the test names and must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Depths, JsonReaderDepthTest,
    ::testing::Values(DepthCase{"ArraysAtLimit", Nested(kMaxJsonDepth), JsonReader::Result::Ok},
                      DepthCase{"ArraysOverLimit", Nested(kMaxJsonDepth + 1), JsonReader::Result::TooDeep},
                      DepthCase{"ObjectAtLimit", Nested(kMaxJsonDepth, true), JsonReader::Result::Ok},
                      DepthCase{"ObjectOverLimit", Nested(kMaxJsonDepth + 1, true), JsonReader::Result::TooDeep},
                      // Levels that close again do not add up.
                      DepthCase{"SiblingsAtLimit", "[" + Nested(kMaxJsonDepth - 1) + "," + Nested(kMaxJsonDepth - 1) + "]",
                                JsonReader::Result::Ok},
                      // Brackets inside strings are text.
                      DepthCase{"BracketsInString", "[\"" + std::string(1000, '[') + "\"]", JsonReader::Result::Ok},
                      DepthCase{"HundredThousandDeep", Nested(100000), JsonReader::Result::TooDeep},
                      DepthCase{"Truncated", Nested(10).substr(0, 15), JsonReader::Result::Invalid},
                      DepthCase{"TrailingText", "{} x", JsonReader::Result::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReaderTest, InvalidTextNamesTheByte) {
  nlohmann::json tree;
  std::string problem;
  ASSERT_EQ(JsonReader::Parse(R"({"a": tru})", tree, problem), JsonReader::Result::Invalid);
  // Bytes count from 1: the tenth is the closing brace, met where the e of true was due. rfind at
  // position 0 tests for a prefix.
  EXPECT_EQ(problem.rfind("invalid JSON at byte 10: ", 0), 0u) << problem;
}

TEST(JsonReaderTest, DepthCounterRefusesTheLevelPastTheLimit) {
  engine::JsonDepth depth;
  for (int i = 0; i < kMaxJsonDepth; ++i) ASSERT_TRUE(depth.Enter());
  EXPECT_FALSE(depth.Enter());
  // Two calls free a level whether or not the refused Enter was counted.
  depth.Leave();
  depth.Leave();
  EXPECT_TRUE(depth.Enter());
}

}  // namespace
