#pragma once

// A small builder for isometric test and bench maps (no gtest here; the
// gtest fixture is MapFixture.h), shared by the world kit's suites:
// a map root (IsoMap + Grid), bulks (IsoTileBulk + GridCoordinates) and tiles
// at grid coordinates with a body collider group (RegularCollider +
// BoxCollider sized to the tile) and face sprites (Iso2DObject +
// SpriteRenderer), plus loading of small JSON map scenes.
//
//   using Velmora::Isometric::test::MapBuilder;
//   IsoTileBulk* bulk = MapBuilder::MakeBulk(MapBuilder::MakeMapRoot());
//   IsoTile* a = MapBuilder::MakeTile(bulk, {0, 0, 0});
//   IsoTile* b = MapBuilder::MakeTile(bulk, {1, 0, 0}, {.tileSet = grass});

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "host/isometric/colliders/ColliderTypes.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/map/MapTypes.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/sorting/SortingTypes.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "host/isometric/tiles/TileSetTypes.h"
#include "host/isometric/tiles/TileTypes.h"
#include "host/scene_utils/SceneUtilTypes.h"

namespace Velmora::Isometric::test {

// The engine's types and the world kit's, registered once and sealed, so
// JSON scenes can name every component of a map. Answers the registry's
// problems found when sealing (empty when all is well).
inline const std::vector<std::string>& EnsureWorldTypesRegistered() {
  static const std::vector<std::string> problems = [] {
    engine::EnsurePhysicsTypesRegistered();
    engine::EnsureRenderTypesRegistered();
    engine::TypeRegistry& r = engine::TypeRegistry::Global();
    RegisterMapTypes(r);
    RegisterColliderTypes(r);
    RegisterSortingTypes(r);
    RegisterTileSetTypes(r);
    RegisterTileTypes(r);
    Velmora::Util::RegisterSceneUtilTypes(r);
    return r.Seal();
  }();
  return problems;
}

// Assets handed to JSON scenes by address ({"asset": "grass"}).
class FixtureAssets : public engine::AssetResolver {
 public:
  void Add(std::string address, engine::Ref<engine::Object> asset) { assets_[std::move(address)] = std::move(asset); }
  engine::Ref<engine::Object> Resolve(std::string_view address, engine::TypeId expected, std::string& error) override {
    auto it = assets_.find(std::string(address));
    if (it == assets_.end()) {
      error = "no asset \"" + std::string(address) + "\" in the fixture";
      return nullptr;
    }
    if (!engine::TypeIds::IsA(it->second->GetTypeId(), expected)) {
      error = "asset \"" + std::string(address) + "\" has the wrong type";
      return nullptr;
    }
    return it->second;
  }
  void Clear() { assets_.clear(); }

 private:
  std::map<std::string, engine::Ref<engine::Object>> assets_;
};

// What MakeTile builds.
struct TileRecipe {
  std::string name = "Tile";
  // Size of the body box (centred on the tile's position).
  engine::Vector3 size{1.0f, 1.0f, 1.0f};
  // One child object per face, named after its type ("Side_Y", ...), each
  // with an Iso2DObject of that type and a SpriteRenderer.
  std::vector<Iso2DObject::Type> faces{Iso2DObject::Type::Side_Y};
  engine::Ref<engine::Sprite> faceSprite = nullptr;
  engine::Ref<TileSetSprites> tileSet = nullptr;
  bool withSortingOrder = true;
  int layer = 0;
};

// Builders over the active scene; every object made here is live at once.
class MapBuilder {
 public:
  // A live map root carrying IsoMap (optional) and a default Grid. The map is
  // a singleton: a second root with IsoMap is destroyed at once, so further
  // roots pass withIsoMap = false.
  static engine::GameObject* MakeMapRoot(const std::string& name = "Map", bool withIsoMap = true) {
    engine::GameObject* root = engine::GameObject::Create(name);
    root->AddComponent<Grid>();
    if (withIsoMap) root->AddComponent<IsoMap>();
    return root;
  }

  // A bulk under `parent` (IsoTileBulk + GridCoordinates), at the parent's origin by default.
  static IsoTileBulk* MakeBulk(engine::GameObject* parent, const std::string& name = "Bulk",
                               const engine::Vector3& localPosition = engine::Vector3::zero()) {
    engine::Ref<engine::GameObject> bulk = engine::GameObject::CreateDetached(name);
    bulk->transform()->setLocalPosition(localPosition);
    IsoTileBulk* component = bulk->AddComponent<IsoTileBulk>();
    bulk->AddComponent<GridCoordinates>();
    Release(bulk, parent);
    return component;
  }

  // A tile at grid coordinates (relative to the bulk), with its body group
  // on the tile object. Built detached and released in one piece, so its
  // coordinates are recorded with the whole tile in place.
  static IsoTile* MakeTile(IsoTileBulk* bulk, const engine::Vector3& coordinates, const TileRecipe& recipe = {}) {
    engine::ObjectPool::KeepTogether together;
    engine::Ref<engine::GameObject> tile = engine::GameObject::CreateDetached(recipe.name);
    tile->setLayer(recipe.layer);
    tile->transform()->setLocalPosition(LocalPositionOf(bulk, coordinates));
    IsoTile* component = tile->AddComponent<IsoTile>();
    component->setTileSetSprites(recipe.tileSet);
    tile->AddComponent<GridCoordinates>();
    if (recipe.withSortingOrder) tile->AddComponent<IsometricSortingOrder>();
    tile->AddComponent<RegularCollider>();
    tile->AddComponent<engine::BoxCollider>()->setSize(recipe.size);
    for (Iso2DObject::Type face : recipe.faces) AddSprite(tile.get(), face, TypeName(face), recipe.faceSprite);
    Release(tile, bulk != nullptr ? bulk->gameObject() : nullptr);
    return component;
  }

  // A prop on the tile: a child collider group (RegularCollider + BoxCollider)
  // whose children carry the sprites.
  static engine::GameObject* AddAttachment(IsoTile* tile, const std::string& name = "Prop",
                                           std::vector<Iso2DObject::Type> sprites = {Iso2DObject::Type::Obstacle},
                                           const engine::Vector3& size = {0.5f, 0.5f, 0.5f},
                                           const engine::Vector3& localPosition = {0.0f, 0.75f, 0.0f}) {
    engine::Ref<engine::GameObject> group = engine::GameObject::CreateDetached(name);
    group->transform()->setLocalPosition(localPosition);
    group->AddComponent<RegularCollider>();
    group->AddComponent<engine::BoxCollider>()->setSize(size);
    int index = 0;
    for (Iso2DObject::Type type : sprites) AddSprite(group.get(), type, name + "_" + std::to_string(index++));
    Release(group, tile->gameObject());
    return group.get();
  }

  // A sprite object under `parent`: Iso2DObject of `type` + SpriteRenderer.
  static Iso2DObject* AddSprite(engine::GameObject* parent, Iso2DObject::Type type, const std::string& name,
                                engine::Ref<engine::Sprite> sprite = nullptr) {
    engine::Ref<engine::GameObject> object = engine::GameObject::CreateDetached(name);
    Iso2DObject* iso = object->AddComponent<Iso2DObject>();
    iso->_Type = type;
    object->AddComponent<engine::SpriteRenderer>()->setSprite(std::move(sprite));
    Release(object, parent);
    return iso;
  }

  // A small opaque sprite (4 x 4 texels, bottom-centre pivot) named `name`.
  static engine::Ref<engine::Sprite> MakeSprite(const std::string& name) {
    engine::Ref<engine::Texture2D> texture = engine::MakeRef<engine::Texture2D>(4, 4);
    texture->setName(name);
    engine::Ref<engine::Sprite> sprite =
        engine::Sprite::Create(texture, engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.0f), 4.0f);
    sprite->setName(name);
    return sprite;
  }

  static std::string TypeName(Iso2DObject::Type type) {
    switch (type) {
      case Iso2DObject::Type::Overlay: return "Overlay";
      case Iso2DObject::Type::Obstacle: return "Obstacle";
      case Iso2DObject::Type::Side_Union: return "Side_Union";
      case Iso2DObject::Type::Side_X: return "Side_X";
      case Iso2DObject::Type::Side_Y: return "Side_Y";
      case Iso2DObject::Type::Side_Z: return "Side_Z";
      case Iso2DObject::Type::Through: return "Through";
    }
    return "Sprite";
  }

  // The local position (under the bulk) that grid coordinates stand for.
  static engine::Vector3 LocalPositionOf(IsoTileBulk* bulk, const engine::Vector3& coordinates) {
    GridCoordinates* c = bulk != nullptr ? bulk->coordinates() : nullptr;
    return c != nullptr ? c->CoordinatesToPosition(coordinates, false)
                        : engine::Vector3::Scale(coordinates, {1.0f, 0.33333334f, 1.0f});
  }

  // The side sprite of a tile's top face (Side_Y) or union face.
  static engine::Sprite* TopSprite(IsoTile* tile) {
    Iso2DObject* top = tile->GetSideObject(Iso2DObject::Type::Side_Y);
    if (top == nullptr) top = tile->GetSideObject(Iso2DObject::Type::Side_Union);
    return top != nullptr && top->sprr() != nullptr ? top->sprr()->sprite() : nullptr;
  }

  // Loads a JSON scene document's roots into the active scene (hooks run).
  // Assets referenced as {"asset": "name"} come from `assets`; on failure
  // `error` says why.
  static bool LoadScene(std::string_view json, FixtureAssets* assets = nullptr, std::string* error = nullptr) {
    EnsureWorldTypesRegistered();
    std::string message;
    engine::DocumentLoader loader(engine::TypeRegistry::Global(), assets);
    const bool ok = loader.LoadScene("fixture", json, engine::SceneManager::GetActiveScene(), &message);
    if (error != nullptr) *error = message;
    return ok;
  }

  // The tile whose object has this name in the loaded scenes (active or not).
  static IsoTile* TileNamed(std::string_view name) {
    for (IsoTile* tile : engine::Object::FindObjectsOfType<IsoTile>(true))
      if (tile->gameObject()->name() == name) return tile;
    return nullptr;
  }

 private:
  static void Release(const engine::Ref<engine::GameObject>& object, engine::GameObject* parent) {
    if (parent != nullptr)
      object->transform()->SetParent(parent->transform(), false);
    else
      engine::SceneManager::Adopt(object.get(), engine::SceneManager::GetActiveScene());
  }
};

}  // namespace Velmora::Isometric::test
