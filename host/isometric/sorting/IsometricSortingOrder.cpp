/*
 * Keeps the sorting orders of what is drawn below one object in line with where it stands. A
 * transform change only queues the component; RefreshAfterMove then re-sorts and tells the
 * listeners, while a change of children rebuilds the child caches first. One walk of the tree
 * fills those caches, and bCorrupted puts off the next walk until something reads them. Particle
 * renderers have a pass of their own, which compares positions, because they can move without this
 * object moving.
 */
#include "host/isometric/sorting/IsometricSortingOrder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeIds.h"
#include "engine/render/Renderer.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/isometric/sorting/SortingScheduler.h"
#include "host/isometric/tiles/Iso2DObject.h"

namespace Velmora::Isometric {

namespace {

// The movement component lives in another folder that may not be linked
// into every binary, so it is found by its registered class name.
engine::TypeId MovementTypeId() {
  // Stays kNoType while the class is not registered, so the search is repeated on each call until
  // it succeeds; after that the id is kept.
  static engine::TypeId id = engine::kNoType;
  if (id == engine::kNoType) id = engine::TypeIds::Find("IsometricMovement");
  return id;
}

}  // namespace

IsometricSortingOrder::~IsometricSortingOrder() = default;

// ---- lifecycle -------------------------------------------------------------

void IsometricSortingOrder::FullRefresh() {
  SettleMove();
  // Forced, because the two passes after it rebuild the caches only when bCorrupted is set.
  update_Child(true);
  update_SortingOrder(true);
  update_particleSortingOrder(true);
}

void IsometricSortingOrder::SettleMove() {
  // Taken as seen before the sort reads the pose, so a move made while
  // sorting (by a callback) is told again.
  AcknowledgeNotice();
  movedLink_.Unlink();
}

void IsometricSortingOrder::OnEnable() {
  // Must come before the refresh: rebuilding the caches ends in UpdateWatch, which asks for
  // watching only while a transform is being listened to.
  Listen(transform());
  FullRefresh();
}

void IsometricSortingOrder::OnDisable() { StopFrameWork(); }

void IsometricSortingOrder::OnDeath() {
  StopFrameWork();
  Behaviour::OnDeath();
}

// Shared by disabling and death. The caches are left as they are, since OnEnable listens again and
// its full refresh rebuilds them and the watch.
void IsometricSortingOrder::StopFrameWork() {
  StopListening();
  movedLink_.Unlink();
  watchLink_.Unlink();
}

void IsometricSortingOrder::OnTransformChildrenChanged() { FullRefresh(); }

// A new parent changes this object's place but not what hangs below it, so the child caches are
// kept unless already marked stale.
void IsometricSortingOrder::OnTransformParentChanged() {
  SettleMove();
  update_SortingOrder(true);
  update_particleSortingOrder(true);
}

void IsometricSortingOrder::OnTransformChanged() { SortingScheduler::Instance().QueueMoved(*this); }

void IsometricSortingOrder::RefreshAfterMove() {
  SettleMove();
  Update_Transform_SortingOrder();
}

void IsometricSortingOrder::WatchParticles() {
  update_Child(false);
  ParticlePass(false);
}

// Marking is cheap and the walk waits for the next update_Child. Watching a marked component lets
// WatchParticles do that rebuild even if nobody reads a list.
void IsometricSortingOrder::Corrupt_Child(bool bFlag) {
  bCorrupted = bFlag;
  UpdateWatch();
}

void IsometricSortingOrder::UpdateWatch() {
  const bool onDuty = listenedTransform() != nullptr;
  if (onDuty && (bCorrupted || !_particleSystemRendererList.empty())) {
    SortingScheduler::Instance().Watch(*this);
  } else {
    watchLink_.Unlink();
  }
}

// ---- child caches ----------------------------------------------------------

void IsometricSortingOrder::RebuildChildCaches() {
  _particleSystemRendererList.clear();
  _particleLastPositionList.clear();
  _regularColliderList.clear();
  _dependentList.clear();
  _iOverrideSOList.clear();
  gameObject()->VisitTree(true, [this](engine::GameObject& object) {
    for (int i = 0, n = object.componentCount(); i < n; ++i) {
      engine::Component* c = object.GetComponentAt(i);
      if (c->Is<engine::ParticleSystemRenderer>()) {
        _particleSystemRendererList.emplace_back(static_cast<engine::ParticleSystemRenderer*>(c));
        // Both particle lists must grow together: ParticlePass reads the renderer and its last
        // position by the same index.
        _particleLastPositionList.push_back(engine::Vector3::zero());
      } else if (c->Is<RegularCollider>()) {
        _regularColliderList.emplace_back(static_cast<RegularCollider*>(c));
      } else if (c->Is<engine::SpriteRenderer>()) {
        // Sprites inside a collider group are sorted by their group.
        auto* sprite = object.GetComponent<Iso2DObject>();
        if (sprite == nullptr || sprite->RC() == nullptr)
          _dependentList.emplace_back(static_cast<engine::SpriteRenderer*>(c));
      }
      // Interfaces are not engine classes, so only a cross-cast finds them;
      // this runs on hierarchy changes only.
      if (auto* over = dynamic_cast<IOverrideSortingOrder*>(c)) _iOverrideSOList.push_back({c, over});
    }
  });
}

void IsometricSortingOrder::update_Child(bool bJustDoIt) {
  if (!bJustDoIt && !bCorrupted) return;
  RebuildChildCaches();
  // Cleared before UpdateWatch reads it; otherwise an object without particles would stay watched
  // after its rebuild.
  bCorrupted = false;
  UpdateWatch();
}

// This and the three accessors below refresh stale caches before answering. The reference is to
// the live list, which a later rebuild clears and refills, so do not hold an iterator across code
// that may rebuild.
const std::vector<IsometricSortingOrder::Entry<IOverrideSortingOrder>>& IsometricSortingOrder::IOverrideSOList() {
  update_Child(false);
  return _iOverrideSOList;
}

const std::vector<engine::Ref<engine::SpriteRenderer>>& IsometricSortingOrder::DependentList() {
  update_Child(false);
  return _dependentList;
}

const std::vector<engine::Ref<engine::ParticleSystemRenderer>>& IsometricSortingOrder::ParticleSystemRendererList() {
  update_Child(false);
  return _particleSystemRendererList;
}

const IsometricSortingOrder::GroupList& IsometricSortingOrder::RegularColliderList() {
  update_Child(false);
  return _regularColliderList;
}

// ---- passes ----------------------------------------------------------------

void IsometricSortingOrder::update_SortingOrder(bool /*bJustDoIt*/) {
  // Without a map nothing is touched, not even the last recorded order.
  if (IsoMap::Map() == nullptr) return;
  const bool autoMode = IsoMap::isAutoISOMode();
  // In normal mode this default stays as the recorded order, and the loose sprites and overrides
  // keep the orders they have.
  iLastSortingOrder = Default_LastSortingOrder;
  bLastISOMode = autoMode;
  if (autoMode) iLastSortingOrder = CalcSortingOrder(true);
  update_Child(false);
  if (autoMode) {
    int order = iLastSortingOrder;
    for (const auto& sprite : _dependentList) {
      if (sprite.IsAlive()) sprite->setSortingOrder(order);
      // Counts destroyed sprites too, so the others keep their places: from 40, three sprites take
      // 40, 41 and 42, and if the second dies the third still takes 42. Overrides all take 40.
      ++order;
    }
    for (const auto& over : _iOverrideSOList) {
      if (over.owner.IsAlive()) over.target->setSortingOrder(iLastSortingOrder);
    }
  }
  // Runs in both modes, as the sprites of a group were left out of the loose list.
  for (const auto& group : _regularColliderList) {
    if (group.IsAlive()) group->Update_SortingOrder(false);
  }
}

void IsometricSortingOrder::update_particleSortingOrder(bool bJustDoIt) {
  if (!IsoMap::isAutoISOMode()) return;
  update_Child(false);
  ParticlePass(bJustDoIt);
}

void IsometricSortingOrder::ParticlePass(bool bJustDoIt) {
  // Added on top of the order of the particle's own position: with adds of 5 and 1, a position
  // order of 200 becomes 206.
  const int add = _iExternAdd + iParticleSortingAdd;
  for (std::size_t i = 0; i < _particleSystemRendererList.size(); ++i) {
    const auto& renderer = _particleSystemRendererList[i];
    if (!renderer.IsAlive()) continue;
    engine::Transform* t = renderer->transform();
    const engine::Vector3 p = t->position();
    // An unforced pass costs one comparison for a particle renderer that has not moved.
    if (!bJustDoIt && p == _particleLastPositionList[i]) continue;
    _particleLastPositionList[i] = p;
    renderer->setSortingOrder(add + IsometricSortingOrderUtility::IsometricSortingOrder(t));
  }
}

void IsometricSortingOrder::Update_SortingOrder(bool bJustDoIt) {
  update_SortingOrder(bJustDoIt);
  update_particleSortingOrder(bJustDoIt);
}

void IsometricSortingOrder::Update_Transform_SortingOrder() {
  update_SortingOrder(false);
  // By index: a callback may unregister itself while being told.
  for (std::size_t i = 0; i < _updateCallBack.size(); ++i) {
    // Copied, because a callback that adds or removes listeners changes the list while this entry
    // is in use.
    const Entry<IUpdateSortingOrder> entry = _updateCallBack[i];
    if (entry.owner.IsAlive()) entry.target->UpdateSortingOrder();
  }
  transform()->setHasChanged(false);
}

// Takes an order given from outside instead of computing one. With 7, three loose sprites get 7, 8
// and 9 in auto mode; in normal mode they and the particle renderers all get 7. Collider groups
// are not told in either mode.
void IsometricSortingOrder::Reset_SortingOrder(int iNewSortingOrder, bool /*bUndoable*/) {
  iLastSortingOrder = iNewSortingOrder;
  update_Child(false);
  if (IsoMap::isAutoISOMode()) {
    int order = iNewSortingOrder;
    for (const auto& sprite : _dependentList) {
      if (sprite.IsAlive()) sprite->setSortingOrder(order);
      ++order;
    }
  } else {
    for (const auto& sprite : _dependentList) {
      if (sprite.IsAlive()) sprite->setSortingOrder(iNewSortingOrder);
    }
    for (const auto& renderer : _particleSystemRendererList) {
      if (renderer.IsAlive()) renderer->setSortingOrder(iNewSortingOrder);
    }
  }
  for (const auto& over : _iOverrideSOList) {
    if (over.owner.IsAlive()) over.target->setSortingOrder(iNewSortingOrder);
  }
}

// ---- callbacks -------------------------------------------------------------

void IsometricSortingOrder::AddUpdateCallBack(IUpdateSortingOrder* add) {
  if (add == nullptr) return;
  const bool present = std::any_of(_updateCallBack.begin(), _updateCallBack.end(),
                                   [add](const Entry<IUpdateSortingOrder>& e) { return e.target == add; });
  if (present) return;
  // Held by reference so a destroyed listener is skipped rather than called.
  auto* owner = dynamic_cast<engine::Object*>(add);
  // A listener that is not an engine object could not be checked for being alive, so it is not
  // registered.
  if (owner == nullptr) return;
  _updateCallBack.push_back({owner, add});
}

void IsometricSortingOrder::RemoveUpdateCallBack(IUpdateSortingOrder* remove) {
  auto it = std::find_if(_updateCallBack.begin(), _updateCallBack.end(),
                         [remove](const Entry<IUpdateSortingOrder>& e) { return e.target == remove; });
  if (it != _updateCallBack.end()) _updateCallBack.erase(it);
}

// ---- basis -----------------------------------------------------------------

ISOBasis* IsometricSortingOrder::GetISOBasis() {
  // A basis found on the object is returned but not stored; CalcSortingOrder and IsOnGroundObject
  // go by the assigned one alone.
  if (_ISOBasis.IsAlive()) return _ISOBasis.get();
  return GetComponent<ISOBasis>();
}

ISOBasis* IsometricSortingOrder::SetUp(ISOBasis* basis) {
  if (basis == nullptr) basis = gameObject()->AddComponent<ISOBasis>();
  _ISOBasis = basis;
  // Sorted at once, and only after the assignment, because CalcSortingOrder reads _ISOBasis.
  update_SortingOrder(true);
  update_particleSortingOrder(true);
  return _ISOBasis.get();
}

void IsometricSortingOrder::Remove() {
  // Drops the reference only; the basis component stays on the object, and the order comes from
  // the object's own position again.
  _ISOBasis = nullptr;
  update_SortingOrder(true);
  update_particleSortingOrder(true);
}

int IsometricSortingOrder::CalcSortingOrder(bool bWithBasis) {
  // An active basis replaces the whole calculation, so _iExternAdd is not added here. Passing
  // false skips the basis.
  if (bWithBasis && _ISOBasis.IsAlive() && _ISOBasis->bActivated) return _ISOBasis->CalcSortingOrder();
  return IsometricSortingOrderUtility::IsometricSortingOrder(transform()) + _iExternAdd;
}

engine::Bounds IsometricSortingOrder::GetBounds() {
  bool any = false;
  engine::Bounds result;
  // Walked in place (no list) because a basis asks for this on every move.
  gameObject()->VisitTree(false, [&](engine::GameObject& object) {
    for (int i = 0, n = object.componentCount(); i < n; ++i) {
      engine::Component* c = object.GetComponentAt(i);
      if (!c->Is<engine::Renderer>()) continue;
      const engine::Bounds b = static_cast<engine::Renderer*>(c)->bounds();
      if (any) {
        result.Encapsulate(b);
      } else {
        // The first renderer's box replaces the default one, so the union holds nothing but
        // renderer bounds.
        result = b;
        any = true;
      }
    }
  });
  if (any) return result;
  // With no renderer below, the answer is a box of one tile at the object's position, or of size
  // (1, 1, 1) without a map or a grid on it.
  engine::Vector3 size = engine::Vector3::one();
  if (IsoMap* map = IsoMap::Map()) {
    if (Grid* grid = map->gGrid()) size = grid->TileSize();
  }
  return engine::Bounds(transform()->position(), size);
}

bool IsometricSortingOrder::IsOnGroundObject() {
  // An assigned basis decides alone, even when the global ground offset is off. Without one, the
  // object counts as standing only if that offset is on and the parent search finds a movement
  // component.
  if (_ISOBasis.IsAlive()) return _ISOBasis->isOnGroundObject;
  if (!IsoMap::isUsingGlobalGroundOffset()) return false;
  const engine::TypeId movement = MovementTypeId();
  return movement != engine::kNoType && gameObject()->GetComponentInParent(movement, true) != nullptr;
}

}  // namespace Velmora::Isometric
