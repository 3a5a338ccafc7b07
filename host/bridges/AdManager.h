#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"
#include "host/bridges/AdInterface.h"

namespace Corvane {

// Script facade of the ads: rewarded videos through the current provider,
// everything else as dispatcher commands of the ad-mediation layer. A plain
// singleton made on first getInstance(); held by reference because scripts
// hold it too.
class AdManager final : public engine::Object {
  ENGINE_OBJECT(AdManager, engine::Object)

 public:
  using cbFunc = engine::Callback<void(bool, std::string)>;

  AdManager();

  static AdManager* getInstance();
  // Forgets the singleton (tests); the next getInstance() makes a fresh one.
  static void ResetInstance();

  // Throws std::logic_error when the current slot holds no provider.
  void showRewardVideoAd(std::string_view codeId, std::string_view userId, cbFunc callback);
  void showRewardVideoAdByType(std::string_view adID, std::string_view userID, std::string_view adType,
                               cbFunc callback);
  void PreLoadAd(std::string_view adID, std::string_view userID);
  void PreLoadNativeAd(std::string_view adID, std::string_view userID);
  void PreLoadScreenAd(std::string_view adID, std::string_view userID);
  void SetNativeAdSize(float width, float height);
  void SetStandHeight(float height);
  void CloseNativeAdView();
  void InitMSDK(std::string_view appID);
  // 1: adTT, 2: adGDT, anything else changes nothing.
  void switchAd(int type);
  // 1 when `ad` is adTT, else 2 when it is adGDT, else 0 (two empty slots
  // are the same provider: 1).
  int getType() const;
  bool haveNativeAd() const { return true; }

  engine::Ref<AdInterface> adTT;
  engine::Ref<AdInterface> adGDT;
  engine::Ref<AdInterface> ad;

  inline static engine::Ref<AdManager> instance;

 private:
  static void Dispatch(std::string_view command, std::string_view adID, std::string_view userID, cbFunc callback,
                       bool preload);
};

}  // namespace Corvane
