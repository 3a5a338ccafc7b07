/*
 * Gives the sprites of one collider group their drawing orders and keeps them current as the group
 * moves or its hierarchy changes. A transform notice only queues the group; the scheduler later
 * calls RefreshAfterMove, which sorts if the stamp is out of date. Parent and child changes drop
 * the affected cache and sort at once. The order comes from an active sorting basis or else from
 * the centre of the bounds, and is passed along the sprites in child order.
 */
#include "host/isometric/colliders/RegularCollider.h"

#include <algorithm>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "host/isometric/colliders/ColliderHelper.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/isometric/sorting/SortingScheduler.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

using engine::Vector2;
using engine::Vector3;

namespace {

float RandomRange(float a, float b) {
  static std::mt19937 generator{std::random_device{}()};
  // The distribution needs its lower bound first, so the ends are put in order; a negative half
  // extent therefore works too.
  return std::uniform_real_distribution<float>(std::min(a, b), std::max(a, b))(generator);
}

// Lets Iso2Ds return a reference when it has nothing to cache.
const RegularCollider::SpriteList& NoSprites() {
  static const RegularCollider::SpriteList none;
  return none;
}

}  // namespace

RegularCollider::RegularCollider() = default;
RegularCollider::~RegularCollider() = default;

void RegularCollider::OnDeath() {
  StopFrameWork();
  _iso2DsCash.reset();
  _tile = nullptr;
  _ISOBasis = nullptr;
  SubColliderHelper::OnDeath();
}

void RegularCollider::OnEnable() {
  if (_iso2DsCash.has_value() && _iso2DsCash->empty()) _iso2DsCash.reset();
  Listen(transform());
  // Sorted once after enabling: the group may have moved while it was off.
  SortingScheduler::Instance().QueueMoved(*this);
}

void RegularCollider::OnDisable() { StopFrameWork(); }

void RegularCollider::StopFrameWork() {
  // Unlinking also drops a move that is already queued, so a disabled or dying group is not sorted
  // later by the scheduler.
  StopListening();
  movedLink_.Unlink();
}

void RegularCollider::OnTransformChanged() { SortingScheduler::Instance().QueueMoved(*this); }

void RegularCollider::RefreshAfterMove() {
  AcknowledgeNotice();
  // A prop moved on its own re-sorts without its tile; a group its sorting
  // component has just sorted is up to date already.
  if (sortedStamp_ != engine::Transform::latestChangeStamp()) Update_SortingOrder(false);
  transform()->setHasChanged(false);
}

void RegularCollider::OnTransformParentChanged() {
  // The new parent may belong to another tile, so the next Tile() call must search again.
  _tile = nullptr;
  Update_SortingOrder(false);
}

void RegularCollider::OnTransformChildrenChanged() {
  _iso2DsCash.reset();
  Update_SortingOrder(false);
}

// The reference may point into the cache, so it must not be kept past a change of children.
// Children without a sprite keep a null entry, which callers must test.
const RegularCollider::SpriteList& RegularCollider::Iso2Ds() {
  if (_iso2DsCash.has_value()) return *_iso2DsCash;
  engine::Transform* t = transform();
  if (t == nullptr) return NoSprites();
  SpriteList sprites;
  bool any = false;
  sprites.reserve(static_cast<std::size_t>(t->childCount()));
  for (int i = 0; i < t->childCount(); ++i) {
    Iso2DObject* sprite = t->GetChild(i)->GetComponent<Iso2DObject>();
    any = any || sprite != nullptr;
    sprites.emplace_back(sprite);
  }
  // Nothing to cache: children may gain sprites later.
  if (!any) return NoSprites();
  _iso2DsCash = std::move(sprites);
  return *_iso2DsCash;
}

IsoTile* RegularCollider::Tile() {
  // The cached tile can be destroyed while this group lives on, so liveness is checked instead of
  // null alone.
  if (!_tile.IsAlive()) _tile = GetComponentInParent<IsoTile>(true);
  return _tile.get();
}

RegularCollider* RegularCollider::ParentRC() const {
  engine::Transform* t = transform();
  engine::Transform* parent = t != nullptr ? t->parent() : nullptr;
  return parent != nullptr ? parent->GetComponent<RegularCollider>() : nullptr;
}

ISOBasis* RegularCollider::GetISOBasis() {
  if (_ISOBasis.IsAlive()) return _ISOBasis.get();
  // A basis found here is not stored, so CalcSortingOrder, which reads only _ISOBasis, does not
  // use it.
  return GetComponent<ISOBasis>();
}

ISOBasis* RegularCollider::SetUp(ISOBasis* basis) {
  _ISOBasis = basis != nullptr ? basis : gameObject()->AddComponent<ISOBasis>();
  Update_SortingOrder(true);
  return _ISOBasis.get();
}

void RegularCollider::Remove() {
  // Only the reference is dropped; the component stays on its object, and sorting falls back to
  // the bounds' centre.
  _ISOBasis = nullptr;
  Update_SortingOrder(true);
}

engine::Bounds RegularCollider::GetBounds() {
  if (engine::BoxCollider* box = BC()) return ColliderHelper::GetStatelessBounds(box);
  // Without a box or a tile with coordinates, the size stays 1 by 1 by 1.
  Vector3 size = Vector3::one();
  if (IsoTile* tile = Tile()) {
    if (GridCoordinates* coordinates = tile->coordinates()) size = coordinates->TileSize();
  }
  return engine::Bounds(transform()->position(), size);
}

int RegularCollider::CalcSortingOrder(bool bWithBasis) {
  if (bWithBasis && _ISOBasis.IsAlive() && _ISOBasis->bActivated) return _ISOBasis->CalcSortingOrder();
  return IsometricSortingOrderUtility::IsometricSortingOrder(GetBounds().center());
}

void RegularCollider::Update_SortingOrder(bool bChildRC) {
  // Leaves before the stamp is written, so a skipped sort is not recorded as done.
  if (IsoMap::isNormalSOMode()) return;
  const SpriteList& sprites = Iso2Ds();
  if (!sprites.empty()) {
    int order = CalcSortingOrder(true);
    // Each sprite chain takes the orders after the previous one's.
    for (const engine::Ref<Iso2DObject>& sprite : sprites) {
      // The return value is the next free order: if the group starts at 120 and the first sprite
      // answers 123, the second starts at 123.
      if (sprite.IsAlive()) order = sprite->Update_SortingOrder(order, false);
    }
  }
  // Taken after the sprites are updated, so transform changes made while sorting do not count as
  // newer.
  sortedStamp_ = engine::Transform::latestChangeStamp();
  if (!bChildRC) return;
  std::vector<RegularCollider*> groups;
  gameObject()->GetComponentsInChildren(groups, true);
  for (RegularCollider* group : groups) {
    // The collected list can include this group; without the test the call would recurse forever.
    if (group != this) group->Update_SortingOrder(true);
  }
}

bool RegularCollider::IsOnGroundObject() {
  // A basis in use decides first, then the tile's own body answers false, and otherwise the first
  // direct child decides. If that child has no sprite the answer is false.
  if (_ISOBasis.IsAlive()) return _ISOBasis->isOnGroundObject;
  IsoTile* tile = Tile();
  if (tile != nullptr && tile->gameObject() == gameObject()) return false;
  const SpriteList& sprites = Iso2Ds();
  return !sprites.empty() && sprites.front().IsAlive() && sprites.front()->IsColliderAttachment();
}

void RegularCollider::Randomize() { Randomize(Vector2(0.45f, 0.45f), Vector2(0.8f, 1.2f), 0); }

void RegularCollider::Randomize(const Vector2& vHalfExtents_LocalPositionXZ, const Vector2& vMinMax_LocalScale,
                                int /*iMaxTryCount: the copy operation retries*/) {
  engine::Transform* t = transform();
  const Vector2& h = vHalfExtents_LocalPositionXZ;
  t->setLocalPosition(Vector3(RandomRange(-h.x, h.x), t->localPosition().y, RandomRange(-h.y, h.y)));
  // The factor multiplies the current scale, so drawing 1.2 twice gives 1.44, whereas the position
  // above is replaced.
  t->setLocalScale(t->localScale() * RandomRange(vMinMax_LocalScale.x, vMinMax_LocalScale.y));
}

}  // namespace Velmora::Isometric
