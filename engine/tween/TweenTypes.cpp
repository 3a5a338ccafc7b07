/*
 * Describes the tween API to the type registry, so that scripts can make, set up and control
 * tweens. Small lambdas adapt the C++ calls: they turn references into pointers, wrap script
 * functions as TweenCallbacks and spell out default arguments as overloads under one name.
 * EnsureTweenTypesRegistered is the entry for the global registry: it registers the engine types
 * first, then these, and seals the registry. RegisterTweenTypes fills a registry given by the
 * caller and does not seal it.
 */
#include "engine/tween/TweenTypes.h"

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// A script function (or nil, which clears) as a tween callback.
TweenCallback Wrap(const Callback<void()>& callback) {
  // The result is an empty std::function rather than a lambda around an empty callback, so code
  // that receives it can still test whether there is anything to call.
  if (!callback) return {};
  // Captured by value, because the tween keeps the lambda long after the parameter reference has
  // ended.
  return [callback] { callback(); };
}

// Names and numbers are written out by hand, not read from the C++ enums, so a new or renumbered
// enumerator must be entered here as well.
void RegisterEnums(TypeRegistry& r) {
  r.Enum<Ease>(kModule, "Ease",
               {{"Linear", 0},       {"InSine", 1},     {"OutSine", 2},     {"InOutSine", 3},
                {"InQuad", 4},       {"OutQuad", 5},    {"InOutQuad", 6},   {"InCubic", 7},
                {"OutCubic", 8},     {"InOutCubic", 9}, {"InQuart", 10},    {"OutQuart", 11},
                {"InOutQuart", 12},  {"InQuint", 13},   {"OutQuint", 14},   {"InOutQuint", 15},
                {"InExpo", 16},      {"OutExpo", 17},   {"InOutExpo", 18},  {"InCirc", 19},
                {"OutCirc", 20},     {"InOutCirc", 21}, {"InElastic", 22},  {"OutElastic", 23},
                {"InOutElastic", 24}, {"InBack", 25},   {"OutBack", 26},    {"InOutBack", 27},
                {"InBounce", 28},    {"OutBounce", 29}, {"InOutBounce", 30}});
  r.Enum<LoopType>(kModule, "LoopType", {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
  r.Enum<PathType>(kModule, "PathType", {{"Linear", 0}, {"CatmullRom", 1}});
  // These start at 1, as in TweenEvent.h. A script that passes 0 therefore names no event, and On
  // answers false.
  r.Enum<TweenEvent>(kModule, "TweenEvent",
                     {{"Complete", 1}, {"Kill", 2}, {"Play", 3}, {"Pause", 4}, {"Rewind", 5}, {"Start", 6},
                      {"StepComplete", 7}, {"Update", 8}});
}

// Each setting returns the address of the tween it was called on, so scripts can chain calls. The
// result is declared as Tween*, also when the tween is a sequence. The time scale is not among
// these; it is the timeScale property in RegisterTweenControl.
void RegisterTweenSettings(ClassBuilder<Tween>& c) {
  // A shorter overload passes the C++ defaults, not the tween's present settings: SetLoops(3) asks
  // for LoopType::Restart even if Yoyo was given before.
  c.Method<[](Tween& t, float seconds) { return &t.SetDelay(seconds); }>("SetDelay")
      .Method<[](Tween& t, int loops) { return &t.SetLoops(loops); }>("SetLoops", {.doc = "-1 loops forever"})
      .Method<[](Tween& t, int loops, LoopType type) { return &t.SetLoops(loops, type); }>("SetLoops")
      .Method<[](Tween& t, Ease ease) { return &t.SetEase(ease); }>("SetEase")
      .Method<[](Tween& t, Ease ease, float overshootOrAmplitude) { return &t.SetEase(ease, overshootOrAmplitude); }>(
          "SetEase")
      .Method<[](Tween& t, Ease ease, float overshootOrAmplitude, float period) {
        // The two shorter forms differ from this one: without a period, 0 is passed and selects
        // the default, and with the ease alone the one-argument C++ SetEase is called.
        return &t.SetEase(ease, overshootOrAmplitude, period);
      }>("SetEase")
      .Method<[](Tween& t) { return &t.SetSpeedBased(); }>("SetSpeedBased",
                                                            {.doc = "The duration is read as units per second"})
      .Method<[](Tween& t, bool speedBased) { return &t.SetSpeedBased(speedBased); }>("SetSpeedBased")
      .Method<[](Tween& t, bool unscaledTime) { return &t.SetUpdate(unscaledTime); }>(
          "SetUpdate", {.doc = "true: ignores Time.timeScale"})
      .Method<[](Tween& t, bool autoKill) { return &t.SetAutoKill(autoKill); }>("SetAutoKill")
      .Method<[](Tween& t, Object* target) { return &t.SetTarget(target); }>("SetTarget");
}

void RegisterTweenCallbacks(ClassBuilder<Tween>& c) {
  // On answers a bool and so ends a chain, while the named forms below fix the event and return
  // the tween. Passing nil to one of them replaces the earlier callback with an empty one.
  c.Method<[](Tween& t, TweenEvent event, Callback<void()> f) { return t.On(event, Wrap(f)); }>(
       "On", {.doc = "false (nothing attached) for a value outside TweenEvent"})
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnStart(Wrap(f)); }>("OnStart")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnPlay(Wrap(f)); }>("OnPlay")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnPause(Wrap(f)); }>("OnPause")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnRewind(Wrap(f)); }>("OnRewind")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnUpdate(Wrap(f)); }>("OnUpdate")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnStepComplete(Wrap(f)); }>("OnStepComplete")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnComplete(Wrap(f)); }>("OnComplete")
      .Method<[](Tween& t, Callback<void()> f) { return &t.OnKill(Wrap(f)); }>("OnKill");
}

// The control calls return nothing, so they come last in a chain of settings.
void RegisterTweenControl(ClassBuilder<Tween>& c) {
  // A member pointer carries no default arguments, so methods that have them need one lambda for
  // each argument count; plain queries such as IsActive are bound directly. Rewind() and Restart()
  // thus include the delay, Goto(seconds) leaves the tween paused and Kill() does not complete it.
  // For a 2 s tween with 3 loops, Duration() answers 6 and Duration(false) answers 2.
  c.Method<[](Tween& t) { t.Play(); }>("Play")
      .Method<[](Tween& t) { t.Pause(); }>("Pause")
      .Method<[](Tween& t) { t.Rewind(); }>("Rewind")
      .Method<[](Tween& t, bool includeDelay) { t.Rewind(includeDelay); }>("Rewind")
      .Method<[](Tween& t) { t.Restart(); }>("Restart")
      .Method<[](Tween& t, bool includeDelay) { t.Restart(includeDelay); }>("Restart")
      .Method<[](Tween& t, float seconds) { t.Goto(seconds); }>("Goto", {.doc = "Seconds after the delay"})
      .Method<[](Tween& t, float seconds, bool andPlay) { t.Goto(seconds, andPlay); }>("Goto")
      .Method<[](Tween& t) { t.Complete(); }>("Complete")
      .Method<[](Tween& t) { t.Kill(); }>("Kill")
      .Method<[](Tween& t, bool complete) { t.Kill(complete); }>("Kill")
      .Method<&Tween::IsActive>("IsActive")
      .Method<&Tween::IsPlaying>("IsPlaying")
      .Method<&Tween::IsComplete>("IsComplete")
      .Method<[](Tween& t) { return t.Duration(); }>("Duration", {.doc = "All loops (inf for endless ones)"})
      .Method<[](Tween& t, bool includeLoops) { return t.Duration(includeLoops); }>("Duration")
      .Method<[](Tween& t) { return t.Elapsed(); }>("Elapsed")
      .Method<[](Tween& t, bool includeLoops) { return t.Elapsed(includeLoops); }>("Elapsed")
      .Method<&Tween::CompletedLoops>("CompletedLoops")
      .Property<&Tween::timeScale, [](Tween& t, float s) { t.SetTimeScale(s); }>("timeScale");
}

// The building calls hand back a pointer as well, so a sequence can be put together in one chain.
// Insert and InsertCallback take the time first and the tween or function second. A tween setting
// in the middle of the chain changes the declared type to Tween*, which lacks the methods
// registered here.
void RegisterSequence(TypeRegistry& r) {
  r.Class<Sequence>(kModule, "Sequence")
      .Method<[](Sequence& s, Tween* t) { return &s.Append(t); }>("Append")
      .Method<[](Sequence& s, float at, Tween* t) { return &s.Insert(at, t); }>("Insert")
      .Method<[](Sequence& s, Tween* t) { return &s.Join(t); }>("Join")
      .Method<[](Sequence& s, float seconds) { return &s.AppendInterval(seconds); }>("AppendInterval")
      .Method<[](Sequence& s, Callback<void()> f) { return &s.AppendCallback(Wrap(f)); }>("AppendCallback")
      .Method<[](Sequence& s, float at, Callback<void()> f) { return &s.InsertCallback(at, Wrap(f)); }>(
          "InsertCallback");
}

// Gathers calls from three C++ classes under the one script name Tweens: sequences from Tweens
// itself, transform tweens from TransformTweens and the kill calls from TweenManager. Scripts
// therefore never handle the manager.
void RegisterFactory(TypeRegistry& r) {
  // The kill calls return how many top-level tweens were killed; children of sequences are not
  // counted. Kill with nil as target kills nothing and answers 0. Without the `complete` argument,
  // tweens stop where they are instead of jumping to their end.
  r.StaticClass<Tweens>(kModule, "Tweens", "Makes tweens and sequences")
      .Static<[]() { return Tweens::NewSequence(); }>("Sequence")
      .Static<[](Transform* t, const Vector3& end, float duration) { return TransformTweens::Move(t, end, duration); }>(
          "Move")
      .Static<[](Transform* t, const Vector3& end, float duration) {
        return TransformTweens::LocalMove(t, end, duration);
      }>("LocalMove")
      .Static<[](Transform* t, const Vector3& euler, float duration) {
        // The vector holds Euler angles, not a direction or a quaternion. If the tween is made
        // speed-based, its duration is read as degrees per second.
        return TransformTweens::Rotate(t, euler, duration);
      }>("Rotate")
      .Static<[](Transform* t, const Vector3& euler, float duration) {
        return TransformTweens::LocalRotate(t, euler, duration);
      }>("LocalRotate")
      .Static<[](Transform* t, const Vector3& end, float duration) { return TransformTweens::Scale(t, end, duration); }>(
          "Scale")
      .Static<[](Transform* t, float end, float duration) { return TransformTweens::Scale(t, end, duration); }>("Scale")
      .Static<[](Transform* t, std::vector<Vector3> points, float duration) {
        // The list arrives by value and is moved on, so its points are not copied a second time.
        // Type and resolution are left to the C++ defaults.
        return TransformTweens::Path(t, std::move(points), duration);
      }>("Path", {.doc = "From the transform's position through the points (linear, resolution 10)"})
      .Static<[](Transform* t, std::vector<Vector3> points, float duration, PathType type) {
        return TransformTweens::Path(t, std::move(points), duration, type);
      }>("Path")
      .Static<[](Transform* t, std::vector<Vector3> points, float duration, PathType type, int resolution) {
        return TransformTweens::Path(t, std::move(points), duration, type, resolution);
      }>("Path")
      .Static<[](Transform* t, std::vector<Vector3> points, float duration) {
        return TransformTweens::LocalPath(t, std::move(points), duration);
      }>("LocalPath")
      .Static<[](Transform* t, std::vector<Vector3> points, float duration, PathType type, int resolution) {
        return TransformTweens::LocalPath(t, std::move(points), duration, type, resolution);
      }>("LocalPath")
      .Static<[](Object* target) { return TweenManager::instance().Kill(target); }>("Kill")
      .Static<[](Object* target, bool complete) { return TweenManager::instance().Kill(target, complete); }>("Kill")
      .Static<[]() { return TweenManager::instance().KillAll(); }>("KillAll");
}

}  // namespace

// Enums go in first and Tween before Sequence and the factory, so these names are entered before
// the signatures that use them. Object, Transform and Vector3 are not registered here and have to
// come from the engine types. Nothing here guards against a second call with the same registry.
void RegisterTweenTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  // One builder is passed by reference to the three functions below, so they all add to the same
  // class entry.
  auto tween = registry.Class<Tween>(kModule, "Tween");
  RegisterTweenSettings(tween);
  RegisterTweenCallbacks(tween);
  RegisterTweenControl(tween);
  registry.Class<Tweener>(kModule, "Tweener");
  RegisterSequence(registry);
  RegisterFactory(registry);
}

void EnsureTweenTypesRegistered() {
  // The static's initialiser runs once, even when several threads arrive together; the others wait
  // for it. If it throws, the static stays unset and the next call runs it again.
  static const bool once = [] {
    // Must come first, since the tween signatures mention engine types such as Transform and
    // Vector3.
    EnsureEngineTypesRegistered();
    RegisterTweenTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Outside the static on purpose of order: sealing follows registration, and it is repeated on
  // every call. Problems are logged one by one and do not stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
