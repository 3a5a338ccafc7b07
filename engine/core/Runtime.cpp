/*
 * Drives the engine one frame at a time and tears it down. Tick advances the clocks, delivers
 * queued logs and application notices, runs the fixed steps, then the update, render and
 * end-of-frame phases, and finally destroys and frees what is due. The run helpers just call Tick
 * repeatedly, and the hook functions forward to the registry that Tick runs at each phase.
 * Application and time state are shared with the rest of the engine; Shutdown resets them so that
 * a later Tick starts a new run.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ApplicationState.h"
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/FrameHookRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/OperationPoller.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManagerState.h"
#include "engine/core/TimeState.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

bool frameActive = false;

// Reused between frames so broadcasting allocates only while it grows.
std::vector<Behaviour*>& BroadcastScratch() {
  // Allocated once and never deleted, so it stays usable while static objects are being destroyed.
  static std::vector<Behaviour*>* scratch = new std::vector<Behaviour*>();
  return *scratch;
}

// Active-and-enabled behaviours of loaded scenes, in hierarchy order.
template <class Call>
void Broadcast(Call call) {
  // Targets are gathered before the first call, so callbacks may change the hierarchy without
  // upsetting the walk. The list is shared, so a callback must not lead to another Broadcast.
  std::vector<Behaviour*>& targets = BroadcastScratch();
  targets.clear();
  for (const auto& record : SceneManager::state().scenes) {
    if (!record->loaded) continue;
    for (const auto& root : record->roots) {
      root->VisitTree(false, [&](GameObject& object) {
        for (int i = 0; i < object.componentCount(); ++i) {
          Behaviour* behaviour = object.GetComponentAt(i)->As<Behaviour>();
          if (behaviour != nullptr && behaviour->isActiveAndEnabled()) targets.push_back(behaviour);
        }
      });
    }
  }
  // Graveyard keeps destroyed ones in memory until the end of the frame.
  for (Behaviour* behaviour : targets) {
    // Checked again because an earlier callback may have destroyed or disabled this target.
    if (behaviour->IsAlive() && behaviour->isActiveAndEnabled()) call(*behaviour);
  }
  targets.clear();
}

void DeliverApplicationNotices() {
  Application::State& app = Application::state();
  {
    std::lock_guard<std::mutex> guard(app.noticeLock);
    if (app.notices.empty()) return;
    // Swapping keeps the lock short and lets callbacks run without it. Notices that arrive during
    // delivery wait for the next frame.
    app.delivering.swap(app.notices);
  }
  for (const Application::State::Notice& notice : app.delivering) {
    if (notice.isFocus) {
      app.focused = notice.value;
      Broadcast([&](Behaviour& b) { b.OnApplicationFocus(notice.value); });
    } else {
      app.paused = notice.value;
      Broadcast([&](Behaviour& b) { b.OnApplicationPause(notice.value); });
    }
  }
  app.delivering.clear();
}

void DeliverQuit() {
  Application::State& app = Application::state();
  if (app.quitDelivered) return;
  // Set before the broadcast, so Tick on later frames and Shutdown do not deliver quit a second
  // time.
  app.quitDelivered = true;
  Broadcast([](Behaviour& b) { b.OnApplicationQuit(); });
}

void RunFixedSteps(Time::State& time) {
  const double step = time.fixedDeltaTime;
  // Time that does not fill a step carries over: with a step of 0.02, a delta of 0.05 runs two
  // steps and leaves about 0.01.
  time.fixedAccumulator += time.deltaTime;
  // A little slack so float deltas equal to the step do not lose a step.
  while (time.fixedAccumulator >= step - 1e-7) {
    // The slack can let a step run with slightly too little time; the clamp keeps the remainder
    // from going negative.
    time.fixedAccumulator = std::max(0.0, time.fixedAccumulator - step);
    time.fixedTime += step;
    ++time.fixedStepCount;
    time.inFixedTimeStep = true;
    // Runs in every step, so starts left pending by one step come before the next step's fixed
    // update.
    BehaviourRegistry::instance().RunStarts();
    BehaviourRegistry::instance().RunFixedUpdate();
    FrameHookRegistry::instance().Run(FramePhase::FixedPhysics);
    FrameHookRegistry::instance().Run(FramePhase::FixedNotices);
    RoutineScheduler::instance().RunFixedStep();
    time.inFixedTimeStep = false;
  }
}

}  // namespace

void Runtime::Tick(float deltaSeconds) {
  // A NaN, infinite or negative delta becomes zero: the frame still runs and is counted, but time
  // stands still.
  if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0f) deltaSeconds = 0.0f;
  Application::State& app = Application::state();
  // True on the first Tick and on the first one after Shutdown, which clears playing.
  if (!app.playing) {
    Debug::SetMainThread();
    Input::SetErrorHandler(&Debug::LogError);
    app.playing = true;
  }
  frameActive = true;

  Time::State& time = Time::state();
  ++time.frameCount;
  time.unscaledDeltaTime = deltaSeconds;
  time.unscaledTime += deltaSeconds;
  // The cap applies before scaling and only to scaled time. With a maximum of 0.1 and a scale of
  // 2, a delta of 0.5 gives 0.2, while unscaled time advances by the full 0.5.
  time.deltaTime = std::min(deltaSeconds, time.maximumDeltaTime) * time.timeScale;
  time.time += time.deltaTime;

  FrameHookRegistry& hooks = FrameHookRegistry::instance();
  BehaviourRegistry& behaviours = BehaviourRegistry::instance();
  RoutineScheduler& routines = RoutineScheduler::instance();

  // Game time rather than the wall clock: touch timing repeats exactly in tests.
  Input::BeginFrame(time.unscaledTime);
  Debug::DeliverQueued();
  DeliverApplicationNotices();
  hooks.Run(FramePhase::FrameStart);

  RunFixedSteps(time);

  behaviours.RunStarts();
  hooks.Run(FramePhase::BeforeUpdate);
  behaviours.RunUpdate();
  routines.RunFrame();
  hooks.Run(FramePhase::AfterUpdate);
  behaviours.RunLateUpdate();
  hooks.Run(FramePhase::AfterLateUpdate);
  InvokeScheduler::instance().Run(time.time);

  hooks.Run(FramePhase::PreCull);
  hooks.Run(FramePhase::Render);
  hooks.Run(FramePhase::PostRender);

  routines.RunEndOfFrame();
  hooks.Run(FramePhase::EndOfFrame);
  // Follows the end-of-frame routines and hooks, so objects they destroy without a delay still go
  // in this frame.
  DestroyQueue::instance().RunDue(time.time);
  SceneManager::EndOfFrame();
  OperationPoller::instance().PollAll();
  if (app.quitRequested) DeliverQuit();

  behaviours.Compact();
  routines.Compact();
  // Comes last, after the registries have been compacted, because this is where destroyed objects
  // are let go.
  DestroyQueue::instance().ReleaseBuried();
  frameActive = false;
}

void Runtime::RunFrames(int frames, float deltaSeconds) {
  for (int i = 0; i < frames; ++i) Tick(deltaSeconds);
}

void Runtime::RunFor(float seconds, float deltaSeconds) {
  // Written as a negation so that NaN is refused too; a zero delta would never reach the end.
  if (!(deltaSeconds > 0.0f)) return;
  // Measured in unscaled time, so neither the time scale nor the delta cap changes the number of
  // frames: 1 second at 0.25 takes four. The small slack below prevents an extra frame from
  // rounding.
  const double end = Time::unscaledTimeAsDouble() + seconds;
  while (Time::unscaledTimeAsDouble() + 1e-9 < end) Tick(deltaSeconds);
}

// Asks before each frame and once more after the last, so maxFrames of 3 means at most three ticks
// and four calls. With zero frames it only asks.
bool Runtime::RunUntil(const std::function<bool()>& done, int maxFrames, float deltaSeconds) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Tick(deltaSeconds);
  }
  return done();
}

void Runtime::AddSystem(ISystem* system, FramePhase phase, int order) {
  FrameHookRegistry::instance().AddSystem(system, phase, order);
}
void Runtime::RemoveSystem(ISystem* system) { FrameHookRegistry::instance().RemoveSystem(system); }
Runtime::HookToken Runtime::AddHook(FramePhase phase, std::function<void()> hook, int order) {
  return FrameHookRegistry::instance().AddHook(phase, std::move(hook), order);
}
void Runtime::RemoveHook(HookToken token) { FrameHookRegistry::instance().RemoveHook(token); }

bool Runtime::inFrame() { return frameActive; }

int Runtime::Shutdown() {
  Application::State& app = Application::state();
  // Must precede the scene reset, since Broadcast finds its targets through the loaded scenes.
  // Skipped when no Tick has run.
  if (app.playing) DeliverQuit();
  // Makes inFrame() answer true for code that runs during the teardown.
  frameActive = true;
  SceneManager::Reset();
  DestroyQueue::instance().Clear();
  RoutineScheduler::instance().Clear();
  InvokeScheduler::instance().Clear();
  OperationPoller::instance().Clear();
  BehaviourRegistry::instance().Clear();
  DestroyQueue::instance().ReleaseBuried();
  frameActive = false;
  Time::state().Reset();
  app.playing = false;
  app.quitRequested = false;
  // Saved before the reset, so the caller gets this run's code and the next run starts from zero.
  const int exitCode = app.exitCode;
  app.exitCode = 0;
  app.quitDelivered = false;
  app.focused = true;
  app.paused = false;
  {
    std::lock_guard<std::mutex> guard(app.noticeLock);
    app.notices.clear();
  }
  return exitCode;
}

}  // namespace engine
