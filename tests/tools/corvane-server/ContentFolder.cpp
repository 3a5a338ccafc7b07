/*
 * Gives a test a temporary folder for server content, removed again by the destructor, plus
 * helpers to make and compare bytes. Write and Path work below base_/content, while Outside names
 * places beside it, which are not part of the content.
 */
#include "tests/tools/corvane-server/ContentFolder.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace corvane::test {
namespace fs = std::filesystem;

ContentFolder::ContentFolder() {
  std::string pattern = (fs::temp_directory_path() / "corvane-content-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so the pattern now holds the real path.
  if (mkdtemp(pattern.data()) != nullptr) base_ = pattern;
  fs::create_directories(base_ / "content");
}

ContentFolder::~ContentFolder() {
  // The error_code form keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

void ContentFolder::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path path = base_ / "content" / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The explicit length keeps zero bytes in the data.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ContentFolder::Path(const std::string& relative) const {
  // Appending an empty path would leave a trailing slash, hence the separate case.
  return relative.empty() ? (base_ / "content").string() : (base_ / "content" / relative).string();
}

std::string ContentFolder::Outside(const std::string& relative) const { return (base_ / relative).string(); }

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // When one text is the start of the other, this stops at the shorter length: "abc" against
  // "abcd" reports byte 3.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at byte " << at;
}

// The standard fixes the output of mt19937, so the same seed gives the same bytes on each run, and
// a shorter result is the beginning of a longer one.
std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

}  // namespace corvane::test
