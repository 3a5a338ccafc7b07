#pragma once

#include <memory>
#include <string_view>

#include "engine/native/AdRequest.h"

namespace engine {

// The ad-mediation layer the host reaches through its dispatcher. The
// desktop build answers with DesktopAdMediation (installed on first use).
// Call it from the main thread; callbacks run on the main thread too.
class AdMediation {
 public:
  virtual ~AdMediation() = default;

  virtual void InitMSDK(std::string_view appId) = 0;
  virtual void Dispatch(AdRequest request) = 0;
  virtual void SetNativeAdSize(float width, float height) = 0;
  virtual void SetStandHeight(float height) = 0;
  virtual void CloseNativeAdView() = 0;

  // The installed layer; the desktop stand-in with default answers when
  // none was installed.
  static std::shared_ptr<AdMediation> Current();
  static void Install(std::shared_ptr<AdMediation> layer);

  // The dispatcher's command vocabulary.
  static bool IsKnownCommand(std::string_view command);
};

}  // namespace engine
