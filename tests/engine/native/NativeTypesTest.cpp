/*
 * Calls the desktop native side through the reflection registry, the route a script takes, instead
 * of through C++ directly. The Call helper finds the class and method by name, feeds the arguments
 * through a reader and returns what the writer collected. One test follows script-sent messages to
 * a callback, the other checks the entry with no side installed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/native/NativeTypes.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/MethodInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"
#include "tests/engine/native/NativeFixture.h"
#include "tests/engine/native/RecordingCallback.h"

namespace engine::test {
namespace {

class NativeTypesTest : public NativeFixture {
 protected:
  // The helper looks classes up in the global registry, so they must be registered before a test
  // body runs.
  void SetUp() override { EnsureNativeTypesRegistered(); }

  // Calls a static member of Engine.DesktopNativeSide the way a script would.
  static std::vector<Value> Call(const char* method, std::vector<Value> args) {
    const ClassInfo* info = TypeRegistry::Global().FindClass("Engine.DesktopNativeSide");
    EXPECT_NE(info, nullptr);
    if (info == nullptr) return {};
    const MethodInfo* m = info->FindMethod(method);
    EXPECT_NE(m, nullptr) << method;
    if (m == nullptr) return {};
    ValueArgReader in(args);
    ValueResultWriter out;
    // The null target is right for a static member, which has no instance.
    EXPECT_TRUE(m->Call(nullptr, in, out)) << method;
    return out.values();
  }
};

TEST_F(NativeTypesTest, ScriptsMakeTheNativeSideSend) {
  Install();
  Ref<RecordingCallback> callback = MakeRef<RecordingCallback>();
  const NativeValue args[] = {NativeValue::Object(Ref<Object>(callback.get()))};
  ASSERT_TRUE(Bridge()->Call("setMessageCallback", args).ok);

  Call("SendMessageToLua", {Value(7), Value("hello")});
  Call("CallCScriptFunc", {Value(7), Value("now")});
  Call("ReleaseFunction", {Value(7)});
  // Waits for the native thread, so the three messages are recorded before they are read.
  Call("Flush", {});
  const std::vector<RecordingCallback::Call> calls = callback->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].message, "hello");
  EXPECT_EQ(calls[1].kind, "callCScriptFunc");
  EXPECT_EQ(calls[2].kind, "releaseFunction");
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());

  const std::vector<Value> count =
      Call("CallCount", {Value("com.corvane.bridge.NativeBridge"), Value("setMessageCallback")});
  ASSERT_EQ(count.size(), 1u);
  std::int64_t calls64 = 0;
  // The count comes back as a script value and has to be converted before it can be compared.
  ASSERT_TRUE(count[0].ToInt64(calls64));
  EXPECT_EQ(calls64, 1);
  EXPECT_NE(TypeRegistry::Global().FindClass("Engine.NativeObject"), nullptr);
}

TEST_F(NativeTypesTest, WithoutADesktopSideTheEntryOnlyWarns) {
  Debug::Capture log;
  // No Install ran here. The helper still expects the reflected call to succeed, so a missing side
  // is a warning for the script and not an error.
  Call("SendMessageToLua", {Value(1), Value("x")});
  EXPECT_TRUE(
      log.Contains("DesktopNativeSide.SendMessageToLua: no desktop native side is installed", LogType::Warning));
}

}  // namespace
}  // namespace engine::test
