/*
 * Answers questions about one sprite of a tile: which tile and collider group it belongs to,
 * whether it is a face or an attachment, where it would stand without its depth shift, and which
 * object goes when it is removed. The tile and the group are found by searching upwards and kept
 * in _tile and _rc, and the classifying methods compare the objects those two sit on. The depth
 * shift is part of the transform's position, so fDepthFudge and the position must change together,
 * through setFDepthFudge.
 */
#include "host/isometric/tiles/Iso2DObject.h"

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/colliders/SubColliderHelper.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsometricUtility.h"

namespace Velmora::Isometric {

// Defined here because the header only forward-declares IsoTile and RegularCollider while holding
// Refs to them; this is where both types are complete.
Iso2DObject::Iso2DObject() = default;
Iso2DObject::~Iso2DObject() = default;

namespace {

// The object names from the root down to the object, each followed by " : ".
std::string PathOf(const engine::GameObject& go) {
  // The walk runs from the object up to the root, so the names are joined in reverse: Top below
  // Tile below Map gives "Map : Tile : Top : ".
  std::vector<const engine::GameObject*> chain;
  for (const engine::Transform* t = go.transform(); t != nullptr; t = t->parent()) chain.push_back(t->gameObject());
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (*it)->name() + " : ";
  return path;
}

bool WholePathActive(const engine::GameObject& go) {
  for (const engine::Transform* t = go.transform(); t != nullptr; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  return true;
}

}  // namespace

IsoTile* Iso2DObject::Tile() {
  // Inactive objects stay silent, since a switched-off sprite may lack a tile for good reason. A
  // failed search leaves the cache empty, so the next call searches and warns again.
  if (TileQuietly() == nullptr && gameObject() != nullptr && WholePathActive(*gameObject())) {
    const std::string path = PathOf(*gameObject());
    engine::Debug::LogWarning("There is Iso2D Object without Sprite.\nCheck this Object : " + path);
    engine::Debug::LogWarning("Iso2DObject Must be a descendant of RegularCollider\n" + path);
  }
  return _tile.get();
}

RegularCollider* Iso2DObject::RC() {
  // A living cached group is returned without a new search, so the cache must be cleared by hand
  // if the sprite moves below another group.
  if (!_rc.IsAlive()) _rc = IsometricUtility::FindComponentInParent<RegularCollider>(gameObject());
  return _rc.get();
}

SubColliderHelper* Iso2DObject::SC() const {
  return IsometricUtility::FindComponentInParent<SubColliderHelper>(gameObject());
}

// Takes the old shift out and puts the new one in, both at the same angle. The field is written
// last because the old value is still needed for the difference. Without a transform only the
// value changes.
void Iso2DObject::setFDepthFudge(float fudge) {
  if (fudge == fDepthFudge) return;
  const engine::Vector2 angle = IsometricAngle();
  engine::Transform* t = transform();
  if (t != nullptr)
    t->setPosition(t->position() + IsoMap::vDepthFudge(fudge, angle) - IsoMap::vDepthFudge(fDepthFudge, angle));
  fDepthFudge = fudge;
}

// The map's angle wins. Without a map a face uses its own rotation, while other sprites borrow
// that of the tile's first face in hierarchy order, or their own if the tile has none.
engine::Vector2 Iso2DObject::IsometricAngle() {
  if (IsoMap* map = IsoMap::Map()) return map->TileAngle;
  engine::Transform* source = transform();
  if (!IsSideOfTile()) {
    if (IsoTile* tile = TileQuietly()) {
      static constexpr Type kSides[] = {Type::Side_Union, Type::Side_X, Type::Side_Y, Type::Side_Z};
      std::vector<Iso2DObject*> sides;
      tile->GetSideObjects(kSides, sides);
      if (!sides.empty()) source = sides.front()->transform();
    }
  }
  if (source == nullptr) return IsoMap::DefaultTileAngle;
  const engine::Vector3 euler = source->localEulerAngles();
  return {euler.x, euler.y};
}

engine::Vector3 Iso2DObject::GetPosition_WithoutFudge() {
  const engine::Vector3 position = transform() != nullptr ? transform()->position() : engine::Vector3::zero();
  return position - IsoMap::vDepthFudge(fDepthFudge, IsometricAngle());
}

bool Iso2DObject::IsSideOfTile() const noexcept {
  return _Type == Type::Side_Union || _Type == Type::Side_X || _Type == Type::Side_Y || _Type == Type::Side_Z;
}

bool Iso2DObject::IsXYZSide() const noexcept {
  return _Type == Type::Side_X || _Type == Type::Side_Y || _Type == Type::Side_Z;
}

IsoTile* Iso2DObject::TileQuietly() {
  if (!_tile.IsAlive()) _tile = IsometricUtility::FindComponentInParent<IsoTile>(gameObject());
  return _tile.get();
}

bool Iso2DObject::IsTileRCAttachment() {
  RegularCollider* rc = RC();
  IsoTile* tile = rc != nullptr ? TileQuietly() : nullptr;
  return tile != nullptr && rc->gameObject() == tile->gameObject();
}

// A sprite that has a group but no tile above it counts as an attachment too.
bool Iso2DObject::IsColliderAttachment() {
  if (IsSideOfTile()) return false;
  RegularCollider* rc = RC();
  if (rc == nullptr) return false;
  IsoTile* tile = TileQuietly();
  return tile == nullptr || rc->gameObject() != tile->gameObject();
}

bool Iso2DObject::IsAttachment() { return IsColliderAttachment() || _Type == Type::Overlay; }

// In the tile's own body just the sprite's object goes, so the tile survives. In a separate group
// the whole group goes, unless bJustDoIt is false and another living sprite shares it: with two
// sprites, removing one leaves the group standing.
engine::GameObject* Iso2DObject::GetDestoryParentObject(bool bJustDoIt) {
  RegularCollider* rc = RC();
  if (rc == nullptr) {
    SubColliderHelper* sc = SC();
    return sc != nullptr ? sc->gameObject() : gameObject();
  }
  if (IsTileRCAttachment()) return gameObject();
  if (!bJustDoIt) {
    for (const engine::Ref<Iso2DObject>& other : rc->Iso2Ds())
      if (other.IsAlive() && other.get() != this) return gameObject();
  }
  return rc->gameObject();
}

bool Iso2DObject::DestoryObject(bool /*bCanUndo*/, bool bJustDoIt) {
  if (engine::GameObject* go = GetDestoryParentObject(bJustDoIt)) engine::Object::Destroy(go);
  return true;
}

bool Iso2DObject::ChangeSprite(engine::Ref<engine::Sprite> newSprite, bool /*bKeepChildLoosyScale*/,
                               bool /*bRecordForUndo*/, std::string_view /*undoName*/) {
  // Sprites carry no scale of their own here, so children keep their lossy scale anyway.
  engine::SpriteRenderer* renderer = sprr();
  // Compared before the move below empties newSprite.
  if (renderer == nullptr || renderer->sprite() == newSprite.get()) return false;
  renderer->setSprite(std::move(newSprite));
  return true;
}

void Iso2DObject::OnDeath() {
  _tile = nullptr;
  _rc = nullptr;
  Iso2DBase::OnDeath();
}

}  // namespace Velmora::Isometric
