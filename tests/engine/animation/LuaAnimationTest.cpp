/*
 * Runs a Lua script against the animation types to check that scripts can build curves, gradients,
 * clips and events, and can drive an Animator that was set up in C++. The fixture binds the global
 * type registry to a Lua state, and Run turns a failed script into a failed assertion carrying the
 * logged text. The controller and the building object are made before the script runs, since the
 * script finds the object by its name.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/animation/AnimationTestSupport.h"

namespace engine::test {
namespace {

// What scripts see of curves, gradients, clips and the animator.
class LuaAnimationTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    lua.Bind(TypeRegistry::Global());
    lua.Start();
  }
  void TearDown() override {
    // The Lua state is disposed before the base teardown, so it does not outlive what the base
    // fixture clears away.
    lua.Dispose();
    AnimationTest::TearDown();
  }
  ::testing::AssertionResult Run(std::string_view code) {
    // DoString answers just success or failure, so the log is captured while it runs and its lines
    // become the failure text.
    Debug::Capture capture;
    if (lua.DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string text;
    for (const Debug::Line& line : capture.lines()) text += line.message + "\n";
    return ::testing::AssertionFailure() << text;
  }
  LuaState lua;
};

TEST_F(LuaAnimationTest, ScriptsDriveCurvesClipsAndTheAnimator) {
  Ref<AnimatorController> controller(new AnimatorController());
  controller->AddParameter("animation", AnimatorControllerParameterType::Int);
  controller->AddState("idle", MakeClip("idle", 1, WrapMode::Loop).get());
  controller->AddState("open", MakeClip("open", 0.5f, WrapMode::Once).get());
  Ref<AnimatorCondition> c(new AnimatorCondition());
  c->mode = AnimatorConditionMode::Equals;
  c->parameter = "animation";
  c->threshold = 1;
  // The transition lasts 0.25, so it is still under way when the script looks at it after an
  // update of zero length.
  controller->AddTransition("idle", "open", 0.25f)->conditions.push_back(c);
  GameObject* building = GameObject::Create("building");
  building->AddComponent<EventReceiver>();
  building->AddComponent<Animator>()->setRuntimeAnimatorController(controller.get());

  // With a looping post wrap, time 1.5 on a curve from 0 to 1 folds back to 0.5, hence the same
  // value as before. Update(0) lets the Equals condition on 1 fire without moving time.
  ASSERT_TRUE(Run(R"(
    local curve = Engine.AnimationCurve.EaseInOut(0, 0, 1, 1)
    assert(math.abs(curve:Evaluate(0.5) - 0.5) < 1e-6)
    assert(curve.length == 2)
    curve.postWrapMode = Engine.WrapMode.Loop
    assert(math.abs(curve:Evaluate(1.5) - 0.5) < 1e-6)
    local g = Engine.Gradient.New()
    assert(g:Evaluate(0.3).r == 1)

    local clip = Engine.AnimationClip.New()
    clip.length = 0.5
    local ev = Engine.AnimationEvent.New()
    ev.time = 0.5
    ev.functionName = "OnString"
    ev.stringParameter = "end"
    clip:AddEvent(ev)
    assert(clip.events[1].stringParameter == "end")

    local ani = Engine.GameObject.Find("building"):GetComponent("Animator")
    ani:SetInteger("animation", 1)
    ani:Update(0)
    assert(ani:IsInTransition(0))
    local next = ani:GetNextAnimatorClipInfo(0)
    assert(next[1].clip.length == 0.5, tostring(next[1].clip.length))
    assert(ani:GetNextAnimatorStateInfo(0):IsName("open"))
    assert(ani:GetInteger(Engine.Animator.StringToHash("animation")) == 1)
  )"));
}

}  // namespace
}  // namespace engine::test
