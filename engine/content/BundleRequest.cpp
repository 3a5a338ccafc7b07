/*
 * Reports a request's download progress and opens its bundle on first use, keeping it for later
 * callers.
 */
#include "engine/content/BundleRequest.h"

namespace engine {

std::int64_t BundleRequest::downloadedBytes() const {
  if (!downloads_) return 0;
  // The download object is gone once a request is Ready, so the declared size stands in for its
  // count.
  if (state_ == State::Ready) return size_;
  if (download_) return std::min<std::int64_t>(static_cast<std::int64_t>(download_->downloadedBytes()), size_);
  return 0;
}

ContentBundle* BundleRequest::Open(std::string& error) {
  if (state_ != State::Ready) {
    error = error_.empty() ? "bundle " + bundleName_ + " is not ready" : error_;
    return nullptr;
  }
  // A failed open leaves bundle_ null, so the next call tries again.
  if (!bundle_) bundle_ = ContentBundle::Open(file_.string(), error);
  return bundle_.get();
}

}  // namespace engine
