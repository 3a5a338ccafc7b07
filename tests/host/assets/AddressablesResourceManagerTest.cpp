/*
 * Downloads content by label from a loopback server and checks what the label manager reports to
 * Lua along the way. The fixture builds and serves the content, initialises the catalogs, starts
 * Lua and installs a report function that logs each call as text. Frames are then run until the
 * manager stops watching, after which the log, the handle and the list of locations are compared.
 * A derived fixture swaps in a server that stalls halfway, to bring about the timeout.
 */
#include "host/assets/AddressablesResourceManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/host/assets/ManagerFixture.h"
#include "tests/host/assets/ManagerLua.h"

namespace assetstest {
namespace {

using VeViruzirudo::AddressablesResourceManager;

// The demo content (labels "default" and "art", remote art and extra groups)
// served on loopback, and scripts that log every report as "state:value".
class LabelDownloadTest : public ManagerFixture, public ManagerLua {
 protected:
  // Building comes before serving because the server hands out the built files. Progress is logged
  // as "0:ok" when the total is positive and the value lies between 0 and 1; other states keep
  // their value, as in "1:1" for success and "-1:0" for failure.
  void SetUp() override {
    ManagerFixture::SetUp();
    Build(true);
    Serve();
    // Before Lua: its prelude brings up the asset manager, whose catalog
    // redirect would point the first load elsewhere.
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(StartLua());
    ASSERT_TRUE(Lua(R"(
      R = VeViruzirudo.MonoSingleton_VeViruzirudo_AddressablesResourceManager.Instance
      Reports = {}
      R:SetLuaFunc(function(state, value, status)
        if state == R.DownState_Ret then
          Reports[#Reports + 1] = "0:" .. (status.TotalBytes > 0 and value >= 0 and value <= 1 and "ok" or "bad")
        else
          Reports[#Reports + 1] = state .. ":" .. tostring(value)
        end
      end)
    )"));
  }
  void TearDown() override {
    // Uses instanceOrNull so that a test which made no manager does not create one here just to
    // destroy it.
    if (AddressablesResourceManager* manager = AddressablesResourceManager::instanceOrNull())
      engine::Object::DestroyImmediate(manager->gameObject());
    // funcCB is static and outlives the manager. It refers to a Lua function, so it has to be
    // released while Lua is still running.
    AddressablesResourceManager::funcCB.Release();
    StopLua();
    ManagerFixture::TearDown();
  }

  // SetUp calls this before the catalogs are loaded, which lets a derived fixture supply another
  // server.
  virtual void Serve() { StartServer(); }
  AddressablesResourceManager& Labels() { return *AddressablesResourceManager::Instance(); }
  // Runs frames of `seconds` until the watch stops; false after `frames`.
  // Each frame also lets a millisecond of real time pass, so loopback
  // transfers move while game time runs.
  static bool FramesWhileUpdating(float seconds, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (!AddressablesResourceManager::Instance()->isUpdating) return true;
      engine::Runtime::Tick(seconds);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !AddressablesResourceManager::Instance()->isUpdating;
  }
  // Reports without the progress ones.
  std::string Outcomes() {
    // Progress entries are filtered out because their number varies with the speed of the
    // transfer. EXPECT is used since ASSERT cannot return from a function with a result.
    EXPECT_TRUE(Lua(R"(Outcome = {} for _, r in ipairs(Reports) do
      if r:sub(1, 2) ~= "0:" then Outcome[#Outcome + 1] = r end end)"));
    return Joined("Outcome");
  }
};

TEST_F(LabelDownloadTest, TheReportFunctionIsAFieldScriptsReadAndAssign) {
  ASSERT_TRUE(Lua(R"(
    local Labels = VeViruzirudo.AddressablesResourceManager
    assert(type(Labels.funcCB) == "function", "SetLuaFunc's function")
    Heard = nil
    Replacement = function(state, value) Heard = state .. ":" .. tostring(value) end
    Labels.funcCB = Replacement
    assert(Labels.funcCB == Replacement)
  )"));
  // Calls the function from C++ with state 1 and value 1, to show that a script's assignment
  // reaches the native field.
  EXPECT_TRUE(AddressablesResourceManager::funcCB.Call(std::array{engine::Value(1), engine::Value(1)}));
  EXPECT_TRUE(Lua(R"(
    assert(Heard == "1:1", tostring(Heard))
    VeViruzirudo.AddressablesResourceManager.funcCB = nil
    assert(VeViruzirudo.AddressablesResourceManager.funcCB == nil)
  )"));
  EXPECT_FALSE(AddressablesResourceManager::funcCB.IsAlive());
}

TEST_F(LabelDownloadTest, LabelsTheCatalogsKnow) {
  ASSERT_TRUE(Lua(R"(
    Known = R:CheckAddressableLabel({"art", "nothing", "default"})
    AnyKnown = {tostring(R:CheckBoolAddressableLabel({"nothing", "art"})),
                tostring(R:CheckBoolAddressableLabel({"nothing", "lua_min"})),
                tostring(R:CheckBoolAddressableLabel({}))}
  )"));
  // Unknown labels are dropped and the rest keep the order in which they were asked for.
  EXPECT_EQ(Joined("Known"), "art,default");
  EXPECT_EQ(Joined("AnyKnown"), "true,false,false");

  // A second catalog that also knows "art": listed once per catalog.
  engine::ContentSystem& content = engine::ContentSystem::instance();
  std::vector<engine::ResourceLocationPtr> art;
  ASSERT_TRUE(content.Locate("art", engine::kNoType, art));
  auto second = std::make_unique<engine::ResourceLocator>("second");
  // Reuses the locations of the first catalog but registers them under "art" alone, so "default"
  // stays unknown to the second.
  for (const auto& location : art) second->Add("art", location);
  content.InstallLocator(std::move(second));
  ASSERT_TRUE(Lua(R"(Known = R:CheckAddressableLabel({"art", "default"}))"));
  // Catalogs are gone through one after the other, each with the full label list: "art,default"
  // from the first, then "art" from the second.
  EXPECT_EQ(Joined("Known"), "art,default,art");
}

TEST_F(LabelDownloadTest, DownloadReportsProgressThenSuccessAndLabelsOnTheDeviceStartNothing) {
  ASSERT_TRUE(Lua(R"(Size = R:GetLablesDownSize({"art"}); Started = R:StartLablesDown({"art"}))"));
  // Starting a download returns the same size that was announced before, so a script can use
  // either number.
  ASSERT_TRUE(Lua(R"(assert(Size > 0 and Started == Size, tostring(Size) .. " " .. tostring(Started)))"));
  EXPECT_EQ(Labels().downLabel, "+art");
  EXPECT_FALSE(Labels().downLoadLocations.empty());
  ASSERT_TRUE(FramesWhileUpdating(1.0f / 60.0f, 5000));

  EXPECT_EQ(Outcomes(), "1:1");
  // At least one progress report must come before the success.
  ASSERT_TRUE(Lua(R"(assert(Reports[1] == "0:ok", Reports[1]))"));
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
  EXPECT_TRUE(Labels().downLoadLocations.empty());

  // Everything is cached now: 0, no download, no further report.
  ASSERT_TRUE(Lua(R"(Before = #Reports; Again = R:StartLablesDown({"art"}))"));
  ASSERT_TRUE(Lua(R"(assert(Again == 0 and #Reports == Before))"));
  EXPECT_FALSE(Labels().isUpdating);
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
}

// The first handle has to be released before success is reported. If it were released afterwards,
// the manager would drop the handle that the nested call has just stored. The entry is added
// before the count is checked, so only the first success starts another download, and "1:1,1:1"
// shows that both finished.
TEST_F(LabelDownloadTest, ADownloadStartedFromTheSuccessReportKeepsItsHandle) {
  ASSERT_TRUE(Lua(R"(
    local report = Reports
    R:SetLuaFunc(function(state, value)
      if state ~= R.DownState_Ret then report[#report + 1] = state .. ":" .. tostring(value) end
      if state == R.DownState_Suc and #report == 1 then Next = R:StartLablesDown({"default"}) end
    end)
    assert(R:StartLablesDown({"art"}) > 0)
  )"));
  // Watching goes on into the second download until it, too, succeeds.
  ASSERT_TRUE(FramesWhileUpdating(1.0f / 60.0f, 5000));
  ASSERT_TRUE(Lua(R"(assert(Next > 0, tostring(Next)))"));
  EXPECT_EQ(Joined("Reports"), "1:1,1:1");
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
}

TEST_F(LabelDownloadTest, FailedDownloadReportsFailureAndReleasesTheHandle) {
  // Set after SetUp has loaded the catalogs, so the error strikes the bundle downloads alone.
  errorStatus_ = 500;
  ASSERT_TRUE(Lua(R"(assert(R:StartLablesDown({"default"}) > 0))"));
  ASSERT_TRUE(FramesWhileUpdating(1.0f / 60.0f, 5000));
  EXPECT_EQ(Outcomes(), "-1:0");
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
  EXPECT_TRUE(Labels().downLoadLocations.empty());
}

// Without a function to call, the watch must still run to its end and release the handle.
TEST_F(LabelDownloadTest, NoReportFunctionSkipsEveryReport) {
  AddressablesResourceManager::funcCB.Release();
  ASSERT_GT(Labels().StartLablesDown({"art"}), 0);
  ASSERT_TRUE(FramesWhileUpdating(1.0f / 60.0f, 5000));
  EXPECT_EQ(Joined("Reports"), "");
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
}

// A server that sends half of each bundle and then holds the rest back.
class StalledDownloadTest : public LabelDownloadTest {
 protected:
  void TearDown() override {
    // Cleared first so that a transfer still being held back can finish, which lets the server
    // stop and its thread be joined. The thread uses members of this fixture and must end before
    // they go.
    hold_ = false;
    // Empty when SetUp ended before the server was made.
    if (stalling_) {
      stalling_->stop();
      stallThread_.join();
    }
    LabelDownloadTest::TearDown();
  }
  void Serve() override {
    stalling_ = std::make_unique<httplib::Server>();
    stalling_->Get(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.matches[1];
      const fs::path file = out_ / name;
      // Files whose names begin with the hash are sent whole, so the catalog still loads during
      // SetUp and only content bundles stall.
      const bool held = name.ends_with(".bundle") && !name.starts_with(hash_);
      // Shared because the provider runs after this handler has returned and still needs the
      // bytes.
      auto bytes = std::make_shared<std::string>();
      std::ifstream in(file, std::ios::binary);
      bytes->assign(std::istreambuf_iterator<char>(in), {});
      response.set_content_provider(bytes->size(), "application/octet-stream",
                                    [this, bytes, held](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      const std::size_t half = bytes->size() / 2;
                                      // Returning true without writing keeps the connection open,
                                      // and the provider is called again for the same offset. The
                                      // short sleep keeps that from becoming a busy loop.
                                      if (held && offset >= half && hold_) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                        return true;
                                      }
                                      // A held file of 1000 bytes is sent up to byte 500 and then
                                      // waits. hold_ only changes from true to false, so an offset
                                      // past the half always sees the full size here and the
                                      // subtraction below cannot wrap.
                                      const std::size_t end = held && hold_ ? half : bytes->size();
                                      sink.write(bytes->data() + offset, std::min(length, end - offset));
                                      return true;
                                    });
    });
    // An idle connection is dropped after one second, so stopping the server does not wait long.
    stalling_->set_keep_alive_timeout(1);
    const int port = stalling_->bind_to_any_port("127.0.0.1");
    stallThread_ = std::thread([this] { stalling_->listen_after_bind(); });
    while (!stalling_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set once the server is listening, since the catalog load that follows in SetUp already uses
    // this address.
    engine::ContentSystem::instance().SetVariable("RemoteLoadPath", "http://127.0.0.1:" + std::to_string(port));
  }

  std::unique_ptr<httplib::Server> stalling_;
  std::thread stallThread_;
  // Atomic because the server's threads read it while the test thread clears it.
  std::atomic<bool> hold_{true};
};

TEST_F(StalledDownloadTest, ProgressStandingStillForTheLimitFailsOnce) {
  ASSERT_TRUE(Lua(R"(assert(R:StartLablesDown({"art"}) > 0))"));
  const float started = engine::Time::time();
  engine::Debug::Capture capture;
  // Each frame advances game time by a quarter second but costs about a millisecond, so the time
  // limit passes quickly. A thousand frames cover 250 s of game time.
  ASSERT_TRUE(FramesWhileUpdating(0.25f, 1000));
  EXPECT_GT(engine::Time::time() - started, AddressablesResourceManager::CHECK_ERR_TIME);
  EXPECT_EQ(Outcomes(), "-1:0");
  bool loggedTimeout = false;
  for (const engine::Debug::Line& line : capture.lines()) loggedTimeout |= line.message == "异常超时---";
  EXPECT_TRUE(loggedTimeout);

  // Watching stopped; the handle stays for the next clear.
  for (int i = 0; i < 20; ++i) engine::Runtime::Tick(0.25f);
  // Twenty more frames are five seconds of game time, and they must not bring a second failure
  // report.
  EXPECT_EQ(Outcomes(), "-1:0");
  EXPECT_TRUE(Labels().downloadHandler.IsValid());
  Labels().ClearAddressHander();
  EXPECT_FALSE(Labels().downloadHandler.IsValid());
  EXPECT_TRUE(Labels().downLoadLocations.empty());
}

}  // namespace
}  // namespace assetstest
