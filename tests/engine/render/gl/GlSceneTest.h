#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/HeadlessGraphics.h"

namespace engine::test {

// A 64 x 64 screen drawn headless by the GL ES device, layers "Back",
// "Default", "Front", and helpers for small scenes: an orthographic camera
// two units high each side (16 screen pixels a unit) and sprites of 16 x 16
// texel textures at 16 pixels per unit, so one texel is one screen pixel.
class GlSceneTest : public ::testing::Test {
 protected:
  static constexpr int kScreen = 64;

  static void SetUpTestSuite() { graphics_ = std::make_unique<gl::HeadlessGraphics>(); }
  static void TearDownTestSuite() { graphics_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(graphics_->available()) << graphics_->error();
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
    Screen::SetResolution(kScreen, kScreen);
    const std::vector<std::string> layers{"Back", "Default", "Front"};
    SortingLayer::SetLayers(layers);
  }
  void TearDown() override {
    Runtime::Shutdown();
    SortingLayer::Reset();
    Screen::SetResolution(1280, 720);
    Debug::SetConsoleOutput(true);
  }

  static gl::GlRenderDevice& device() { return *graphics_->device(); }

  // Looks along +z from z = -10; background opaque black.
  static Camera* MakeCamera(const std::string& name = "Main Camera", float depth = 0) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition({0, 0, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(2);
    camera->setDepth(depth);
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color(0, 0, 0, 1));
    return camera;
  }

  // A 16 x 16 texture painted by `paint(x, y)` (texel y from the bottom), point-sampled.
  static Ref<Texture2D> MakeTexture(const std::function<Color32(int, int)>& paint, int size = 16) {
    Ref<Texture2D> texture = MakeRef<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) texture->SetPixel32(x, y, paint(x, y));
    texture->setFilterMode(FilterMode::Point);
    texture->Apply();
    return texture;
  }
  static Ref<Texture2D> Solid(Color32 color) {
    return MakeTexture([color](int, int) { return color; });
  }
  // Red left half, green right half, a blue bottom row: flips and pivots show.
  static Ref<Texture2D> Marked() {
    return MakeTexture([](int x, int y) {
      if (y == 0) return Color32(0, 0, 255, 255);
      return x < 8 ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255);
    });
  }

  static SpriteRenderer* MakeSprite(const std::string& name, Ref<Texture2D> texture, const Vector3& position,
                                    const std::string& layer = "Default", int order = 0,
                                    const Vector2& pivot = {0.5f, 0.5f}, float ppu = 16) {
    const Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return MakeSpriteOf(name, Sprite::Create(std::move(texture), rect, pivot, ppu), position, layer, order);
  }
  static SpriteRenderer* MakeSpriteOf(const std::string& name, Ref<Sprite> sprite, const Vector3& position,
                                      const std::string& layer = "Default", int order = 0) {
    GameObject* object = GameObject::Create(name);
    object->transform()->setPosition(position);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->setSprite(std::move(sprite));
    renderer->setSortingLayerName(layer);
    renderer->setSortingOrder(order);
    return renderer;
  }

  // One frame, then the screen's pixels (file order: row 0 is the top).
  static Image DrawFrame() {
    Runtime::Tick(1.0f / 60.0f);
    Ref<Texture2D> shot = ScreenCapture::CaptureScreenshotAsTexture();
    return shot ? shot->image() : Image();
  }

  // Screen pixel of a world coordinate (the fixture's camera: 16 pixels a unit, origin at the centre).
  static int Px(float world) { return static_cast<int>(world * 16 + 32); }

  // The screen pixel at (x, y) from the bottom-left.
  static Color32 At(const Image& image, int x, int y) {
    const Image::Rgba p = image.GetPixel(x, image.height() - 1 - y);
    return {p.r, p.g, p.b, p.a};
  }

 private:
  static inline std::unique_ptr<gl::HeadlessGraphics> graphics_;
};

// Colour channels equal within one step (blending rounds).
inline ::testing::AssertionResult SameColor(Color32 actual, Color32 expected) {
  auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) && near(actual.a, expected.a))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                                       << int(actual.a) << ") instead of (" << int(expected.r) << ", " << int(expected.g)
                                       << ", " << int(expected.b) << ", " << int(expected.a) << ")";
}

}  // namespace engine::test
