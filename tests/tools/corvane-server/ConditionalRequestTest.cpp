/*
 * Checks which answer a request gets from its conditional headers, given a file's entity tag, its
 * modification time and the current time. Each table row sets only the headers it is about and
 * names the expected outcome.
 */
#include <gtest/gtest.h>

#include "tools/corvane-server/ConditionalRequest.h"
#include "tools/corvane-server/HttpDate.h"

namespace corvane::server {
namespace {

using Outcome = ConditionalRequest::Outcome;

// Rows with two conditions fix the precedence: a tag header beats its date counterpart. Tags
// compare differently too: W/"abc" satisfies If-None-Match but neither If-Match nor If-Range.
TEST(ConditionalRequestTest, ValidatorsDecideTheAnswer) {
  // The quotes are part of the tag, so they belong in the value.
  const std::string etag = "\"abc\"";
  const std::time_t modified = 1600000000;
  // Well past the modification second, so that a date is strong enough for If-Range in the table.
  const std::time_t now = modified + 100;
  const std::string at = HttpDate::Format(modified);
  // HTTP dates count whole seconds, so this is the nearest older date.
  const std::string before = HttpDate::Format(modified - 1);
  const struct {
    const char* name;
    ConditionalRequest request;
    Outcome outcome;
  } cases[] = {
      {"nothing", {}, Outcome::Full},
      {"range", {.hasRange = true}, Outcome::Range},
      {"if-match in a list", {.ifMatch = "\"x\", \"abc\""}, Outcome::Full},
      {"if-match star", {.ifMatch = "*"}, Outcome::Full},
      {"if-match weak never matches", {.ifMatch = "W/\"abc\""}, Outcome::PreconditionFailed},
      {"if-match other", {.ifMatch = "\"x\"", .hasRange = true}, Outcome::PreconditionFailed},
      {"if-unmodified-since older", {.ifUnmodifiedSince = before}, Outcome::PreconditionFailed},
      {"if-unmodified-since same", {.ifUnmodifiedSince = at}, Outcome::Full},
      {"if-match wins over if-unmodified-since", {.ifMatch = etag, .ifUnmodifiedSince = before}, Outcome::Full},
      {"if-none-match weak matches", {.ifNoneMatch = "W/\"abc\""}, Outcome::NotModified},
      {"if-none-match other", {.ifNoneMatch = "\"x\""}, Outcome::Full},
      {"if-none-match wins over if-modified-since", {.ifNoneMatch = "\"x\"", .ifModifiedSince = at}, Outcome::Full},
      {"if-modified-since same", {.ifModifiedSince = at}, Outcome::NotModified},
      {"if-modified-since older", {.ifModifiedSince = before}, Outcome::Full},
      {"if-modified-since unreadable", {.ifModifiedSince = "yesterday"}, Outcome::Full},
      {"if-range tag", {.ifRange = etag, .hasRange = true}, Outcome::Range},
      {"if-range weak tag", {.ifRange = "W/\"abc\"", .hasRange = true}, Outcome::Full},
      {"if-range other tag", {.ifRange = "\"x\"", .hasRange = true}, Outcome::Full},
      {"if-range date", {.ifRange = at, .hasRange = true}, Outcome::Range},
      {"if-range older date", {.ifRange = before, .hasRange = true}, Outcome::Full},
      {"if-range unreadable", {.ifRange = "soon", .hasRange = true}, Outcome::Full},
      {"if-range without range", {.ifRange = "\"x\""}, Outcome::Full},
  };
  // The row name goes into the failure message, since all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(c.request.Evaluate(etag, modified, now), c.outcome) << c.name;
  // Within its own second a date is weak: no range on it.
  const ConditionalRequest fresh{.ifRange = at, .hasRange = true};
  // The "if-range date" row has the same headers and gives Range at modified + 100; with now equal
  // to modified the file could still change within that second.
  EXPECT_EQ(fresh.Evaluate(etag, modified, modified), Outcome::Full);
}

}  // namespace
}  // namespace corvane::server
