/*
 * Exercises copying one tile onto another, together with the colour memory that lets the target
 * keep its own colours. The memory is filled from a tile's attached list and answers by key first,
 * then by type, then with a fallback. In the calls to Copycat the three flags after the source
 * choose the body, the props and the keeping of colours, in that order. Where a test looks for
 * replaced objects, it runs frames first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"
#include "engine/math/Color.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/scene_utils/UndoUtil.h"
#include "tests/host/isometric/MapFixture.h"
#include "tests/host/isometric/tiles/TileTestSets.h"

namespace Velmora::Isometric::test {
namespace {

using engine::Color;
using Type = Iso2DObject::Type;

// Both differ from the white an unpainted sprite has, so a kept colour cannot be mistaken for a
// default one.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

class CopycatTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    bulk = MakeBulk(MakeMapRoot());
  }
  static Iso2DObject* Sprite(IsoTile* tile, const std::string& path) {
    engine::Transform* t = tile->transform()->Find(path);
    return t != nullptr ? t->gameObject()->GetComponent<Iso2DObject>() : nullptr;
  }
  static void Paint(IsoTile* tile, const std::string& path, const Color& color) {
    Sprite(tile, path)->sprr()->setColor(color);
  }
  static Color ColorOf(IsoTile* tile, const std::string& path) { return Sprite(tile, path)->sprr()->color(); }

  IsoTileBulk* bulk = nullptr;
  // As a member it starts capturing before SetUp, so a count of zero warnings also covers the
  // building of the tiles.
  engine::Debug::Capture capture;
};

TEST_F(CopycatTest, ColourMemoryKeepsTheFirstColourPerKeyAndType) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.faces = {Type::Side_Y, Type::Overlay, Type::Overlay}});
  IsoTile::ColorInfo white;
  for (const AttachedIso2D& e : tile->AttachedList()) white.Add(*e.AttachedObj, *tile);
  EXPECT_EQ(white.strictData.size(), 2u) << "the two overlays share a key";
  EXPECT_EQ(white.typeData.size(), 2u);
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 0) << "same key, same colour: nothing to report";

  // Index 1 is the second overlay. Painting that one leaves the first white, so the shared key now
  // meets two different colours and the warning is due.
  tile->GetSideObjects(std::vector<Type>{Type::Overlay})[1]->sprr()->setColor(kBlue);
  IsoTile::ColorInfo mixed;
  for (const AttachedIso2D& e : tile->AttachedList()) mixed.Add(*e.AttachedObj, *tile);
  const std::string key = IsoTile::ColorInfo::KeyOf(*tile->GetSideObject(Type::Overlay), *tile);
  EXPECT_TRUE(capture.Contains("Warrning : It already contains a value for the following key: [" + key + "]",
                               engine::LogType::Warning));
  EXPECT_EQ(mixed.strictData.at(key), Color::white()) << "the first colour stays";
  EXPECT_EQ(mixed.typeData.at(Type::Overlay), Color::white());
}

TEST_F(CopycatTest, ColourLookupFallsBackToTypeThenLastKey) {
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.faces = {Type::Side_Y, Type::Overlay}});
  Paint(tile, "Side_Y", kRed);
  Paint(tile, "Overlay", kBlue);
  IsoTile::ColorInfo info;
  for (const AttachedIso2D& e : tile->AttachedList()) info.Add(*e.AttachedObj, *tile);

  IsoTile* other = MakeTile(bulk, {3, 0, 0}, {.name = "other", .faces = {Type::Side_Y, Type::Side_X}});
  EXPECT_EQ(info.Get(*other->GetSideObject(Type::Side_Y), *tile), kRed) << "same type, other key";
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 0);
  // Neither the key nor the type Side_X was stored, so the look-up falls through to its last
  // resort and warns; an empty memory has nothing to offer and gives white.
  EXPECT_EQ(info.Get(*other->GetSideObject(Type::Side_X), *tile), kBlue) << "the last stored key";
  EXPECT_TRUE(capture.Contains("Warrning : Iso2DObject could not be found for the following key: [",
                               engine::LogType::Warning));
  EXPECT_EQ(IsoTile::ColorInfo().Get(*other->GetSideObject(Type::Side_X), *tile), Color::white());
}

TEST_F(CopycatTest, CopiesBodyAndPropsWithTheTargetsColours) {
  engine::Ref<engine::Sprite> stone = MakeSprite("stone");
  IsoTile* from = MakeTile(bulk, {5, 0, 0}, {.name = "from", .faces = {Type::Side_Y}, .faceSprite = stone});
  AddAttachment(from, "Rock");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile", .faces = {Type::Side_Y, Type::Overlay}});
  AddAttachment(tile, "Bush");
  Paint(tile, "Side_Y", kRed);

  // The red was painted on the target's old face, which the copy replaces, so seeing red on a face
  // with the stone sprite proves the colour was remembered and put back on the new one.
  tile->Copycat(from, true, true, true);
  Frames();
  EXPECT_EQ(tile->transform()->Find("Bush"), nullptr) << "its own prop is replaced";
  EXPECT_EQ(tile->transform()->Find("Overlay"), nullptr) << "the body's overlay goes with the body";
  ASSERT_NE(tile->transform()->Find("Rock"), nullptr);
  ASSERT_NE(Sprite(tile, "Side_Y"), nullptr);
  EXPECT_EQ(Sprite(tile, "Side_Y")->sprr()->sprite(), stone.get());
  EXPECT_EQ(ColorOf(tile, "Side_Y"), kRed) << "colours are kept by key";
  EXPECT_EQ(Sprite(tile, "Rock/Rock_0")->Tile(), tile);
  EXPECT_NE(from->transform()->Find("Rock"), nullptr) << "the source keeps its own";
  EXPECT_EQ(tile->coordinates()->_lastXYZ, engine::Vector3(0, 0, 0));
}

TEST_F(CopycatTest, CopyingOnlyPropsKeepsTheBodyAndAddsWhenAsked) {
  IsoTile* from = MakeTile(bulk, {5, 0, 0}, {.name = "from"});
  AddAttachment(from, "Rock");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  AddAttachment(tile, "Bush");

  // The option is static and shared by the whole process, so it is switched back right after the
  // call; left on, it would make the second copy below add props too, and could leak into other
  // tests.
  IsoTile::bGlobalOption_AddAttachment = true;
  tile->Copycat(from, false, true, false);
  IsoTile::bGlobalOption_AddAttachment = false;
  Frames();
  EXPECT_NE(tile->transform()->Find("Bush"), nullptr) << "kept: attachments are added";
  EXPECT_NE(tile->transform()->Find("Rock"), nullptr);
  EXPECT_NE(tile->transform()->Find("Side_Y"), nullptr) << "the body stays";

  tile->Copycat(from, false, true, false);
  Frames();
  EXPECT_EQ(tile->transform()->Find("Bush"), nullptr) << "replaced this time";
}

TEST_F(CopycatTest, RefusedOnAStoredTemplateAndForItself) {
  IsoTile* from = MakeTile(bulk, {5, 0, 0}, {.name = "from"});
  AddAttachment(from, "Rock");
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  tile->Copycat(tile, true, true, true);
  // Neither body nor props are asked for, so the colour flag alone must not copy a thing.
  tile->Copycat(from, false, false, true);
  EXPECT_EQ(tile->transform()->Find("Rock"), nullptr);

  // A detached object is not part of a scene, which is what makes it count as a stored template
  // here. The copy must stop with the warning and leave it without children.
  engine::Ref<engine::GameObject> stored = engine::GameObject::CreateDetached("stored");
  IsoTile* storedTile = stored->AddComponent<IsoTile>();
  storedTile->Copycat(from, true, true, true);
  EXPECT_TRUE(capture.Contains(Velmora::Util::UndoUtil::kNotSupportedMessage, engine::LogType::Warning));
  EXPECT_EQ(stored->transform()->childCount(), 0);
}

TEST_F(CopycatTest, TakesOverTheSourcesTileSetAndRetiles) {
  engine::Ref<TileSetSprites> grass = MakeSet("grass");
  IsoTile* from = MakeTile(bulk, {5, 0, 0}, {.name = "from", .tileSet = grass});
  IsoTile* tile = MakeTile(bulk, {0, 0, 0}, {.name = "tile"});
  tile->Copycat(from, true, false, false);
  EXPECT_EQ(tile->tileSetSprites(), grass.get());
  // The set is taken over at once, while the sprite is looked at after frames have run. The source
  // stands five coordinates away, so the tile counts as having no neighbour.
  Frames();
  EXPECT_EQ(TopSprite(tile), grass->baseSprite.get()) << "a lone tile shows the set's plain sprite";
}

}  // namespace
}  // namespace Velmora::Isometric::test
