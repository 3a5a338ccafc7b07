// Tile sets loaded from the JSON documents in fixtures/ (copied to a temp
// folder with a sprite sheet written at test time).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/math/Color32.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetLibrary.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/host/isometric/MapFixture.h"

namespace Velmora::Isometric {
namespace {

namespace fs = std::filesystem;

// The tests only read from here. Edits such as a deliberately broken water.json go to the per-test
// copy, so the checked-in fixtures stay as they are.
const fs::path kFixtures = fs::path(CORVANE_SOURCE_DIR) / "tests/host/isometric/tilesets/fixtures";

using D = InGameDirection;

// gtest builds a new fixture object for each test, so each one starts with its own folder and
// library, and no set loaded by one test can be answered from memory in another.
class TileSetLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureWorldTypesRegistered();
    engine::Debug::SetConsoleOutput(false);
    // The copy comes before any Load, because the library is rooted at this folder and reads the
    // documents from there.
    for (const fs::directory_entry& entry : fs::directory_iterator(kFixtures))
      fs::copy_file(entry.path(), folder / entry.path().filename().string());
    // Red rises by 6 per column, up to 39 * 6 = 234, so the cast to a byte never wraps and each
    // column has its own colour.
    engine::Texture2D sheet(40, 8);
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 8; ++y) sheet.SetPixel32(x, y, {static_cast<std::uint8_t>(x * 6), 0, 0, 255});
    // A fatal failure here makes gtest skip the test body, so no test runs against a folder
    // without its sheet.
    ASSERT_TRUE(engine::File::WriteAllBytes(folder / "tiles.png", sheet.EncodeToPNG()));
  }
  // The console switch is static and outlives the fixture, so it is turned back on here. gtest
  // calls TearDown even when SetUp failed.
  void TearDown() override { engine::Debug::SetConsoleOutput(true); }

  // The ASSERT inside returns from this helper only; a test that calls it carries on after a
  // failed write.
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(engine::File::WriteAllText(folder / name, text));
  }

  // Must stay above library: members are initialised in declaration order and library takes its
  // path from folder. They are destroyed in reverse, so the library also goes before its folder.
  engine::testing::TempFolder folder;
  TileSetLibrary library{folder.path().string(), engine::TypeRegistry::Global()};
};

// Only the first Load starts from nothing. It has to follow grass to water and sand, and the
// pointer comparisons below prove that the later loads return those same objects instead of
// building second ones.
TEST_F(TileSetLoadingTest, SetsThatReferToEachOtherLoadAsOneGraph) {
  std::string error;
  engine::Ref<TileSetSprites> grass = library.Load("grass.json", &error);
  ASSERT_NE(grass, nullptr) << error;
  engine::Ref<TileSetSprites> water = library.Load("water.json", &error);
  engine::Ref<TileSetSprites> sand = library.Load("sand.json", &error);
  ASSERT_NE(water, nullptr) << error;
  ASSERT_NE(sand, nullptr) << error;
  EXPECT_EQ(grass->name(), "grass");
  EXPECT_EQ(water->name(), "Water");  // the document's own name wins

  ASSERT_EQ(grass->subTiles.size(), 2u);
  // The family order in grass.json matters to this test: the edge against water comes first, the
  // custom one second.
  SubTileSet& edge = *grass->subTiles[0];
  EXPECT_EQ(edge.tileSetType, SubTileSet::Type::Normal);
  EXPECT_EQ(edge.outField, water.get());
  EXPECT_EQ(edge.parent, grass.get());  // written without a parent: the owning set
  EXPECT_EQ(edge.iPriority, 2);
  EXPECT_TRUE(edge.bAllowNullOutField);
  ASSERT_EQ(edge.DirectionalSprites.size(), 9u);
  ASSERT_NE(edge.DirectionalSpriteAt(7), nullptr);
  // Slot 7 shows the part of the sheet that starts at pixel column 8. Slot 1 has no sprite and
  // answers null instead of failing.
  EXPECT_EQ(edge.DirectionalSpriteAt(7)->rect().x, 8.0f);
  EXPECT_EQ(edge.DirectionalSpriteAt(1), nullptr);
  EXPECT_EQ(edge.FieldTypes.size(), 9u);  // padded with Sprite
  EXPECT_EQ(edge.FieldTypeAt(8), SubTileSet::RelativeShape::Sprite);

  // The standalone family document, owned by grass.
  SubTileSet& custom = *grass->subTiles[1];
  EXPECT_EQ(custom.name(), "grass_sand_custom");
  EXPECT_EQ(custom.parent, grass.get());
  // Slots are numbered by direction, so 1 is Right and 5 is Left. Directions run from 1 to 8 and
  // index the vector directly, which is why it has nine entries.
  EXPECT_EQ(custom.CustomOutFieldAt(1), sand.get());
  EXPECT_EQ(custom.CustomOutFieldAt(5), grass.get());
  EXPECT_EQ(custom.CustomOutField.size(), 9u);

  // The cycle closes on the same objects.
  ASSERT_EQ(water->subTiles.size(), 1u);
  SubTileSet& waterEdge = *water->subTiles[0];
  EXPECT_EQ(waterEdge.outField, grass.get());
  EXPECT_EQ(waterEdge.parent, water.get());
  // Grass's edge has this flag set and water's does not, so the pair shows that the value is read
  // per family.
  EXPECT_FALSE(waterEdge.bAllowNullOutField);
  EXPECT_EQ(waterEdge.FieldTypeAt(5), SubTileSet::RelativeShape::Tile);
  // Slot 5 holds a whole prepared tile where grass's slots use sprites. That tile names no tile
  // set of its own, so its set is null after loading.
  IsoTile* prepared = waterEdge.DirectionalTileAt(5);
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->gameObject()->name(), "WaterEdgeLeft");
  EXPECT_EQ(prepared->tileSetSprites(), nullptr);

  // Each of the two names the other as an outField, so the relation is checked from both sides.
  EXPECT_TRUE(grass->IsRelative(water.get()));
  EXPECT_TRUE(water->IsRelative(grass.get()));
  EXPECT_TRUE(grass->IsRelative(sand.get()));  // through the Custom slots
}

// Checks that loaded families choose pieces, not just that their fields hold the right values.
TEST_F(TileSetLoadingTest, LoadedRulesAnswerLikeHandMadeOnes) {
  std::string error;
  engine::Ref<TileSetSprites> grass = library.Load("grass.json", &error);
  ASSERT_NE(grass, nullptr) << error;
  // Water is taken from grass's own family, so the tables below hold the very pointers that the
  // loaded rules compare against.
  TileSetSprites* water = grass->subTiles[0]->outField;
  TileSetSprites* g = grass.get();
  // Entries run Right, RD, Down, LD, Left, LT, Top, RT. Only the last one is water, so the answer
  // is RT.
  const TileSetNeighbours rtWater = {g, g, g, g, g, g, g, water};
  EXPECT_EQ(grass->subTiles[0]->FindProperDir(rtWater), D::RT);
  // Seen from water, grass is the foreign set. It stands at entries 0 and 4, Right and Left, and
  // the family answers Left for that pair.
  const TileSetNeighbours leftRightGrass = {g, water, water, water, g, water, water, water};
  EXPECT_EQ(water->subTiles[0]->FindProperDir(leftRightGrass), D::Left);
}

// A fault in a referenced document has to fail the document that was asked for, and a failed load
// must leave nothing behind that a later load could pick up.
TEST_F(TileSetLoadingTest, BadDocumentsFailTheWholeLoadAndAreNotRemembered) {
  // Only water.json is replaced. grass.json stays valid, so the failure reaches it through the
  // reference, and the error names the file and field at fault.
  Write("water.json", R"({"type": "TileSetSprites", "fields": {"subTiles": [
      {"fields": {"tileSetType": "Sideways", "outField": {"asset": "grass.json"}}}]}})");
  std::string error;
  EXPECT_EQ(library.Load("grass.json", &error), nullptr);
  EXPECT_NE(error.find("data asset \"water.json\": fields.subTiles[0].fields.tileSetType"), std::string::npos) << error;

  // Fixed on disk, the next load reads everything again.
  fs::remove(folder / "water.json");
  // copy_file without options fails when the target exists, so the broken file has to be removed
  // first.
  fs::copy_file(kFixtures / "water.json", folder / "water.json");
  engine::Ref<TileSetSprites> grass = library.Load("grass.json", &error);
  ASSERT_NE(grass, nullptr) << error;
  ASSERT_NE(grass->subTiles[0]->outField, nullptr);
  // The one family shows that water was really read again, not taken half built from the failed
  // load.
  EXPECT_EQ(grass->subTiles[0]->outField->subTiles.size(), 1u);

  EXPECT_EQ(library.Load("missing.json", &error), nullptr);
  EXPECT_EQ(error, "no file at \"missing.json\"");
  // This address is refused for its form, with a different message from the one for a file that is
  // simply absent.
  EXPECT_EQ(library.Load("../grass.json", &error), nullptr);
  EXPECT_EQ(error, "address \"../grass.json\" is not a file name inside the tile-set folder");
  // SubTileSet is a registered type and the file is there, but Load hands out TileSetSprites only,
  // so the kind itself is the error.
  Write("wrong_kind.json", R"({"type": "SubTileSet"})");
  EXPECT_EQ(library.Load("wrong_kind.json", &error), nullptr);
  EXPECT_EQ(error, "\"wrong_kind.json\" is not a TileSetSprites document");
}

TEST_F(TileSetLoadingTest, ASetDocumentLoadsAloneWithoutReferences) {
  // Inline families and no asset references: plain data asset loading is enough.
  engine::DocumentLoader loader(engine::TypeRegistry::Global());
  std::string error;
  // Enum fields accept a name or a number: "TwoWay" is given by name, and 10 is read as Custom.
  engine::Ref<engine::DataAsset> asset = loader.LoadDataAsset("road", R"({"type": "TileSetSprites", "fields": {
      "iLastIndex": 1,
      "subTiles": [{"fields": {"tileSetType": "TwoWay"}}, {"fields": {"tileSetType": 10, "iPriority": -3}}]}})",
                                                               &error);
  ASSERT_NE(asset, nullptr) << error;
  auto* road = asset->As<TileSetSprites>();
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->subTiles.size(), 2u);
  // iLastIndex is 1 in the document, so the lookup answers the second family.
  EXPECT_EQ(road->LookupedSubTileSet(), road->subTiles[1].get());
  EXPECT_EQ(road->subTiles[1]->tileSetType, SubTileSet::Type::Custom);
  EXPECT_EQ(road->subTiles[1]->iPriority, -3);
  // The owning set is filled in as parent even without the library, since the family is written
  // inline.
  EXPECT_EQ(road->subTiles[0]->parent, road);

  // "Mesh" names no shape. The error path ends in [1], the index of the bad entry, as entry 0 is
  // valid.
  EXPECT_EQ(loader.LoadDataAsset("x", R"({"type": "TileSetSprites", "fields": {"subTiles": [
      {"fields": {"FieldTypes": ["Sprite", "Mesh"]}}]}})", &error),
            nullptr);
  EXPECT_NE(error.find("fields.subTiles[0].fields.FieldTypes[1]"), std::string::npos) << error;
}

TEST_F(TileSetLoadingTest, ExtraSlotsAreDroppedWithAWarning) {
  // Opened before the load, because the warning is logged while the document is read.
  engine::Debug::Capture capture;
  engine::DocumentLoader loader(engine::TypeRegistry::Global());
  std::string error;
  engine::Ref<engine::DataAsset> asset = loader.LoadDataAsset(
      "ten", R"({"type": "SubTileSet", "fields": {"FieldTypes": ["Tile", "Tile", "Tile", "Tile", "Tile",
                                                               "Tile", "Tile", "Tile", "Tile", "Tile"]}})",
      &error);
  ASSERT_NE(asset, nullptr) << error;
  // Ten entries are given for nine slots, the centre and eight directions. The surplus is cut and
  // the load still succeeds.
  EXPECT_EQ(asset->As<SubTileSet>()->FieldTypes.size(), 9u);
  EXPECT_TRUE(capture.Contains("SubTileSet \"ten\": FieldTypes has 10 entries, only the first 9 slots are used", engine::LogType::Warning));
}

// A map scene names its tiles' sets by address; with the library as the
// scene's resolver the sets arrive whole, cycles closed, shared with later loads.
TEST_F(TileSetLoadingTest, AsASceneResolverItLoadsTheSetsTheTilesName) {
  // Object A asks for water first, and that load already brings in grass through the cycle. When B
  // then names grass it has to get the same object, not a second one.
  const std::string scene = R"({"name": "m", "objects": [
    {"name": "A", "components": [{"type": "IsoTile", "fields": {"_tileSetSprites": {"asset": "water.json"}}}]},
    {"name": "B", "components": [{"type": "IsoTile", "fields": {"_tileSetSprites": {"asset": "grass.json"}}}]}]})";
  engine::DocumentLoader loader(engine::TypeRegistry::Global(), &library);
  std::string error;
  ASSERT_TRUE(loader.LoadScene("m", scene, engine::SceneManager::GetActiveScene(), &error)) << error;
  TileSetSprites* water = test::MapBuilder::TileNamed("A")->tileSetSprites();
  TileSetSprites* grass = test::MapBuilder::TileNamed("B")->tileSetSprites();
  ASSERT_NE(water, nullptr);
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(water->subTiles.at(0)->outField, grass);
  EXPECT_EQ(grass->subTiles.at(0)->outField, water);
  // A direct load after the scene returns the set that tile B already shows.
  EXPECT_EQ(library.Load("grass.json", &error).get(), grass);

  // A set that cannot load fails the scene and names the cause.
  const std::string broken = R"({"name": "n", "objects": [
    {"name": "C", "components": [{"type": "IsoTile", "fields": {"_tileSetSprites": {"asset": "nothing.json"}}}]}]})";
  EXPECT_FALSE(loader.LoadScene("n", broken, engine::SceneManager::GetActiveScene(), &error));
  EXPECT_NE(error.find("nothing.json"), std::string::npos) << error;
  // The loads put their objects into the active scene, which is not part of this fixture. They are
  // destroyed at once because no frame runs here to finish a delayed destroy.
  for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
    engine::Object::DestroyImmediate(root);
}

}  // namespace
}  // namespace Velmora::Isometric
