/*
 * Routes ad calls two ways: showRewardVideoAd goes to the provider object held in `ad`, while
 * by-type shows and preloads become AdRequest commands for the current AdMediation. Script
 * callbacks pass through Forward on both routes. Size, close and SDK set-up calls go straight to
 * the mediation layer.
 */
#include "host/bridges/AdManager.h"

#include <stdexcept>
#include <string>

#include "engine/core/Debug.h"
#include "engine/native/AdMediation.h"

namespace Corvane {
namespace {

// Keeps an empty callback empty rather than wrapping it in a lambda that would look callable and
// then invoke nothing.
engine::AdCallback Forward(AdManager::cbFunc callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](bool success, const std::string& message) { callback(success, message); };
}

}  // namespace

// `ad` copies the reference adTT holds at this moment, which is still empty. Filling adTT later
// does not change `ad`; call switchAd(1) afterwards.
AdManager::AdManager() : ad(adTT) {}

AdManager* AdManager::getInstance() {
  if (instance == nullptr) instance = engine::MakeRef<AdManager>();
  return instance.get();
}

void AdManager::ResetInstance() { instance = nullptr; }

void AdManager::showRewardVideoAd(std::string_view codeId, std::string_view userId, cbFunc callback) {
  engine::Debug::Log("showRewardVideoAd AdManager");
  if (ad == nullptr) throw std::logic_error("AdManager.showRewardVideoAd: no ad provider in the current slot");
  ad->ShowRewardVideoAd(codeId, userId, Forward(std::move(callback)));
}

void AdManager::Dispatch(std::string_view command, std::string_view adID, std::string_view userID, cbFunc callback,
                         bool preload) {
  engine::AdRequest request;
  request.command = std::string(command);
  request.adId = std::string(adID);
  request.userId = std::string(userID);
  request.callback = Forward(std::move(callback));
  request.preload = preload;
  engine::AdMediation::Current()->Dispatch(std::move(request));
}

void AdManager::showRewardVideoAdByType(std::string_view adID, std::string_view userID, std::string_view adType,
                                        cbFunc callback) {
  engine::Debug::Log("showRewardVideoAdByType AdManager");
  // adType travels unchanged as the dispatcher command, the same field the preloads below fill
  // with fixed names.
  Dispatch(adType, adID, userID, std::move(callback), false);
}

void AdManager::PreLoadAd(std::string_view adID, std::string_view userID) {
  Dispatch("reward_express_h", adID, userID, nullptr, true);
}
void AdManager::PreLoadNativeAd(std::string_view adID, std::string_view userID) {
  Dispatch("native_express", adID, userID, nullptr, true);
}
void AdManager::PreLoadScreenAd(std::string_view adID, std::string_view userID) {
  Dispatch("interstitialFull_load", adID, userID, nullptr, true);
}

void AdManager::SetNativeAdSize(float width, float height) { engine::AdMediation::Current()->SetNativeAdSize(width, height); }
void AdManager::SetStandHeight(float height) { engine::AdMediation::Current()->SetStandHeight(height); }
void AdManager::CloseNativeAdView() { engine::AdMediation::Current()->CloseNativeAdView(); }

void AdManager::InitMSDK(std::string_view appID) {
  engine::Debug::Log("AdManager InitMSDK");
  engine::AdMediation::Current()->InitMSDK(appID);
}

// Copies what the slot holds now, possibly nothing, in which case showRewardVideoAd throws.
void AdManager::switchAd(int type) {
  if (type == 1) ad = adTT;
  if (type == 2) ad = adGDT;
}

int AdManager::getType() const {
  if (ad == adTT) return 1;
  if (ad == adGDT) return 2;
  return 0;
}

}  // namespace Corvane
