/*
 * Exercises the Android bridge in both directions: Lua calls go through JavaInterface to plugins
 * on the desktop native side, and messages come back from its thread to Lua functions known by
 * integer ids. Most tests follow one path: register a function with CallWithBack, read its id from
 * the journalled arguments of Account.track, send messages to that id, Flush, then run a frame in
 * which SdkManager delivers them. Flush has to come before the frame, or the message may not have
 * arrived when delivery runs. The last test uses the plain fixture with the native side removed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/LogType.h"
#include "host/bridges/SdkManager.h"
#include "tests/host/bridges/BridgeFixture.h"

namespace Corvane::test {
namespace {

using engine::LogType;

// The Android bridge against the desktop native side, driven from Lua; the
// SdkManager delivers what the native thread sends.
class JavaBridge : public BridgeTest {
 protected:
  // BridgeTest::SetUp calls this before it installs the native side, so these plugins and values
  // are in place when the bridge opens.
  void ConfigureNative(engine::DesktopNativeSettings& s) override {
    s.channelId = "official";
    s.xmlData["avgbook"] = "book2";
    engine::DesktopNativeSettings::Method track;  // answers nothing, journals the arguments
    s.plugins["Account"]["track"] = track;
    engine::DesktopNativeSettings::Method login;
    // One login call gets two replies: the text, then the release of the function it was sent to.
    login.replies = {{engine::NativeMessageKind::SendMessageToLua, 0, std::string("{\"uid\":7}")},
                     {engine::NativeMessageKind::ReleaseFunction, 0, std::nullopt}};
    s.plugins["Account"]["login"] = login;
  }

  // The base goes first because SdkManager needs the installed native side. Adding the component
  // opens the bridge without a frame, so GetPlugin works straight away.
  void SetUp() override {
    BridgeTest::SetUp();
    sdk_ = engine::GameObject::Create("SdkManager");
    sdk_->AddComponent<SdkManager>();
    ASSERT_NE(JavaInterface::callback, nullptr);
    ASSERT_TRUE(Lua(R"(
      got = {}
      function listen(m) got[#got + 1] = m end
      account = JavaInterface.GetPlugin("Account")
      Native = Engine.DesktopNativeSide
    )"));
  }

  // The arguments the native side saw in its last call of Account.track.
  std::vector<std::string> LastTrackArgs() {
    // Searches a local copy of the journal from the newest call back, so calls to other methods
    // made since are skipped.
    for (auto calls = Native()->Calls(); !calls.empty(); calls.pop_back()) {
      if (calls.back().method == "track") return calls.back().args;
    }
    // With no such call the result is empty, and callers that use at(0) get an exception instead
    // of a bad read.
    return {};
  }

  engine::GameObject* sdk_ = nullptr;
};

TEST_F(JavaBridge, InitOpensTheBridgeAndCallsAnswerTyped) {
  // The raw string needs its own delimiter because the expected error text ends in a parenthesis
  // followed by a quote, which would close a plain one.
  EXPECT_TRUE(Lua(R"lua(
    assert(JavaInterface.jo ~= nil and JavaInterface.callback ~= nil)
    local device = JavaInterface.GetPlugin("Device")
    assert(device.className == "Device")
    assert(JavaInterface.CallRetStr(device, "isSupport64") == "true")
    assert(JavaInterface.CallRetStr(device, "getChannelId", nil) == "official")
    local func = JavaInterface.GetPlugin("Func")
    assert(JavaInterface.CallRetStr(func, "getXmlData", {"avgbook"}) == "book2")
    assert(JavaInterface.CallRetStr(func, "getXmlData", "other") == nil, "a null string is nil")
    assert(JavaInterface.GetPlugin("NoSuchPlugin") == nil)
    local ok, err = pcall(JavaInterface.CallRetBool, device, "isSupport64")
    assert(not ok and err == "no native method Device.isSupport64(): bool (Device has isSupport64(): string)", err)
    ok, err = pcall(JavaInterface.Call, nil, "restartApp")
    assert(not ok and err:find("restartApp"), err)
    ok, err = pcall(JavaInterface.CallRetStr, device, 5)
    assert(not ok and err == "invalid arguments to method: JavaInterface.CallRetStr", err)
  )lua"));
}

// A nil function is passed as id -1. Further arguments may come as one table or one by one, and
// reach the native side as text: 7 as "7", true as "true".
TEST_F(JavaBridge, CallWithBackPassesTheIdFirstThenTheArgumentsInOrder) {
  const struct {
    const char* call;
    std::vector<std::string> expected;  // "ID": the function's id
  } cases[] = {
      {"JavaInterface.CallWithBack(account, 'track', nil)", {"-1"}},
      {"JavaInterface.CallWithBack(account, 'track', nil, {'a', 7, 2.5, true})", {"-1", "a", "7", "2.5", "true"}},
      {"JavaInterface.CallWithBack(account, 'track', listen)", {"ID"}},
      {"JavaInterface.CallWithBack(account, 'track', nil, 'x', 'y')", {"-1", "x", "y"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Lua(c.call)) << c.call;
    std::vector<std::string> args = LastTrackArgs();
    // Fatal on a mismatch, since the loop below indexes `expected` by the position in `args`.
    ASSERT_EQ(args.size(), c.expected.size()) << c.call;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (c.expected[i] == "ID") {
        const int id = std::stoi(args[i]);
        EXPECT_GT(id, 0) << c.call;
        EXPECT_TRUE(JavaInterface::callback->HasFunction(id)) << "registered before the call";
      } else {
        EXPECT_EQ(args[i], c.expected[i]) << c.call << " argument " << i;
      }
    }
  }
  // The id is the function's identity: the native side answers through it.
  ASSERT_TRUE(Lua("JavaInterface.CallWithBack(account, 'login', function(m) got[#got + 1] = 'login ' .. m end)"));
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(Lua("assert(got[1] == 'login {\"uid\":7}', tostring(got[1]))"));
}

// Each id has room for one waiting message. While "first" waits, "second" and the null one are
// refused with a warning each, hence the count of 2, and neither turns up in a later frame.
TEST_F(JavaBridge, TwoMessagesForOneIdBeforeAFrameDeliverOnlyTheFirst) {
  engine::Debug::Capture capture;
  ASSERT_TRUE(Lua(R"(
    JavaInterface.CallWithBack(account, "track", listen)
  )"));
  const int id = std::stoi(LastTrackArgs().at(0));
  Native()->SendMessageToLua(id, "first");
  Native()->SendMessageToLua(id, "second");
  Native()->SendMessageToLua(id, std::nullopt);
  Native()->Flush();
  EXPECT_TRUE(Lua("assert(#got == 0, 'nothing before the frame')"));
  Frames(1);
  EXPECT_TRUE(Lua("assert(#got == 1 and got[1] == 'first', table.concat(got, ','))"));
  EXPECT_EQ(capture.Count(LogType::Warning), 2);
  EXPECT_TRUE(capture.Contains("it has one in dict,send message later!!", LogType::Warning));
  // The next frame takes a new message, a null one as "".
  Native()->SendMessageToLua(id, std::nullopt);
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(Lua("assert(#got == 2 and got[2] == '')"));
}

// Release takes its turn among the messages: what was sent before it is delivered, what comes
// after is logged as an error and dropped.
TEST_F(JavaBridge, AFunctionHearsEveryMessageUntilReleased) {
  ASSERT_TRUE(Lua("JavaInterface.CallWithBack(account, 'track', listen)"));
  const int id = std::stoi(LastTrackArgs().at(0));
  Native()->SendMessageToLua(id, "a");
  Native()->Flush();
  Frames(1);
  engine::Debug::Capture capture;
  // "b" and "c" reach one id within a single frame, so this route does not take up the waiting
  // place SendMessageToLua uses.
  Native()->CallCScriptFunc(id, "b");
  Native()->SendMessageToLua(id, "c");  // sent before the release: still delivered
  Native()->ReleaseFunction(id);
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(capture.Contains("callCScriptFunc=" + std::to_string(id) + " message = b", LogType::Log));
  EXPECT_TRUE(Lua("assert(table.concat(got, ',') == 'a,b,c', table.concat(got, ','))"));
  EXPECT_FALSE(JavaInterface::callback->HasFunction(id));

  Native()->SendMessageToLua(id, "late");
  Native()->ReleaseFunction(id);  // nothing registered: nothing happens
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(capture.Contains("send message to lua error ,function not found!! message:late", LogType::Error));
  EXPECT_TRUE(Lua("assert(#got == 3)"));

  // Released in the same frame before the message: not delivered either.
  ASSERT_TRUE(Lua("JavaInterface.CallWithBack(account, 'track', listen)"));
  // The saved id is used again, which relies on `listen` getting the same id when registered a
  // second time.
  Native()->ReleaseFunction(id);
  Native()->SendMessageToLua(id, "after");
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(capture.Contains("function not found!! message:after", LogType::Error));
  EXPECT_TRUE(Lua("assert(#got == 3)"));
}

TEST_F(JavaBridge, RegisteringOneFunctionTwiceFailsAndInitForgetsEarlierFunctions) {
  EXPECT_TRUE(Lua(R"(
    JavaInterface.CallWithBack(account, "track", listen)
    local ok, err = pcall(JavaInterface.CallWithBack, account, "track", listen)
    assert(not ok and err:find("duplicate key"), err)
  )"));
  const int id = std::stoi(LastTrackArgs().at(0));
  // This reference keeps the replaced callback alive after Init, so its waiting count can still be
  // read at the end.
  engine::Ref<AndroidCallback> old = JavaInterface::callback;
  ASSERT_TRUE(Lua("JavaInterface.Init(); assert(JavaInterface.callback ~= nil)"));
  EXPECT_NE(JavaInterface::callback, old);
  engine::Debug::Capture capture;
  // The native side passes this to the new callback, which has no function under the id and logs
  // the error.
  Native()->SendMessageToLua(id, "to the old one");
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(capture.Contains("function not found!! message:to the old one", LogType::Error));
  EXPECT_EQ(old->waitingCount(), 0u) << "the replaced callback gets nothing";
}

// The native thread and a second thread flood the callback while the main
// thread registers, delivers and re-opens the bridge (run under a sanitizer).
TEST_F(JavaBridge, MessagesFromOtherThreadsWhileTheMainThreadDelivers) {
  // Eight separate functions, because registering one twice raises an error. The loops below
  // address them as ids 1 to 8.
  ASSERT_TRUE(Lua(R"(
    count = 0
    fs = {}
    for i = 1, 8 do
      fs[i] = function(m) count = count + 1 end
      JavaInterface.CallWithBack(account, "track", fs[i])
    end
  )"));
  std::atomic<bool> stop{false};
  // The second thread works through this reference, which keeps the callback alive for as long as
  // the thread runs.
  engine::Ref<AndroidCallback> direct = JavaInterface::callback;
  std::thread other([&] {
    for (int i = 0; !stop.load(); ++i) {
      direct->sendMessageToLua(1 + i % 8, "x");
      // Multiples of 50 leave 0, 2, 4 or 6 when divided by 8, so this thread releases only ids 1,
      // 3, 5 and 7. The even ids stay registered, so `count` is sure to grow.
      if (i % 50 == 0) direct->releaseFunction(1 + i % 8);
      direct->callCScriptFunc(1 + i % 8, std::nullopt);
    }
  });
  engine::Debug::Capture capture;
  // There is no Flush in this loop, so that messages keep arriving while the frame delivers.
  for (int frame = 0; frame < 40; ++frame) {
    for (int id = 1; id <= 8; ++id) Native()->SendMessageToLua(id, "y");
    Frames(1);
  }
  // The thread must be finished before the last Flush and frame. Otherwise it could leave a new
  // message waiting and the final count would not be 0.
  stop = true;
  other.join();
  Native()->Flush();
  Frames(1);
  EXPECT_TRUE(Lua("assert(count > 0)"));
  EXPECT_EQ(direct->waitingCount(), 0u);
}

TEST_F(BridgeTest, SdkManagerWithoutANativeSideLogsAndCarriesOn) {
  // Has to happen before SdkManager is added. The bridge then stays closed, frames still run, and
  // GetPlugin raises a Lua error that pcall can catch.
  engine::DesktopNativeServices::Uninstall();
  engine::Debug::Capture capture;
  engine::GameObject::Create("SdkManager")->AddComponent<SdkManager>();
  Frames(2);
  EXPECT_TRUE(capture.Contains("SdkManager: no native side on this platform", LogType::Error));
  EXPECT_EQ(JavaInterface::callback, nullptr);
  EXPECT_TRUE(Lua(R"(
    local ok, err = pcall(JavaInterface.GetPlugin, "Device")
    assert(not ok and err:find("getPlugin"), err)
  )"));
}

}  // namespace
}  // namespace Corvane::test
