#pragma once

#include "engine/core/AsyncOperation.h"

namespace engine {

class WebRequest;

// What SendWebRequest returns: completes (once) when its request is done, so
// routines can `co_await` it. Progress follows the download progress.
class WebRequestAsyncOperation : public AsyncOperation {
  ENGINE_OBJECT(WebRequestAsyncOperation, AsyncOperation)

 public:
  explicit WebRequestAsyncOperation(WebRequest* request) : request_(request) {}

  // The request; null after it was destroyed.
  WebRequest* webRequest() const noexcept { return request_; }

 private:
  friend class WebRequest;
  friend class WebTransfer;
  void Update(float progress) { SetProgress(progress); }
  void Finish() { Complete(); }
  void Detach() { request_ = nullptr; }

  WebRequest* request_;
};

}  // namespace engine
