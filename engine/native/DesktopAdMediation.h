#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/native/AdMediation.h"
#include "engine/native/DesktopNativeSettings.h"

namespace engine {

// Desktop stand-in for the ad-mediation SDK. Every request that carries a
// callback is answered once, at the start of the next frame on the main
// thread, with the configured answer for its command (or the default).
// Requests before InitMSDK and unknown commands answer failure and log an
// error, as the mediation layer reports them itself.
//
// Locks: lock_ guards the answer queue (filled by Dispatch on any thread,
// drained on the main thread at FrameStart) and the recorded state;
// callbacks run with no lock held.
class DesktopAdMediation final : public AdMediation {
 public:
  using Answer = DesktopNativeSettings::AdAnswer;
  struct Record {
    std::string command;
    std::string adId;
    std::string userId;
    bool preload = false;
    bool hasCallback = false;
  };
  static constexpr std::size_t kRecordLimit = 256;

  DesktopAdMediation() = default;
  explicit DesktopAdMediation(const DesktopNativeSettings& settings);

  void InitMSDK(std::string_view appId) override;
  void Dispatch(AdRequest request) override;
  void SetNativeAdSize(float width, float height) override;
  void SetStandHeight(float height) override;
  void CloseNativeAdView() override;

  // Runs the callbacks of the answers due; the frame hook calls it.
  void DeliverAnswers();

  void SetAnswer(std::string command, Answer answer);
  void SetDefaultAnswer(Answer answer);

  // What the layer was told, for tests and the runner.
  std::string appId() const;
  bool initialized() const;
  std::vector<Record> Requests() const;  // the last kRecordLimit, oldest first
  float nativeAdWidth() const;
  float nativeAdHeight() const;
  float standHeight() const;
  int closeCount() const;

 private:
  struct Pending {
    AdCallback callback;
    bool success;
    std::string message;
  };
  static void EnsureFrameHook();

  mutable std::mutex lock_;
  std::string appId_;
  bool initialized_ = false;
  Answer default_;
  std::map<std::string, Answer, std::less<>> answers_;
  std::vector<Pending> pending_;  // a vector: an empty one costs the frame hook no allocation
  std::deque<Record> requests_;
  float width_ = 0.0f;
  float height_ = 0.0f;
  float standHeight_ = 0.0f;
  int closes_ = 0;
};

}  // namespace engine
