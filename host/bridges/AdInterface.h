#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/native/AdRequest.h"

namespace Corvane {

// An ad provider behind one of AdManager's slots. ShowRewardVideoAd must
// call `callback` exactly once with the success flag and a message;
// MessageRet is where the provider's SDK hands that answer back.
class AdInterface : public engine::Object {
  ENGINE_OBJECT(AdInterface, engine::Object)

 public:
  virtual void ShowRewardVideoAd(std::string_view codeId, std::string_view userId, engine::AdCallback callback) = 0;
  virtual void MessageRet(bool success, std::string_view message) = 0;

 protected:
  AdInterface() = default;
};

}  // namespace Corvane
