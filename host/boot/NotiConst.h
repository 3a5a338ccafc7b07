/*
 * Fixed strings used as message keys. AppFacade registers, sends and removes its command under
 * START_UP, so those steps must share the same text.
 */
#pragma once

namespace Corvane {

// Message names dispatched through the facade.
struct NotiConst {
  static constexpr const char* START_UP = "StartUp";
  static constexpr const char* DISPATCH_MESSAGE = "DispatchMessage";
  static constexpr const char* UPDATE_MESSAGE = "UpdateMessage";
  static constexpr const char* UPDATE_EXTRACT = "UpdateExtract";
  static constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
  static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
};

}  // namespace Corvane
