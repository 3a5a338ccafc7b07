/*
 * Registers the types the animation tests need with the global registry and builds events and
 * clips in code, for tests that load no documents.
 */
#include "tests/engine/animation/AnimationTestSupport.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::test {

// Runs on each test's SetUp, but the static initializer does the work once per process.
// Registration has to come before Seal, which closes the sequence and reports any problems.
void EnsureAnimationTestTypes() {
  static const bool once = [] {
    EnsureAnimationTypesRegistered();
    using R = EventReceiver;
    // These strings are the names an event's functionName is matched against, so a receiver method
    // left out here would not be found by an event.
    TypeRegistry::Global()
        .Class<R>("Test.Anim", "EventReceiver")
        .Method<&R::Hit>("Hit")
        .Method<&R::OnInt>("OnInt")
        .Method<&R::OnFloat>("OnFloat")
        .Method<&R::OnString>("OnString")
        .Method<&R::OnObject>("OnObject")
        .Method<&R::OnEvent>("OnEvent")
        .Method<&R::Act>("Act");
    TypeRegistry::Global()
        .Class<CurveSet>("Test.Anim", "CurveSet")
        .Field<&CurveSet::jump>("jump", {.serialized = true})
        .Field<&CurveSet::light>("light", {.serialized = true});
    const auto problems = TypeRegistry::Global().Seal();
    EXPECT_TRUE(problems.empty());
    return true;
  }();
  (void)once;
}

Ref<AnimationEvent> MakeEvent(float time, std::string function) {
  Ref<AnimationEvent> e(new AnimationEvent());
  e->time = time;
  e->functionName = std::move(function);
  return e;
}

Ref<AnimationClip> MakeClip(std::string name, float length, WrapMode mode, std::vector<Ref<AnimationEvent>> events) {
  Ref<AnimationClip> clip(new AnimationClip());
  clip->setName(std::move(name));
  clip->setLength(length);
  clip->setWrapMode(mode);
  clip->setEvents(std::move(events));
  return clip;
}

}  // namespace engine::test
