#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ServerProcess.h"
#include "tools/corvane-content/ContentBuilder.h"

namespace {
namespace fs = std::filesystem;

std::string RunCorvane(const std::string& args, int& status) {
  const std::string command = std::string(CORVANE_BINARY_DIR) + "/tools/corvane/corvane " + args + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

bool Has(const std::string& output, const std::string& line) { return output.find(line) != std::string::npos; }

// The demo's content scene against the real update server: what `make run`
// shows, checked line by line.
class ContentDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-content-demo-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "server/update");
    corvane::content::ContentProject project;
    std::string error;
    ASSERT_TRUE(corvane::content::ContentProject::Load(
        std::string(CORVANE_SOURCE_DIR) + "/examples/demo-content/content.json", project, error))
        << error;
    corvane::content::ContentBuilder::Result built;
    ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "server/catalog").string(), nullptr,
                                                        built, error))
        << error;
    hash_ = built.catalogHash;
    server_ = std::make_unique<corvane::test::ServerProcess>(
        corvane::test::ServerOptions{.contentDir = (root_ / "server").string()});
    ASSERT_TRUE(server_->running()) << server_->Output();
    std::ofstream(root_ / "server/update/version.json")
        << R"({"version": 1, "hash": ")" << hash_ << R"(", "catalog_url": ")" << server_->Url("catalog/") << "\"}";
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }
  std::string Run(int& status) const {
    std::string base = server_->BaseUrl();
    return RunCorvane("run " + std::string(CORVANE_SOURCE_DIR) + "/examples/demo --scene content" +
                          " --frames 600 --data-dir " + (root_ / "data").string() + " --var ApiUrl=" + base +
                          " --var RemoteLoadPath=" + base + "catalog",
                      status);
  }

  fs::path root_;
  std::string hash_;
  std::unique_ptr<corvane::test::ServerProcess> server_;
};

TEST_F(ContentDemo, FirstRunDownloadsTheSecondFindsEverythingOnTheDevice) {
  int status = -1;
  const std::string first = Run(status);
  ASSERT_EQ(status, 0) << first;
  for (const std::string& line : {"content version 1, catalog " + hash_, std::string("asset system initialised"),
                                  std::string("catalog updated: demo"), std::string("downloaded "),
                                  std::string("welcome: \"Welcome to the Corvane demo"),
                                  std::string("tree: sprite 8 x 8 px"),
                                  std::string("scene \"garden\" active with 2 root objects"),
                                  std::string("content demo: done"), std::string("stopped by the game")}) {
    EXPECT_TRUE(Has(first, line)) << line << "\n" << first;
  }
  EXPECT_TRUE(fs::exists(root_ / "data/aa" / (hash_ + ".bundle")));

  const std::string second = Run(status);
  ASSERT_EQ(status, 0) << second;
  for (const char* line : {"is on the device", "catalog up to date", "label \"default\" needs 0.0 KB",
                           "scene \"garden\" active with 2 root objects", "content demo: done"}) {
    EXPECT_TRUE(Has(second, line)) << line << "\n" << second;
  }
  EXPECT_FALSE(Has(second, "downloading")) << second;
}

TEST_F(ContentDemo, AServerThatIsGoneStopsTheRunWithTheReason) {
  const std::string base = server_->BaseUrl();
  server_->Stop();
  int status = -1;
  const std::string output = RunCorvane("run " + std::string(CORVANE_SOURCE_DIR) +
                                            "/examples/demo --scene content --frames 400 --data-dir " +
                                            (root_ / "data").string() + " --var ApiUrl=" + base,
                                        status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_TRUE(Has(output, "content demo: version check: ")) << output;
  EXPECT_TRUE(Has(output, "content demo: stopped")) << output;
}

}  // namespace
