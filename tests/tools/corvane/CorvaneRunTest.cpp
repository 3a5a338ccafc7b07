#include <gtest/gtest.h>

#include "tests/tools/corvane/CorvaneProcess.h"

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

using corvanetest::RunCorvane;
using corvanetest::RunResult;

class CorvaneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = fs::temp_directory_path() / ("corvane-run-" + std::to_string(::getpid()));
    fs::remove_all(dataDir_);
  }
  void TearDown() override { fs::remove_all(dataDir_); }
  std::string Demo() const { return std::string(CORVANE_SOURCE_DIR) + "/examples/demo"; }
  fs::path dataDir_;
};

TEST_F(CorvaneRun, DemoRunsItsFrameLoopUntilTheGameQuits) {
  // The demo quits itself after 3 s of game time: 30 frames of 0.1 s, the
  // quit taking effect at the end of that frame. The scene activates at the
  // end of frame 1, so Start runs in frame 2's first fixed step (time 0.12)
  // and the reports fall one second apart from there.
  const RunResult run = RunCorvane("run " + Demo() + " --fixed-dt 0.1 --data-dir " + dataDir_.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("scene \"update\" started with 2 root objects"), std::string::npos) << run.output;
  // The reporter updates before the spinner, so at frame 12 the windmill has
  // turned for frames 2..11: 10 x 0.1 s at 45 degrees per second.
  EXPECT_NE(run.output.find("demo: tick: frame 12, time 1.20 s, Windmill turned to (0.0, 0.0, 45.0)"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("ran 30 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("stopped by the game"), std::string::npos) << run.output;
  // The boot component brings up the Lua host: mainEx.lua's Main runs, and quitting reaches Lua.
  EXPECT_NE(run.output.find("lua: Main running in scene update"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("lua: OnApplicationQuit"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dataDir_ / "prefs.db"));
}

TEST_F(CorvaneRun, FramesOptionStopsEarly) {
  const RunResult run =
      RunCorvane("run " + Demo() + " --frames 5 --fixed-dt 0.1 --quiet --data-dir " + dataDir_.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("ran 5 frames"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("demo: tick"), std::string::npos) << "--quiet keeps the log off the console";
}

// The demo's map scene: a 6 x 6 grass map with a 2 x 2 pond, autotiled on
// load and depth-sorted; its reporter prints every sprite and quits.
TEST_F(CorvaneRun, DemoMapIsAutotiledAndSorted) {
  const RunResult run =
      RunCorvane("run " + Demo() + " --scene map --fixed-dt 0.1 --data-dir " + dataDir_.string());
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line : {
           "demo: 109 sprites in \"Map\" after 3 frames",
           // The pond itself and the pieces along its four sides.
           "Map/Bulk/Tile 2,2/Top shows water at order 0",
           "Map/Bulk/Tile 1,2/Top shows shore_rd at order -100",
           "Map/Bulk/Tile 2,4/Top shows shore_ld at order -200",
           "Map/Bulk/Tile 4,3/Top shows shore_lt at order 100",
           "Map/Bulk/Tile 3,1/Top shows shore_rt at order 200",
           // A diagonal neighbour with both sides of its own set stays plain.
           "Map/Bulk/Tile 1,1/Top shows grass at order 0",
           // Faces follow their tile's order; the prop sorts from its own box.
           "Map/Bulk/Tile 0,5/Right shows side_right at order -498",
           "Map/Bulk/Tile 0,5/Tree/Crown shows tree at order -425",
       }) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_NE(run.output.find("active scene \"map\""), std::string::npos) << run.output;
}

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr) << file;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// A release run reads its scripts from packs only (here the update overlay
// that corvane-pack wrote, enciphered, into Resources/); the debug setting,
// from the command line or the package, reads the loose files instead.
TEST_F(CorvaneRun, AReleaseRunBootsFromPacksAndDebugModeFromLooseFiles) {
  const fs::path package = dataDir_ / "package";
  const std::string manifest = R"({"productName": "Packs", "identifier": "com.corvane.packs", "scenes": ["update"])";
  WriteFile(package / "package.json", manifest + "}");
  WriteFile(package / "Scenes/update.json",
            R"({"name": "update", "objects": [{"name": "GameManager", "components": [{"type": "Main"}]}]})");
  WriteFile(package / "StreamingAssets/Lua/mainEx.lua", "function Main(s) Corvane.Util.Log('lua: loose ' .. s) end");
  WriteFile(dataDir_ / "scripts/mainEx.lua", "function Main(s) Corvane.Util.Log('lua: packed ' .. s) end");
  const std::string pack = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-pack/corvane-pack pack " +
                           (dataDir_ / "scripts").string() + " --out " + (package / "Resources").string() +
                           " --variant overlay --encipher --quiet > /dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0);

  const std::string run = "run " + package.string() + " --frames 3 --data-dir " + (dataDir_ / "data").string();
  const RunResult release = RunCorvane(run);
  ASSERT_EQ(release.status, 0) << release.output;
  EXPECT_NE(release.output.find("lua: packed update"), std::string::npos) << release.output;
  EXPECT_EQ(release.output.find("lua: loose"), std::string::npos) << release.output;

  const RunResult debug = RunCorvane(run + " --debug");
  EXPECT_NE(debug.output.find("lua: loose update"), std::string::npos) << debug.output;
  WriteFile(package / "package.json", manifest + R"(, "debugMode": true})");
  const RunResult debugPackage = RunCorvane(run);
  EXPECT_NE(debugPackage.output.find("lua: loose update"), std::string::npos) << debugPackage.output;
}

TEST_F(CorvaneRun, BadInvocationsFailWithAReason) {
  const struct {
    std::string args;
    std::string expected;
  } cases[] = {
      {"run /nonexistent/package", "not a folder"},
      {"run " + Demo() + " --platform symbian", "--platform"},
      {"run", "package is required"},
      {"run " + Demo() + " --scene nowhere", "the scene \"nowhere\" could not be loaded"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunCorvane(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.args << "\n" << run.output;
  }
}

TEST_F(CorvaneRun, HelpDocumentsEveryOption) {
  const RunResult run = RunCorvane("run --help");
  EXPECT_EQ(run.status, 0);
  for (const char* option :
       {"--scene", "--frames", "--data-dir", "--platform", "--device", "--fixed-dt", "--content-key", "--quiet",
        "--debug"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
