/*
 * Holds the screen settings in one static object that the getters and setters read and write;
 * nothing here passes a change on to a window or device. The size starts at 1280 by 720, and
 * SetResolution is the only setter that checks its input.
 */
#include "engine/core/Screen.h"

#include "engine/core/Debug.h"

namespace engine {
namespace {

struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetResolution(int width, int height) {
  // One bad side rejects the whole call: 1920x0 leaves both width and height as they were.
  if (width <= 0 || height <= 0) {
    Debug::LogErrorFormat("Screen.SetResolution: invalid size %dx%d", width, height);
    return;
  }
  State().width = width;
  State().height = height;
}

float Screen::dpi() { return State().dpi; }
void Screen::setDpi(float dpi) { State().dpi = dpi; }
ScreenOrientation Screen::orientation() { return State().orientation; }
void Screen::setOrientation(ScreenOrientation orientation) { State().orientation = orientation; }
int Screen::sleepTimeout() { return State().sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { State().sleepTimeout = timeout; }

}  // namespace engine
