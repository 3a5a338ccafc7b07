#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace Corvane {

// Script facade of the crash-reporting service.
class CrashReportManager final : public engine::Object {
  ENGINE_OBJECT(CrashReportManager, engine::Object)

 public:
  // Diagnostic mode off, initialise with `appid`, report unhandled errors.
  static void Init(std::string_view appid);
  static void SetUserID(std::string_view uid);
  static void AddData(std::string_view k, std::string_view v);
  // A null-reference error: logged as an unhandled error (which the
  // enabled handler reports) and raised to the caller.
  [[noreturn]] static void TestCrash();
};

}  // namespace Corvane
