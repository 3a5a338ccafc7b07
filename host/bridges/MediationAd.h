#pragma once

#include <deque>
#include <string>

#include "host/bridges/AdInterface.h"

namespace Corvane {

// An ad provider over the ad-mediation layer: a rewarded video is the
// dispatcher command `showCommand`, and the layer's answer comes back
// through MessageRet to the oldest show still waiting. The host fills no
// slot itself; the runner and tests put these into AdManager's slots.
class MediationAd final : public AdInterface {
  ENGINE_OBJECT(MediationAd, AdInterface)

 public:
  explicit MediationAd(std::string showCommand = "reward_show") : showCommand_(std::move(showCommand)) {}

  void ShowRewardVideoAd(std::string_view codeId, std::string_view userId, engine::AdCallback callback) override;
  void MessageRet(bool success, std::string_view message) override;

  const std::string& showCommand() const { return showCommand_; }

 private:
  std::string showCommand_;
  std::deque<engine::AdCallback> waiting_;  // main thread only
};

}  // namespace Corvane
