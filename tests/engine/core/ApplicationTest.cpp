/*
 * Checks how application-wide events reach behaviours: quit and focus notices are read from a
 * Recorder's journal, and platform answers through an emulated platform. Quit and NotifyFocus only
 * note the request; the following Tick delivers it, focus before Update and quit after LateUpdate.
 */
#include <gmock/gmock.h>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ApplicationTest : public CoreTest {
 protected:
  // The emulated platform is global, so it is cleared here lest it leak into the next test.
  void TearDown() override {
    Application::ClearEmulatedPlatform();
    CoreTest::TearDown();
  }
  Journal journal;
};

TEST_F(ApplicationTest, QuitNotifiesBehavioursOnceAtTheEndOfTheFrame) {
  // With a fixed step of 1 s, the three ticks of 0.1 s never reach a FixedUpdate, which keeps it
  // out of the journal.
  Time::setFixedDeltaTime(1.0f);
  GameObject::Create("a")->AddComponent<Recorder>(&journal, "a");
  Ref<GameObject> off(GameObject::Create("off"));
  off->AddComponent<Recorder>(&journal, "off");
  // Deactivated before the journal is cleared, so "off" shows what an inactive object gets:
  // OnDestroy, but neither Quit nor OnDisable.
  off->SetActive(false);
  Runtime::Tick(0.1f);
  journal.Clear();

  Application::Quit();
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_THAT(journal.lines, IsEmpty());
  Runtime::Tick(0.1f);
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "a.LateUpdate", "a.Quit"));
  Runtime::Tick(0.1f);
  Runtime::Shutdown();
  // a.Quit is absent: neither the extra tick nor Shutdown sends it again.
  EXPECT_THAT(journal.Take(), ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy", "off.OnDestroy"));
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(Application::isPlaying());
}

TEST_F(ApplicationTest, ShutdownSendsQuitWhenNobodyAskedForIt) {
  GameObject::Create("a")->AddComponent<Recorder>(&journal, "a");
  Runtime::Tick(0.1f);
  EXPECT_TRUE(Application::isPlaying());
  journal.Clear();
  Runtime::Shutdown();
  // Quit comes before the teardown hooks, while the object is still enabled.
  EXPECT_THAT(journal.Take(), ElementsAre("a.Quit", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(ApplicationTest, FocusNoticesAreDeliveredAtTheStartOfTheNextFrame) {
  Time::setFixedDeltaTime(1.0f);
  GameObject::Create("a")->AddComponent<Recorder>(&journal, "a");
  Runtime::Tick(0.1f);
  journal.Clear();
  Application::NotifyFocus(false);
  // The state changes together with the notice, not at the call.
  EXPECT_TRUE(Application::isFocused());
  Runtime::Tick(0.1f);
  EXPECT_FALSE(Application::isFocused());
  EXPECT_THAT(journal.Take(), ElementsAre("a.Focus(false)", "a.Update", "a.LateUpdate"));
}

TEST_F(ApplicationTest, PlatformCanBeEmulated) {
  struct Case {
    RuntimePlatform platform;
    bool mobile;
    bool editor;
  };
  for (const Case& c : {Case{RuntimePlatform::Android, true, false}, Case{RuntimePlatform::IPhonePlayer, true, false},
                        Case{RuntimePlatform::WindowsEditor, false, true}, Case{RuntimePlatform::LinuxPlayer, false, false}}) {
    Application::SetEmulatedPlatform(c.platform);
    EXPECT_EQ(Application::platform(), c.platform);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile);
    EXPECT_EQ(Application::isEditor(), c.editor);
  }
  Application::ClearEmulatedPlatform();
  // With the emulation cleared the real host answers, so this expects the tests to run on a
  // desktop platform.
  EXPECT_FALSE(Application::isMobilePlatform());
  EXPECT_EQ(Application::targetFrameRate(), -1);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
}

}  // namespace
}  // namespace engine::test
