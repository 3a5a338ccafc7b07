/*
 * Queues log lines from any thread and passes the errors among them to kaLogger once per frame.
 * Writers append to the back list under a lock, and Update swaps it with the front list and works
 * through that without the lock. Outside the editor, Init also subscribes to engine log messages,
 * and OnDestroy ends that subscription.
 */
#include "host/luaservices/LoggerHelper.h"

#include "engine/core/Application.h"
#include "host/luaservices/kaLogger.h"

LoggerHelper::LoggerHelper() {
  backList.reserve(100);
  frontList.reserve(100);
}

void LoggerHelper::Init() {
  // A token of 0 means not subscribed, so a second Init does not add the handler twice.
  if (engine::Application::isEditor() || logToken_ != 0) return;
  // Static handler: it touches no member, so it cannot outlive the component badly.
  logToken_ = engine::Application::logMessageReceived().Add(&LoggerHelper::OnLog);
}

void LoggerHelper::OnLog(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  if (type == engine::LogType::Error || type == engine::LogType::Assert || type == engine::LogType::Exception)
    kaLogger::LogError(condition + " \n" + stackTrace);
}

void LoggerHelper::LogToMainThread(LOG_TYPE type, std::string_view msg) {
  std::lock_guard<std::mutex> guard(backLock_);
  // If 1005 lines arrive between two frames, 1000 are queued and 5 are only counted.
  if (backList.size() >= kMaxBackList) {
    ++dropped_;
    return;
  }
  backList.push_back({type, std::string(msg)});
}

void LoggerHelper::Update() {
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> guard(backLock_);
    // frontList was emptied by the previous Update, so the swap hands writers an empty list that
    // keeps its capacity.
    if (!backList.empty()) backList.swap(frontList);
    dropped = dropped_;
    dropped_ = 0;
  }
  // Runs after the lock is released, so logging here neither blocks writers nor deadlocks if it
  // queues another line.
  for (const log_info& entry : frontList) {
    if (entry.type == LOG_TYPE::LOG_ERR) kaLogger::LogError(entry.msg);
  }
  frontList.clear();
  if (dropped > 0) kaLogger::LogError("LoggerHelper dropped " + std::to_string(dropped) + " queued log lines");
}

void LoggerHelper::CheckReport() { kaLogger::CheckReportError(); }

void LoggerHelper::Dispose() {
  {
    std::lock_guard<std::mutex> guard(backLock_);
    backList.clear();
    dropped_ = 0;
  }
  frontList.clear();
}

void LoggerHelper::OnDestroy() {
  MonoSingleton::OnDestroy();
  if (logToken_ != 0) engine::Application::logMessageReceived().Remove(logToken_);
  logToken_ = 0;
}

std::size_t LoggerHelper::pending() const {
  std::lock_guard<std::mutex> guard(backLock_);
  return backList.size();
}
