#pragma once

namespace engine {

// Kinds of log lines; Error, Assert and Exception print at the error level.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

}  // namespace engine
