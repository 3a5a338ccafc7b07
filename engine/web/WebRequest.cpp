/*
 * Holds the settings, state and outcome of one web request and hands the transfer itself to
 * WebTransfer and WebSystem. The factories build a request with a fitting download handler;
 * SendWebRequest configures the transfer and attaches it to the system, whose pump moves it along.
 * Finish records the outcome and then notifies the completed event and the async operation.
 * Headers are fixed once the request is sent, and a request is sent at most once.
 */
#include "engine/web/WebRequest.h"

#include <strings.h>

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/web/DownloadHandlerBuffer.h"
#include "engine/web/DownloadHandlerTexture.h"
#include "engine/web/WebRequestAsyncOperation.h"
#include "engine/web/WebSystem.h"
#include "engine/web/WebTransfer.h"

namespace engine {
namespace {

// Header names compare without regard to case. The size test comes first, so strncasecmp stays
// inside both views, which need not end in NUL.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

WebRequest::WebRequest() = default;

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() {
  // The operation was built with a raw pointer to this request and can outlive it if a caller
  // holds a reference.
  if (operation_) operation_->Detach();
}

Ref<WebRequest> WebRequest::Get(std::string url) {
  Ref<WebRequest> request = MakeRef<WebRequest>(std::move(url), "GET");
  request->setDownloadHandler(MakeRef<DownloadHandlerBuffer>());
  return request;
}

Ref<WebRequest> WebRequest::GetTexture(std::string url, bool readable) {
  Ref<WebRequest> request = MakeRef<WebRequest>(std::move(url), "GET");
  request->setDownloadHandler(MakeRef<DownloadHandlerTexture>(readable));
  return request;
}

Ref<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
  return Post(std::move(url), form.Encode(), "application/x-www-form-urlencoded");
}

Ref<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  Ref<WebRequest> request = MakeRef<WebRequest>(std::move(url), "POST");
  request->SetUploadData(std::vector<std::uint8_t>(body.begin(), body.end()), std::move(contentType));
  request->setDownloadHandler(MakeRef<DownloadHandlerBuffer>());
  return request;
}

void WebRequest::setUrl(std::string url) { url_ = std::move(url); }
void WebRequest::setMethod(std::string method) { method_ = std::move(method); }
// Negative values become 0.
void WebRequest::setTimeout(int seconds) { timeout_ = std::max(seconds, 0); }

void WebRequest::setStallTimeout(int seconds) { stallTimeout_ = std::max(seconds, 0); }
void WebRequest::setUseHttpContinue(bool use) { useHttpContinue_ = use; }
void WebRequest::setRedirectLimit(int limit) { redirectLimit_ = std::max(limit, 0); }

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (sent_) {
    Debug::LogError("WebRequest: headers cannot change after the request was sent");
    return;
  }
  // A name already present gets the new value in place, so setting "range" after "Range" leaves
  // one header, under its first spelling.
  for (auto& header : requestHeaders_) {
    if (SameName(header.first, name)) {
      header.second = std::string(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::string(name), std::string(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [key, value] : requestHeaders_) {
    if (SameName(key, name)) return value;
  }
  // An absent header and one with an empty value look the same to the caller.
  return {};
}

void WebRequest::SetUploadData(std::vector<std::uint8_t> body, std::string contentType) {
  upload_ = std::move(body);
  // An empty type leaves an earlier Content-Type header as it is.
  if (!contentType.empty()) SetRequestHeader("Content-Type", contentType);
}

void WebRequest::setDownloadHandler(Ref<DownloadHandler> handler) { downloadHandler_ = std::move(handler); }

void WebRequest::setCertificateHandler(Ref<CertificateHandler> handler) { certificateHandler_ = std::move(handler); }

WebRequestAsyncOperation* WebRequest::SendWebRequest() {
  // A repeated call starts nothing and returns the operation of the first.
  if (sent_) return operation_.get();
  sent_ = true;
  operation_ = MakeRef<WebRequestAsyncOperation>(this);
  WebSystem& system = WebSystem::instance();
  transfer_ = std::make_unique<WebTransfer>(this);
  std::string error;
  if (!transfer_->Configure(error) || !system.Attach(this)) {
    // Configure may fill in its own reason; a failed Attach leaves the text empty.
    if (error.empty()) error = "Cannot start the transfer";
    transfer_.reset();
    Ref<WebRequest> self(this);
    // Delivered from the next pump like every other outcome.
    system.Post([self, error] {
      // Abort may have finished the request between the failure and this callback.
      if (self->isDone()) return;
      if (self->downloadHandler_) self->downloadHandler_->Complete(false);
      self->Finish(WebRequestResult::ConnectionError, error);
    });
  }
  return operation_.get();
}

WebRequestResult WebRequest::WaitForCompletion() {
  Ref<WebRequest> keep(this);
  // Sent before the check below, so a refused wait still leaves the request running.
  if (!sent_) SendWebRequest();
  WebSystem& system = WebSystem::instance();
  if (system.performing()) {
    Debug::LogError("WebRequest: cannot wait from inside a download handler");
    return result_;
  }
  while (!isDone()) system.Pump(50);
  return result_;
}

void WebRequest::Abort() {
  if (!sent_ || isDone()) return;
  Ref<WebRequest> keep(this);
  if (transfer_ && WebSystem::instance().performing()) {
    transfer_->RequestAbort();  // curl cannot drop a transfer from its own callback
    return;
  }
  if (transfer_) {
    // The system lets go of the transfer before it is destroyed, so no later pump can reach it.
    WebSystem::instance().Detach(this);
    transfer_->Aborted();
    transfer_.reset();
    return;
  }
  // Reached without a transfer, as when the start failed and its posted callback has not run yet.
  // The abort then becomes the outcome and that callback finds the request done.
  if (downloadHandler_) downloadHandler_->Complete(false);
  Finish(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::Dispose() {
  // Abort goes first because it may still have to tell the download handler that the transfer was
  // cut.
  Abort();
  downloadHandler_ = nullptr;
  certificateHandler_ = nullptr;
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : responseHeaders_) {
    if (SameName(key, name)) return value;
  }
  return {};
}

float WebRequest::downloadProgress() const noexcept {
  if (isDone()) return 1.0f;
  // No known length, or an empty body, reads as 0 until the request is done. With a length, 250 of
  // 1000 bytes gives 0.25.
  if (contentLength_ <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(contentLength_)));
}

float WebRequest::uploadProgress() const noexcept {
  if (isDone()) return 1.0f;
  if (upload_.empty()) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(uploaded_) / static_cast<double>(upload_.size())));
}

void WebRequest::Finish(WebRequestResult result, std::string error) {
  // The first outcome wins; later calls change nothing.
  if (isDone()) return;
  // A completed handler may drop the last reference while the code below still uses members.
  Ref<WebRequest> keep(this);
  result_ = result;
  error_ = std::move(error);
  // Result and error are set by now, so handlers can read them. The operation finishes after these
  // handlers have run.
  completed_.Invoke(this);
  if (operation_) operation_->Finish();
}

}  // namespace engine
