#include "host/bridges/CrashReportManager.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/native/CrashReporting.h"

namespace Corvane {

void CrashReportManager::Init(std::string_view appid) {
  auto service = engine::CrashReporting::Current();
  service->SetDebugMode(false);
  service->Init(appid);
  service->EnableExceptionHandler();
}

void CrashReportManager::SetUserID(std::string_view uid) { engine::CrashReporting::Current()->SetUserId(uid); }

void CrashReportManager::AddData(std::string_view k, std::string_view v) {
  engine::CrashReporting::Current()->AddData(k, v);
}

void CrashReportManager::TestCrash() {
  // A host error raised into Lua becomes a Lua error, which is not an
  // unhandled error of the engine; log it as one so the handler sees it.
  const std::runtime_error error("NullReferenceException: Object reference not set to an instance of an object");
  engine::Debug::LogException(error);
  throw error;
}

}  // namespace Corvane
