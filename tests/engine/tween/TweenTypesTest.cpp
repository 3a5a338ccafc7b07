/*
 * Reaches the tween classes by name through the type registry, as a script would, with arguments
 * and results packed as values. Setup makes sure the types are registered, a helper looks up and
 * calls one method, and the tests then step the manager to see script callbacks run. One test
 * checks which enumerations and enumeration values the registry knows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/MethodInfo.h"
#include "engine/reflect/ScriptCallable.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"
#include "engine/tween/TweenTypes.h"
#include "engine/tween/Tweens.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::test {
namespace {

// Stands in for a script function: counts its calls.
class CountingCallable : public ScriptCallable {
  ENGINE_OBJECT(CountingCallable, ScriptCallable)

 public:
  int calls = 0;
  // Reads no arguments and writes no result, so it can serve as any tween callback.
  bool Invoke(ArgReader&, ResultWriter&) override {
    ++calls;
    return true;
  }
};

class TweenTypesTest : public TweenTest {
 protected:
  void SetUp() override {
    TweenTest::SetUp();
    // Runs before every test in the process, so registering again must do no harm.
    EnsureTweenTypesRegistered();
  }
  // Calls `Class.method` on `self` (null for statics) the way a script would.
  static std::vector<Value> Call(const char* className, const char* method, Object* self, std::vector<Value> args) {
    const ClassInfo* info = TypeRegistry::Global().FindClass(className);
    // The ASSERT macros need a function that returns void, so a failed lookup is recorded here and
    // the call returns an empty list. Callers that need a result use at(0), which throws on an
    // empty list instead of reading past it.
    EXPECT_NE(info, nullptr) << className;
    if (info == nullptr) return {};
    const MethodInfo* m = info->FindMethod(method);
    EXPECT_NE(m, nullptr) << method;
    if (m == nullptr) return {};
    ValueArgReader in(args);
    ValueResultWriter out;
    EXPECT_TRUE(m->Call(self, in, out)) << className << "." << method;
    return out.values();
  }
};

TEST_F(TweenTypesTest, ScriptsBuildASequenceWithCallbacks) {
  Ref<CountingCallable> point = MakeRef<CountingCallable>();
  Ref<CountingCallable> done = MakeRef<CountingCallable>();
  std::vector<Value> made = Call("Engine.Tweens", "Sequence", nullptr, {});
  ASSERT_EQ(made.size(), 1u);
  Object* seq = made[0].AsObject();
  ASSERT_NE(seq, nullptr);
  ASSERT_TRUE(seq->Is<Sequence>());
  Call("Engine.Sequence", "AppendInterval", seq, {Value(0.5f)});
  // Placed after the interval, so the point lies at 0.5 s, which is also the end of the sequence.
  Call("Engine.Sequence", "AppendCallback", seq, {Value::Callback(point)});
  // A TweenEvent outside the list attaches nothing; Complete (1) attaches.
  EXPECT_EQ(Call("Engine.Tween", "On", seq, {Value(9), Value::Callback(done)}).at(0), Value(false));
  EXPECT_EQ(Call("Engine.Tween", "On", seq, {Value(1), Value::Callback(done)}).at(0), Value(true));
  Step(0.25f);
  EXPECT_EQ(point->calls, 0);
  // Reaches 0.5 s, where the same step fires the point, then Complete, and ends the sequence.
  Step(0.25f);
  EXPECT_EQ(point->calls, 1);
  EXPECT_EQ(done->calls, 1);
  EXPECT_FALSE(seq->IsAlive());
}

TEST_F(TweenTypesTest, EnumerationsAreRegistered) {
  const EnumInfo* events = TypeRegistry::Global().FindEnum("Engine.TweenEvent");
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(events->IsDefined(8));
  // The first number past the last event, the same one that On refuses in the test above.
  EXPECT_FALSE(events->IsDefined(9));
  ASSERT_NE(TypeRegistry::Global().FindEnum("Engine.Ease"), nullptr);
  EXPECT_TRUE(TypeRegistry::Global().FindEnum("Engine.Ease")->IsDefined(30));
  EXPECT_NE(TypeRegistry::Global().FindEnum("Engine.LoopType"), nullptr);
  EXPECT_NE(TypeRegistry::Global().FindEnum("Engine.PathType"), nullptr);
}

}  // namespace
}  // namespace engine::test
