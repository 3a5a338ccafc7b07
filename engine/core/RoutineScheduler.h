#pragma once

// Internal to engine/core: runs started routines in start order.

#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
 public:
  static RoutineScheduler& instance();

  RoutineHandle Start(Behaviour* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Behaviour* owner);
  bool IsRunning(RoutineHandle handle) const;

  // After Update: NextFrame, Seconds, SecondsRealtime, Until, WaitWhile and
  // asynchronous-operation waits.
  void RunFrame();
  void RunFixedStep();
  void RunEndOfFrame();
  // Frees finished and stopped routines (end of frame).
  void Compact();
  void Clear();
  std::size_t activeCount() const;

 private:
  bool Ready(const RoutineTask& task, int frame) const;
  void Resume(RoutineTask& task);
  void Finish(RoutineTask& task);
  template <class Predicate>
  void ResumeWhere(RoutineWait kind, Predicate ready);

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::uint64_t nextId_ = 1;
};

}  // namespace engine
