#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace corvane::test {

// A folder path of the running test's own under the temporary directory:
// `prefix`-pid-test name. Parameterised names ("Case/2") are flattened, so
// removing the path removes everything the test made.
inline std::filesystem::path TestFolder(const std::string& prefix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace corvane::test
