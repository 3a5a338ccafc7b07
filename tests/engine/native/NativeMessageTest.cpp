/*
 * Follows messages from the native side to the callback that a test has registered through the
 * bridge's setMessageCallback. Messages are queued by the caller and delivered on one separate
 * native thread, so a test calls Flush before it reads what the callback recorded. With no
 * callback set, a message is dropped with a warning and is not kept. The later tests swap or clear
 * the callback while messages are still on their way, to check that none vanishes unnoticed and
 * that the callback is destroyed on the right thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "tests/engine/native/NativeFixture.h"
#include "tests/engine/native/RecordingCallback.h"

namespace engine::test {
namespace {

class NativeMessageTest : public NativeFixture {
 protected:
  bool SetCallback(Object* callback) {
    // A null pointer is passed on as a null object, which clears the current callback.
    const NativeValue args[] = {NativeValue::Object(Ref<Object>(callback))};
    NativeResult set = Bridge()->Call("setMessageCallback", args);
    if (!set.ok) error_ = set.error;
    return set.ok;
  }
  std::string error_;
};

TEST_F(NativeMessageTest, MessagesArriveInOrderFromTheNativeThread) {
  Install();
  Ref<RecordingCallback> callback = MakeRef<RecordingCallback>();
  ASSERT_TRUE(SetCallback(callback.get())) << error_;
  side_->SendMessageToLua(5, "first");
  side_->CallCScriptFunc(5, "second");
  side_->SendMessageToLua(6, std::nullopt);
  side_->ReleaseFunction(5);
  // Delivery happens on another thread; without this wait the record could be read too early.
  side_->Flush();

  const std::vector<RecordingCallback::Call> calls = callback->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, "sendMessageToLua");
  EXPECT_EQ(calls[0].message, "first");
  EXPECT_EQ(calls[1].kind, "callCScriptFunc");
  EXPECT_EQ(calls[1].message, "second");
  EXPECT_EQ(calls[2].id, 6);
  EXPECT_EQ(calls[2].message, std::nullopt) << "a null message stays null";
  EXPECT_EQ(calls[3].kind, "releaseFunction");
  EXPECT_EQ(calls[3].id, 5);
  for (const auto& call : calls) {
    EXPECT_NE(call.thread, std::this_thread::get_id()) << "the native side calls from its own thread";
    EXPECT_EQ(call.thread, calls[0].thread);
  }
}

TEST_F(NativeMessageTest, WithoutACallbackMessagesAreDropped) {
  Install();
  Debug::Capture log;
  side_->SendMessageToLua(3, "lost");
  side_->Flush();
  EXPECT_TRUE(log.Contains("no message callback set; dropped sendMessageToLua(3)", LogType::Warning));

  Ref<RecordingCallback> callback = MakeRef<RecordingCallback>();
  ASSERT_TRUE(SetCallback(callback.get())) << error_;
  EXPECT_TRUE(side_->hasMessageCallback());
  side_->Flush();
  EXPECT_TRUE(callback->calls().empty()) << "a dropped message is not kept for a later callback";
  ASSERT_TRUE(SetCallback(nullptr)) << error_;
  EXPECT_FALSE(side_->hasMessageCallback());
}

TEST_F(NativeMessageTest, SetMessageCallbackTakesOnlyACallback) {
  Install();
  Ref<NativeObject> device = Plugin("Device");
  // A plug-in handle is an object, so the argument type matches and the refusal has to come from
  // the method itself.
  EXPECT_FALSE(SetCallback(device.get()));
  EXPECT_NE(error_.find("does not implement the message-callback interface"), std::string::npos) << error_;
}

TEST_F(NativeMessageTest, ScriptedMethodRepliesToTheCallersFunctionId) {
  DesktopNativeSettings settings;
  DesktopNativeSettings::Method& login = settings.plugins["Account"]["login"];
  login.replies.push_back({NativeMessageKind::SendMessageToLua, 0, "ok"});
  login.replies.push_back({NativeMessageKind::CallCScriptFunc, 0, std::nullopt});
  login.replies.push_back({NativeMessageKind::ReleaseFunction, 0, std::nullopt});
  Install(settings);
  Ref<RecordingCallback> callback = MakeRef<RecordingCallback>();
  ASSERT_TRUE(SetCallback(callback.get())) << error_;
  Ref<NativeObject> account = Plugin("Account");

  const NativeValue withFunction[] = {NativeValue::Int(42), NativeValue::String("guest")};
  // The first argument is the function id that the scripted replies carry: 42 here and -1 in the
  // next call. Three replies for each of the two calls give the six records below.
  ASSERT_TRUE(account->Call("login", withFunction).ok);
  const NativeValue withoutFunction[] = {NativeValue::Int(-1)};
  ASSERT_TRUE(account->Call("login", withoutFunction).ok);
  side_->Flush();

  const std::vector<RecordingCallback::Call> calls = callback->calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].kind, "sendMessageToLua");
  EXPECT_EQ(calls[0].id, 42);
  EXPECT_EQ(calls[0].message, "ok");
  EXPECT_EQ(calls[1].kind, "callCScriptFunc");
  EXPECT_EQ(calls[2].kind, "releaseFunction");
  EXPECT_EQ(calls[2].id, 42);
  EXPECT_EQ(calls[3].id, -1);
  // The journal stores arguments as text, so the int -1 reads "-1".
  EXPECT_EQ(side_->Calls().back().args, (std::vector<std::string>{"-1"}));
}

// Under ThreadSanitizer this is the race check of the callback slot: a
// producer keeps the native thread busy while the main thread swaps callbacks.
TEST_F(NativeMessageTest, SwappingCallbacksWhileMessagesFlyLosesNothing) {
  Install();
  Ref<RecordingCallback> a = MakeRef<RecordingCallback>();
  Ref<RecordingCallback> b = MakeRef<RecordingCallback>();
  constexpr int kMessages = 2000;
  Debug::SetConsoleOutput(false);
  Debug::Capture log;
  std::thread producer([&] {
    for (int i = 0; i < kMessages; ++i) side_->SendMessageToLua(i, std::to_string(i));
  });
  for (int round = 0; round < 50; ++round) {
    // Rounds cycle through a, b and no callback, so each of the three outcomes can occur while the
    // producer is sending.
    ASSERT_TRUE(SetCallback(round % 3 == 0 ? a.get() : round % 3 == 1 ? b.get() : nullptr)) << error_;
    std::this_thread::yield();
  }
  // Ends on a real callback, so that messages still queued from here on have a receiver.
  ASSERT_TRUE(SetCallback(b.get())) << error_;
  // Joining first ensures that all messages are queued before Flush waits for them.
  producer.join();
  side_->Flush();
  Debug::SetConsoleOutput(true);

  const int dropped = log.Count(LogType::Warning);
  // Ids must strictly increase, but gaps are fine: a missing id went to the other callback or was
  // dropped.
  const auto inOrder = [](const std::vector<RecordingCallback::Call>& calls) {
    for (std::size_t i = 1; i < calls.size(); ++i) {
      if (calls[i].id <= calls[i - 1].id) return false;
    }
    return true;
  };
  EXPECT_TRUE(inOrder(a->calls()));
  EXPECT_TRUE(inOrder(b->calls()));
  // A message ends up with a, with b or as one warning, so the three counts add up to 2000; a loss
  // or a double delivery would break the sum.
  EXPECT_EQ(static_cast<int>(a->calls().size() + b->calls().size()) + dropped, kMessages);
}

TEST_F(NativeMessageTest, TheNativeThreadNeverDropsTheLastReferenceToTheCallback) {
  Install();
  // A default id belongs to no thread, so the comparison below also proves that the destructor has
  // run. It is declared outside the block because the callback writes to it later.
  std::thread::id destroyedOn;
  {
    Ref<RecordingCallback> callback = MakeRef<RecordingCallback>(&destroyedOn);
    ASSERT_TRUE(SetCallback(callback.get())) << error_;
  }  // the native side holds the only reference now
  Debug::SetConsoleOutput(false);  // what is still queued is dropped with a warning each
  for (int i = 0; i < 200; ++i) side_->SendMessageToLua(i, "x");
  ASSERT_TRUE(SetCallback(nullptr)) << error_;
  // Checked before Flush on purpose: the callback must be gone when SetCallback returns, even if
  // messages are still queued.
  EXPECT_EQ(destroyedOn, std::this_thread::get_id());
  side_->Flush();
  Debug::SetConsoleOutput(true);
}

}  // namespace
}  // namespace engine::test
