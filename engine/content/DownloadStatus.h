#pragma once

#include <cstdint>

namespace engine {

// Bytes of a download that still had to come over the network: content
// already in the bundle cache counts in neither total.
struct DownloadStatus {
  std::int64_t TotalBytes = 0;
  std::int64_t DownloadedBytes = 0;
  bool IsDone = false;
  // 0..1; 1 when done (also when there was nothing to download).
  float Percent() const noexcept {
    if (IsDone) return 1.0f;
    if (TotalBytes <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(DownloadedBytes) / static_cast<double>(TotalBytes));
  }
};

}  // namespace engine
