/*
 * Exercises the manager's side services: queued web downloads, delayed collection runs and the
 * loads started for the login screen. Each of these only records work when called, and frame ticks
 * carry it out. The tests therefore look at the state once right after the call and again after a
 * known number of frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/host/assets/ManagerFixture.h"

namespace assetstest {
namespace {

using VeViruzirudo::AddressablesManager;
using VeViruzirudo::ResourceWebRequester;

class AddressablesManagerServicesTest : public ManagerFixture {
 protected:
  static void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(dt);
  }
};

// Eight requests, seven good and one for a missing file, exceed the limit of five, so at least
// three must wait in the queue.
TEST_F(AddressablesManagerServicesTest, AtMostFiveWebDownloadsRunAtOnce) {
  ASSERT_FALSE(Build(false).empty());
  StartServer();
  const std::string base = "http://127.0.0.1:" + std::to_string(port_) + "/";
  std::vector<engine::Ref<ResourceWebRequester>> requesters;
  for (int i = 0; i < 7; ++i)
    requesters.push_back(Manager().DownloadWebResourceAsync(base + "settings_" + hash_ + ".json"));
  requesters.push_back(Manager().DownloadWebResourceAsync(base + "missing.json"));
  EXPECT_EQ(Manager().QueuedWebRequests(), 8u);
  EXPECT_EQ(Manager().RunningWebRequests(), 0u) << "started by the frame step";
  Frames(1);
  EXPECT_LE(Manager().RunningWebRequests(), 5u);
  // Holds after the first frame because requests started there still count as running. None may be
  // lost between the queue and the running list.
  EXPECT_EQ(Manager().RunningWebRequests() + Manager().QueuedWebRequests(), 8u);
  std::size_t most = 0;
  ASSERT_TRUE(FramesUntil([&] {
    // Sampled on each frame, because the peak is over by the time everything has finished.
    most = std::max(most, Manager().RunningWebRequests());
    return Manager().RunningWebRequests() == 0 && Manager().QueuedWebRequests() == 0;
  }));
  EXPECT_EQ(most, 5u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(requesters[i]->IsDone());
    // The streamed message is evaluated only when the check fails, which is when the optional
    // holds an error to print.
    EXPECT_FALSE(requesters[i]->error().has_value()) << *requesters[i]->error();
  }
  EXPECT_TRUE(requesters.back()->error().has_value()) << "a 404 ends with its error";
}

TEST_F(AddressablesManagerServicesTest, EveryGcCallSchedulesOneRun) {
  engine::Debug::Capture capture;
  Manager().GC(0.05f);
  Manager().GC(0.05f);
  // One frame of 0.01 s is short of the 0.05 s delay; the ten that follow bring the total to 0.11
  // s. Two calls must give two runs and not be merged into one.
  Frames(1, 0.01f);
  EXPECT_FALSE(capture.Contains("AddresssableManager---->GC")) << "not before its time";
  Frames(10, 0.01f);
  int runs = 0;
  for (const auto& line : capture.lines()) runs += line.message == "AddresssableManager---->GC" ? 1 : 0;
  EXPECT_EQ(runs, 2);
}

TEST_F(AddressablesManagerServicesTest, LoginResourcesStartInOrderWithoutWaiting) {
  ASSERT_FALSE(Build(false).empty());
  ASSERT_TRUE(Initialise());
  Manager().LoadinitUguiRes();
  std::vector<std::string> addresses;
  // Read before any frame runs, so all three loads are seen in flight in the order they were
  // started.
  for (const auto& loader : Manager().InFlight()) addresses.push_back(loader->AddressPath);
  EXPECT_EQ(addresses, (std::vector<std::string>{"Assets/AssetPackage/shader/ShaderMapSO.asset", "logintexture",
                                                 "Assets/AssetPackage/login/Main_Login_Dialog.prefab"}));
  ASSERT_TRUE(FramesUntil([this] { return !Manager().IsProsessRunning(); }));
  EXPECT_EQ(Manager().CachedCount(), 0u) << "none of them is in this content";
}

}  // namespace
}  // namespace assetstest
