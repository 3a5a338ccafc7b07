#pragma once

namespace VeViruzirudo {

// Progress bookkeeping of a label download: whether the percent value moved
// since the last frame, and how long it has stood still.
class LabelDownloadWatch {
 public:
  static constexpr float CHECK_ERR_TIME = 38.5f;

  // A new download: its first progress always counts as a change.
  void Restart() noexcept;
  // Records `fraction` (0..1) seen after a frame of `frameSeconds`; true
  // once the value stood still for more than CHECK_ERR_TIME.
  bool Stalled(float fraction, float frameSeconds) noexcept;

  float downTime = 0.0f;
  float downProgress = 0.0f;
  bool downChange = true;

 private:
  bool firstReport_ = true;
};

}  // namespace VeViruzirudo
