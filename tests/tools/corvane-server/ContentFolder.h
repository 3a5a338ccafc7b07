#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace corvane::test {

// A temporary content folder for one test, removed afterwards.
class ContentFolder {
 public:
  ContentFolder();
  ~ContentFolder();
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  // Writes `bytes` to root/relative, creating folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Path(const std::string& relative = "") const;
  // A folder beside the content folder (same temporary parent).
  std::string Outside(const std::string& relative) const;

 private:
  std::filesystem::path base_;  // holds "content" and the files outside it
};

// Compares bodies without printing megabytes of binary on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

// n pseudo-random bytes, the same for the same seed.
std::string Bytes(size_t n, unsigned seed = 1);

}  // namespace corvane::test
