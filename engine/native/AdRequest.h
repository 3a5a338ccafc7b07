#pragma once

#include <functional>
#include <string>

namespace engine {

// The answer of a shown ad: success and the mediation layer's message.
using AdCallback = std::function<void(bool success, const std::string& message)>;

// One dispatcher command of the ad-mediation layer.
struct AdRequest {
  std::string command;  // "reward_express_h", "native_express", "reward_show", ...
  std::string adId;
  std::string userId;
  AdCallback callback;  // may be empty
  bool preload = false;
};

}  // namespace engine
