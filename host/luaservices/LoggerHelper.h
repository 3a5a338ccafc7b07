#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/LogType.h"
#include "host/luaservices/MonoSingleton.h"

enum class LOG_TYPE : std::int32_t { LOG = 0, LOG_ERR = 1 };

struct log_info {
  LOG_TYPE type = LOG_TYPE::LOG;
  std::string msg;
};

// Carries log lines from any thread to the main thread, and engine errors
// into kaLogger's error list.
class LoggerHelper : public Corvane::MonoSingleton<LoggerHelper> {
  ENGINE_OBJECT(LoggerHelper, Corvane::MonoSingleton<LoggerHelper>)

 public:
  // The back list holds at most this many entries between two frames; later
  // ones are counted and reported as one error line instead.
  static constexpr std::size_t kMaxBackList = 1000;

  LoggerHelper();

  // Any thread.
  void LogToMainThread(LOG_TYPE type, std::string_view msg);
  void CheckReport();
  void Dispose() override;

  void Init() override;
  void Update() override;
  void OnDestroy() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::Update; }

  // Entries waiting for the next frame.
  std::size_t pending() const;

 private:
  static void OnLog(const std::string& condition, const std::string& stackTrace, engine::LogType type);

  mutable std::mutex backLock_;
  std::vector<log_info> backList;
  std::size_t dropped_ = 0;
  std::vector<log_info> frontList;
  std::uint64_t logToken_ = 0;
};
