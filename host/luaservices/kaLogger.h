#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/reflect/Value.h"

// The version-stamped log with main-thread queuing and the error collector.
// Everything but LogToMainThread / LogErrorToMainThread is main-thread only.
class kaLogger : public engine::Object {
  ENGINE_OBJECT(kaLogger, engine::Object)

 public:
  kaLogger() = default;

  // The error list keeps at most this many lines, dropping the oldest: with
  // no report server the list would otherwise grow for the whole run.
  static constexpr std::size_t kMaxErrorLines = 200;

  static inline std::string clientVerstion;
  static inline std::string loginUid;
  static inline std::string localIP;
  static inline std::string platName;
  static inline std::string sceneName = "Launch";
  static inline std::string DEBUG_BUILD_VER = "corvane-dev";
  static inline std::string platChannel = "outnet";
  // The engine has no device information; the runner or tests may set these.
  static inline std::string deviceModel = "desktop";
  static inline std::string deviceUniqueIdentifier = "00000000";

  static inline std::deque<std::string> m_errorList;
  static inline bool m_canTakeError = true;
  static inline bool m_isInit = false;
  static inline int counter = 0;

  // "{n}" in `s` replaced by the text of p[n].
  static std::string Format(std::string_view s, std::span<const engine::Value> p);

  // Date and time, " -- " and the (formatted) text, to the engine log.
  static void Log(std::string_view s, std::span<const engine::Value> p = {});
  static void LogValue(const engine::Value& o);
  // The report line with the context strings, added to m_errorList.
  static void LogError(std::string_view s, std::span<const engine::Value> p = {});
  static void Assert(bool condition, std::string_view s, std::span<const engine::Value> p = {});
  static void LogStackTrace(std::string_view str);
  // Any thread: queued on LoggerHelper for the main thread.
  static void LogToMainThread(std::string_view s, std::span<const engine::Value> p = {});
  static void LogErrorToMainThread(std::string_view s, std::span<const engine::Value> p = {});
  static void CheckReportError();
  static void Watch() {}

  static int useTime() { return 0; }
  static std::string useMemory();

  static void Reset();

 private:
  static void TakeErrorList();
};
