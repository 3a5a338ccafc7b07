/*
 * Drives all transfers through one curl multi handle and hands their outcomes to the requests.
 * Tick or a blocking wait calls Pump, which lets curl work, delivers the transfers that ended and
 * then runs posted actions. The active list holds a reference to each attached request, so a
 * running one stays alive without outside owners.
 */
#include "engine/web/WebSystem.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTransfer.h"

namespace engine {

WebSystem& WebSystem::instance() {
  // Never destroyed: transfers may still be referenced while statics go.
  static WebSystem* system = new WebSystem();
  return *system;
}

WebSystem::WebSystem() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

WebSystem::~WebSystem() {
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void WebSystem::EnsureRegistered() {
  if (registered_) return;
  registered_ = true;
  Runtime::AddSystem(this, FramePhase::FrameStart);
}

void WebSystem::Tick(FramePhase) {
  if (active_.empty() && posted_.empty()) return;
  Pump(0);
}

bool WebSystem::Attach(WebRequest* request) {
  EnsureRegistered();
  if (multi_ == nullptr || !request->transfer_) return false;
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->transfer_->easy())) != CURLM_OK) {
    return false;
  }
  // Added only after curl took the handle, so a failed attach leaves nothing to undo.
  active_.emplace_back(request);
  return true;
}

void WebSystem::Detach(WebRequest* request) {
  if (request->transfer_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->transfer_->easy()));
  }
  // The caller holds a reference, so erasing ours cannot free it here.
  active_.erase(std::remove(active_.begin(), active_.end(), request), active_.end());
}

bool WebSystem::CloseIdleConnections() {
  if (!active_.empty()) return false;
  // The connection cache belongs to the multi handle; a fresh one has none.
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  multi_ = curl_multi_init();
  return multi_ != nullptr;
}

void WebSystem::Post(std::function<void()> action) {
  EnsureRegistered();
  posted_.push_back(std::move(action));
}

void WebSystem::Pump(int waitMilliseconds) {
  if (performing_) {
    Debug::LogError("WebSystem: transfers cannot be pumped from inside a download handler");
    return;
  }
  CURLM* multi = static_cast<CURLM*>(multi_);
  if (!active_.empty()) {
    // The wait is skipped when actions are posted, so they are not held back by up to the full
    // wait.
    if (waitMilliseconds > 0 && posted_.empty()) curl_multi_poll(multi, nullptr, 0, waitMilliseconds, nullptr);
    int running = 0;
    // The flag covers just curl's own callbacks. It is down again before DeliverFinished, so
    // completion listeners may pump.
    performing_ = true;
    curl_multi_perform(multi, &running);
    performing_ = false;
    DeliverFinished();
  }
  RunPosted();
}

void WebSystem::DeliverFinished() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  // Collect first: completion handlers may start, wait on or abort others.
  std::vector<std::pair<Ref<WebRequest>, CURLcode>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebTransfer* transfer = nullptr;
    // Reads back the WebTransfer pointer that Configure stored in the handle.
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
    const auto found = std::find_if(active_.begin(), active_.end(), [&](const Ref<WebRequest>& request) {
      return request->transfer_.get() == transfer;
    });
    // The code is copied because the message is no longer valid once its handle is removed from
    // the multi handle.
    if (found != active_.end()) finished.emplace_back(*found, message->data.result);
  }
  for (auto& [request, code] : finished) {
    if (!request->transfer_) continue;  // aborted by an earlier handler
    // Detach comes first so listeners find the request no longer active. The transfer is reset
    // last because Done still queries its easy handle.
    Detach(request.get());
    request->transfer_->Done(static_cast<int>(code));
    request->transfer_.reset();
  }
}

void WebSystem::RunPosted() {
  if (posted_.empty()) return;
  std::vector<std::function<void()>> actions;
  // Swapping lets an action post another one without changing the vector being walked; the new one
  // runs on the next pump.
  actions.swap(posted_);
  for (auto& action : actions) action();
}

}  // namespace engine
