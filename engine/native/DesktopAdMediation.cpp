/*
 * Simulates ad requests by choosing a configured answer at once and running the callback later.
 * Dispatch records the request, settles its outcome and queues any callback; the FrameStart hook
 * then has the installed layer drain that queue through DeliverAnswers. One mutex covers the
 * settings, records and queue. Logging and callbacks happen after it is released, so they may call
 * back into the layer.
 */
#include "engine/native/DesktopAdMediation.h"

#include <atomic>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {
constexpr const char* kLog = "AdMediation: ";
}

DesktopAdMediation::DesktopAdMediation(const DesktopNativeSettings& settings)
    : default_(settings.adAnswer), answers_(settings.adAnswers.begin(), settings.adAnswers.end()) {}

void DesktopAdMediation::EnsureFrameHook() {
  // One hook for the process, never removed: it serves whichever layer is
  // installed, so no layer has to outlive the frame loop or unhook itself.
  static std::atomic<bool> added{false};
  // exchange lets exactly one caller see false, even when several threads dispatch first at once.
  if (added.exchange(true)) return;
  Runtime::AddHook(FramePhase::FrameStart, [] {
    const std::shared_ptr<AdMediation> layer = AdMediation::Current();
    // The installed layer may be another implementation, which has no queue for this hook to
    // drain; the cast then gives null.
    if (auto* desktop = dynamic_cast<DesktopAdMediation*>(layer.get())) desktop->DeliverAnswers();
  });
}

void DesktopAdMediation::InitMSDK(std::string_view appId) {
  std::lock_guard lock(lock_);
  appId_ = appId;
  initialized_ = true;
}

void DesktopAdMediation::Dispatch(AdRequest request) {
  EnsureFrameHook();
  bool success = false;
  bool refused = true;
  std::string message;
  {
    std::lock_guard lock(lock_);
    // Recorded before any check, so refused requests show up in Requests() too. The strings are
    // copied because command is still needed below, and the callback is tested before it is moved
    // away.
    requests_.push_back(Record{request.command, request.adId, request.userId, request.preload,
                               static_cast<bool>(request.callback)});
    // One record is added per call, so removing one is enough to hold the limit.
    if (requests_.size() > kRecordLimit) requests_.pop_front();
    if (!initialized_) {
      message = request.command + " before InitMSDK";
    } else if (!IsKnownCommand(request.command)) {
      message = "unknown command \"" + request.command + "\"";
    } else {
      const auto found = answers_.find(request.command);
      // The answer is fixed now, not at delivery: a later SetAnswer does not alter requests
      // already queued.
      const Answer& answer = found != answers_.end() ? found->second : default_;
      success = answer.success;
      message = answer.message;
      refused = false;
    }
    // A refused request is queued as well, so its callback hears success = false with the same
    // message that is logged.
    if (request.callback) pending_.push_back(Pending{std::move(request.callback), success, message});
  }
  if (refused) Debug::LogError(kLog + message);
}

void DesktopAdMediation::DeliverAnswers() {
  std::vector<Pending> due;
  {
    std::lock_guard lock(lock_);
    if (pending_.empty()) return;
    // Swapping empties the queue in constant time and lets the callbacks run unlocked; a callback
    // that dispatches again adds to pending_, not to the list being walked.
    due.swap(pending_);
  }
  // Answers given while these run wait for the next frame.
  for (Pending& answer : due) answer.callback(answer.success, answer.message);
}

void DesktopAdMediation::SetNativeAdSize(float width, float height) {
  std::lock_guard lock(lock_);
  width_ = width;
  height_ = height;
}

void DesktopAdMediation::SetStandHeight(float height) {
  std::lock_guard lock(lock_);
  standHeight_ = height;
}

void DesktopAdMediation::CloseNativeAdView() {
  std::lock_guard lock(lock_);
  ++closes_;
}

void DesktopAdMediation::SetAnswer(std::string command, Answer answer) {
  std::lock_guard lock(lock_);
  // Replaces an earlier answer for the same command. The name is not checked against the known
  // commands, and Dispatch refuses unknown ones before looking here.
  answers_[std::move(command)] = std::move(answer);
}

void DesktopAdMediation::SetDefaultAnswer(Answer answer) {
  std::lock_guard lock(lock_);
  default_ = std::move(answer);
}

std::string DesktopAdMediation::appId() const {
  std::lock_guard lock(lock_);
  return appId_;
}

bool DesktopAdMediation::initialized() const {
  std::lock_guard lock(lock_);
  return initialized_;
}

std::vector<DesktopAdMediation::Record> DesktopAdMediation::Requests() const {
  std::lock_guard lock(lock_);
  return {requests_.begin(), requests_.end()};
}

float DesktopAdMediation::nativeAdWidth() const {
  std::lock_guard lock(lock_);
  return width_;
}

float DesktopAdMediation::nativeAdHeight() const {
  std::lock_guard lock(lock_);
  return height_;
}

float DesktopAdMediation::standHeight() const {
  std::lock_guard lock(lock_);
  return standHeight_;
}

int DesktopAdMediation::closeCount() const {
  std::lock_guard lock(lock_);
  return closes_;
}

}  // namespace engine
