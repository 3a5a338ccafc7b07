#pragma once

#include <chrono>

namespace Corvane {

// The Lua start-up's timing lines: a warning of the text followed by the
// seconds elapsed since `since` ("lua InitStart耗时：0.012345").
class LuaTimingLog {
 public:
  using Clock = std::chrono::steady_clock;

  LuaTimingLog() = delete;

  static void Elapsed(const char* text, Clock::time_point since);
};

}  // namespace Corvane
