#include "engine/web/DownloadHandlerBuffer.h"

#include <algorithm>

namespace engine {

bool DownloadHandlerBuffer::OnResponseStart(const Response& response) {
  bytes_.clear();
  // Reserve what the server announced, within reason: a lying header must
  // not make us allocate gigabytes up front.
  constexpr std::int64_t kMaxReserve = 64LL << 20;
  if (response.contentLength > 0) {
    bytes_.reserve(static_cast<std::size_t>(std::min(response.contentLength, kMaxReserve)));
  }
  return true;
}

bool DownloadHandlerBuffer::OnData(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace engine
