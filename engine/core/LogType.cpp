/*
 * Maps each log type to a fixed string; a value outside the enum yields "Log".
 */
#include "engine/core/LogType.h"

namespace engine {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

}  // namespace engine
