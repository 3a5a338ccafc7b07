/*
 * Takes pictures by making a render texture, or the screen, the active target and reading its
 * pixels back into a Texture2D. Both capture paths stop early when the device draws no pixels, and
 * both put the previous active target back before returning, even when the read fails. The PNG
 * path builds on the screen capture.
 */
#include "engine/render/ScreenCapture.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Reads a width x height picture from the active target into a new texture.
Ref<Texture2D> ReadActive(int width, int height) {
  Ref<Texture2D> texture = MakeRef<Texture2D>(width, height);
  if (!texture->ReadPixels(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0)) return nullptr;
  texture->Apply();
  return texture;
}

}  // namespace

Ref<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
  if (!RenderDevice::current().drawsPixels()) {
    Debug::LogError("ScreenCapture: nothing is drawn (no render device); no screenshot taken");
    return nullptr;
  }
  // Holding a Ref keeps the earlier target alive until it is made active again.
  Ref<RenderTexture> previous(RenderTexture::active());
  RenderTexture::setActive(nullptr);
  Ref<Texture2D> shot = ReadActive(Screen::width(), Screen::height());
  RenderTexture::setActive(previous.get());
  return shot;
}

Ref<Texture2D> ScreenCapture::CaptureCamera(Camera& camera) {
  if (!RenderDevice::current().drawsPixels()) {
    Debug::LogError("ScreenCapture: nothing is drawn (no render device); no screenshot taken");
    return nullptr;
  }
  // The size is taken before target and rect change below; at least 1 keeps the texture from
  // having a zero side.
  const int width = std::max(camera.pixelWidth(), 1);
  const int height = std::max(camera.pixelHeight(), 1);
  Ref<RenderTexture> previousTarget(camera.targetTexture());
  const Rect previousRect = camera.rect();
  Ref<RenderTexture> target = RenderTexture::GetTemporary(width, height, 32);
  camera.setTargetTexture(target);
  // With a half-width rect left in place, the camera would fill only half of the target.
  camera.setRect(Rect(0, 0, 1, 1));
  camera.Render();
  Ref<RenderTexture> previousActive(RenderTexture::active());
  RenderTexture::setActive(target.get());
  Ref<Texture2D> shot = ReadActive(width, height);
  RenderTexture::setActive(previousActive.get());
  camera.setTargetTexture(previousTarget);
  camera.setRect(previousRect);
  // Released last, once neither the camera nor the active target refers to it.
  RenderTexture::ReleaseTemporary(target);
  return shot;
}

bool ScreenCapture::CaptureScreenshot(const std::filesystem::path& path) {
  Ref<Texture2D> shot = CaptureScreenshotAsTexture();
  if (!shot) return false;
  if (!shot->image().SavePng(path)) {
    Debug::LogError("ScreenCapture: cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace engine
