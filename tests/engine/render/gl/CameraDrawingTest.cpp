/*
 * Draws small scenes through real cameras and checks single screen pixels, with golden pictures
 * for two of them. Each test builds cameras and sprites with the base fixture's helpers, runs a
 * frame or a direct Render, and reads the result with At or ReadPixels. Expected positions follow
 * from the view: 4 units across 64 pixels put world x at pixel 32 + 16x, and a smaller target or
 * viewport scales that down. Tests that listen to camera events store the tokens in the fixture,
 * which unhooks them in TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteDrawList.h"
#include "tests/engine/render/gl/GlSceneTest.h"
#include "tests/engine/render/gl/GoldenImage.h"

namespace engine::test {
namespace {

constexpr Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255);

class CameraDrawingTest : public GlSceneTest {
 protected:
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now. They
    // must be removed before any camera renders again.
    for (auto token : tokens) Camera::onPreCull().Remove(token);
    for (auto token : renderTokens) Camera::onPreRender().Remove(token);
    for (auto token : postTokens) Camera::onPostRender().Remove(token);
    // Covers a test that stopped at a failed ASSERT while its texture was still the active target.
    RenderTexture::setActive(nullptr);
    GlSceneTest::TearDown();
  }
  // One list per event, because a token has to go back to the event that issued it.
  std::vector<Event<Camera*>::Token> tokens, renderTokens, postTokens;
};

TEST_F(CameraDrawingTest, ClearFlagsAndViewports) {
  Camera* full = MakeCamera("full", 0);
  full->setBackgroundColor(Color(0, 0, 1, 1));
  // With no layers in its mask this camera draws no sprite, so white pixels can come just from the
  // two small cameras.
  full->setCullingMask(0);  // clears only
  Camera* topRight = MakeCamera("top right", 1);
  topRight->setRect(Rect(0.5f, 0.5f, 0.5f, 0.5f));
  topRight->setBackgroundColor(Color(1, 0, 0, 1));
  Camera* bottomLeft = MakeCamera("bottom left, depth only", 2);
  bottomLeft->setRect(Rect(0, 0, 0.5f, 0.5f));
  bottomLeft->setClearFlags(CameraClearFlags::Depth);
  MakeSprite("white", Solid(kWhite), {0, 0, 0});
  const Image frame = DrawFrame();

  // Each small camera sees the whole 4 x 4 unit view squeezed into its quarter.
  EXPECT_TRUE(SameColor(At(frame, 63, 63), kRed)) << "the top-right camera's own background";
  // The quarter is 32 pixels for 4 units, 8 a unit, so the one-unit sprite covers pixels 44 to 51
  // around 48.
  EXPECT_TRUE(SameColor(At(frame, 48, 48), kWhite)) << "its view's centre";
  EXPECT_TRUE(SameColor(At(frame, 0, 0), kBlue)) << "a depth-only clear keeps the colour under it";
  EXPECT_TRUE(SameColor(At(frame, 16, 16), kWhite));
  EXPECT_TRUE(SameColor(At(frame, 0, 63), kBlue)) << "a quarter no camera draws into";
  // x = 31 is the last column before the top-right viewport, which starts at 32.
  EXPECT_TRUE(SameColor(At(frame, 31, 32), kBlue)) << "the clear stays inside the viewport";
  EXPECT_TRUE(MatchesGolden(frame, "viewports"));
}

TEST_F(CameraDrawingTest, ClearNothingKeepsTheLastFrame) {
  Camera* camera = MakeCamera();
  SpriteRenderer* sprite = MakeSprite("s", Solid(kGreen), {-1, 0, 0});
  DrawFrame();
  camera->setClearFlags(CameraClearFlags::Nothing);
  // Moves the sprite's centre from pixel 16 to pixel 48. Without a clear both places stay green.
  sprite->transform()->setPosition({1, 0, 0});
  const Image frame = DrawFrame();
  EXPECT_TRUE(SameColor(At(frame, 16, 32), kGreen)) << "where it was";
  EXPECT_TRUE(SameColor(At(frame, 48, 32), kGreen)) << "where it is";
  camera->setClearFlags(CameraClearFlags::Skybox);
  // Pixel 16 held green left from the first frame, so black there proves that the colour was
  // cleared.
  EXPECT_TRUE(SameColor(At(DrawFrame(), 16, 32), kBlack)) << "Skybox clears with the background colour";
}

TEST_F(CameraDrawingTest, HigherDepthDrawsOver) {
  Camera* under = MakeCamera("under", 5);
  Camera* over = MakeCamera("over", 7);
  under->setCullingMask(1 << 0);
  over->setCullingMask(1 << 3);
  // Depth keeps the colours drawn by the lower camera; a solid clear would wipe the red sprite.
  over->setClearFlags(CameraClearFlags::Depth);
  MakeSprite("seen by under", Solid(kRed), {0, 0, 0});
  // Covers pixels 32 to 47 while red covers 24 to 39, so 36 lies in both and 28 in red alone.
  // "Back" sorts behind "Default", yet camera depth decides first.
  MakeSprite("seen by over", Solid(kGreen), {0.5f, 0, 0}, "Back")->gameObject()->setLayer(3);
  const Image frame = DrawFrame();
  EXPECT_TRUE(SameColor(At(frame, 28, 32), kRed));
  EXPECT_TRUE(SameColor(At(frame, 36, 32), kGreen)) << "a later camera draws over, whatever the sorting layers";
}

TEST_F(CameraDrawingTest, PerspectiveShrinksFarSprites) {
  Camera* camera = MakeCamera();
  camera->setOrthographic(false);
  // At 90 degrees the view is 2d units high at distance d, so a unit takes 64 / 2d pixels. Near
  // spans pixels 0 to 31 and far 40 to 47, so neither hides the other.
  camera->setFieldOfView(90);
  MakeSprite("near", Solid(kRed), {-0.5f, 0, -9});    // 1 unit ahead: 32 pixels a unit
  MakeSprite("far", Solid(kGreen), {1.5f, 0, -6});  // 4 units ahead: 8 pixels a unit
  const Image frame = DrawFrame();
  auto width = [&](Color32 color) {
    int n = 0;
    for (int x = 0; x < kScreen; ++x) n += SameColor(At(frame, x, 32), color) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(width(kGreen), 8);
  EXPECT_EQ(width(kRed), 32);
}

TEST_F(CameraDrawingTest, OneOffRenderIntoATextureWithItsNotices) {
  Camera* main = MakeCamera("main", 0);
  main->setCullingMask(1 << 0);
  // A disabled camera that draws layer 8 into a texture when asked.
  Camera* stick = MakeCamera("stick", 1);
  stick->setEnabled(false);
  stick->setCullingMask(1 << 8);
  stick->setBackgroundColor(Color(0, 0, 1, 1));
  Ref<RenderTexture> target = MakeRef<RenderTexture>(32, 32, 16);
  stick->setTargetTexture(target);
  // Kept on an unseen layer except while the stick draws (moved in pre-cull, back after rendering).
  SpriteRenderer* model = MakeSprite("model", Solid(kRed), {0, 0, 0});
  // Layer 9 is in neither camera's mask, so the model shows up just while the handlers have it on
  // layer 8.
  model->gameObject()->setLayer(9);
  std::vector<std::string> notices;
  tokens.push_back(Camera::onPreCull().Add([&](Camera* c) {
    notices.push_back("preCull " + c->gameObject()->name());
    // This has to happen before culling: a later move would leave the draw list empty and the
    // notice would say "drew 0".
    if (c == stick) model->gameObject()->setLayer(8);
  }));
  renderTokens.push_back(Camera::onPreRender().Add([&](Camera* c) {
    notices.push_back("preRender " + c->gameObject()->name() + " drew " + std::to_string(c->lastDrawList()->stats().drawn));
  }));
  postTokens.push_back(Camera::onPostRender().Add([&](Camera* c) {
    notices.push_back("postRender " + c->gameObject()->name());
    if (c == stick) model->gameObject()->setLayer(9);
  }));

  stick->Render();
  // Render runs the notices at once, without a frame, although the camera is disabled.
  EXPECT_EQ(notices, (std::vector<std::string>{"preCull stick", "preRender stick drew 1", "postRender stick"}));
  EXPECT_EQ(model->gameObject()->layer(), 9);
  EXPECT_EQ(Camera::current(), nullptr);

  // Read back, make a sprite of it and show it on the screen.
  RenderTexture::setActive(target.get());
  Ref<Texture2D> copy = MakeRef<Texture2D>(32, 32);
  ASSERT_TRUE(copy->ReadPixels(Rect(0, 0, 32, 32), 0, 0));
  copy->Apply();
  RenderTexture::setActive(nullptr);
  EXPECT_TRUE(SameColor(copy->GetPixel32(16, 16), kRed)) << "the model, 8 pixels a unit";
  // The model covers texels 12 to 19 of 32, so 11 is just outside it.
  EXPECT_TRUE(SameColor(copy->GetPixel32(11, 11), kBlue)) << "the stick's background";
  // 32 texels at 16 per unit are 2 units, or screen pixels 16 to 47, one texel to a pixel. Pixel
  // 32 shows texel 16 (red) and pixel 20 shows texel 4 (blue).
  MakeSpriteOf("photo", Sprite::Create(copy, Rect(0, 0, 32, 32), {0.5f, 0.5f}, 16), {0, 0, 0});
  notices.clear();
  const Image frame = DrawFrame();
  EXPECT_EQ(notices, (std::vector<std::string>{"preCull main", "preRender main drew 1", "postRender main"}))
      << "a disabled camera takes no turn in the frame";
  EXPECT_TRUE(SameColor(At(frame, 32, 32), kRed));
  EXPECT_TRUE(SameColor(At(frame, 20, 20), kBlue));
  EXPECT_TRUE(MatchesGolden(frame, "render_texture"));
}

TEST_F(CameraDrawingTest, PreRenderHandlerDestroyingWhatWasCulledLeavesTheDrawWhole) {
  MakeCamera();
  // The renderer holds the only references to its texture, sprite and material.
  SpriteRenderer* doomed = MakeSprite("doomed", Solid(kGreen), {0, 0, 0});
  doomed->setSharedMaterial(MakeRef<Material>());
  renderTokens.push_back(Camera::onPreRender().Add([&](Camera*) {
    // Destroys the object between culling and drawing, so whatever the draw needs must be kept
    // alive by something other than the renderer.
    if (doomed != nullptr) Object::DestroyImmediate(doomed->gameObject());
    // The handler runs again in the second frame and must not touch the destroyed renderer.
    doomed = nullptr;
  }));
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kGreen)) << "culled before the handler ran: drawn this frame";
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kBlack)) << "and gone the next";
}

TEST_F(CameraDrawingTest, ReadPixelsRefusesWhatIsNotThere) {
  MakeCamera();
  DrawFrame();
  Ref<Texture2D> copy = MakeRef<Texture2D>(8, 8);
  copy->SetPixel32(0, 0, kGreen);
  // 60 + 8 = 68 passes the 64-pixel edge. A source outside the screen is refused, whereas a
  // destination outside the texture is clipped.
  EXPECT_FALSE(copy->ReadPixels(Rect(60, 60, 8, 8), 0, 0)) << "reaches past the screen";
  EXPECT_FALSE(copy->ReadPixels(Rect(0, 0, 0, 8), 0, 0));
  EXPECT_TRUE(SameColor(copy->GetPixel32(0, 0), kGreen)) << "a refused read leaves the texture alone";
  // From (4, 4) just 4 x 4 of the 8 x 8 block fit, so (5, 5) takes the screen's black and (0, 0)
  // keeps its green.
  ASSERT_TRUE(copy->ReadPixels(Rect(0, 0, 8, 8), 4, 4)) << "a partly inside destination is cut off";
  EXPECT_TRUE(SameColor(copy->GetPixel32(5, 5), kBlack));
  EXPECT_TRUE(SameColor(copy->GetPixel32(0, 0), kGreen));
}

TEST_F(CameraDrawingTest, CameraCaptureRestoresTheCamera) {
  Camera* camera = MakeCamera();
  camera->setRect(Rect(0, 0, 0.5f, 1));
  MakeSprite("s", Solid(kWhite), {0, 0, 0});
  Ref<Texture2D> shot = ScreenCapture::CaptureCamera(*camera);
  ASSERT_TRUE(shot);
  // The capture has the size of the camera's viewport: 64 x 0.5 = 32 wide and the full 64 high.
  EXPECT_EQ(shot->width(), 32);
  EXPECT_EQ(shot->height(), 64);
  EXPECT_TRUE(SameColor(shot->GetPixel32(16, 32), kWhite));
  // The target and the viewport must come back as they were, or later frames would miss the screen
  // or fill the wrong part of it.
  EXPECT_EQ(camera->targetTexture(), nullptr);
  EXPECT_EQ(camera->rect().width, 0.5f);
}

}  // namespace
}  // namespace engine::test
