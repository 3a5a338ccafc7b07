/*
 * Sends reward video requests to the ad mediation layer and matches answers to callbacks purely by
 * order: after shows A and B, the first answer goes to A, whichever ad it concerns.
 */
#include "host/bridges/MediationAd.h"

#include "engine/core/Ref.h"
#include "engine/native/AdMediation.h"

namespace Corvane {

void MediationAd::ShowRewardVideoAd(std::string_view codeId, std::string_view userId, engine::AdCallback callback) {
  // Queued before Dispatch, so an answer given during that call finds its callback.
  waiting_.push_back(std::move(callback));
  // Keeps this provider alive while the request's closure exists.
  engine::Ref<MediationAd> self(this);
  engine::AdRequest request;
  request.command = showCommand_;
  request.adId = std::string(codeId);
  request.userId = std::string(userId);
  request.callback = [self](bool success, const std::string& message) { self->MessageRet(success, message); };
  request.preload = false;
  engine::AdMediation::Current()->Dispatch(std::move(request));
}

void MediationAd::MessageRet(bool success, std::string_view message) {
  if (waiting_.empty()) return;
  // Taken off the queue before it runs, so the callback may start another show.
  engine::AdCallback callback = std::move(waiting_.front());
  waiting_.pop_front();
  if (callback) callback(success, std::string(message));
}

}  // namespace Corvane
