/*
 * Checks how deeply nested update records are refused, calling UpdateRecords directly on a content
 * folder without a server. Both faults must end as status 500 with a note naming the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonDepth.h"
#include "tests/tools/corvane-server/ContentFolder.h"
#include "tools/corvane-server/UpdateRecords.h"

namespace corvane::test {
namespace {

// Arrays(3) gives "[[[]]]".
std::string Arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(UpdateRecordDepthTest, RecordNestedPastTheLimitIsABrokenRecordNamingTheFile) {
  ContentFolder content;
  // The record's own braces count as one level. With kMaxJsonDepth - 1 arrays inside, the text
  // just fits and fails on its type; one more array crosses the limit.
  const struct {
    int depth;  // of the "version" value
    const char* expected;
  } cases[] = {
      {engine::kMaxJsonDepth - 1, "update/version.json: field \"version\" must be an integer"},
      {engine::kMaxJsonDepth, "update/version.json: JSON nested deeper than 256 levels"},
      {100000, "update/version.json: JSON nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    content.Write("update/version.json", R"({"version": )" + Arrays(c.depth) + "}");
    const server::UpdateRecords::Answer answer = server::UpdateRecords::CheckVersion(content.Path(), "default", "");
    EXPECT_EQ(answer.status, 500) << c.depth;
    EXPECT_EQ(answer.note, c.expected);
  }
}

}  // namespace
}  // namespace corvane::test
