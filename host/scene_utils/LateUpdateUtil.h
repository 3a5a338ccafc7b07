#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "host/luaservices/Singleton.h"

namespace Velmora::Util {

// One-shot deferred calls, run after the frame's updates (LateUpdate of a
// scene singleton that exists only while calls are pending).
//
// Frame step: every callback in Updates runs once and is dropped; then
// WaitingQueue moves into Updates; when both are empty the singleton
// destroys itself (a later Register makes a new one).
//
// Callbacks registered while the step runs Updates are kept for the next
// step (they are not dropped). Destroying the singleton from outside (scene
// change) drops every pending call.
class LateUpdateUtil : public Corvane::Singleton<LateUpdateUtil> {
  ENGINE_OBJECT(LateUpdateUtil, Corvane::Singleton<LateUpdateUtil>)

 public:
  using Method = std::function<void()>;

  static inline std::vector<Method> Updates;
  static inline std::vector<Method> WaitingQueue;

  // Runs `method` in the next frame step (creates the singleton if needed).
  static void Register(Method method);
  // Runs `method` one frame step later than Register would.
  static void Register_NextUpdate(Method method);

  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<LateUpdateUtil>(); }
  void LateUpdate() override;
  void OnDestroy() override;

  // The frame step, public so the runner can be driven directly.
  void Step();

  // Counts every call started by a step, and each step once more, so two
  // calls are back to back in one step exactly when their counts follow.
  static std::uint64_t CallsStarted() { return callsStarted_; }

 private:
  std::vector<Method> running_;  // kept between steps to reuse its storage
  static inline std::uint64_t callsStarted_ = 0;
};

}  // namespace Velmora::Util
