/*
 * Creates sprites on blank textures and checks the derived bounds, the stored settings and the
 * refusals. No pixels or files are involved, since all of this follows from the rect, pivot and
 * scale alone.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

// The size is the rect's size divided by pixels per unit, and the centre is (0.5 - pivot) times
// that size. In the last case 40 x 20 pixels at 10 per unit give 4 x 2; the pivot (0.25, 2) then
// puts the centre at (0.25 * 4, -1.5 * 2) = (1, -3).
TEST(SpriteTest, LocalBoundsComeFromRectPivotAndPixelsPerUnit) {
  Ref<Texture2D> texture = MakeRef<Texture2D>(256, 128);
  struct Case {
    Rect rect;
    Vector2 pivot;
    float ppu;
    Vector3 center;
    Vector3 size;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, {0.5f, 0.5f}, 100, {0, 0, 0}, {1, 1, 0}},
      {{0, 0, 256, 128}, {0.5f, 0.0f}, 128, {0, 0.5f, 0}, {2, 1, 0}},  // feet pivot
      {{16, 32, 64, 32}, {0.0f, 0.0f}, 32, {1, 0.5f, 0}, {2, 1, 0}},   // rect offset does not move the box
      {{0, 0, 50, 128}, {1.0f, 1.0f}, 50, {-0.5f, -1.28f, 0}, {1, 2.56f, 0}},
      {{0, 0, 40, 20}, {0.25f, 2.0f}, 10, {1, -3, 0}, {4, 2, 0}},      // pivot outside the rect
  };
  for (const Case& c : cases) {
    Ref<Sprite> sprite = Sprite::Create(texture, c.rect, c.pivot, c.ppu);
    ASSERT_TRUE(sprite);
    const Bounds b = sprite->bounds();
    EXPECT_EQ(b.center(), c.center) << c.rect.width << "x" << c.rect.height << " ppu " << c.ppu;
    EXPECT_EQ(b.size(), c.size) << c.rect.width << "x" << c.rect.height << " ppu " << c.ppu;
  }
}

TEST(SpriteTest, CreateKeepsWhatItWasGiven) {
  Ref<Texture2D> texture = MakeRef<Texture2D>(64, 64);
  Ref<Sprite> sprite = Sprite::Create(texture, Rect(8, 16, 32, 16), Vector2(0.5f, 0), 128, Vector4(1, 2, 3, 4));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture(), texture.get());
  EXPECT_EQ(sprite->rect(), Rect(8, 16, 32, 16));
  EXPECT_EQ(sprite->textureRect(), sprite->rect());
  // The pivot in pixels counts from the rect's own corner: 0.5 * 32 = 16, not 24 as it would be
  // from the texture's edge.
  EXPECT_EQ(sprite->pivotPixels(), Vector2(16, 0));
  EXPECT_EQ(sprite->pixelsPerUnit(), 128);
  EXPECT_EQ(sprite->border(), Vector4(1, 2, 3, 4));
  EXPECT_FALSE(sprite->packed());
  EXPECT_EQ(Sprite::Create(texture, Rect(0, 0, 64, 64), Vector2(0.5f, 0.5f))->pixelsPerUnit(), 100);
}

// Refusal means a null Ref and one logged error, never a rect cut down to fit.
TEST(SpriteTest, CreateRefusesRectsOutsideTheTextureAndBadScales) {
  Debug::SetConsoleOutput(false);
  Ref<Texture2D> texture = MakeRef<Texture2D>(64, 32);
  Debug::Capture capture;
  EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2()));
  EXPECT_FALSE(Sprite::Create(texture, Rect(0, 0, 65, 32), Vector2()));
  EXPECT_FALSE(Sprite::Create(texture, Rect(-1, 0, 8, 8), Vector2()));
  // The rect starts inside the texture but ends at 30 + 8 = 38, above the height of 32.
  EXPECT_FALSE(Sprite::Create(texture, Rect(0, 30, 8, 8), Vector2()));
  EXPECT_FALSE(Sprite::Create(texture, Rect(0, 0, 0, 8), Vector2()));
  EXPECT_FALSE(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(), 0));
  EXPECT_FALSE(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(), -5));
  // One error for each of the seven refused calls above.
  EXPECT_EQ(capture.Count(LogType::Error), 7);
  // A rect that exactly fills the texture touches its far edges and is still allowed.
  EXPECT_TRUE(Sprite::Create(texture, Rect(0, 0, 64, 32), Vector2()));
  Debug::SetConsoleOutput(true);
}

}  // namespace
}  // namespace engine
