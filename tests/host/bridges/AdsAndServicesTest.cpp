#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/LogType.h"
#include "engine/io/File.h"
#include "engine/native/AdMediation.h"
#include "engine/native/CrashReporting.h"
#include "engine/native/DesktopAdMediation.h"
#include "engine/native/DesktopCrashReporting.h"
#include "host/bridges/MediationAd.h"
#include "host/bridges/OpenFileName.h"
#include "tests/host/bridges/BridgeFixture.h"

namespace Corvane::test {
namespace {

using engine::LogType;

class Ads : public BridgeTest {
 protected:
  void ConfigureNative(engine::DesktopNativeSettings& s) override {
    // The first line is the answer for any known command, the second overrides it for one command.
    // That way an answer also tells which provider the request went through.
    s.adAnswer = {true, "watched"};
    s.adAnswers["reward_express_v"] = {false, "no fill"};
  }

  // Gives access to what the desktop layer recorded. The local shared pointer ends with the call,
  // so the reference is good only while the same layer stays the current one.
  engine::DesktopAdMediation& Layer() {
    auto layer = std::dynamic_pointer_cast<engine::DesktopAdMediation>(engine::AdMediation::Current());
    EXPECT_NE(layer, nullptr);
    return *layer;
  }
};

TEST_F(Ads, ProviderSlotsSwitchByTypeAndOtherTypesChangeNothing) {
  EXPECT_TRUE(Lua("assert(AdManager.getInstance():getType() == 1, 'a fresh instance')"));
  AdManager* ads = AdManager::getInstance();
  // A fresh manager has no providers, so both slots and the current one are filled before any
  // switch. `ad` starts as the same object as adTT, in line with type 1.
  ads->adTT = engine::MakeRef<MediationAd>("reward_show");
  ads->adGDT = engine::MakeRef<MediationAd>("reward_express_v");
  ads->ad = ads->adTT;
  // Each pair is the type asked for and the type expected afterwards. After {2, 2} the requests
  // for 3 and 0 leave 2 in place; after {1, 1} the requests for 3 and -1 leave 1.
  EXPECT_TRUE(Lua(R"(
    local ads = AdManager.getInstance()
    assert(ads == AdManager.getInstance())
    local steps = {{2, 2}, {3, 2}, {0, 2}, {1, 1}, {3, 1}, {-1, 1}, {2, 2}}
    for i, s in ipairs(steps) do
      ads:switchAd(s[1])
      assert(ads:getType() == s[2], "step " .. i .. ": " .. ads:getType())
    end
    assert(ads:haveNativeAd() == true)
  )"));
}

TEST_F(Ads, RewardedVideosAnswerOnTheNextFrameThroughTheCurrentProvider) {
  AdManager* ads = AdManager::getInstance();
  // Without a provider the call raises an error in Lua and does not answer through the callback.
  ASSERT_TRUE(Lua(R"(
    answers = {}
    function note(ok, msg) answers[#answers + 1] = tostring(ok) .. " " .. msg end
    local ok, err = pcall(AdManager.getInstance().showRewardVideoAd, AdManager.getInstance(), "c1", "u1", note)
    assert(not ok and err:find("no ad provider"), err)
  )"));
  ads->adTT = engine::MakeRef<MediationAd>("reward_show");
  ads->adGDT = engine::MakeRef<MediationAd>("reward_express_v");
  ads->ad = ads->adTT;
  engine::Debug::Capture capture;
  // c1 comes before InitMSDK, c2 uses reward_show, and c3 uses reward_express_v after the switch.
  // c4 and c5 name their command directly and so do not depend on the current provider. c6 has no
  // callback and must be accepted without giving an answer.
  ASSERT_TRUE(Lua(R"(
    local ads = AdManager.getInstance()
    ads:showRewardVideoAd("c1", "u1", note)    -- before InitMSDK
    ads:InitMSDK("app-7")
    ads:showRewardVideoAd("c2", "u1", note)
    ads:switchAd(2)
    ads:showRewardVideoAd("c3", "u1", note)
    ads:showRewardVideoAdByType("c4", "u1", "reward_normal_v", note)
    ads:showRewardVideoAdByType("c5", "u1", "no_such_command", note)
    ads:showRewardVideoAd("c6", "u1", nil)
    assert(#answers == 0, "nothing inside the call")
  )"));
  EXPECT_TRUE(capture.Contains("showRewardVideoAd AdManager", LogType::Log));
  EXPECT_TRUE(capture.Contains("showRewardVideoAdByType AdManager", LogType::Log));
  EXPECT_TRUE(capture.Contains("AdManager InitMSDK", LogType::Log));
  Frames(1);
  // Six requests give five answers, in the order they were made. Only c3 gets "no fill", which
  // proves the switch took effect, and c4 gets the general answer although provider 2 is current.
  EXPECT_TRUE(Lua(R"(
    local want = {"false reward_show before InitMSDK", "true watched", "false no fill", "true watched",
                  'false unknown command "no_such_command"'}
    assert(table.concat(answers, "|") == table.concat(want, "|"), table.concat(answers, "|"))
  )"));
  EXPECT_EQ(Layer().appId(), "app-7");
}

TEST_F(Ads, PreloadsAndViewSettingsReachTheMediationLayer) {
  ASSERT_TRUE(Lua(R"(
    local ads = AdManager.getInstance()
    ads:InitMSDK("app")
    ads:PreLoadAd("a1", "u")
    ads:PreLoadNativeAd("a2", "u")
    ads:PreLoadScreenAd("a3", "u")
    ads:SetNativeAdSize(320, 100.5)
    ads:SetStandHeight(42)
    ads:CloseNativeAdView()
  )"));
  const auto requests = Layer().Requests();
  // Stops the test here if the number is wrong, because the loop below indexes three entries.
  ASSERT_EQ(requests.size(), 3u);
  // The commands stand in the order of the Lua calls, each preload method having its own. The ids
  // a1 to a3 tie each request to its call.
  const char* commands[] = {"reward_express_h", "native_express", "interstitialFull_load"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].command, commands[i]);
    EXPECT_EQ(requests[i].adId, "a" + std::to_string(i + 1));
    EXPECT_EQ(requests[i].userId, "u");
    EXPECT_TRUE(requests[i].preload) << commands[i];
    EXPECT_FALSE(requests[i].hasCallback) << commands[i];
  }
  EXPECT_FLOAT_EQ(Layer().nativeAdWidth(), 320.0f);
  EXPECT_FLOAT_EQ(Layer().nativeAdHeight(), 100.5f);
  EXPECT_FLOAT_EQ(Layer().standHeight(), 42.0f);
  EXPECT_EQ(Layer().closeCount(), 1);
}

using Services = BridgeTest;

TEST_F(Services, TestCrashIsReportedWithTheUserAndTheContext) {
  EXPECT_TRUE(Lua(R"(
    CrashReportManager.Init("crash-app")
    CrashReportManager.SetUserID("u-9")
    CrashReportManager.AddData("level", "3")
    CrashReportManager.AddData("level", "4")
    local ok, err = pcall(CrashReportManager.TestCrash)
    assert(not ok and err:find("NullReferenceException"), err)
  )"));
  // The report is looked for only after a frame has run, since the error was caught by pcall
  // inside the script.
  Frames(1);
  auto service = std::dynamic_pointer_cast<engine::DesktopCrashReporting>(engine::CrashReporting::Current());
  ASSERT_NE(service, nullptr);
  const auto reports = service->Reports();
  ASSERT_EQ(reports.size(), 1u) << "one report, not one per log line";
  // The service returns the paths of its report files, so the contents have to be parsed from
  // disk. "level" was added twice, and the later value "4" must be the one kept.
  std::ifstream in(reports[0]);
  const nlohmann::json report = nlohmann::json::parse(in);
  EXPECT_EQ(report["appId"], "crash-app");
  EXPECT_EQ(report["userId"], "u-9");
  EXPECT_EQ(report["name"], "NullReferenceException");
  EXPECT_EQ(report["data"]["level"], "4");
}

TEST_F(Services, SaveResponseDataCopiesIntoNewFoldersAndReplaces) {
  const auto from = root_ / "picked.png";
  ASSERT_TRUE(engine::File::WriteAllText(from, "png bytes"));
  // None of the folders deep/er are made by the test, so the copy has to create them. A result of
  // 0 means success.
  const auto to = root_ / "persistent" / "deep" / "er" / "icon.png";
  EXPECT_TRUE(Lua("local p = ChoosePicture.getInstance(); assert(p:saveResponseData('" + from.string() + "', '" +
                  to.string() + "') == 0)"));
  EXPECT_EQ(engine::File::ReadAllText(to), "png bytes");
  // The second copy goes to the same target, which must be overwritten and not refused or appended
  // to.
  ASSERT_TRUE(engine::File::WriteAllText(from, "second"));
  EXPECT_TRUE(Lua("assert(ChoosePicture.getInstance():saveResponseData('" + from.string() + "', '" + to.string() +
                  "') == 0)"));
  EXPECT_EQ(engine::File::ReadAllText(to), "second");
  // A missing source raises an error that names the file. The source has to be read before the
  // target is touched, or the old picture would be lost.
  EXPECT_TRUE(Lua("local ok, err = pcall(ChoosePicture.getInstance().saveResponseData, ChoosePicture.getInstance(), '" +
                  (root_ / "missing.png").string() + "', '" + to.string() + "'); assert(not ok and err:find('missing.png'), err)"));
  EXPECT_EQ(engine::File::ReadAllText(to), "second") << "a failed read leaves the old file";
}

TEST_F(Services, OpenDirectoryCopiesTheChosenPictureAndTellsTheScripts) {
  const auto picked = root_ / "holiday.jpg";
  ASSERT_TRUE(engine::File::WriteAllText(picked, "jpeg"));
  struct Request {
    std::string filter, initialDir, title;
    int maxFile = 0, maxFileTitle = 0, flags = 0;
  } seen;
  bool confirm = false;
  // The backend plays the user: it keeps a copy of the request as it came in, then either picks
  // the file or cancels. It captures locals by reference, so it must not be used after this test
  // body ends.
  LocalDialog::SetBackend([&](OpenFileName& ofn) {
    seen = {ofn.filter, ofn.initialDir, ofn.title, ofn.maxFile, ofn.maxFileTitle, ofn.flags};
    if (confirm) ofn.file = picked.string();
    return confirm;
  });
  // Each call adds 1 plus 10 for every argument. An `uploads` of 1 therefore means one call with
  // no arguments; one call with one argument would give 11.
  ASSERT_TRUE(Lua("uploads = 0; filefunc = {uploadSuccess = function(...) uploads = uploads + 1 + select('#', ...) * 10 end}"));
  const auto icon = root_ / "persistent" / "MyIcon.png";
  ASSERT_TRUE(Lua("ChoosePicture.getInstance():OpenDirectory()"));
  EXPECT_FALSE(std::filesystem::exists(icon)) << "cancelled";
  // The filter holds a zero character between the label and the patterns. It is added as a char
  // because a literal turned into a std::string would be cut off there.
  EXPECT_EQ(seen.filter, std::string("文件(*.png;*.jpg)") + '\0' + "*.png;*.jpg");
  EXPECT_EQ(seen.maxFile, 256);
  EXPECT_EQ(seen.maxFileTitle, 64);
  EXPECT_EQ(seen.initialDir, (root_ / "persistent").string() + "/MyIcon.png");
  EXPECT_EQ(seen.title, "选择文件");
  EXPECT_EQ(seen.flags, 530440);
  confirm = true;
  // The chosen file is holiday.jpg, but the copy gets the fixed name MyIcon.png. The script is
  // told once, and the earlier cancelled dialog must not have counted.
  EXPECT_TRUE(Lua("ChoosePicture.getInstance():OpenDirectory(); assert(uploads == 1, uploads)"));
  EXPECT_EQ(engine::File::ReadAllText(icon), "jpeg");
  // The backend sets only the full path, so the title must have been derived from it, as the file
  // name without its folder.
  EXPECT_TRUE(Lua("assert(ChoosePicture.getInstance().openFileName.fileTitle == 'holiday.jpg')"));
  // Without a backend the call behaves like a cancelled dialog: it logs a warning, and `uploads`
  // stays at 1.
  LocalDialog::SetBackend(nullptr);
  engine::Debug::Capture capture;
  EXPECT_TRUE(Lua("ChoosePicture.getInstance():OpenDirectory(); assert(uploads == 1)"));
  EXPECT_TRUE(capture.Contains("no file dialog", LogType::Warning));
}

}  // namespace
}  // namespace Corvane::test
