#pragma once

#include <filesystem>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Camera;

// Pictures of what was drawn: the screen as it stands, or one camera's view
// drawn afresh into a texture of its pixel size.
class ScreenCapture {
 public:
  // The screen's pixels (Screen::width x height); null with an error line
  // when nothing draws (the null device).
  static Ref<Texture2D> CaptureScreenshotAsTexture();
  // The camera drawn once into a temporary render texture of its pixel size
  // (its viewport the whole texture; target and rect restored afterwards).
  static Ref<Texture2D> CaptureCamera(Camera& camera);
  // CaptureScreenshotAsTexture written as PNG; false with an error line.
  static bool CaptureScreenshot(const std::filesystem::path& path);
};

}  // namespace engine
