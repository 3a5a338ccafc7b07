/*
 * Loads animation assets from JSON documents, checks what comes out, and plays two controllers in
 * a loaded scene. Load parses a document and files the result in the fixture's resolver under its
 * name, and later documents reach it through an "asset" reference to that name. Referenced assets
 * therefore have to be loaded before the documents that point at them.
 */
#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/animation/AnimationTestSupport.h"

namespace engine::test {
namespace {

// Serves data assets loaded earlier in the test by address.
class MapResolver : public AssetResolver {
 public:
  // An unknown address and an asset of the wrong type give the same error. The check is IsA, so a
  // derived type satisfies a reference to its base. Stored entries must not be null, since the
  // type is read through the pointer.
  Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) override {
    auto it = assets.find(std::string(address));
    if (it == assets.end() || !TypeIds::IsA(it->second->GetTypeId(), expected)) {
      error = "no asset \"" + std::string(address) + "\"";
      return nullptr;
    }
    return it->second;
  }
  std::map<std::string, Ref<Object>> assets;
};

class AnimationAssetTest : public AnimationTest {
 protected:
  // A failed parse is recorded as a test failure but does not end the test, and a document of a
  // type other than T is not registered. A caller has to check the result before using it.
  template <class T>
  Ref<T> Load(const std::string& name, std::string_view text) {
    DocumentLoader loader(TypeRegistry::Global(), &resolver);
    std::string error;
    Ref<DataAsset> asset = loader.LoadDataAsset(name, text, &error);
    EXPECT_TRUE(asset != nullptr) << error;
    lastError = error;
    Ref<T> typed = asset.Cast<T>();
    if (typed != nullptr) resolver.assets[name] = Ref<Object>(typed.get());
    return typed;
  }
  MapResolver resolver;
  std::string lastError;
};

// The 0.5 event is listed ahead of the 0.25 one, so finding 0.25 first after loading shows that
// the events were sorted.
constexpr const char* kIdleClip = R"({"type": "AnimationClip", "fields": {
  "length": 1, "frameRate": 30, "wrapMode": "Loop",
  "events": [{"fields": {"time": 0.5, "functionName": "OnString", "stringParameter": "half"}},
             {"fields": {"time": 0.25, "functionName": "OnInt", "intParameter": 3}}]}})";

TEST_F(AnimationAssetTest, ClipsControllersAndOverridesLoadAndPlayInAScene) {
  Ref<AnimationClip> idle = Load<AnimationClip>("idle", kIdleClip);
  ASSERT_TRUE(idle != nullptr);
  EXPECT_EQ(idle->name(), "idle");
  EXPECT_TRUE(idle->isLooping());
  ASSERT_EQ(idle->events().size(), 2u);
  EXPECT_FLOAT_EQ(idle->events()[0]->time, 0.25f);  // sorted after loading
  Ref<AnimationClip> heroIdle = Load<AnimationClip>("hero_idle", R"({"type": "AnimationClip", "fields": {
    "length": 0.5, "wrapMode": "Once", "events": [{"fields": {"time": 0.5, "functionName": "Hit"}}]}})");
  // The parameter starts at 1 and the transition wants 0, so the controller stays in idle until
  // the test changes the value. Both states share one clip.
  Ref<AnimatorController> base = Load<AnimatorController>("base", R"({"type": "AnimatorController", "fields": {
    "parameters": [{"fields": {"name": "animation", "type": "Int", "defaultInt": 1}}],
    "states": [{"fields": {"name": "idle", "motion": {"asset": "idle"}}},
               {"fields": {"name": "rest", "motion": {"asset": "idle"}, "speed": 2}}],
    "transitions": [{"fields": {"from": "idle", "to": "rest",
                                "conditions": [{"fields": {"mode": "Equals", "parameter": "animation", "threshold": 0}}]}}],
    "defaultState": "idle"}})");
  ASSERT_TRUE(base != nullptr);
  Ref<AnimatorOverrideController> over = Load<AnimatorOverrideController>("hero", R"({
    "type": "AnimatorOverrideController", "fields": {
      "runtimeAnimatorController": {"asset": "base"},
      "overrides": [{"fields": {"originalClip": {"asset": "idle"}, "overrideClip": {"asset": "hero_idle"}}}]}})");
  ASSERT_TRUE(over != nullptr);
  EXPECT_EQ(over->Get("idle"), heroIdle.get());

  DocumentLoader loader(TypeRegistry::Global(), &resolver);
  std::string error;
  ASSERT_TRUE(loader.LoadScene("stage", R"({"objects": [
    {"name": "npc", "components": [{"type": "EventReceiver"},
      {"type": "Animator", "fields": {"runtimeAnimatorController": {"asset": "base"}}}]},
    {"name": "hero", "components": [{"type": "EventReceiver"},
      {"type": "Animator", "fields": {"runtimeAnimatorController": {"asset": "hero"}, "speed": 0.5}}]}]})",
                               SceneManager::GetActiveScene(), &error))
      << error;
  GameObject* npc = GameObject::Find("npc");
  GameObject* hero = GameObject::Find("hero");
  ASSERT_TRUE(npc != nullptr && hero != nullptr);
  EXPECT_EQ(npc->GetComponent<Animator>()->GetInteger("animation"), 1);
  Runtime::RunFrames(6, 0.1f);  // npc at 0.6 of idle; hero at 0.3 of hero_idle
  EXPECT_EQ(npc->GetComponent<EventReceiver>()->Take(), (Lines{"OnInt:3", "OnString:half"}));
  EXPECT_EQ(hero->GetComponent<EventReceiver>()->Take(), (Lines{}));
  // Ten frames in total at speed 0.5 bring hero to 10 * 0.1 * 0.5 = 0.5 s, the end of hero_idle,
  // where its event sits.
  Runtime::RunFrames(4, 0.1f);
  EXPECT_EQ(hero->GetComponent<EventReceiver>()->Take(), (Lines{"Hit"}));
  npc->GetComponent<Animator>()->SetInteger("animation", 0);
  Runtime::RunFrames(1, 0.1f);
  EXPECT_EQ(npc->GetComponent<Animator>()->currentState()->getName(), "rest");
  // The reported length includes the state's speed: the 1 s clip at speed 2 lasts 0.5 s.
  EXPECT_FLOAT_EQ(npc->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0)->length, 0.5f);
}

TEST_F(AnimationAssetTest, MalformedDocumentsAreRejectedWithTheirPath) {
  DocumentLoader loader(TypeRegistry::Global(), &resolver);
  std::string error;
  EXPECT_EQ(loader.LoadDataAsset("bad", R"({"type": "AnimationClip", "fields": {"lenght": 1}})", &error), nullptr);
  EXPECT_NE(error.find("lenght"), std::string::npos) << error;
  EXPECT_EQ(loader.LoadDataAsset("bad", R"({"type": "AnimationClip", "fields": {
    "events": [{"fields": {"time": "soon"}}]}})", &error), nullptr);
  EXPECT_NE(error.find("events[0]"), std::string::npos) << error;
  // The fixture is new for each test, so its resolver is empty here and the reference fails in
  // MapResolver::Resolve, whose message carries the address.
  EXPECT_EQ(loader.LoadDataAsset("bad", R"({"type": "AnimatorController", "fields": {
    "states": [{"fields": {"name": "a", "motion": {"asset": "missing"}}}]}})", &error), nullptr);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(AnimationAssetTest, CurvesAndGradientsAreWrittenInline) {
  // Curve keys are written as time, value, in tangent, out tangent. Color keys are r, g, b, time
  // and alpha keys are alpha, time, so this gradient runs from opaque red at 0 to transparent blue
  // at 1.
  Ref<CurveSet> set = Load<CurveSet>("set", R"({"type": "CurveSet", "fields": {
    "jump": {"fields": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]], "postWrapMode": "PingPong"}},
    "light": {"fields": {"colorKeys": [[1, 0, 0, 0], [0, 0, 1, 1]], "alphaKeys": [[1, 0], [0, 1]],
                         "mode": "Fixed"}}}})");
  ASSERT_TRUE(set != nullptr);
  ASSERT_TRUE(set->jump != nullptr && set->light != nullptr);
  // PingPong mirrors 1.5 back to 0.5, the midpoint of a flat-tangent rise from 0 to 1.
  EXPECT_NEAR(set->jump->Evaluate(1.5f), 0.5f, 1e-6f);
  EXPECT_EQ(set->light->mode(), GradientMode::Fixed);
  // Fixed mode takes the key at or after the time, so 0.5 already gives the blue and the zero
  // alpha stored at 1.
  EXPECT_EQ(set->light->Evaluate(0.5f), Color(0, 0, 1, 0));
}

}  // namespace
}  // namespace engine::test
