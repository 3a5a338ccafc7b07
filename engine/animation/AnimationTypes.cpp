/*
 * Describes the animation classes and enums to the type registry, so that properties, methods and
 * enum names can be reached by name and saved properties are marked as such.
 * RegisterAnimationTypes runs one helper per group, from enums through curves, clips and
 * controllers to the two components. EnsureAnimationTypesRegistered does this once for the global
 * registry, after the engine's own types, then seals the registry and logs what it reports. Class
 * entries bind accessors directly where one function fits, and use small lambdas to choose an
 * overload, convert a form or return a copy.
 */
#include "engine/animation/AnimationTypes.h"

#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/Gradient.h"
#include "engine/core/Debug.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

// Passed to every Enum and Class call below, so all these types share one module name; changing it
// renames the module for all of them at once.
constexpr const char* kModule = "Engine";
// Given to the value-like types: curves, gradients, events, clip pairs, controller parts and the
// info types. AnimationClip, the controllers and the two components are registered without it.
const ClassOptions kRecord{.isRecord = true};  // not constexpr: ClassOptions holds a string

// The numbers are literals and are not read from the C++ enums, so a changed enumerator must be
// changed here too.
void RegisterEnums(TypeRegistry& r) {
  // Once and Clamp share the value 1, so the number alone cannot tell which name was written. The
  // values also have gaps: ClampForever is listed sixth but is 8.
  r.Enum<WrapMode>(kModule, "WrapMode",
                   {{"Default", 0}, {"Once", 1}, {"Clamp", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});
  r.Enum<GradientMode>(kModule, "GradientMode", {{"Blend", 0}, {"Fixed", 1}});
  // The value does not follow the position in the list: Trigger is the fourth entry but has the
  // value 9.
  r.Enum<AnimatorControllerParameterType>(kModule, "AnimatorControllerParameterType",
                                          {{"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9}});
  // There is no entry for 5, so code that walks the modes must go through the entries and not
  // count from 1 to 7.
  r.Enum<AnimatorConditionMode>(
      kModule, "AnimatorConditionMode",
      {{"If", 1}, {"IfNot", 2}, {"Greater", 3}, {"Less", 4}, {"Equals", 6}, {"NotEqual", 7}});
}

// Both types expose their keys as plain vectors, which keeps Keyframe itself out of the registry.
void RegisterCurves(TypeRegistry& r) {
  using C = AnimationCurve;
  // A key (0.5, 2, 0, 0) means value 2 at time 0.5 with flat tangents. keyVectors builds a new
  // list, so changing the list that was read leaves the curve as it was until the list is assigned
  // back. AddKey needs a lambda because the class has two overloads and a bare member pointer
  // would be ambiguous. length has no setter: it follows the number of keys.
  r.Class<C>(kModule, "AnimationCurve", kRecord)
      .Constructor<>()
      .Property<[](C& c) { return c.keyVectors(); }, [](C& c, const std::vector<Vector4>& k) { c.setKeyVectors(k); }>(
          "keys", {.doc = "Keys as (time, value, inTangent, outTangent)", .serialized = true})
      .Property<&C::preWrapMode, &C::setPreWrapMode>("preWrapMode", {.serialized = true})
      .Property<&C::postWrapMode, &C::setPostWrapMode>("postWrapMode", {.serialized = true})
      .Property<&C::length>("length", {.doc = "Number of keys"})
      .Method<&C::Evaluate>("Evaluate")
      .Method<[](C& c, float time, float value) { return c.AddKey(time, value); }>(
          "AddKey", {.doc = "Index of the new key; -1 when a key sits at that time"})
      .Method<&C::RemoveKey>("RemoveKey")
      .Static<&C::Constant>("Constant")
      .Static<&C::Linear>("Linear")
      .Static<&C::EaseInOut>("EaseInOut");
  using G = Gradient;
  // Time comes last here, unlike in curve keys, where it comes first: the colour key (1, 0, 0,
  // 0.5) is red at time 0.5, and the alpha key (0.5, 1) is alpha 0.5 at time 1. Swapping the order
  // would change the meaning of saved gradients without any type error.
  r.Class<G>(kModule, "Gradient", kRecord)
      .Constructor<>()
      .Property<[](G& g) { return g.colorKeyVectors(); },
                [](G& g, const std::vector<Vector4>& k) { g.setColorKeyVectors(k); }>(
          "colorKeys", {.doc = "Keys as (r, g, b, time)", .serialized = true})
      .Property<[](G& g) { return g.alphaKeyVectors(); },
                [](G& g, const std::vector<Vector2>& k) { g.setAlphaKeyVectors(k); }>(
          "alphaKeys", {.doc = "Keys as (alpha, time)", .serialized = true})
      .Property<&G::mode, &G::setMode>("mode", {.serialized = true})
      .Method<&G::Evaluate>("Evaluate");
}

void RegisterClips(TypeRegistry& r) {
  using E = AnimationEvent;
  // The numbers are bound as bare fields, so a write goes straight to the event and a clip that
  // already holds it is not told of a new time. The object reference goes through accessors that
  // turn the stored Ref into a raw pointer and back.
  r.Class<E>(kModule, "AnimationEvent", kRecord)
      .Constructor<>()
      .Field<&E::time>("time", {.doc = "Seconds into the clip", .serialized = true})
      .Property<&E::getFunctionName, &E::setFunctionName>("functionName", {.serialized = true})
      .Field<&E::intParameter>("intParameter", {.serialized = true})
      .Field<&E::floatParameter>("floatParameter", {.serialized = true})
      .Property<&E::getStringParameter, &E::setStringParameter>("stringParameter", {.serialized = true})
      .Property<&E::getObjectReferenceParameter, &E::setObjectReferenceParameter>("objectReferenceParameter",
                                                                                  {.serialized = true});
  using A = AnimationClip;
  // length is written through setLength, so -2 is stored as 0. The events getter returns a copy of
  // the list, but its Refs point to the same events: editing an event affects the clip, while
  // adding to the copied list does not. Use AddEvent or assign the list back for that. isLooping
  // has no setter because it is derived from wrapMode, true for Loop and PingPong.
  r.Class<A>(kModule, "AnimationClip")
      .Constructor<>()
      .Property<&A::length, &A::setLength>("length", {.doc = "Seconds", .serialized = true})
      .Property<&A::frameRate, &A::setFrameRate>("frameRate", {.serialized = true})
      .Property<&A::wrapMode, &A::setWrapMode>("wrapMode", {.serialized = true})
      .Property<&A::legacy, &A::setLegacy>("legacy", {.serialized = true})
      .Property<[](A& a) { return a.events(); }, [](A& a, std::vector<Ref<AnimationEvent>> e) { a.setEvents(std::move(e)); }>(
          "events", {.serialized = true})
      .Property<&A::isLooping>("isLooping")
      .Method<&A::AddEvent>("AddEvent", {.doc = "Takes effect from the next advance"})
      .Method<&A::RemoveEvent>("RemoveEvent");
  // A null overrideClip is a valid state and means that the original clip is not replaced.
  r.Class<AnimationClipPair>(kModule, "AnimationClipPair", kRecord)
      .Constructor<>()
      .Property<&AnimationClipPair::getOriginalClip, &AnimationClipPair::setOriginalClip>("originalClip",
                                                                                         {.serialized = true})
      .Property<&AnimationClipPair::getOverrideClip, &AnimationClipPair::setOverrideClip>("overrideClip",
                                                                                         {.serialized = true});
}

void RegisterControllerParts(TypeRegistry& r) {
  using P = AnimatorControllerParameter;
  // The three defaults are separate fields next to type, so all of them are saved whatever the
  // type is. nameHash has no setter and is not marked as serialized; name is the saved form.
  r.Class<P>(kModule, "AnimatorControllerParameter", kRecord)
      .Constructor<>()
      .Property<&P::getName, &P::setName>("name", {.serialized = true})
      .Field<&P::type>("type", {.serialized = true})
      .Field<&P::defaultFloat>("defaultFloat", {.serialized = true})
      .Field<&P::defaultInt>("defaultInt", {.serialized = true})
      .Field<&P::defaultBool>("defaultBool", {.serialized = true})
      .Property<&P::nameHash>("nameHash");
  using C = AnimatorCondition;
  r.Class<C>(kModule, "AnimatorCondition", kRecord)
      .Constructor<>()
      .Field<&C::mode>("mode", {.serialized = true})
      .Property<&C::getParameter, &C::setParameter>("parameter", {.serialized = true})
      .Field<&C::threshold>("threshold", {.serialized = true});
  using S = AnimatorState;
  // motion holds the base clip, before any override controller replaces it, so saved states do not
  // depend on overrides.
  r.Class<S>(kModule, "AnimatorState", kRecord)
      .Constructor<>()
      .Property<&S::getName, &S::setName>("name", {.serialized = true})
      .Property<&S::getTag, &S::setTag>("tag", {.serialized = true})
      .Property<&S::getMotion, &S::setMotion>("motion", {.doc = "The base clip", .serialized = true})
      .Field<&S::speed>("speed", {.serialized = true})
      .Property<&S::nameHash>("nameHash");
  using T = AnimatorStateTransition;
  // The two times use different units. With a 2 second source clip, exitTime 0.75 is reached 1.5
  // seconds into the clip, while duration 0.25 is a quarter of a second whatever the clip's
  // length.
  r.Class<T>(kModule, "AnimatorStateTransition", kRecord)
      .Constructor<>()
      .Property<&T::getFrom, &T::setFrom>("from", {.doc = "Source state; empty or \"Any\": any state", .serialized = true})
      .Property<&T::getTo, &T::setTo>("to", {.serialized = true})
      .Field<&T::hasExitTime>("hasExitTime", {.serialized = true})
      .Field<&T::exitTime>("exitTime", {.doc = "Normalized time of the source state", .serialized = true})
      .Field<&T::duration>("duration", {.doc = "Cross-fade seconds", .serialized = true})
      .Property<&T::getConditions, &T::setConditions>("conditions", {.serialized = true});
}

void RegisterControllers(TypeRegistry& r) {
  // Registered without a constructor, unlike the two controller types below. It is the type that
  // Animator and the override controller name for their controller property, so either can be
  // given any kind of controller.
  r.Class<RuntimeAnimatorController>(kModule, "RuntimeAnimatorController")
      .Property<&RuntimeAnimatorController::animationClips>("animationClips", {.doc = "Clips in use, after overrides"});
  using C = AnimatorController;
  // The list getters return copies and the setters take a whole new list by value and move it in.
  // To add a state, read the list, append to it and assign it back; appending to the copy alone
  // changes nothing in the controller.
  r.Class<C>(kModule, "AnimatorController")
      .Constructor<>()
      .Property<[](C& c) { return c.parameters(); },
                [](C& c, std::vector<Ref<AnimatorControllerParameter>> p) { c.setParameters(std::move(p)); }>(
          "parameters", {.serialized = true})
      .Property<[](C& c) { return c.states(); }, [](C& c, std::vector<Ref<AnimatorState>> s) { c.setStates(std::move(s)); }>(
          "states", {.serialized = true})
      .Property<[](C& c) { return c.transitions(); },
                [](C& c, std::vector<Ref<AnimatorStateTransition>> t) { c.setTransitions(std::move(t)); }>(
          "transitions", {.serialized = true})
      .Property<[](C& c) { return c.defaultState(); }, [](C& c, std::string s) { c.setDefaultState(std::move(s)); }>(
          "defaultState", {.doc = "Entry state; the first state when empty", .serialized = true});
  using O = AnimatorOverrideController;
  // get_Item and set_Item are the accessor names .NET gives to an indexer. Each is registered
  // twice, keyed by the base clip's name or by the clip itself, and the lambda's parameter types
  // select the matching Get or Set overload.
  r.Class<O>(kModule, "AnimatorOverrideController")
      .Constructor<>()
      .Constructor<RuntimeAnimatorController*>()
      .Property<&O::runtimeAnimatorController, &O::setRuntimeAnimatorController>("runtimeAnimatorController",
                                                                                 {.serialized = true})
      .Property<[](O& o) { return o.overrides(); },
                [](O& o, std::vector<Ref<AnimationClipPair>> p) { o.setOverrides(std::move(p)); }>(
          "overrides", {.doc = "Base clip and override pairs", .serialized = true})
      .Property<&O::overridesCount>("overridesCount")
      .Method<[](O& o, std::string_view name) { return o.Get(name); }>("get_Item", {.doc = "Override of a base clip"})
      .Method<[](O& o, AnimationClip* clip) { return o.Get(clip); }>("get_Item")
      .Method<[](O& o, std::string_view name, AnimationClip* clip) { o.Set(name, clip); }>("set_Item")
      .Method<[](O& o, AnimationClip* original, AnimationClip* clip) { o.Set(original, clip); }>("set_Item");
}

// Both types are results to be read: no constructor, no setters and nothing serialized.
void RegisterAnimatorInfo(TypeRegistry& r) {
  using I = AnimatorStateInfo;
  // The values are public data members, but they are exposed through getters and not with Field,
  // which would also bind them for writing.
  r.Class<I>(kModule, "AnimatorStateInfo", kRecord)
      .Property<[](I& i) { return i.shortNameHash; }>("shortNameHash")
      .Property<[](I& i) { return i.fullPathHash; }>("fullPathHash")
      .Property<[](I& i) { return i.tagHash; }>("tagHash")
      .Property<[](I& i) { return i.normalizedTime; }>("normalizedTime")
      .Property<[](I& i) { return i.length; }>("length")
      .Property<[](I& i) { return i.speed; }>("speed")
      .Property<[](I& i) { return i.speedMultiplier; }>("speedMultiplier")
      .Property<[](I& i) { return i.loop; }>("loop")
      .Method<&I::IsName>("IsName")
      .Method<&I::IsTag>("IsTag");
  r.Class<AnimatorClipInfo>(kModule, "AnimatorClipInfo", kRecord)
      .Property<&AnimatorClipInfo::getClip>("clip")
      .Property<[](AnimatorClipInfo& i) { return i.weight; }>("weight");
}

void RegisterAnimator(TypeRegistry& r) {
  using A = Animator;
  // Each parameter call is registered in two forms under one name, told apart by the first
  // argument: a string name or an int id. Play has one entry per argument count, since a lambda
  // has a fixed parameter list and C++ default arguments are not carried into it. A new overload
  // therefore needs its own line here.
  r.Class<A>(kModule, "Animator")
      .Property<&A::runtimeAnimatorController, &A::setRuntimeAnimatorController>("runtimeAnimatorController",
                                                                                 {.serialized = true})
      .Property<&A::speed, &A::setSpeed>("speed", {.serialized = true})
      .Property<&A::keepAnimatorStateOnDisable, &A::setKeepAnimatorStateOnDisable>("keepAnimatorStateOnDisable",
                                                                                   {.serialized = true})
      .Property<&A::isInitialized>("isInitialized")
      .Property<&A::layerCount>("layerCount")
      .Property<&A::parameterCount>("parameterCount")
      .Static<&A::StringToHash>("StringToHash")
      .Method<[](A& a, float dt) { a.Update(dt); }>("Update", {.doc = "Advances now; 0 only evaluates transitions"})
      .Method<[](A& a, std::string_view n, float v) { a.SetFloat(n, v); }>("SetFloat")
      .Method<[](A& a, int id, float v) { a.SetFloat(id, v); }>("SetFloat")
      .Method<[](A& a, std::string_view n) { return a.GetFloat(n); }>("GetFloat")
      .Method<[](A& a, int id) { return a.GetFloat(id); }>("GetFloat")
      .Method<[](A& a, std::string_view n, int v) { a.SetInteger(n, v); }>("SetInteger")
      .Method<[](A& a, int id, int v) { a.SetInteger(id, v); }>("SetInteger")
      .Method<[](A& a, std::string_view n) { return a.GetInteger(n); }>("GetInteger")
      .Method<[](A& a, int id) { return a.GetInteger(id); }>("GetInteger")
      .Method<[](A& a, std::string_view n, bool v) { a.SetBool(n, v); }>("SetBool")
      .Method<[](A& a, int id, bool v) { a.SetBool(id, v); }>("SetBool")
      .Method<[](A& a, std::string_view n) { return a.GetBool(n); }>("GetBool")
      .Method<[](A& a, int id) { return a.GetBool(id); }>("GetBool")
      .Method<[](A& a, std::string_view n) { a.SetTrigger(n); }>("SetTrigger")
      .Method<[](A& a, int id) { a.SetTrigger(id); }>("SetTrigger")
      .Method<[](A& a, std::string_view n) { a.ResetTrigger(n); }>("ResetTrigger")
      .Method<[](A& a, int id) { a.ResetTrigger(id); }>("ResetTrigger")
      .Method<[](A& a, std::string_view n) { a.Play(n); }>("Play")
      .Method<[](A& a, int hash) { a.Play(hash); }>("Play")
      .Method<[](A& a, std::string_view n, int layer) { a.Play(n, layer); }>("Play")
      .Method<[](A& a, int hash, int layer) { a.Play(hash, layer); }>("Play")
      .Method<[](A& a, std::string_view n, int layer, float t) { a.Play(n, layer, t); }>("Play")
      .Method<[](A& a, int hash, int layer, float t) { a.Play(hash, layer, t); }>("Play")
      .Method<[](A& a, std::string_view n, float d) { a.CrossFade(n, d); }>("CrossFade")
      .Method<[](A& a, std::string_view n, float d, int layer) { a.CrossFade(n, d, layer); }>("CrossFade")
      .Method<[](A& a, std::string_view n, float s) { a.CrossFadeInFixedTime(n, s); }>("CrossFadeInFixedTime")
      .Method<&A::Rebind>("Rebind")
      .Method<&A::HasParameter>("HasParameter")
      .Method<&A::IsInTransition>("IsInTransition")
      .Method<&A::GetLayerName>("GetLayerName")
      .Method<&A::GetLayerIndex>("GetLayerIndex")
      .Method<&A::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
      .Method<&A::GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
      .Method<&A::GetCurrentAnimatorClipInfo>("GetCurrentAnimatorClipInfo")
      .Method<&A::GetNextAnimatorClipInfo>("GetNextAnimatorClipInfo");
}

void RegisterLegacyAnimation(TypeRegistry& r) {
  using A = Animation;
  // The clips property carries only clip references, not the names given to AddClip. A clip added
  // under another name is therefore listed under its own name when the property is written and
  // read back. Play, Stop and RemoveClip need lambdas because each has two overloads; both forms
  // of Play return false when there is no clip to play.
  r.Class<A>(kModule, "Animation")
      .Property<&A::clip, &A::setClip>("clip", {.doc = "Default clip", .serialized = true})
      .Property<&A::clips, &A::setClips>("clips", {.doc = "Clips, named after themselves", .serialized = true})
      .Property<&A::playAutomatically, &A::setPlayAutomatically>("playAutomatically", {.serialized = true})
      .Property<&A::wrapMode, &A::setWrapMode>("wrapMode", {.serialized = true})
      .Property<&A::isPlaying>("isPlaying")
      .Method<[](A& a) { return a.Play(); }>("Play")
      .Method<[](A& a, std::string_view n) { return a.Play(n); }>("Play")
      .Method<[](A& a) { a.Stop(); }>("Stop")
      .Method<[](A& a, std::string_view n) { a.Stop(n); }>("Stop")
      .Method<&A::IsPlaying>("IsPlaying")
      .Method<&A::GetClip>("GetClip")
      .Method<&A::AddClip>("AddClip")
      .Method<[](A& a, std::string_view n) { a.RemoveClip(n); }>("RemoveClip")
      .Method<[](A& a, AnimationClip* c) { a.RemoveClip(c); }>("RemoveClip")
      .Method<&A::GetClipCount>("GetClipCount");
}

}  // namespace

// The order puts each type after the ones its properties use: WrapMode before curves and clips,
// clips before states, controllers and info types before Animator. Keep to it when adding a group.
// There is no guard against a second run on the same registry; the function below provides that
// for the global one.
void RegisterAnimationTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterCurves(registry);
  RegisterClips(registry);
  RegisterControllerParts(registry);
  RegisterControllers(registry);
  RegisterAnimatorInfo(registry);
  RegisterAnimator(registry);
  RegisterLegacyAnimation(registry);
}

// Can be called from several places: registration happens on the first call only, while sealing is
// done on each call.
void EnsureAnimationTypesRegistered() {
  // C++ initialises a function-local static once, even with concurrent callers, who wait until it
  // is done. If the lambda throws, the static stays uninitialised and the next call runs it again.
  static const bool once = [] {
    // Must come first, since the types registered next build on engine types such as Object
    // references and Vector4 keys.
    EnsureEngineTypesRegistered();
    RegisterAnimationTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Stands outside the static, so it runs on every call. Each reported problem becomes one logged
  // error and the function still returns normally, so callers get no failure result.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
