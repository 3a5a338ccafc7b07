#pragma once

namespace engine {

enum class ScreenOrientation : int {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

// Values for Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

// Screen facts, set by the runner (window size or the emulated device).
class Screen {
 public:
  static int width();
  static int height();
  static void SetResolution(int width, int height);
  static float dpi();
  static void setDpi(float dpi);
  static ScreenOrientation orientation();
  static void setOrientation(ScreenOrientation orientation);
  static int sleepTimeout();
  static void setSleepTimeout(int timeout);
};

}  // namespace engine
