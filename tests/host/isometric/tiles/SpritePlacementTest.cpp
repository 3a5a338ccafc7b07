/*
 * These tests check where sprites stand on a tile: the depth shift along the view, the angle that
 * shift follows, and the random placement of copied props. The angle comes from the map when there
 * is one, otherwise from a face of the tile, and GetPosition_WithoutFudge uses it to take the
 * shift out again. Copying props with random placement must pull apart two that coincide.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/map/MapTestWorld.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Type = Iso2DObject::Type;

class SpritePlacementTest : public MapFixture {};

TEST_F(SpritePlacementTest, PositionWithoutFudgeUndoesTheDepthShiftAlongTheMapsView) {
  IsoMap* map = MakeMapRoot()->GetComponent<IsoMap>();
  map->TileAngle = Vector2(20, 10);
  IsoTile* tile = MakeTile(MakeBulk(map->gameObject()), {2, 0, 1});
  Iso2DObject* top = tile->GetSideObject(Type::Side_Y);
  // Assigning the field does not move the sprite. It still stands at (2, 0, 1), so the unshifted
  // point is that position minus the shift for -0.5.
  top->fDepthFudge = -0.5f;
  EXPECT_EQ(top->IsometricAngle(), Vector2(20, 10));
  EXPECT_TRUE(Near(top->GetPosition_WithoutFudge(), Vector3(2, 0, 1) - IsoMap::vDepthFudge(-0.5f, {20, 10})));

  // Writing the property shifts the sprite, so the unshifted point stays.
  const Vector3 before = top->GetPosition_WithoutFudge();
  top->setFDepthFudge(0.25f);
  EXPECT_TRUE(Near(top->GetPosition_WithoutFudge(), before));
  // The new position is measured from the unshifted point, so the shift for 0.25 replaces the one
  // for -0.5 instead of adding to it.
  EXPECT_TRUE(Near(top->transform()->position(), before + IsoMap::vDepthFudge(0.25f, {20, 10})));
}

TEST_F(SpritePlacementTest, WithoutAMapTheAngleComesFromTheSpriteOrTheTilesFirstFace) {
  IsoTile* tile = MakeTile(nullptr, {0, 0, 0}, {.faces = {Type::Side_X, Type::Overlay}});
  Iso2DObject* face = tile->GetSideObject(Type::Side_X);
  Iso2DObject* overlay = tile->GetSideObject(Type::Overlay);
  // The face and the overlay get different angles, so the overlay's answer shows whether it took
  // the face's 30 and 40 or its own 10 and 5.
  face->transform()->setLocalEulerAngles({30, 40, 0});
  overlay->transform()->setLocalEulerAngles({10, 5, 0});
  // The angles pass through a rotation and back, which costs some precision, hence the tolerance.
  EXPECT_TRUE(Near(Vector3(face->IsometricAngle().x, face->IsometricAngle().y, 0), {30, 40, 0}, 1e-3f));
  EXPECT_TRUE(Near(Vector3(overlay->IsometricAngle().x, overlay->IsometricAngle().y, 0), {30, 40, 0}, 1e-3f))
      << "a non-face takes the first face's angle";
}

TEST_F(SpritePlacementTest, RandomPlacementSeparatesIdenticalProps) {
  IsoTileBulk* bulk = MakeBulk(MakeMapRoot());
  engine::Ref<engine::Sprite> flower = MakeSprite("flower");
  IsoTile* from = MakeTile(bulk, {5, 0, 0}, {.name = "from"});
  // A and B share size, offset and, below, sprite. Copied as they are, they would coincide
  // exactly, which is the case that random placement has to resolve.
  engine::GameObject* a = AddAttachment(from, "A", {Type::Obstacle}, {0.2f, 0.2f, 0.2f}, {0, 0.6f, 0});
  engine::GameObject* b = AddAttachment(from, "B", {Type::Obstacle}, {0.2f, 0.2f, 0.2f}, {0, 0.6f, 0});
  a->transform()->GetChild(0)->gameObject()->GetComponent<engine::SpriteRenderer>()->setSprite(flower);
  b->transform()->GetChild(0)->gameObject()->GetComponent<engine::SpriteRenderer>()->setSprite(flower);

  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  tile->Copycat(from, false, true, false, false, {}, false, true);
  engine::Transform* copyA = tile->transform()->Find("A");
  engine::Transform* copyB = tile->transform()->Find("B");
  ASSERT_TRUE(copyA && copyB);
  // Comparing whole matrices covers position, rotation and scale, so a difference in any of them
  // counts as separation.
  EXPECT_FALSE(copyA->localToWorldMatrix() == copyB->localToWorldMatrix());
  for (engine::Transform* t : {copyA, copyB}) {
    // Cells are one unit wide, so a limit of 0.45 keeps the prop's origin inside its own cell,
    // whose edge is at 0.5.
    EXPECT_LE(std::abs(t->localPosition().x), 0.45f);
    EXPECT_LE(std::abs(t->localPosition().z), 0.45f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.6f) << "the height is kept";
  }
  EXPECT_EQ(from->transform()->Find("A")->localPosition(), Vector3(0, 0.6f, 0)) << "the source is not moved";
}

}  // namespace
}  // namespace Velmora::Isometric::test
