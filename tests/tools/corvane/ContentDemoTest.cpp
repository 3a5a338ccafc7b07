/*
 * Runs the corvane binary as a separate process against a test update server and judges it by exit
 * status, printed output and the files left behind. The fixture builds the demo catalog into the
 * folder the server serves, then publishes its hash and address in version.json, which the content
 * scene is run against. Server, hash and the folder root_ are shared by the helpers and tests. The
 * data folder below root_ outlives a single run, so a later run in the same test meets what an
 * earlier one stored, unless the test deletes it first.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ServerProcess.h"
#include "tests/tools/corvane/CorvaneProcess.h"
#include "tools/corvane-content/ContentBuilder.h"
#include "tools/corvane-content/ContentSigner.h"

namespace {
namespace fs = std::filesystem;

// Splits the result so that the output can be streamed into failure messages. A status of -1 means
// the shell could not be started or did not exit normally, which is distinct from the game's own
// failure status of 1.
std::string RunCorvane(const std::string& args, int& status) {
  const corvanetest::RunResult run = corvanetest::RunCorvane(args);
  status = run.status;
  return run.output;
}

bool Has(const std::string& output, const std::string& line) { return output.find(line) != std::string::npos; }

// The demo's content scene against the real update server: what `make run`
// shows, checked line by line.
class ContentDemo : public ::testing::Test {
 protected:
  // The order matters: the hash exists only after the build, and version.json comes last because
  // its catalog_url needs the address of the started server. A failed ASSERT here makes gtest skip
  // the test body but still call TearDown.
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; the removal clears what
    // an earlier process with the same id may have left.
    root_ = fs::temp_directory_path() / ("corvane-content-demo-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "server/update");
    corvane::content::ContentProject project;
    std::string error;
    ASSERT_TRUE(corvane::content::ContentProject::Load(
        std::string(CORVANE_SOURCE_DIR) + "/examples/demo-content/content.json", project, error))
        << error;
    corvane::content::ContentBuilder::Result built;
    // No signer is passed, so this build carries no signature; the signing test relies on that for
    // its first step.
    ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "server/catalog").string(), nullptr,
                                                        built, error))
        << error;
    hash_ = built.catalogHash;
    server_ = std::make_unique<corvane::test::ServerProcess>(
        corvane::test::ServerOptions{.contentDir = (root_ / "server").string()});
    ASSERT_TRUE(server_->running()) << server_->Output();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a run can ask for it.
    std::ofstream(root_ / "server/update/version.json")
        << R"({"version": 1, "hash": ")" << hash_ << R"(", "catalog_url": ")" << server_->Url("catalog/") << "\"}";
  }
  // The server object is destroyed before the folder it was given as contentDir is deleted.
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }
  // The data folder is the same on each call, which is what makes a second run a repeat visit.
  // "catalog" is appended without a slash, so BaseUrl has to end with one. The 600 frames are a
  // ceiling: a good run ends earlier, stopped by the game.
  std::string Arguments() const {
    const std::string base = server_->BaseUrl();
    return "run " + std::string(CORVANE_SOURCE_DIR) + "/examples/demo --scene content --frames 600 --data-dir " +
           (root_ / "data").string() + " --var ApiUrl=" + base + " --var RemoteLoadPath=" + base + "catalog";
  }
  std::string Run(int& status) const { return RunCorvane(Arguments(), status); }
  // The staging folder of the garden bundle's download, once it exists.
  fs::path GardenStaging() const {
    const fs::path folder = root_ / "data/com.corvane.bundles/garden";
    std::error_code ec;
    // The player creates these folders while the test polls, so a missing one is an expected
    // answer. The error_code overloads turn it into an empty path or an empty range instead of an
    // exception.
    if (!fs::is_directory(folder, ec)) return {};
    for (const auto& version : fs::directory_iterator(folder, ec)) {
      for (const auto& file : fs::directory_iterator(version.path(), ec)) {
        // A version folder counts only once it holds this file, so one that was merely created is
        // not taken for a started download.
        if (file.path().filename() == "__data.part.meta") return version.path();
      }
    }
    return {};
  }

  fs::path root_;
  // Names files on both sides: for a hash abc they are abc.bundle, settings_abc.json and, when
  // signed, abc.sig.
  std::string hash_;
  std::unique_ptr<corvane::test::ServerProcess> server_;
};

TEST_F(ContentDemo, FirstRunDownloadsTheSecondFindsEverythingOnTheDevice) {
  int status = -1;
  const std::string first = Run(status);
  ASSERT_EQ(status, 0) << first;
  // A braced list in a range-for needs a single element type. The first entry is already a
  // std::string, so the literals are wrapped to match.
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

// Three runs against one server: an unsigned catalog under a key, a signed one under the wrong
// key, and the same signed one under the right key. Only the last may succeed.
TEST_F(ContentDemo, SignedContentRunsWithItsKeyAndIsRefusedUnderAnother) {
  std::string error;
  for (const char* name : {"ours", "other"}) {
    ASSERT_TRUE(corvane::content::ContentSigner::GenerateKeyPair((root_ / "keys" / name).string(), error)) << error;
  }
  const auto publicKey = [&](const char* name) {
    return (root_ / "keys" / name / corvane::content::ContentSigner::kPublicKeyName).string();
  };
  int status = -1;
  std::string output = RunCorvane(Arguments() + " --content-key " + publicKey("ours"), status);
  EXPECT_NE(status, 0) << "the unsigned build, under a key";
  EXPECT_TRUE(Has(output, hash_ + ".sig: HTTP/1.1 404 Not Found")) << output;

  const auto signer = corvane::content::ContentSigner::Load(
      (root_ / "keys/ours" / corvane::content::ContentSigner::kPrivateKeyName).string(), {}, error);
  ASSERT_TRUE(signer) << error;
  corvane::content::ContentProject project;
  ASSERT_TRUE(corvane::content::ContentProject::Load(
      std::string(CORVANE_SOURCE_DIR) + "/examples/demo-content/content.json", project, error))
      << error;
  corvane::content::ContentBuilder::Result built;
  // Building into the folder already being served publishes the signature without a server
  // restart.
  ASSERT_TRUE(corvane::content::ContentBuilder::Build(project, (root_ / "server/catalog").string(), nullptr, built,
                                                      error, signer.get()))
      << error;
  // version.json still names the old hash, so a changed one would leave the following runs asking
  // for a catalog other than the signed one.
  ASSERT_EQ(built.catalogHash, hash_) << "signing leaves the catalog as it was";

  // Starting without data means that a bundle found after the next run could only have been kept
  // by that run.
  fs::remove_all(root_ / "data");
  output = RunCorvane(Arguments() + " --content-key " + publicKey("other"), status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(Has(output, "signature does not verify")) << output;
  EXPECT_FALSE(fs::exists(root_ / "data/aa" / (hash_ + ".bundle"))) << "a refused download is not kept";

  // The data folder stays as the refused run left it, so this also shows that a refusal does not
  // block a later run with the right key.
  output = RunCorvane(Arguments() + " --content-key " + publicKey("ours"), status);
  ASSERT_EQ(status, 0) << output;
  for (const std::string& line : {"GET " + server_->Url("catalog/" + hash_ + ".sig"),
                                  std::string("catalog updated: demo"),
                                  std::string("scene \"garden\" active with 2 root objects"),
                                  std::string("content demo: done")}) {
    EXPECT_TRUE(Has(output, line)) << line << "\n" << output;
  }
}

// A player killed while a bundle streams in leaves staging files only; the
// next start downloads cleanly and caches exactly the served bytes.
TEST_F(ContentDemo, APlayerKilledMidDownloadLeavesNoBundleAndTheNextRunCompletes) {
  std::string error;
  // The pattern limits the stall to the garden bundle, so requests for the catalog do not match it
  // and the player can get as far as streaming.
  ASSERT_TRUE(server_->Configure({"--stall-after", "300", "--fault-path", "*garden_*.bundle"}, &error)) << error;
  fs::create_directories(root_ / "tmp");
  // RunCorvane blocks until the player ends, while this test needs its process id in the middle of
  // a download. The command is therefore built here, with a temporary folder that TearDown
  // removes.
  const std::string command = "env TMPDIR='" + (root_ / "tmp").string() + "' " + std::string(CORVANE_BINARY_DIR) +
                              "/tools/corvane/corvane " + Arguments() +
                              " > " + (root_ / "killed.log").string() + " 2>&1";
  const pid_t player = fork();
  ASSERT_GE(player, 0);
  if (player == 0) {
    // With exec the shell is replaced by env, and env by the player, so the id returned by fork is
    // the player's own. Otherwise SIGKILL could hit only a shell and leave the player downloading.
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit keeps the child from running the exit handlers and
    // flushing the buffers it inherited from the test process.
    _exit(127);
  }
  fs::path staging;
  // Waits at most 400 x 25 ms, about 10 s plus the time of the checks, and stops as soon as the
  // download shows.
  for (int i = 0; i < 400 && staging.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    staging = GardenStaging();
  }
  ::kill(player, SIGKILL);
  // Killing and reaping come before the assertions, because a failing ASSERT returns at once and
  // would leave the player behind.
  int raw = 0;
  ::waitpid(player, &raw, 0);
  ASSERT_FALSE(staging.empty()) << "the garden bundle never started streaming";
  // Shows that the signal ended a live player; one that had already finished would report an exit
  // status instead.
  ASSERT_TRUE(WIFSIGNALED(raw));
  EXPECT_FALSE(fs::exists(staging / "__data")) << "a half bundle must never be the cached one";

  ASSERT_TRUE(server_->Configure({"--clear-faults"}, &error)) << error;
  int status = -1;
  const std::string next = Run(status);
  ASSERT_EQ(status, 0) << next;
  EXPECT_TRUE(Has(next, "scene \"garden\" active with 2 root objects")) << next;
  // staging still names the version folder of the interrupted download, so the finished file has
  // to appear where the partial one was.
  EXPECT_TRUE(fs::exists(staging / "__data"));
  EXPECT_FALSE(fs::exists(staging / "__data.part"));
  fs::path served;
  // The rest of the file name is not known here, so the bundle is found by its prefix. Without a
  // match, served stays empty and file_size throws, which fails the test.
  for (const auto& file : fs::directory_iterator(root_ / "server/catalog")) {
    if (file.path().filename().string().starts_with("garden_")) served = file.path();
  }
  EXPECT_EQ(fs::file_size(staging / "__data"), fs::file_size(served));
}

// A catalog file answered with an error page and status 200 is never kept:
// the run stops before initialising, and the next one, against a mended
// server, fetches it again and completes.
TEST_F(ContentDemo, ACatalogFileAnsweredWithAnErrorPageIsNotKept) {
  for (const std::string& name : {"settings_" + hash_ + ".json", hash_ + ".bundle"}) {
    SCOPED_TRACE(name);
    // The previous round ended with a complete run; without this its stored files could spare the
    // player the request that is meant to fail.
    fs::remove_all(root_ / "data");
    std::string error;
    ASSERT_TRUE(server_->Configure({"--error-status", "200", "--fault-path", "/catalog/" + name}, &error)) << error;
    int status = -1;
    const std::string first = Run(status);
    EXPECT_EQ(status, 1) << first;
    EXPECT_TRUE(Has(first, "content demo: catalog file " + name + ": ")) << first;
    EXPECT_FALSE(Has(first, "asset system initialised")) << first;
    EXPECT_FALSE(fs::exists(root_ / "data/aa" / name));
    EXPECT_FALSE(fs::exists(root_ / "data/aa" / (name + ".part")));
    ASSERT_TRUE(server_->Configure({"--clear-faults"}, &error)) << error;
    const std::string next = Run(status);
    ASSERT_EQ(status, 0) << next;
    EXPECT_TRUE(Has(next, "content demo: done")) << next;
  }
}

// A failed update must fail the run (make run relies on the status).
TEST_F(ContentDemo, AServerThatIsGoneStopsTheRunWithTheReasonAndAFailingStatus) {
  // Read while the server still runs, so the player is sent to an address that was valid until the
  // stop.
  const std::string base = server_->BaseUrl();
  server_->Stop();
  int status = -1;
  const std::string output = RunCorvane("run " + std::string(CORVANE_SOURCE_DIR) +
                                            "/examples/demo --scene content --frames 400 --data-dir " +
                                            (root_ / "data").string() + " --var ApiUrl=" + base,
                                        status);
  EXPECT_EQ(status, 1) << output;
  EXPECT_TRUE(Has(output, "content demo: version check: ")) << output;
  EXPECT_TRUE(Has(output, "content demo: stopped")) << output;
  EXPECT_TRUE(Has(output, "the game ended with status 1")) << output;
}

// The server is healthy here, so the frame limit is the only thing in the way: two frames do not
// suffice for the update, and the content scene has to report that as a failure.
TEST_F(ContentDemo, ARunCutShortBeforeTheUpdateEndsFailsToo) {
  int status = -1;
  const std::string output = RunCorvane("run " + std::string(CORVANE_SOURCE_DIR) +
                                            "/examples/demo --scene content --frames 2 --data-dir " +
                                            (root_ / "data").string() + " --var ApiUrl=" + server_->BaseUrl(),
                                        status);
  EXPECT_EQ(status, 1) << output;
  EXPECT_TRUE(Has(output, "content demo: the update did not finish")) << output;
}

}  // namespace
