/*
 * Builds one tile with three body sprites and a prop holding two more, then exercises what depends
 * on where a sprite sits: its kind, its place in the attached list, what is destroyed with it, and
 * how clearing, repainting, bounds and flipping treat body and prop. Sprites are looked up by path
 * on each use, so a removed one shows up as null. A separate test without the fixture covers the
 * warnings for a sprite that belongs to no tile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::GameObject;
using Type = Iso2DObject::Type;

class AttachmentTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
    // Body faces (a union face and a top face, plus an overlay on the body
    // group) and one prop with two sprites.
    tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile", .faces = {Type::Side_Union, Type::Side_Y, Type::Overlay}});
    // Prop sprites are named after the prop plus their index, so the obstacle is Prop/Prop_0 and
    // the overlay Prop/Prop_1.
    prop = AddAttachment(tile, "Prop", {Type::Obstacle, Type::Overlay});
  }
  // Yields null both for a missing path and for an object without an Iso2DObject; callers that
  // dereference the result rely on the path being there.
  Iso2DObject* Sprite(const std::string& path) {
    engine::Transform* t = tile->transform()->Find(path);
    return t != nullptr ? t->gameObject()->GetComponent<Iso2DObject>() : nullptr;
  }

  IsoTileBulk* bulk = nullptr;
  IsoTile* tile = nullptr;
  GameObject* prop = nullptr;
};

TEST_F(AttachmentTest, KindsFollowTypeAndColliderGroup) {
  Iso2DObject* top = Sprite("Side_Y");
  Iso2DObject* bodyOverlay = Sprite("Overlay");
  Iso2DObject* obstacle = Sprite("Prop/Prop_0");
  Iso2DObject* propOverlay = Sprite("Prop/Prop_1");
  ASSERT_TRUE(top && bodyOverlay && obstacle && propOverlay);
  const struct {
    Iso2DObject* s;
    bool side, tileRC, colliderAttachment, attachment;
  } cases[] = {
      {top, true, true, false, false},
      {bodyOverlay, false, true, false, true},
      {obstacle, false, false, true, true},
      {propOverlay, false, false, true, true},
  };
  // Two independent questions are asked: the type decides side or attachment, the collider group
  // that holds the sprite decides tile or prop. The body overlay shows the difference, being an
  // attachment that still belongs to the tile's own group.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s->gameObject()->name());
    EXPECT_EQ(c.s->IsSideOfTile(), c.side);
    EXPECT_EQ(c.s->IsTileRCAttachment(), c.tileRC);
    EXPECT_EQ(c.s->IsColliderAttachment(), c.colliderAttachment);
    EXPECT_EQ(c.s->IsAttachment(), c.attachment);
    EXPECT_EQ(c.s->Tile(), tile);
  }
  // The prop follows the last flag and the body face the middle one: with the same (true, false)
  // the prop gives false and the face true.
  EXPECT_TRUE(IsoTile::KeepOrKick(prop, false, true));
  EXPECT_FALSE(IsoTile::KeepOrKick(prop, true, false));
  EXPECT_TRUE(IsoTile::KeepOrKick(top->gameObject(), true, false));
}

TEST_F(AttachmentTest, AttachedListWalksTheTileInHierarchyOrder) {
  const AttachedIso2Ds list = tile->AttachedList();
  std::vector<std::string> names;
  std::vector<int> depths;
  for (const AttachedIso2D& entry : list) {
    names.push_back(entry.AttachedObj->gameObject()->name());
    depths.push_back(entry.indentLevel);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Side_Union", "Side_Y", "Overlay", "Prop_0", "Prop_1"}));
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_EQ(tile->GetSideObjects().size(), 5u) << "the default types include overlays and obstacles";
  EXPECT_EQ(tile->GetSideObject(Type::Overlay)->gameObject()->name(), "Overlay") << "first in list order";
}

TEST_F(AttachmentTest, TheLastSpriteOfAPropTakesTheWholeProp) {
  Iso2DObject* obstacle = Sprite("Prop/Prop_0");
  Iso2DObject* top = Sprite("Side_Y");
  EXPECT_EQ(obstacle->GetDestoryParentObject(false), obstacle->gameObject()) << "the group holds another sprite";
  EXPECT_EQ(obstacle->GetDestoryParentObject(true), prop);
  EXPECT_EQ(top->GetDestoryParentObject(true), top->gameObject()) << "body sprites go alone";
  // Destroyed at once rather than at the end of a frame, so the group is already down to one
  // sprite when the next line asks.
  engine::Object::DestroyImmediate(Sprite("Prop/Prop_1")->gameObject());
  EXPECT_EQ(obstacle->GetDestoryParentObject(false), prop);
}

TEST_F(AttachmentTest, ClearAttachmentKeepsOverlaysOnRequest) {
  // Being an overlay is not enough to stay: Prop_1 has that type too, yet it goes with the prop.
  tile->Clear_Attachment(false, true);
  Frames();
  EXPECT_NE(Sprite("Overlay"), nullptr) << "the body's overlay stays";
  EXPECT_NE(Sprite("Side_Y"), nullptr);
  EXPECT_EQ(tile->transform()->Find("Prop/Prop_0"), nullptr);
  EXPECT_EQ(tile->transform()->Find("Prop/Prop_1"), nullptr);

  tile->Clear_Attachment(false, false);
  Frames();
  EXPECT_EQ(Sprite("Overlay"), nullptr);
  EXPECT_NE(Sprite("Side_Union"), nullptr);
  EXPECT_NE(Sprite("Side_Y"), nullptr);
}

TEST_F(AttachmentTest, BaseSpriteGoesOnTopAndUnionFacesOnly) {
  engine::Ref<engine::Sprite> grass = MakeSprite("grass");
  tile->ChangeBaseSprite(grass);
  EXPECT_EQ(Sprite("Side_Y")->sprr()->sprite(), grass.get());
  EXPECT_EQ(Sprite("Side_Union")->sprr()->sprite(), grass.get());
  // The faces are made without a sprite here, so null means the overlay was left untouched.
  EXPECT_EQ(Sprite("Overlay")->sprr()->sprite(), nullptr);

  tile->ChangeBaseSprite(nullptr, false);
  EXPECT_EQ(Sprite("Side_Y")->sprr()->sprite(), grass.get()) << "none is refused without bNullable";
  tile->ChangeBaseSprite(nullptr, true);
  EXPECT_EQ(Sprite("Side_Y")->sprr()->sprite(), nullptr);
  EXPECT_EQ(Sprite("Side_Union")->sprr()->sprite(), nullptr);
  EXPECT_FALSE(Sprite("Side_Y")->ChangeSprite(nullptr)) << "already shows it";
}

TEST_F(AttachmentTest, BoundsOfBodyAndOfAllColliders) {
  const engine::Bounds body = tile->GetBounds_SideOnly();
  EXPECT_EQ(body.size(), engine::Vector3(1, 1, 1));
  EXPECT_EQ(body.center(), engine::Vector3(0, 0, 0));
  // The prop box (0.5 at height 0.75) reaches 1.0; everything grows by the grid tolerance.
  prop->GetComponent<engine::BoxCollider>()->setEnabled(false);
  const engine::Bounds all = tile->GetBounds();
  EXPECT_NEAR(all.max().y, 1.005f, 1e-5f) << "disabled boxes count";
  // The body's underside at -0.5, lowered by the 0.005 tolerance.
  EXPECT_NEAR(all.min().y, -0.505f, 1e-5f);
}

TEST_F(AttachmentTest, FlipMirrorsEverySprite) {
  tile->Flip(true, false);
  EXPECT_EQ(Sprite("Side_Y")->transform()->localScale(), engine::Vector3(-1, 1, 1));
  EXPECT_EQ(Sprite("Prop/Prop_1")->transform()->localScale(), engine::Vector3(-1, 1, 1));
  // Flips build on the current scale: x goes from -1 back to 1 while y turns to -1.
  tile->Flip(true, true);
  EXPECT_EQ(Sprite("Side_Y")->transform()->localScale(), engine::Vector3(1, -1, 1));
}

TEST(Iso2DObjectWarnings, SpriteOutsideATileNamesItsPath) {
  // Without the fixture the test has to empty the world itself, before and after, and it mutes the
  // console because the warnings are expected. The console is switched back on at the end so that
  // the setting does not carry over into later tests.
  engine::Runtime::Shutdown();
  engine::Debug::SetConsoleOutput(false);
  engine::Debug::Capture capture;
  GameObject* root = GameObject::Create("Root");
  Iso2DObject* stray = MapBuilder::AddSprite(root, Type::Overlay, "Stray");
  EXPECT_EQ(stray->Tile(), nullptr);
  EXPECT_TRUE(capture.Contains("There is Iso2D Object without Sprite.\nCheck this Object : Root : Stray : ",
                               engine::LogType::Warning));
  EXPECT_TRUE(capture.Contains("Iso2DObject Must be a descendant of RegularCollider\nRoot : Stray : ",
                               engine::LogType::Warning));

  // Dropping the earlier messages makes the count of zero below cover the inactive look-up alone.
  capture.Clear();
  root->SetActive(false);
  EXPECT_EQ(stray->Tile(), nullptr);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 0) << "inactive paths stay quiet";
  engine::Runtime::Shutdown();
  engine::Debug::SetConsoleOutput(true);
}

}  // namespace
}  // namespace Velmora::Isometric::test
