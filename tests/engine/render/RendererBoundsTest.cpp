/*
 * Checks the world-space boxes that renderers report, using one off-centre sprite whose mirrored
 * box differs from the plain one. Each test sets a transform and sprite settings on a detached
 * object, then compares the box's corners with numbers worked out by hand. Sprite, mask and
 * particle renderers are covered, along with the case of having nothing to draw. The file also
 * checks that changing one renderer's material leaves a shared material alone.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// A 2 x 1 unit sprite with its pivot a quarter in from the left at the
// bottom: local box x -0.5..1.5, y 0..1.
Ref<Sprite> MakeWideSprite() {
  // At 100 pixels per unit the 200 x 100 texture is 2 x 1 units, and a pivot of 0.25 puts 0.5
  // units to its left and 1.5 to its right.
  return Sprite::Create(MakeRef<Texture2D>(200, 100), Rect(0, 0, 200, 100), Vector2(0.25f, 0), 100);
}

TEST(RendererBoundsTest, SpriteRendererBoundsFollowTheWorldMatrixAndFlips) {
  constexpr float h = 0.70710678f;  // sin 45
  struct Case {
    const char* what;
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
    bool flipX, flipY;
    Vector3 min, max;
  };
  // The box encloses the turned corners and is aligned to the world axes. In the last row the flip
  // gives x -1.5..0.5 and y 0..1; turning by 45 degrees maps a corner to ((x - y)h, (x + y)h), so
  // x runs from -2.5h to 0.5h and y from -1.5h to 1.5h.
  const Case cases[] = {
      {"moved", {10, 20, 5}, {}, {1, 1, 1}, false, false, {9.5f, 20, 5}, {11.5f, 21, 5}},
      {"flipX mirrors about the pivot", {10, 20, 5}, {}, {1, 1, 1}, true, false, {8.5f, 20, 5}, {10.5f, 21, 5}},
      {"flipY mirrors about the pivot", {10, 20, 5}, {}, {1, 1, 1}, false, true, {9.5f, 19, 5}, {11.5f, 20, 5}},
      {"both flips", {}, {}, {1, 1, 1}, true, true, {-1.5f, -1, 0}, {0.5f, 0, 0}},
      {"scaled", {}, {}, {2, 3, 1}, false, false, {-1, 0, 0}, {3, 3, 0}},
      {"negative scale like flipX", {}, {}, {-1, 1, 1}, false, false, {-1.5f, 0, 0}, {0.5f, 1, 0}},
      {"negative scale cancels flipX", {}, {}, {-1, 1, 1}, true, false, {-0.5f, 0, 0}, {1.5f, 1, 0}},
      {"turned 90 about z", {}, {0, 0, 90}, {1, 1, 1}, false, false, {-1, -0.5f, 0}, {0, 1.5f, 0}},
      {"turned 90 about y", {}, {0, 90, 0}, {1, 1, 1}, false, false, {0, 0, -1.5f}, {0, 1, 0.5f}},
      {"turned 45 about z, flipped", {}, {0, 0, 45}, {1, 1, 1}, true, false,
       {-2.5f * h, -1.5f * h, 0}, {0.5f * h, 1.5f * h, 0}},
  };
  Ref<Sprite> sprite = MakeWideSprite();
  for (const Case& c : cases) {
    Ref<GameObject> go = GameObject::CreateDetached("s");
    go->transform()->setLocalPosition(c.position);
    go->transform()->setLocalRotation(Quaternion::Euler(c.euler));
    go->transform()->setLocalScale(c.scale);
    SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
    r->setSprite(sprite);
    r->setFlipX(c.flipX);
    r->setFlipY(c.flipY);
    const Bounds b = r->bounds();
    EXPECT_EQ(b.min(), c.min) << c.what;
    EXPECT_EQ(b.max(), c.max) << c.what;
  }
}

TEST(RendererBoundsTest, ParentTransformsApplyAndMovesAreSeen) {
  Ref<GameObject> parent = GameObject::CreateDetached("p");
  parent->transform()->setLocalScale(Vector3(2, 2, 2));
  Ref<GameObject> child = GameObject::CreateDetached("c");
  child->transform()->SetParent(parent->transform(), false);
  child->transform()->setLocalPosition(Vector3(1, 0, 0));
  SpriteRenderer* r = child->AddComponent<SpriteRenderer>();
  r->setSprite(MakeWideSprite());
  // The parent's scale doubles both the child's offset, 1 to 2, and the sprite's box, -0.5..1.5 to
  // -1..3, so x runs from 1 to 5.
  EXPECT_EQ(r->bounds().min(), Vector3(1, 0, 0));
  EXPECT_EQ(r->bounds().max(), Vector3(5, 2, 0));

  // Bounds have already been read once, so this would catch a box kept from before the parent
  // moved.
  parent->transform()->setPosition(Vector3(0, 10, 0));
  EXPECT_EQ(r->bounds().min(), Vector3(1, 10, 0));
}

TEST(RendererBoundsTest, WithoutASpriteBoundsAreEmptyAtThePosition) {
  Ref<GameObject> go = GameObject::CreateDetached("s");
  go->transform()->setLocalPosition(Vector3(3, 4, 5));
  go->transform()->setLocalScale(Vector3(7, 7, 7));
  // All three sit on one object with a scale of 7, which must not give the empty box a size.
  const Renderer* renderers[] = {go->AddComponent<SpriteRenderer>(), go->AddComponent<SpriteMask>(),
                                 go->AddComponent<ParticleSystemRenderer>()};
  for (const Renderer* r : renderers) {
    EXPECT_EQ(r->bounds().center(), Vector3(3, 4, 5));
    EXPECT_EQ(r->bounds().size(), Vector3::zero());
  }
}

TEST(RendererBoundsTest, SlicedSizeReplacesTheSpriteSizeAroundThePivot) {
  Ref<GameObject> go = GameObject::CreateDetached("s");
  SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
  r->setSprite(MakeWideSprite());
  r->setDrawMode(SpriteDrawMode::Sliced);
  EXPECT_EQ(r->size(), Vector2(2, 1));  // starts from the sprite's size
  r->setSize(Vector2(4, 2));
  // The pivot keeps its share of the new size: a quarter of 4 is 1 unit to the left and 3 to the
  // right, with the bottom still at 0.
  EXPECT_EQ(r->bounds().min(), Vector3(-1, 0, 0));
  EXPECT_EQ(r->bounds().max(), Vector3(3, 2, 0));
  // Simple mode goes back to the sprite's own size and ignores the one set for slicing.
  r->setDrawMode(SpriteDrawMode::Simple);
  EXPECT_EQ(r->bounds().max(), Vector3(1.5f, 1, 0));
}

TEST(RendererBoundsTest, MaskBoundsUseItsSpriteAndMaterialCopiesStayOnTheirRenderer) {
  Ref<GameObject> go = GameObject::CreateDetached("m");
  go->transform()->setLocalScale(Vector3(-1, 1, 1));  // how masks follow a flipped sprite
  SpriteMask* mask = go->AddComponent<SpriteMask>();
  mask->setSprite(MakeWideSprite());
  // Scaling x by -1 turns -0.5..1.5 into -1.5..0.5, the same box as a flipped sprite renderer has.
  EXPECT_EQ(mask->bounds().min(), Vector3(-1.5f, 0, 0));
  EXPECT_EQ(mask->bounds().max(), Vector3(0.5f, 1, 0));

  Ref<Material> shared = MakeRef<Material>("Sprites/Default");
  shared->SetFloat("_Glow", 2);
  SpriteRenderer* a = go->AddComponent<SpriteRenderer>();
  SpriteRenderer* b = go->AddComponent<SpriteRenderer>();
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  // Asking for material() gives this renderer a copy of its own, so the colour is not written to
  // the shared one. From then on sharedMaterial() returns that copy too.
  a->material()->setColor(Color::red());
  EXPECT_EQ(a->material(), a->sharedMaterial());
  EXPECT_NE(a->sharedMaterial(), shared.get());
  EXPECT_EQ(a->material()->shaderName(), "Sprites/Default");
  // The copy takes over the shader name and the values set before it was made.
  EXPECT_EQ(a->material()->GetFloat("_Glow"), 2);
  EXPECT_EQ(shared->color(), Color::white());
  // b never asked for its own material, so it still uses the original object.
  EXPECT_EQ(b->sharedMaterial(), shared.get());
}

}  // namespace
}  // namespace engine
