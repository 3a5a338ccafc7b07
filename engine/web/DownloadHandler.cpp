/*
 * Gives download handlers their header lookup, text view and completion state; completion runs
 * once, and the first failure reason is kept.
 */
#include "engine/web/DownloadHandler.h"

#include <strings.h>

namespace engine {

std::string DownloadHandler::Response::Header(std::string_view name) const {
  if (headers == nullptr) return {};
  for (const auto& [key, value] : *headers) {
    // Without the length check, comparing only name.size() characters would let "Content" match
    // "Content-Type".
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  }
  return {};
}

std::string DownloadHandler::text() const {
  const auto bytes = data();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool DownloadHandler::Complete(bool transferOk) {
  // A repeated call skips OnComplete and answers from the recorded reason alone.
  if (done_) return error_.empty();
  const bool ok = OnComplete(transferOk);
  done_ = true;
  return ok;
}

bool DownloadHandler::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  return false;
}

}  // namespace engine
