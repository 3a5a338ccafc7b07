/*
 * Changes scenes through the asset manager from a Lua script and follows the progress values sent
 * to the script's function. The fixture builds and initialises the content before it starts Lua,
 * then gathers each value in a global table. The tests run frames until the log or the active
 * scene shows the outcome, and judge the table after that.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "tests/host/assets/ManagerFixture.h"
#include "tests/host/assets/ManagerLua.h"

namespace assetstest {
namespace {

class AddressablesManagerSceneTest : public ManagerFixture, public ManagerLua {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    ASSERT_FALSE(Build(false).empty());
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(StartLua());
    ASSERT_TRUE(Lua("progress = {}; function OnScene(p) progress[#progress + 1] = p end"));
  }
  void TearDown() override {
    StopLua();
    ManagerFixture::TearDown();
  }
};

// While the scene loads, values stay in the range from 0 up to but not including 1. The closing 1
// comes from the completion call, so a script can take 1 to mean that the scene is there.
TEST_F(AddressablesManagerSceneTest, ProgressStaysBelowOneUntilTheSceneIsLoaded) {
  engine::Debug::Capture capture;
  ASSERT_TRUE(Lua("M:ChangeAddressableScene('level', OnScene)"));
  EXPECT_TRUE(capture.Contains("ChangeAddressableScene scenePath = level"));
  ASSERT_TRUE(FramesUntil([&capture] { return capture.Contains("ChangeAddressableScene Succeeded"); }));
  ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::GetActiveScene().name() == "level"; }));
  ASSERT_TRUE(Lua(R"(
    assert(#progress >= 1)
    for i = 1, #progress - 1 do assert(progress[i] >= 0 and progress[i] < 1, "progress " .. progress[i]) end
    assert(progress[#progress] == 1, "the completion call sends 1")
  )"));
  // Three more frames must leave the table as it was, which shows that no late progress follows
  // the completion value.
  const std::string before = Joined("progress");
  for (int i = 0; i < 3; ++i) engine::Runtime::Tick(1.0f / 60.0f);
  EXPECT_EQ(Joined("progress"), before) << "the function is dropped after completion";
}

TEST_F(AddressablesManagerSceneTest, AFailedSceneLoadLogsAndKeepsTheFunction) {
  engine::Debug::Capture capture;
  ASSERT_TRUE(Lua("M:ChangeAddressableScene('nowhere', OnScene)"));
  ASSERT_TRUE(FramesUntil([&capture] { return capture.Contains("Failed to load scene at address ", engine::LogType::Error); }));
  // No value may contain the digit 1, so a failed load never looks complete to the script.
  EXPECT_EQ(Joined("progress").find('1'), std::string::npos);
  // A second change after the failure must still work, so the failed one may not leave the manager
  // stuck.
  ASSERT_TRUE(Lua("M:ChangeAddressableScene('level', OnScene)"));
  ASSERT_TRUE(FramesUntil([&capture] { return capture.Contains("ChangeAddressableScene Succeeded"); }));
}

}  // namespace
}  // namespace assetstest
