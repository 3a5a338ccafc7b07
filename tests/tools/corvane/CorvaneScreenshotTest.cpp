/*
 * Runs the Corvane runner as a separate process on a small generated package and checks the PNG
 * its screenshot option writes. SetUp builds a fresh folder with package, device profile and two
 * sprites; each test then writes the scene with a camera tag of its choice, since that tag decides
 * whether a main camera is found. Run turns the shared folder into a command line, and the tests
 * compare exit status, printed text and pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/Image.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/corvane/CorvaneProcess.h"

namespace {
namespace fs = std::filesystem;

using corvanetest::RunCorvane;
using corvanetest::RunResult;

// A package of one scene: a camera four units high over a 64 x 48 screen
// (12 pixels a unit), a red square, and a green one on a layer the camera's
// culling mask leaves out.
class CorvaneScreenshot : public ::testing::Test {
 protected:
  // The folder is cleared first, so a screenshot left by an interrupted run cannot satisfy or
  // spoil a check. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    root_ = corvane::test::TestFolder("corvane-shot");
    fs::remove_all(root_);
    fs::create_directories(root_ / "package/Scenes");
    fs::create_directories(root_ / "package/Sprites");
    Write("package/package.json",
          R"({"productName": "Shot", "identifier": "com.corvane.shot", "version": "1.0", "scenes": ["shot"]})");
    Write("device.json", R"({"screenWidth": 64, "screenHeight": 48})");
    // At ppu=16 a 16 x 16 image is one unit wide, so it covers 12 x 12 screen pixels.
    engine::Image red(16, 16), green(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        red.SetPixel(x, y, {255, 0, 0, 255});
        green.SetPixel(x, y, {0, 255, 0, 255});
      }
    ASSERT_TRUE(red.SavePng(root_ / "package/Sprites/red.png"));
    ASSERT_TRUE(green.SavePng(root_ / "package/Sprites/green.png"));
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // runner starts.
  void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }

  // The scene needs the folders SetUp made. A cullingMask of 1 has only bit 0 set, so it takes in
  // layer 0 and leaves out layer 5, where the green sprite sits.
  void WriteScene(const std::string& cameraTag) {
    Write("package/Scenes/shot.json", R"({"name": "shot", "objects": [
      {"name": "Camera", "tag": ")" + cameraTag + R"(", "transform": {"localPosition": [0, 0, -10]},
       "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 2,
                       "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1], "cullingMask": 1}}]},
      {"name": "Red", "transform": {"localPosition": [-1, 0, 0]},
       "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "Sprites/red.png#ppu=16"}}}]},
      {"name": "Hidden", "layer": 5, "transform": {"localPosition": [1, 0, 0]},
       "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "Sprites/green.png#ppu=16"}}}]}
    ]})");
  }

  // The data folder also lies under root_, so TearDown removes what the runner stores there.
  std::string Run(const std::string& extra) {
    return "run " + (root_ / "package").string() + " --device " + (root_ / "device.json").string() +
           " --fixed-dt 0.1 --quiet --data-dir " + (root_ / "data").string() + " " + extra;
  }

  fs::path root_;
};

TEST_F(CorvaneScreenshot, WritesWhatTheMainCameraSeesAfterTheFrames) {
  WriteScene("MainCamera");
  const fs::path shot = root_ / "shot.png";
  const RunResult run = RunCorvane(Run("--frames 3 --screenshot " + shot.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("ran 3 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("wrote 64x48 screenshot"), std::string::npos) << run.output;
  const engine::Image image = engine::Image::Load(shot);
  // The size is asserted before the pixels are read, because the positions below hold only for a
  // 64 x 48 image.
  ASSERT_EQ(image.width(), 64);
  ASSERT_EQ(image.height(), 48);
  // The red square spans x 14..26 around x = 20, centred vertically.
  EXPECT_EQ(image.GetPixel(20, 24), (engine::Image::Rgba{255, 0, 0, 255}));
  // The green sprite at x = 1 would be centred at 32 + 12 = 44, so blue background here shows that
  // the mask was applied.
  EXPECT_EQ(image.GetPixel(44, 24), (engine::Image::Rgba{0, 0, 255, 255})) << "the culled sprite is not drawn";
  EXPECT_EQ(image.GetPixel(1, 1), (engine::Image::Rgba{0, 0, 255, 255}));
}

TEST_F(CorvaneScreenshot, WithoutAMainCameraFailsAndWritesNothing) {
  WriteScene("Untagged");
  const fs::path shot = root_ / "shot.png";
  const RunResult run = RunCorvane(Run("--screenshot " + shot.string()));
  EXPECT_EQ(run.status, 1) << run.output;
  // The frame still runs before the missing camera is reported.
  EXPECT_NE(run.output.find("ran 1 frames"), std::string::npos) << "one frame when --frames is not given\n" << run.output;
  EXPECT_NE(run.output.find("no enabled camera tagged \"MainCamera\""), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
