#pragma once

#include <cstdarg>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LogType.h"

namespace engine {

// The engine log. Any thread may log. Each line goes to stderr with a level
// prefix (unless console output is off), to logMessageReceivedThreaded on the
// logging thread, and to logMessageReceived on the main thread: at once when
// logging on the main thread, otherwise queued and delivered at the start of
// the next frame (see Application).
class Debug {
 public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogException(const std::exception& exception);
  static void LogException(std::string_view message);
  static void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void LogWarningFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void LogErrorFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Logs `message` with LogType::Assert when `condition` is false.
  static void Assert(bool condition, std::string_view message = "Assertion failed");
  static void Write(LogType type, std::string_view message);

  // printf-style formatting into a std::string (<format> is not available).
  static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static std::string FormatV(const char* format, std::va_list args);

  static void SetConsoleOutput(bool enabled);
  static bool consoleOutput();

  // The main thread is the one that runs frames; set by the runtime.
  static void SetMainThread();
  static bool IsMainThread();
  // Delivers lines logged on other threads to logMessageReceived. Runtime
  // calls it at the start of every frame.
  static void DeliverQueued();

  struct Line {
    LogType type;
    std::string message;
  };

  // Records every line logged (on any thread) while it lives. Captures nest.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    // True when a line of `type` contains `text`.
    bool Contains(std::string_view text, LogType type) const;
    // True when any line contains `text`.
    bool Contains(std::string_view text) const;
    int Count(LogType type) const;
    void Clear();

   private:
    friend class Debug;
    void Record(LogType type, std::string_view message);
    mutable std::mutex lock_;
    std::vector<Line> lines_;
  };
};

}  // namespace engine
