/*
 * Checks how the sprite renderer orders, batches, places and updates sprites by drawing small
 * scenes and reading pixels back. Tests build a camera and sprites, draw a frame, then sample
 * points where the right and wrong results differ in colour. Some also compare the frame with a
 * stored golden image, or read the camera's draw-list statistics to see how the picture came
 * about. Those statistics belong to the last draw, so they are read before another frame is drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/SpriteDrawList.h"
#include "tests/engine/render/gl/GlSceneTest.h"
#include "tests/engine/core/AllocationCounter.h"
#include "tests/engine/render/gl/GoldenImage.h"

namespace engine::test {
namespace {

constexpr Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kYellow(255, 255, 0, 255), kBlack(0, 0, 0, 255);

using SpriteDrawingTest = GlSceneTest;

// The sample points lie where sprites overlap, so each colour settles one sorting rule. At (0.4,
// 0.4), for instance, the yellow sprite of order 6 hides the green one of order 5 although it is
// farther away.
TEST_F(SpriteDrawingTest, SortsByLayerThenOrderThenDistance) {
  MakeCamera();
  // Made in an order unlike the drawing order, so creation order cannot pass for sorting.
  MakeSprite("closest but lowest layer", Solid(kWhite), {-0.5f, -0.5f, -5}, "Back", 100);
  MakeSprite("front layer", Solid(kRed), {-0.5f, 0.5f, 0}, "Front", -100);
  MakeSprite("higher order, far away", Solid(kYellow), {0.75f, 0.75f, 50}, "Default", 6);
  MakeSprite("nearer", Solid(kBlue), {0.5f, -0.5f, -1}, "Default", 5);
  MakeSprite("farther", Solid(kGreen), {0, 0, 0}, "Default", 5);
  const Image frame = DrawFrame();

  EXPECT_TRUE(SameColor(At(frame, Px(-0.4f), Px(0.4f)), kRed)) << "the Front layer covers everything";
  EXPECT_TRUE(SameColor(At(frame, Px(0.3f), Px(-0.3f)), kBlue)) << "the nearer of equal orders draws last";
  EXPECT_TRUE(SameColor(At(frame, Px(0.4f), Px(0.4f)), kYellow)) << "a higher order wins over distance";
  EXPECT_TRUE(SameColor(At(frame, Px(-0.4f), Px(-0.4f)), kGreen)) << "Back stays below Default";
  EXPECT_TRUE(SameColor(At(frame, Px(-0.8f), Px(-0.8f)), kWhite));
  EXPECT_TRUE(SameColor(At(frame, 0, 0), kBlack)) << "background";
  EXPECT_TRUE(MatchesGolden(frame, "sorting"));
}

TEST_F(SpriteDrawingTest, BatchingDoesNotChangeThePicture) {
  // Two atlases of four 8 x 8 sprites each; 40 half-transparent sprites that
  // overlap, in orders that switch atlas every five sprites.
  std::vector<Ref<Sprite>> atlas[2];
  for (int a = 0; a < 2; ++a) {
    Ref<Texture2D> texture = MakeTexture(
        [a](int x, int y) {
          // The largest value is 80 + 40 + 120 = 240, so the sum fits a byte and all eight cells
          // differ. Atlas 1's top-right cell, for example, becomes (240, 15, 200) with alpha 160.
          const auto cell = static_cast<std::uint8_t>((x / 8) * 80 + (y / 8) * 40 + a * 120);
          return Color32(cell, static_cast<std::uint8_t>(255 - cell), static_cast<std::uint8_t>(a * 200), 160);
        },
        16);
    // Integer division picks the row and the remainder the column: cell 3 starts at (8, 8). At 8
    // pixels per unit each sprite is one unit wide.
    for (int cell = 0; cell < 4; ++cell)
      atlas[a].push_back(Sprite::Create(texture, Rect((cell % 2) * 8.0f, (cell / 2) * 8.0f, 8, 8), {0.5f, 0.5f}, 8));
  }
  Camera* camera = MakeCamera();
  std::vector<SpriteRenderer*> sprites;
  // Eight columns and five rows, with steps of 0.4 and 0.55 units, are closer together than the
  // one-unit sprites are wide, so neighbours overlap and blending order matters. The order i fixes
  // the sequence, and 40 sprites in runs of five make the 8 expected batches.
  for (int i = 0; i < 40; ++i) {
    const Vector3 at(-1.5f + (i % 8) * 0.4f, -1.2f + (i / 8) * 0.55f, 0);
    sprites.push_back(MakeSpriteOf("s" + std::to_string(i), atlas[(i / 5) % 2][i % 4], at, "Default", i));
  }
  const Image batched = DrawFrame();
  ASSERT_NE(camera->lastDrawList(), nullptr);
  EXPECT_EQ(camera->lastDrawList()->stats().drawn, 40u);
  EXPECT_EQ(camera->lastDrawList()->stats().batches, 8u) << "one batch per run of same-atlas sprites";

  // The same sprites one at a time, each over the last frame's picture.
  for (SpriteRenderer* s : sprites) s->setEnabled(false);
  // This empty frame clears the picture while clearing is still on. Only then is clearing turned
  // off, so the following frames pile up on the background and not on the batched picture.
  DrawFrame();
  camera->setClearFlags(CameraClearFlags::Nothing);
  Image alone;
  // Sprites are enabled in their sorting order, which blending needs for the same result. After
  // the last pass, alone holds all 40 layers.
  for (SpriteRenderer* s : sprites) {
    s->setEnabled(true);
    alone = DrawFrame();
    EXPECT_LE(camera->lastDrawList()->stats().batches, 1u);
    s->setEnabled(false);
  }
  EXPECT_EQ(CountDifferentPixels(batched, alone, 1), 0);
}

TEST_F(SpriteDrawingTest, TintAndFlips) {
  MakeCamera();
  MakeSprite("plain", Marked(), {-1, 1, 0});
  MakeSprite("flipX", Marked(), {1, 1, 0})->setFlipX(true);
  MakeSprite("flipY", Marked(), {-1, -1, 0})->setFlipY(true);
  SpriteRenderer* both = MakeSprite("flipped and tinted", Marked(), {1, -1, 0});
  both->setFlipX(true);
  both->setFlipY(true);
  both->setColor(Color(1, 1, 1, 0.5f));
  const Image frame = DrawFrame();

  // Left and right halves, bottom and top rows of each quadrant's sprite.
  EXPECT_TRUE(SameColor(At(frame, Px(-1.4f), Px(1.2f)), kRed));
  EXPECT_TRUE(SameColor(At(frame, Px(-1.4f), Px(0.5f)), kBlue)) << "unflipped: blue row at the bottom";
  EXPECT_TRUE(SameColor(At(frame, Px(0.6f), Px(1.2f)), kGreen)) << "flipX: green on the left";
  // The sprite spans y from -1.5 to -0.5, which is pixel rows 8 to 23. Px(-0.5f) is row 24, just
  // above it, so one is subtracted to hit the top row.
  EXPECT_TRUE(SameColor(At(frame, Px(-1.4f), Px(-0.5f) - 1), kBlue)) << "flipY: blue row at the top";
  EXPECT_TRUE(SameColor(At(frame, Px(0.6f), Px(-1.2f)), Color32(0, 128, 0, 255))) << "half alpha over black";
  EXPECT_TRUE(MatchesGolden(frame, "tint_flips"));
}

// The expected squares follow from a screen centre at pixel 32 and 16 screen pixels per unit. A
// 16-pixel texture covers 16 * 16 / ppu pixels, and its left edge is 32 - pivot.x * size. For
// halfPpu that gives size 32 and left 16; for outsideRect the pivot of -0.5 pushes the left edge
// to 40.
struct PivotCase {
  const char* name;
  Vector2 pivot;
  float ppu;
  int left, bottom, size;  // the screen square the sprite covers, sprite at the origin
};

class SpritePlacementTest : public GlSceneTest, public ::testing::WithParamInterface<PivotCase> {};

TEST_P(SpritePlacementTest, PivotAndPixelsPerUnitPlaceTheQuad) {
  const PivotCase& c = GetParam();
  MakeCamera();
  MakeSprite("s", Solid(kWhite), {0, 0, 0}, "Default", 0, c.pivot, c.ppu);
  const Image frame = DrawFrame();
  // Both edges are inclusive. Corners must be white and their outer neighbours black, so an error
  // of a single pixel fails the test.
  const int right = c.left + c.size - 1, top = c.bottom + c.size - 1;
  EXPECT_TRUE(SameColor(At(frame, c.left, c.bottom), kWhite));
  EXPECT_TRUE(SameColor(At(frame, right, top), kWhite));
  EXPECT_TRUE(SameColor(At(frame, c.left - 1, c.bottom), kBlack));
  EXPECT_TRUE(SameColor(At(frame, right + 1, top), kBlack));
  EXPECT_TRUE(SameColor(At(frame, right, top + 1), kBlack));
  EXPECT_TRUE(SameColor(At(frame, c.left, c.bottom - 1), kBlack));
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SpritePlacementTest,
                         ::testing::Values(PivotCase{"centre", {0.5f, 0.5f}, 16, 24, 24, 16},
                                           PivotCase{"bottomLeft", {0, 0}, 16, 32, 32, 16},
                                           PivotCase{"topRight", {1, 1}, 16, 16, 16, 16},
                                           PivotCase{"halfPpu", {0.5f, 0.5f}, 8, 16, 16, 32},
                                           PivotCase{"outsideRect", {-0.5f, 0}, 16, 40, 32, 16}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SpriteDrawingTest, PivotsAndScaleTogether) {
  MakeCamera();
  MakeSprite("bottom-left pivot", Marked(), {-2, -2, 0}, "Default", 0, {0, 0});
  MakeSprite("top pivot, 32 ppu", Marked(), {0, 2, 0}, "Default", 0, {0.5f, 1}, 32);
  SpriteRenderer* scaled = MakeSprite("scaled and turned", Marked(), {1, -1, 0});
  // Unequal scale combined with a quarter turn shows the order of the two: scaling comes first, so
  // the sprite ends up 0.75 units wide and 1.5 high on screen.
  scaled->transform()->setLocalScale({1.5f, 0.75f, 1});
  scaled->transform()->setRotation(Quaternion::Euler(0, 0, 90));
  EXPECT_TRUE(MatchesGolden(DrawFrame(), "pivots"));
}

TEST_F(SpriteDrawingTest, AtlasSpriteDrawsItsTextureRect) {
  // Quadrants: bottom-left red, bottom-right green, top-left blue, top-right white.
  Ref<Texture2D> atlas = MakeTexture(
      [](int x, int y) { return y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite); }, 32);
  MakeCamera();
  MakeSpriteOf("bottom-right", Sprite::Create(atlas, Rect(16, 0, 16, 16), {0.5f, 0.5f}, 16), {-1, 0, 0});
  MakeSpriteOf("top-left", Sprite::Create(atlas, Rect(0, 16, 16, 16), {0.5f, 0.5f}, 16), {1, 0, 0});
  const Image frame = DrawFrame();
  // Around its centre pixel a 16-pixel sprite reaches from -8 to +7, so these offsets sample close
  // to the edges, where colour from a neighbouring atlas quadrant would show first.
  for (int dx : {-7, 0, 7})
    for (int dy : {-7, 0, 7}) {
      EXPECT_TRUE(SameColor(At(frame, Px(-1) + dx, Px(0) + dy), kGreen)) << dx << "," << dy;
      EXPECT_TRUE(SameColor(At(frame, Px(1) + dx, Px(0) + dy), kBlue)) << dx << "," << dy;
    }
}

TEST_F(SpriteDrawingTest, SkipsWhatIsNotToBeDrawn) {
  Camera* camera = MakeCamera();
  // The mask keeps every layer except 5.
  camera->setCullingMask(~(1 << 5));
  MakeSprite("disabled", Solid(kRed), {-1, 0, 0})->setEnabled(false);
  MakeSprite("inactive object", Solid(kRed), {1, 0, 0})->gameObject()->SetActive(false);
  MakeSprite("culled layer", Solid(kRed), {0, 1, 0})->gameObject()->setLayer(5);
  MakeSprite("off screen", Solid(kRed), {5, 0, 0});
  MakeSprite("behind the camera", Solid(kRed), {0, 0, -20});
  MakeSprite("drawn", Solid(kGreen), {0, -1, 0});
  const Image frame = DrawFrame();
  EXPECT_EQ(camera->lastDrawList()->stats().drawn, 1u);
  // Neither the black background nor the green sprite has any red, so a red value of 255 anywhere
  // means that one of the skipped sprites was drawn.
  for (int y = 0; y < kScreen; ++y)
    for (int x = 0; x < kScreen; ++x) ASSERT_NE(At(frame, x, y).r, 255) << x << "," << y;
  EXPECT_TRUE(SameColor(At(frame, Px(0), Px(-1)), kGreen));
}

TEST_F(SpriteDrawingTest, ChangesShowInTheNextFrame) {
  Camera* camera = MakeCamera();
  // Enough renderers that one change is repaired rather than sorted afresh.
  for (int i = 0; i < 30; ++i) MakeSprite("filler", Solid(kWhite), {10, 10, 0}, "Default", i);
  Ref<Texture2D> texture = Solid(kRed);
  SpriteRenderer* a = MakeSprite("a", texture, {0, 0, 0}, "Default", 0);
  SpriteRenderer* b = MakeSprite("b", Solid(kGreen), {0, 0, 0}, "Default", 1);
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kGreen));
  a->setSortingOrder(2);
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kRed)) << "a re-sorted above b";
  EXPECT_FALSE(camera->lastDrawList()->stats().fullSort);
  EXPECT_EQ(camera->lastDrawList()->stats().resorted, 1u);
  // SetPixel32 changes the texture's own pixels; Apply marks them as ready for the next draw to
  // upload.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) texture->SetPixel32(x, y, kBlue);
  texture->Apply();
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kBlue)) << "an applied texture is uploaded again";
  texture->Apply(true);
  Object::DestroyImmediate(b->gameObject());
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kBlue)) << "an unreadable texture keeps its upload";
  EXPECT_TRUE(camera->lastDrawList()->stats().fullSort) << "a renderer went: the order is rebuilt";
}

TEST_F(SpriteDrawingTest, SteadyFramesAllocateNothing) {
  Camera* camera = MakeCamera();
  std::vector<SpriteRenderer*> sprites;
  // The comparison below serves as an index: every third sprite, starting with the first, takes
  // the green texture at index 1.
  Ref<Texture2D> atlas[2] = {Solid(kRed), Solid(kGreen)};
  for (int i = 0; i < 200; ++i)
    sprites.push_back(MakeSprite("s", atlas[i % 3 == 0], {(i % 20) * 0.2f - 2, (i / 20) * 0.4f - 2, 0}, "Default", i % 7));
  // Moving and re-ordering a few each frame, as a game does.
  auto frame = [&](int f) {
    for (int k = 0; k < 3; ++k) {
      // The offsets 0, 31 and 62 stay distinct modulo 200, so three different sprites change each
      // frame.
      SpriteRenderer* s = sprites[(f * 7 + k * 31) % sprites.size()];
      s->setSortingOrder((f + k) % 7);
      s->transform()->setPosition({(f % 10) * 0.3f - 1.5f, k * 0.5f - 1, 0});
    }
    // Ticking runs the frame without returning an Image, whose pixels would need memory of their
    // own.
    Runtime::Tick(1.0f / 60.0f);
  };
  // Five warm-up frames let buffers reach their working size before counting starts. The counted
  // frames carry on from f = 5, so sprites keep moving and changing order.
  for (int f = 0; f < 5; ++f) frame(f);
  test::AllocationCounter counter;
  for (int f = 5; f < 25; ++f) frame(f);
  EXPECT_EQ(counter.allocations(), 0);
  EXPECT_EQ(camera->lastDrawList()->stats().drawn, 200u);
  EXPECT_FALSE(camera->lastDrawList()->stats().fullSort);
}

TEST_F(SpriteDrawingTest, TextureMadeUnreadableBeforeItsFirstDrawStillDraws) {
  MakeCamera();
  Ref<Texture2D> texture = Solid(kGreen);
  // No upload exists yet at this point, so the pixels have to remain available until the first
  // draw although scripts can no longer read them.
  texture->Apply(true);
  MakeSprite("s", texture, {0, 0, 0});
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kGreen));
}

}  // namespace
}  // namespace engine::test
