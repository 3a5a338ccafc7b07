// Feeds request input to the server's own code that reads it: Range and the
// validator fields, the request head, the decoded path, the channel or
// platform word that picks a record file, the Host that "${base}" carries
// into record answers, and the log line. The input is lines:
//   0 file size, 1 method, 2 path, 3 Range, 4 If-Range, 5 If-Match,
//   6 If-None-Match, 7 If-Modified-Since, 8 If-Unmodified-Since, 9 word,
//   10 Host, 11 record text (the rest of the input).
// A missing line is a missing field. Answers that break the rules the
// handlers rely on abort.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/corvane-server/ByteRange.h"
#include "tools/corvane-server/ConditionalRequest.h"
#include "tools/corvane-server/HttpDate.h"
#include "tools/corvane-server/RequestHead.h"
#include "tools/corvane-server/RequestLog.h"
#include "tools/corvane-server/StaticFile.h"
#include "tools/corvane-server/UpdateCall.h"
#include "tools/corvane-server/UpdateRecords.h"

namespace {
using namespace corvane::server;

// Prints the rule before aborting, because the abort alone would not tell which check the input
// broke.
void Require(bool condition, const char* rule) {
  if (condition) return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::abort();
}

// Cuts at most fields - 1 lines off the front and keeps the remainder, newlines included, as the
// last entry. With 12 fields, "5\nGET\n" gives two entries, since a newline at the very end adds
// no empty one, while "5\n\n/a" gives three with an empty method.
std::vector<std::string> Lines(std::string_view text, size_t fields) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() + 1 < fields) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and the same last line would be added again
    // and again.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

// Keeps a missing line (nullopt) apart from an empty one (an empty string). The conditions need
// this: no If-Range and a blank If-Range follow different rules.
std::optional<std::string> Field(const std::vector<std::string>& lines, size_t index) {
  if (index >= lines.size()) return std::nullopt;
  return lines[index];
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Only a Part answer carries positions to check; the other kinds return early. For an empty file
// no part can pass, since last would have to be below 0.
void CheckRange(const std::string& header, uint64_t size) {
  const ByteRange range = ByteRange::Parse(header, size);
  if (range.kind != ByteRange::Kind::Part) return;
  Require(range.first <= range.last && range.last < size, "a part lies inside the file");
  // The Content-Range the server sends reads back as the same part.
  const std::string again = "bytes=" + std::to_string(range.first) + "-" + std::to_string(range.last);
  // Whatever form the input had, this second header spells out both ends, so a part 10 to 19 is
  // parsed again from "bytes=10-19".
  const ByteRange reread = ByteRange::Parse(again, size);
  Require(reread.kind == ByteRange::Kind::Part && reread.first == range.first && reread.last == range.last,
          "a part reads back as itself");
}

void CheckConditions(const std::vector<std::string>& lines, std::time_t modified) {
  static const std::string kTag = "\"186a0-17a5c4f2e3b1c000-2a\"";
  ConditionalRequest request;
  request.ifRange = Field(lines, 4);
  request.ifMatch = Field(lines, 5);
  request.ifNoneMatch = Field(lines, 6);
  request.ifModifiedSince = Field(lines, 7);
  request.ifUnmodifiedSince = Field(lines, 8);
  request.hasRange = Field(lines, 3).has_value();
  const auto outcome = request.Evaluate(kTag, modified, modified + 10);
  if (outcome == ConditionalRequest::Outcome::Range) {
    Require(request.hasRange, "a range is honoured only when asked for");
    // A missing If-Range passes here; the rule concerns one that is present but holds nothing
    // except spaces and tabs.
    Require(!request.ifRange || !IsBlank(*request.ifRange), "an empty If-Range never resumes");
  }
  // The same conditions with the current tag as If-Range always resume.
  ConditionalRequest resume = request;
  // The copy keeps the other conditions from the input, and these may still decide the outcome.
  // The check below therefore rules out Full instead of demanding Range.
  resume.ifRange = kTag;
  resume.hasRange = true;
  const auto resumed = resume.Evaluate(kTag, modified, modified + 10);
  Require(resumed != ConditionalRequest::Outcome::Full, "the current tag resumes");
}

void CheckDate(const std::optional<std::string>& text) {
  if (!text) return;
  const auto seconds = HttpDate::Parse(*text);
  if (!seconds) return;
  // Compares the seconds, not the text, so input spelled differently from what Format writes is
  // fine. If the written date does not parse, the empty result differs from seconds and aborts
  // too.
  Require(HttpDate::Parse(HttpDate::Format(*seconds)) == seconds, "a date reads back as itself");
}

// Pastes the fields into a head unescaped. If-Range gets no space after its colon, so its value is
// exactly the input's bytes.
void CheckHead(const std::vector<std::string>& lines) {
  const std::string method = Field(lines, 1).value_or("GET");
  const std::string path = Field(lines, 2).value_or("/");
  std::string head = method + " " + path + " HTTP/1.1\r\n";
  if (const auto range = Field(lines, 3)) head += "Range: " + *range + "\r\n";
  const auto ifRange = Field(lines, 4);
  if (ifRange) head += "If-Range:" + *ifRange + "\r\n";
  head += "\r\n";
  // The head spells the name "If-Range" and the question uses lower case, so a blank value is
  // found only if case is ignored.
  const bool empty = RequestHead::HasEmptyField(head, "if-range");
  // Lines were split at newlines, but a carriage return can still be inside one. Such a value is
  // no longer one plain field, so nothing is claimed about it.
  if (ifRange && ifRange->find_first_of("\r\n") == std::string::npos) {
    Require(empty == IsBlank(*ifRange), "an empty If-Range is seen, a filled one is not");
  }
  // Any bytes at all as a head.
  RequestHead::HasEmptyField(lines.size() > 11 ? lines[11] : head, "If-Range");
}

// Checks only names that CheckName accepts; a refused path may hold anything.
void CheckName(const std::string& path) {
  if (StaticFile::CheckName(path) != StaticFile::Lookup::Found) return;
  Require(path.starts_with("/"), "a served name starts at the root");
  Require(path.find('\0') == std::string::npos && path.find('\\') == std::string::npos,
          "a served name has no NUL or backslash");
  // Starts after the leading slash and visits each segment: "/a/b" gives "a" and "b". The <= lets
  // "/a/" end with an empty segment, for which substr at the path's size is still valid.
  size_t start = 1;
  while (start <= path.size()) {
    const size_t end = path.find('/', start);
    const std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Require(segment != "..", "a served name never climbs");
    // An empty segment and a single "." pass because of the size test, while ".x" aborts.
    Require(segment.size() <= 1 || segment[0] != '.', "a served name has no hidden segment");
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CheckRecordNames(const std::string& word) {
  for (const char* kind : {"version", "package"}) {
    const auto names = UpdateRecords::RecordNames(kind, word);
    Require(!names.empty() && names.back() == std::string("update/") + kind + ".json", "the general record comes last");
    for (const std::string& name : names) {
      // "update/" is seven characters long, so a slash found from position 7 on would mean a
      // deeper folder.
      Require(name.starts_with("update/") && name.find('/', 7) == std::string::npos, "a record is in update/");
      Require(name.find("..") == std::string::npos && name.find('\0') == std::string::npos, "a record name is plain");
    }
  }
}

void CheckRecords(const std::vector<std::string>& lines) {
  const std::string base = UpdateCall::Base(false, Field(lines, 10).value_or(""), "127.0.0.1", 8080);
  std::vector<std::pair<std::string, std::string>> records = {
      {"version", R"({"version": 7, "hash": "a1", "catalog_url": "${base}catalog/", "changebg": "${base}${base}"})"},
      {"package", R"({"version": "1.2.3", "url": "${base}app/game.apk", "size": "35.2"})"},
  };
  if (lines.size() > 11) {
    records.emplace_back("version", lines[11]);
    records.emplace_back("package", lines[11]);
  }
  for (const auto& [kind, text] : records) {
    std::string json;
    std::string error;
    if (!UpdateRecords::Parse(text, kind, base, json, error)) continue;
    // The false turns parse exceptions off: broken JSON gives a discarded value that is not an
    // object, so it fails the rule below by name.
    const auto reread = nlohmann::json::parse(json, nullptr, false);
    Require(reread.is_object() && reread.contains("version"), "a record answer is a JSON object");
  }
}

void CheckLogLine(const std::vector<std::string>& lines) {
  std::string line = Field(lines, 1).value_or("GET") + " " + Field(lines, 2).value_or("/") + " 200 0 127.0.0.1";
  line += " version=" + Field(lines, 11).value_or("") + " channel=" + Field(lines, 9).value_or("");
  const std::string written = RequestLog::OneLine(line);
  Require(written.find_first_of("\r\n") == std::string::npos, "one request, one log line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = Lines(text, 12);
  uint64_t fileSize = 0;
  if (!lines.empty()) std::from_chars(lines[0].data(), lines[0].data() + lines[0].size(), fileSize);

  if (const auto range = Field(lines, 3)) CheckRange(*range, fileSize);
  // The remainder keeps the time below 2^40 seconds, so adding 10 to it cannot overflow a 64-bit
  // time.
  CheckConditions(lines, static_cast<std::time_t>(fileSize % (uint64_t{1} << 40)));
  for (size_t date = 4; date <= 8; ++date) CheckDate(Field(lines, date));
  CheckHead(lines);
  // The result is dropped: this call only has to survive the input.
  UpdateCall::Of(Field(lines, 1).value_or(""), Field(lines, 2).value_or(""));
  CheckName(Field(lines, 2).value_or(""));
  CheckRecordNames(Field(lines, 9).value_or(""));
  CheckRecords(lines);
  CheckLogLine(lines);
  return 0;
}
