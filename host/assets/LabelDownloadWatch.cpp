#include "host/assets/LabelDownloadWatch.h"

namespace VeViruzirudo {

void LabelDownloadWatch::Restart() noexcept {
  downTime = 0.0f;
  downChange = true;
  firstReport_ = true;
}

bool LabelDownloadWatch::Stalled(float fraction, float frameSeconds) noexcept {
  const float percent = fraction * 1000.0f / 10.0f;
  // The stored value is the previous download's last one (or 0), so the first
  // report of a start is a change even when it repeats that value.
  downChange = firstReport_ || percent != downProgress;
  firstReport_ = false;
  downProgress = percent;
  if (downChange) {
    downTime = 0.0f;
    return false;
  }
  downTime += frameSeconds;
  return downTime > CHECK_ERR_TIME;
}

}  // namespace VeViruzirudo
