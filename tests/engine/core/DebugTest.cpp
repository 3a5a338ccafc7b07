/*
 * Covers log delivery and the Event class that carries it. A log line reaches the threaded notice
 * at once on the thread that logged it, while the main notice is raised only on the main thread:
 * immediately for its own lines, on the next Tick for those of other threads. The last two tests
 * change an Event's handlers while it is dispatching.
 */
#include <gmock/gmock.h>

#include <thread>

#include "engine/core/Application.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

struct Notice {
  std::string message;
  LogType type;
  std::thread::id thread;
};

class DebugTest : public CoreTest {
 protected:
  // Both handlers capture this, so they must be removed before the fixture is destroyed. The
  // tokens stay 0 in tests that never call Listen.
  void TearDown() override {
    Application::logMessageReceived().Remove(mainToken);
    Application::logMessageReceivedThreaded().Remove(threadedToken);
    CoreTest::TearDown();
  }
  void Listen() {
    mainToken = Application::logMessageReceived().Add(
        [this](const std::string& message, const std::string&, LogType type) {
          main.push_back({message, type, std::this_thread::get_id()});
        });
    threadedToken = Application::logMessageReceivedThreaded().Add(
        [this](const std::string& message, const std::string&, LogType type) {
          // This handler runs on whichever thread logs, so the list needs a lock; the main list is
          // touched by one thread and has none.
          std::lock_guard<std::mutex> guard(lock);
          threaded.push_back({message, type, std::this_thread::get_id()});
        });
  }
  std::vector<Notice> main;
  std::mutex lock;
  std::vector<Notice> threaded;
  std::uint64_t mainToken = 0, threadedToken = 0;
};

TEST_F(DebugTest, MainThreadLinesReachBothNoticesAtOnce) {
  Runtime::Tick(0.1f);  // makes this the main thread
  Listen();
  Debug::LogWarning("careful");
  Debug::LogErrorFormat("code %d", 7);
  Debug::Assert(1 + 1 == 3, "math");
  Debug::Assert(true, "never");
  // Four calls but three lines: an Assert whose condition holds logs nothing.
  ASSERT_EQ(main.size(), 3u);
  EXPECT_EQ(main[0].message, "careful");
  EXPECT_EQ(main[0].type, LogType::Warning);
  EXPECT_EQ(main[1].message, "code 7");
  EXPECT_EQ(main[2].type, LogType::Assert);
  EXPECT_EQ(threaded.size(), 3u);
}

TEST_F(DebugTest, OtherThreadLinesReachTheMainNoticeOnTheNextTick) {
  Runtime::Tick(0.1f);
  Listen();
  std::thread::id worker;
  std::thread thread([&worker] {
    worker = std::this_thread::get_id();
    Debug::Log("from worker");
    Debug::LogError("worker failed");
  });
  // After the join the worker's lines are all in, and threaded can be read without the lock.
  thread.join();
  EXPECT_TRUE(main.empty());
  ASSERT_EQ(threaded.size(), 2u);
  EXPECT_EQ(threaded[0].thread, worker);

  Runtime::Tick(0.1f);
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].message, "from worker");
  EXPECT_EQ(main[1].type, LogType::Error);
  // The main notice for a worker's line is raised by the thread that ticks.
  EXPECT_EQ(main[1].thread, std::this_thread::get_id());
  Runtime::Tick(0.1f);
  EXPECT_EQ(main.size(), 2u);  // delivered once
}

TEST_F(DebugTest, CaptureRecordsLinesFromEveryThread) {
  Debug::Capture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) Debug::LogFormat("t%d line %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads x 50 lines, none lost.
  EXPECT_EQ(capture.Count(LogType::Log), 200);
  EXPECT_TRUE(capture.Contains("t3 line 49", LogType::Log));
  EXPECT_FALSE(capture.Contains("t3 line 49", LogType::Error));
}

TEST_F(DebugTest, HandlersMayRemoveThemselvesDuringDispatch) {
  Event<int> event;
  std::vector<std::string> calls;
  std::uint64_t second = 0;
  event.Add([&](int) { calls.push_back("first"); });
  // second is captured by reference, since the token is only known once Add has returned.
  second = event.Add([&](int) {
    calls.push_back("second");
    event.Remove(second);
  });
  event.Add([&](int v) {
    calls.push_back("third " + std::to_string(v));
    event.Add([&](int) { calls.push_back("added"); });  // runs from the next dispatch on
  });
  event.Invoke(1);
  event.Invoke(2);
  // "second" removed itself in the first dispatch, and "third" still ran after it. The handler
  // added by "third 1" runs after "third 2"; the one added by "third 2" would wait for another
  // Invoke.
  EXPECT_THAT(calls, ElementsAre("first", "second", "third 1", "first", "third 2", "added"));
}

TEST_F(DebugTest, RemovingALaterHandlerMidDispatchSkipsIt) {
  Event<> event;
  int laterCalls = 0;
  std::uint64_t later = 0;
  // later is still 0 here but holds the real token by the time Invoke runs.
  event.Add([&] { event.Remove(later); });
  later = event.Add([&] { ++laterCalls; });
  event.Invoke();
  EXPECT_EQ(laterCalls, 0);
  EXPECT_FALSE(event.empty());
}

}  // namespace
}  // namespace engine::test
