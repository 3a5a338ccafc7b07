/*
 * Writes a small PNG and a text file into a temporary package folder, then loads them through one
 * resolver, either directly or by building a scene from JSON whose sprite fields hold asset
 * addresses. An address is a file path with optional settings after "#", and the tests follow it
 * from text to a shared sprite and to the texture under it. The resolver belongs to the fixture,
 * so everything loaded within one test goes through the same cache. Type registration, sorting
 * layers and console output are global state, which is set before each test and partly put back
 * after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/io/File.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/core/UnusedAssets.h"
#include "engine/render/PackageAssetResolver.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteAddress.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

// A package folder with Sprites/tiles.png: 128 x 64, left half red, right
// half green, texel (64, 0) blue; and a text file that is not an image.
class SpriteAssetTest : public ::testing::Test {
 protected:
  // The types are registered before the registry is sealed, and sealing must report an empty list
  // of problems. The "World" layer has to exist because the scene below puts a renderer on it by
  // name.
  void SetUp() override {
    EnsureRenderTypesRegistered();
    ASSERT_EQ(TypeRegistry::Global().Seal(), std::vector<std::string>{});
    Debug::SetConsoleOutput(false);
    SortingLayer::SetLayers(std::vector<std::string>{"Default", "World"});
    Texture2D tiles(128, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x) tiles.SetPixel32(x, y, x < 64 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255});
    // This single odd texel is the bottom-left corner of the right tile. A load that flipped the
    // rows would move it from row 0 to row 63, which plain red and green halves could not show.
    tiles.SetPixel32(64, 0, {0, 0, 255, 255});
    std::filesystem::create_directories(folder / "Sprites");
    ASSERT_TRUE(File::WriteAllBytes(folder / "Sprites/tiles.png", tiles.EncodeToPNG()));
    ASSERT_TRUE(File::WriteAllText(folder / "Sprites/notes.txt", "not a picture"));
  }
  // Sorting layers and the console switch are static, so without this the two test layers and the
  // silence would carry over into whichever test runs next in the same process.
  void TearDown() override {
    SortingLayer::Reset();
    Debug::SetConsoleOutput(true);
  }

  // Each call makes a new loader but passes the fixture's resolver, so assets cached by an earlier
  // load in the same test are found again. On failure the reason is left in error.
  bool Build(const std::string& scene, std::vector<Ref<GameObject>>& roots, std::string& error) {
    DocumentLoader loader(TypeRegistry::Global(), &resolver);
    return loader.BuildSceneRoots("tiles", scene, roots, &error);
  }

  // The order of these two members matters: members are initialised as declared, and the
  // resolver's initialiser reads the folder's path. Destruction runs the other way, so the folder
  // outlives the resolver.
  testing::TempFolder folder;
  PackageAssetResolver resolver{folder.path().string()};
};

// Selects the 64 x 64 pixels that start at x = 64, with the pivot at the middle of the bottom
// edge. At 64 pixels per unit the tile is 64 / 64 = 1 unit wide and high.
constexpr const char* kRightTile = "Sprites/tiles.png#rect=64,0,64,64;pivot=0.5,0;ppu=64";

// Checks the whole way from scene text to component state: the loader creates the objects, sets
// their fields by name and asks the resolver for each sprite address.
TEST_F(SpriteAssetTest, SceneWithSpriteRenderersLoadsThroughTheResolver) {
  // The raw string is split around kRightTile so that both objects carry exactly the same address
  // text, which the last check of this test depends on. Type names appear both bare and with the
  // "Engine." prefix, and both forms must be found.
  const std::string scene = std::string(R"({"objects": [
    {"name": "Tile", "transform": {"localPosition": [1, 0, 0]}, "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": {"asset": ")") + kRightTile + R"("},
        "color": [1, 0.5, 0.5], "flipX": true, "sortingLayerName": "World", "sortingOrder": 40000,
        "maskInteraction": "VisibleOutsideMask", "enabled": false}},
      {"type": "Engine.SpriteMask", "fields": {"sprite": {"asset": "Sprites/tiles.png"}, "alphaCutoff": 0.5,
        "isCustomRangeActive": true, "backSortingOrder": 299, "frontSortingOrder": 305}},
      {"type": "ParticleSystemRenderer", "fields": {"sortingFudge": 2.5, "sortingOrder": -7}}]},
    {"name": "Other", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": ")" +
                            kRightTile + R"("}}}]}]})";
  std::vector<Ref<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(Build(scene, roots, error)) << error;
  // The checks below index roots[0] and roots[1], so a wrong count has to end the test here.
  ASSERT_EQ(roots.size(), 2u);

  SpriteRenderer* tile = roots[0]->GetComponent<SpriteRenderer>();
  ASSERT_NE(tile, nullptr);
  Sprite* sprite = tile->sprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->rect(), Rect(64, 0, 64, 64));
  EXPECT_EQ(sprite->pixelsPerUnit(), 64);
  EXPECT_EQ(sprite->pivot(), Vector2(0.5f, 0));
  // The position is given in texels of the whole texture, not relative to the sprite's rect.
  // Finding blue here shows that row 0 is still the bottom row after the trip through the PNG
  // file.
  EXPECT_EQ(sprite->texture()->GetPixel32(64, 0), (Color32{0, 0, 255, 255}));
  // The scene gives only three numbers for the color; the missing alpha becomes 1.
  EXPECT_EQ(tile->color(), Color(1, 0.5f, 0.5f, 1));
  EXPECT_TRUE(tile->flipX());
  EXPECT_FALSE(tile->enabled());
  EXPECT_EQ(tile->sortingLayerName(), "World");
  // The scene asks for 40000, which is clamped to 32767, the largest signed 16-bit value, instead
  // of wrapping round to a negative order.
  EXPECT_EQ(tile->sortingOrder(), 32767);
  EXPECT_EQ(tile->maskInteraction(), SpriteMaskInteraction::VisibleOutsideMask);
  // The tile is 1 x 1 units with its pivot at the bottom middle, so it spans -0.5 to 0.5 in x and
  // 0 to 1 in y around its object. The object stands at x = 1, which gives 0.5 to 1.5. Flipping in
  // x changes nothing here because the pivot is centred.
  EXPECT_EQ(tile->bounds().min(), Vector3(0.5f, 0, 0));
  EXPECT_EQ(tile->bounds().max(), Vector3(1.5f, 1, 0));

  SpriteMask* mask = roots[0]->GetComponent<SpriteMask>();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->sprite()->rect(), Rect(0, 0, 128, 64));  // whole file by default
  EXPECT_EQ(mask->sprite()->pixelsPerUnit(), 100);
  EXPECT_EQ(mask->sprite()->texture(), sprite->texture());  // one decode per file
  EXPECT_FLOAT_EQ(mask->alphaCutoff(), 0.5f);
  // The custom range runs from 299 at the back to 305 at the front. Order 300 is inside it, while
  // 299 itself is not: the back end is exclusive.
  EXPECT_TRUE(mask->Affects(0, 300));
  EXPECT_FALSE(mask->Affects(0, 299));

  ParticleSystemRenderer* particles = roots[0]->GetComponent<ParticleSystemRenderer>();
  ASSERT_NE(particles, nullptr);
  EXPECT_FLOAT_EQ(particles->sortingFudge(), 2.5f);
  EXPECT_EQ(particles->sortingOrder(), -7);

  EXPECT_EQ(roots[1]->GetComponent<SpriteRenderer>()->sprite(), sprite);  // same address, same sprite
}

// One bad address must fail the entire load. Object "A" is valid and comes first, yet it must not
// be handed out either, so a caller never receives half a scene.
TEST_F(SpriteAssetTest, BadAddressesRejectTheWholeDocument) {
  // Each row pairs an address with a fragment that its error must contain. The rows go from paths
  // that leave the folder, through files that are absent or not images, to faulty options. For
  // example, rect=100,0,64,64 ends at 100 + 64 = 164, beyond the width of 128.
  const std::pair<const char*, const char*> cases[] = {
      {"../outside.png", "not a file name inside the package folder"},
      {"/etc/hosts", "not a file name inside the package folder"},
      {"Sprites/../../x.png", "not a file name inside the package folder"},
      {"Sprites/missing.png", "no file at \"Sprites/missing.png\""},
      {"Sprites/notes.txt", "is not a PNG or JPEG image"},
      {"Sprites/tiles.png#rect=100,0,64,64", "rect reaches outside the texture (128 x 64)"},
      {"Sprites/tiles.png#rect=1,2,3", "rect: expected 4 numbers"},
      {"Sprites/tiles.png#rect=0,0,0,8", "width and height must be above 0"},
      {"Sprites/tiles.png#ppu=0", "ppu: expected a number above 0"},
      {"Sprites/tiles.png#ppu=abc", "ppu: expected a number above 0"},
      {"Sprites/tiles.png#pivot=0.5,0,1", "pivot: expected 2 numbers"},
      {"Sprites/tiles.png#border=1,1,1,-1", "none negative"},
      {"Sprites/tiles.png#ppu=1;ppu=2", "ppu: given twice"},
      {"Sprites/tiles.png#size=3", "unknown option \"size\""},
      {"Sprites/tiles.png#pivot", "expected key=value"},
      {"Sprites/tiles.png#", "expected key=value"},
      {"#ppu=1", "no file name"},
  };
  for (auto [address, expected] : cases) {
    const std::string scene = std::string(R"({"objects": [{"name": "A"}, {"name": "B", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": {"asset": ")") + address + R"("}}}]}]})";
    std::vector<Ref<GameObject>> roots;
    std::string error;
    EXPECT_FALSE(Build(scene, roots, error)) << address;
    EXPECT_NE(error.find(expected), std::string::npos) << address << " -> " << error;
    // The error also has to say where in the document the address stood: object 1 is "B", and its
    // only component has index 0.
    EXPECT_NE(error.find("objects[1].components[0].fields.sprite"), std::string::npos) << error;
    EXPECT_TRUE(roots.empty()) << address;
  }
}

// The same address can yield a texture or a sprite; the type id passed by the caller decides
// which.
TEST_F(SpriteAssetTest, WhatTheFieldExpectsDecidesTextureOrSprite) {
  std::string error;
  Ref<Object> texture = resolver.Resolve("Sprites/tiles.png", Texture2D::StaticTypeId(), error);
  ASSERT_TRUE(texture) << error;
  EXPECT_TRUE(texture->Is<Texture2D>());
  EXPECT_EQ(texture->name(), "tiles");
  // The doubled slash and the request for the base type Texture still lead to the very same
  // object, so differently written paths do not load the file twice.
  EXPECT_EQ(resolver.Resolve("Sprites//tiles.png", Texture::StaticTypeId(), error), texture);

  // Object would admit both a texture and a sprite; the resolver answers with the sprite.
  Ref<Object> sprite = resolver.Resolve("Sprites/tiles.png", Object::StaticTypeId(), error);
  ASSERT_TRUE(sprite) << error;
  EXPECT_TRUE(sprite->Is<Sprite>());
  EXPECT_EQ(static_cast<Sprite*>(sprite.get())->texture(), texture.get());

  // Rect, pivot and scale describe a sprite, so a request for a texture is refused when they are
  // present rather than dropping them silently.
  EXPECT_FALSE(resolver.Resolve(kRightTile, Texture2D::StaticTypeId(), error));
  EXPECT_NE(error.find("carries sprite options"), std::string::npos) << error;
  EXPECT_FALSE(resolver.Resolve("Sprites/tiles.png", GameObject::StaticTypeId(), error));
  EXPECT_NE(error.find("no asset of type GameObject"), std::string::npos) << error;
}

// Assets count as used while someone besides the cache holds them, either a Ref in the test or
// another asset, as a sprite holds its texture.
TEST_F(SpriteAssetTest, UnloadingUnusedAssetsDropsOnlyWhatNobodyHolds) {
  std::string error;
  Ref<Sprite> kept = resolver.LoadSprite(kRightTile, error);
  ASSERT_TRUE(kept) << error;
  // The temporary Ref ends with this statement, so the test keeps only a raw pointer, which does
  // not count as a use. The pointer is compared with null before the unload and not touched
  // afterwards.
  Sprite* dropped = resolver.LoadSprite("Sprites/tiles.png", error).get();
  ASSERT_NE(dropped, nullptr) << error;
  // The unused whole-file sprite goes; the texture stays: the kept sprite holds it.
  EXPECT_EQ(UnusedAssets::UnloadUnusedAssets(), 1);
  EXPECT_EQ(resolver.LoadSprite(kRightTile, error), kept) << "a sprite in use stays cached";
  EXPECT_EQ(resolver.LoadTexture("Sprites/tiles.png", error).get(), kept->texture());
  // Letting go of the sprite frees two assets in one call. The texture becomes unused only once
  // the sprite is gone, so the unload has to follow that chain instead of looking at each asset
  // once.
  kept = nullptr;
  EXPECT_EQ(UnusedAssets::UnloadUnusedAssets(), 2) << "the sprite, then the texture it held";
  EXPECT_EQ(UnusedAssets::UnloadUnusedAssets(), 0);
}

// Options may come in any order, as here with ppu before border and pivot. An option that is left
// out takes its default, and a missing rect stays empty instead of becoming a zero-sized one.
TEST(SpriteAddressTest, OptionsParseWithDefaultsForTheRest) {
  SpriteAddress a;
  std::string error;
  ASSERT_TRUE(SpriteAddress::Parse("a/b.png#ppu=128;border=1,2,3,4;pivot=0,1", a, error)) << error;
  EXPECT_EQ(a.path, "a/b.png");
  EXPECT_FALSE(a.rect.has_value());
  EXPECT_EQ(a.pivot, Vector2(0, 1));
  EXPECT_EQ(a.pixelsPerUnit, 128);
  EXPECT_EQ(a.border, Vector4(1, 2, 3, 4));
  // The same object is parsed into again on purpose: the scale of 128 and the pivot (0, 1) from
  // the first address must give way to the defaults 100 and (0.5, 0.5).
  ASSERT_TRUE(SpriteAddress::Parse("plain.jpg", a, error));
  EXPECT_EQ(a.pixelsPerUnit, 100);
  EXPECT_EQ(a.pivot, Vector2(0.5f, 0.5f));
  EXPECT_FALSE(a.hasOptions);
}

}  // namespace
}  // namespace engine
