#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/ISystem.h"

namespace engine {

// The frame loop. Tick(dt) runs, in order:
//  1. Input::BeginFrame, log lines queued by other threads, focus / pause
//     notices, FrameStart systems;
//  2. fixed steps: scaled dt accumulates; per step of Time::fixedDeltaTime:
//     pending Starts, FixedUpdate, FixedPhysics, FixedNotices, routines
//     waiting for FixedStep;
//  3. pending Starts, BeforeUpdate, Update;
//  4. routines due this frame, AfterUpdate;
//  5. LateUpdate, AfterLateUpdate;
//  6. delayed calls (Invoke) due;
//  7. PreCull, Render, PostRender;
//  8. end of frame: routines waiting for EndOfFrame, EndOfFrame systems,
//     deferred destruction, scene loads and unloads, polled asynchronous
//     operations, OnApplicationQuit if Quit was asked.
// Tests drive Tick with a fixed dt. The steady loop allocates nothing.
class Runtime {
 public:
  using HookToken = std::uint64_t;

  static void Tick(float deltaSeconds);
  static void RunFrames(int frames, float deltaSeconds = 1.0f / 60.0f);
  // Ticks until at least `seconds` of unscaled time passed.
  static void RunFor(float seconds, float deltaSeconds = 1.0f / 60.0f);
  // Ticks until `done` answers true (checked before each frame); false if
  // `maxFrames` passed first.
  static bool RunUntil(const std::function<bool()>& done, int maxFrames,
                       float deltaSeconds = 1.0f / 60.0f);

  // Systems and hooks of one phase run by ascending `order`, then in the
  // order they were added. Adding or removing during a frame is safe.
  static void AddSystem(ISystem* system, FramePhase phase, int order = 0);
  static void RemoveSystem(ISystem* system);
  static HookToken AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
  static void RemoveHook(HookToken token);

  static bool inFrame();

  // Ends play: OnApplicationQuit (if not sent yet), destroys every scene and
  // everything pending, stops routines and delayed calls, resets Time to its defaults
  // and the scenes to a single empty one. Systems and hooks stay registered.
  // Returns the exit status asked for by Application::Quit(int) or
  // setExitCode, including from OnApplicationQuit handlers.
  static int Shutdown();
};

}  // namespace engine
