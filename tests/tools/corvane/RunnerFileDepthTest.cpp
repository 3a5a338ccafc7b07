/*
 * Checks that the runner's two JSON inputs, the device profile and package.json, refuse nesting
 * past the engine's limit with an error naming the file. The helpers write a text into a per-test
 * folder, load it and return the error, or an empty string on success. Inputs right at the limit
 * are made wrong in type, so a type error proves that the depth check let them through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/JsonDepth.h"
#include "tools/corvane/AppPackage.h"
#include "tools/corvane/DeviceProfile.h"

namespace corvane {
namespace {
namespace fs = std::filesystem;

// The number is spelled out here while the inputs are sized from engine::kMaxJsonDepth, so a
// changed limit has to be changed here too.
constexpr const char* kTooDeep = "JSON nested deeper than 256 levels";

class RunnerFileDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running in parallel out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("corvane-depth-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
    return (root_ / name).string();
  }
  std::string LoadProfile(const std::string& text) {
    DeviceProfile profile;
    std::string error;
    return profile.Load(Write("device.json", text), error) ? "" : error;
  }
  // Open gets the folder, not the file, so the text has to be stored as package.json.
  std::string OpenPackage(const std::string& text) {
    Write("package.json", text);
    AppPackage package;
    std::string error;
    return package.Open(root_.string(), error) ? "" : error;
  }

  fs::path root_;
};

std::string Arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// {"key": {"key": ... {}}}, `depth` objects in all.
std::string Objects(int depth, const std::string& key) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"" + key + "\": ";
  // The innermost value is a number and adds no level: depth 2 with key "a" gives {"a": {"a": 1}}.
  text += "1";
  for (int i = 0; i < depth; ++i) text += "}";
  return text;
}

TEST_F(RunnerFileDepth, ProfileAndPackageRejectNestingPastTheLimitNamingTheFile) {
  const std::string profile = "device profile \"" + (root_ / "device.json").string() + "\": ";
  // The enclosing object counts as one level: with a limit of 256, 255 arrays inside it make
  // exactly 256, and 256 arrays make 257.
  const std::string atLimit = LoadProfile(R"({"native": )" + Arrays(engine::kMaxJsonDepth - 1) + "}");
  EXPECT_EQ(atLimit, profile + "native: expected an object, got array");
  EXPECT_EQ(LoadProfile(R"({"native": )" + Arrays(engine::kMaxJsonDepth) + "}"), profile + kTooDeep);

  const std::string packageAtLimit = OpenPackage(R"({"productName": "p", "identifier": "x", "scenes": )" + Arrays(engine::kMaxJsonDepth - 1) + "}");
  // rfind with position 0 is a starts-with test, which leaves the rest of the message free.
  EXPECT_EQ(packageAtLimit.rfind("package.json: scenes", 0), 0u) << packageAtLimit;
  EXPECT_EQ(packageAtLimit.find(kTooDeep), std::string::npos) << packageAtLimit;
  EXPECT_EQ(OpenPackage(R"({"productName": "p", "identifier": "x", "scenes": )" + Arrays(engine::kMaxJsonDepth) + "}"), std::string("package.json: ") + kTooDeep);
}

TEST_F(RunnerFileDepth, ProfileWithAHundredThousandDeepNativeObjectIsRefused) {
  // At this depth, code that recurses once per level could exhaust the stack, so getting an
  // ordinary error back is itself part of the check.
  const std::string error = LoadProfile(R"({"native": )" + Objects(100000, "plugins") + "}");
  EXPECT_EQ(error, "device profile \"" + (root_ / "device.json").string() + "\": " + kTooDeep);
}

}  // namespace
}  // namespace corvane
