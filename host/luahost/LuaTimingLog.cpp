#include "host/luahost/LuaTimingLog.h"

#include <string>

#include "engine/core/Debug.h"

namespace Corvane {

void LuaTimingLog::Elapsed(const char* text, Clock::time_point since) {
  const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
  engine::Debug::LogWarning(std::string(text) + engine::Debug::Format("%.6f", seconds));
}

}  // namespace Corvane
