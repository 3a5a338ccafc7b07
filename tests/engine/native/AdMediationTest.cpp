/*
 * Checks how ad requests travel through the installed mediation layer and come back as answers. A
 * request goes to AdMediation::Current() with a callback, nothing is answered at once, and the
 * next Runtime::Tick delivers the result on the main thread. The desktop layer takes its answers
 * from settings, so each test can foresee them. InitMSDK has to come before a request, otherwise
 * the answer is a failure. The installed layer and the runtime are global, so they are reset after
 * each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/native/AdMediation.h"
#include "engine/native/CrashReporting.h"
#include "engine/native/DesktopAdMediation.h"
#include "engine/native/DesktopCrashReporting.h"
#include "engine/native/DesktopNativeServices.h"
#include "engine/native/DesktopNativeSide.h"
#include "engine/native/NativeBridge.h"

namespace engine::test {
namespace {

// Counting the calls, and not just noting that one came, lets the tests catch a callback that runs
// twice.
struct Answer {
  int calls = 0;
  bool success = false;
  std::string message;
};

class AdMediationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DesktopNativeSettings settings;
    // This is the answer for commands without an entry of their own; the entry for reward_show
    // below overrides it.
    settings.adAnswer = {true, "rewarded"};
    settings.adAnswers["reward_show"] = {false, "no fill"};
    layer_ = std::make_shared<DesktopAdMediation>(settings);
    AdMediation::Install(layer_);
  }
  // By now the locals of the test body are gone, including each Answer a callback refers to, so no
  // answer may still be delivered from here on.
  void TearDown() override {
    Runtime::Shutdown();
    AdMediation::Install(nullptr);
  }

  // The callback keeps a reference to the answer, so the answer must stay alive until the Tick
  // that delivers it. The final false marks a real show, not a preload.
  void Show(const std::string& command, Answer& answer) {
    AdMediation::Current()->Dispatch({command, "ad-1", "user-9",
                                      [&answer](bool success, const std::string& message) {
                                        ++answer.calls;
                                        answer.success = success;
                                        answer.message = message;
                                      },
                                      false});
  }

  // Holding the concrete type gives access to the recorded requests and the app id. It also keeps
  // the layer alive after another one has been installed.
  std::shared_ptr<DesktopAdMediation> layer_;
};

TEST_F(AdMediationTest, EachShowIsAnsweredOnceOnTheNextFrame) {
  AdMediation::Current()->InitMSDK("5012");
  Answer answer;
  Show("fullscreen_show", answer);
  EXPECT_EQ(answer.calls, 0) << "the answer comes later, on the main thread";
  Runtime::Tick(1.0f / 30);
  EXPECT_EQ(answer.calls, 1);
  // A second frame shows that the answer is not repeated.
  Runtime::Tick(1.0f / 30);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.message, "rewarded");
  EXPECT_EQ(layer_->appId(), "5012");
}

TEST_F(AdMediationTest, AnswersFollowTheCommand) {
  AdMediation::Current()->InitMSDK("5012");
  struct Case {
    const char* command;
    bool success;
    const char* message;
  };
  // The rows cover a command with its own answer, one that falls back to the default, and a
  // misspelt one, which still gets a failure so its caller is not left waiting.
  const Case cases[] = {
      {"reward_show", false, "no fill"},
      {"banner_load_show", true, "rewarded"},
      {"reward_shown", false, "unknown command \"reward_shown\""},
  };
  Debug::Capture log;
  for (const Case& c : cases) {
    // A fresh answer per row keeps the expected count at 1.
    Answer answer;
    Show(c.command, answer);
    Runtime::Tick(1.0f / 30);
    EXPECT_EQ(answer.calls, 1) << c.command;
    EXPECT_EQ(answer.success, c.success) << c.command;
    EXPECT_EQ(answer.message, c.message) << c.command;
  }
  EXPECT_TRUE(log.Contains("AdMediation: unknown command \"reward_shown\"", LogType::Error));
  // Only the unknown command is logged as an error; a configured failure such as "no fill" is an
  // ordinary result.
  EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(AdMediationTest, ACallBeforeInitIsReportedByTheLayer) {
  Debug::Capture log;
  Answer answer;
  // Without InitMSDK the settings are not consulted: the message names the missing call, not the
  // "no fill" set up for this command. The answer still arrives on the next frame.
  Show("reward_show", answer);
  Runtime::Tick(1.0f / 30);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_FALSE(answer.success);
  EXPECT_EQ(answer.message, "reward_show before InitMSDK");
  EXPECT_TRUE(log.Contains("AdMediation: reward_show before InitMSDK", LogType::Error));
}

TEST_F(AdMediationTest, PreloadsAreRecordedAndNeverAnswered) {
  AdMediation::Current()->InitMSDK("5012");
  // The empty callback is allowed because a preload has nobody to answer; the tick must get past
  // it, and the request is still recorded.
  AdMediation::Current()->Dispatch({"native_express", "ad-2", "user-9", {}, true});
  Runtime::Tick(1.0f / 30);
  const std::vector<DesktopAdMediation::Record> requests = layer_->Requests();
  // ASSERT stops the test here, because the checks below index the first element.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, "native_express");
  EXPECT_EQ(requests[0].adId, "ad-2");
  EXPECT_TRUE(requests[0].preload);
  EXPECT_FALSE(requests[0].hasCallback);
}

TEST_F(AdMediationTest, AReplacedLayerAnswersNothingMore) {
  AdMediation::Current()->InitMSDK("5012");
  Answer answer;
  Show("fullscreen_show", answer);
  // The layer is replaced while its answer is still pending. The fixture keeps the old layer
  // alive, so the silence checked below cannot come from the object having been destroyed.
  AdMediation::Install(nullptr);
  EXPECT_NE(dynamic_cast<DesktopAdMediation*>(AdMediation::Current().get()), nullptr)
      << "the desktop stand-in is the default";
  EXPECT_NE(AdMediation::Current().get(), layer_.get());
  Runtime::Tick(1.0f / 30);
  EXPECT_EQ(answer.calls, 0);
}

// This runs outside the fixture, so it installs and removes its own services. One settings object
// must reach the native side, crash reporting and ads alike.
TEST(DesktopNativeServicesTest, InstallsAllThreeFromOneProfile) {
  DesktopNativeSettings settings;
  settings.adAnswer = {false, "closed"};
  settings.channelId = "huawei";
  DesktopNativeServices::Install(settings);
  ASSERT_NE(DesktopNativeSide::Installed(), nullptr);
  EXPECT_EQ(DesktopNativeSide::Installed()->settings().channelId, "huawei");
  EXPECT_NE(dynamic_cast<DesktopCrashReporting*>(CrashReporting::Current().get()), nullptr);

  AdMediation::Current()->InitMSDK("1");
  Answer answer;
  // The same request as the fixture's Show helper, written out because a plain TEST cannot use it.
  AdMediation::Current()->Dispatch({"reward_show", "a", "u",
                                    [&answer](bool success, const std::string& message) {
                                      ++answer.calls;
                                      answer.success = success;
                                      answer.message = message;
                                    },
                                    false});
  Runtime::Tick(1.0f / 30);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.message, "closed");

  // After this no bridge is left at all, whereas installing a null ad layer falls back to a
  // desktop one.
  DesktopNativeServices::Uninstall();
  EXPECT_EQ(NativeBridge::Installed(), nullptr);
  Runtime::Shutdown();
}

}  // namespace
}  // namespace engine::test
