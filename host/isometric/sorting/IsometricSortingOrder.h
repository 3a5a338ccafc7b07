#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/InlineVector.h"
#include "engine/core/IntrusiveList.h"
#include "engine/core/Ref.h"
#include "engine/core/TransformListener.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/sorting/IISOBasis.h"
#include "host/isometric/sorting/IOverrideSortingOrder.h"
#include "host/isometric/sorting/IUpdateSortingOrder.h"

namespace Velmora::Isometric {

class ISOBasis;
class RegularCollider;

// The sorting component of a sorted object (tile, character, prop): computes
// the object's order, gives consecutive orders to its loose sprites, sets
// the order of IOverrideSortingOrder components, lets its collider groups
// sort their own sprites and sorts particle systems by their own position.
//
// What lies below the object is cached and rebuilt only on hierarchy
// changes (or after Corrupt_Child). It has no per-frame hook: while enabled
// it listens to its transform and re-sorts through the SortingScheduler
// after the frame's updates when it moved; only objects with particle
// systems are looked at every frame.
class IsometricSortingOrder : public engine::Behaviour,
                              public IISOBasis,
                              private engine::TransformListener {
  ENGINE_OBJECT(IsometricSortingOrder, engine::Behaviour)

  // Right after the listener base: the move that queues the component
  // writes both, so they share a cache line.
  engine::IntrusiveList<IsometricSortingOrder>::Link movedLink_{this};
  engine::IntrusiveList<IsometricSortingOrder>::Link watchLink_{this};

 public:
  // Marker: no order computed.
  static constexpr int Default_LastSortingOrder = INT_MIN;

  // A component below the object and the interface it offers.
  template <class I>
  struct Entry {
    engine::Ref<engine::Object> owner;
    I* target = nullptr;
  };

  // Held inline: a tile has one group (its body), a prop adds one.
  using GroupList = engine::InlineVector<engine::Ref<RegularCollider>, 2>;

  IsometricSortingOrder() = default;
  ~IsometricSortingOrder() override;

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

  // IISOBasis
  ISOBasis* GetISOBasis() override;
  ISOBasis* SetUp(ISOBasis* basis) override;
  void Remove() override;
  void DestroyISOBasis() override {}
  engine::Bounds GetBounds() override;
  bool IsOnGroundObject() override;
  // The sprite pass, then the particle pass.
  void Update_SortingOrder(bool bJustDoIt) override;
  void Undo_UpdateDepthFudge(float /*fFudge*/, bool /*bNewFudge*/) override {}
  // With bWithBasis and an activated basis: the basis's order (no addend);
  // otherwise the transform's order plus iExternAdd.
  int CalcSortingOrder(bool bWithBasis) override;

  // The sprite pass, the registered callbacks in registration order, then
  // the transform's changed mark is cleared.
  void Update_Transform_SortingOrder();
  void Reset_SortingOrder(int iNewSortingOrder, bool bUndoable);

  void AddUpdateCallBack(IUpdateSortingOrder* add);
  void RemoveUpdateCallBack(IUpdateSortingOrder* remove);

  void Corrupt_LastSortingOrder() { iLastSortingOrder = Default_LastSortingOrder; }
  bool IsCorrupted_LastSortingOrder() const { return iLastSortingOrder == Default_LastSortingOrder; }
  void Corrupt_Child(bool bFlag);

  int iExternAdd() const { return _iExternAdd; }
  void set_iExternAdd(int value) { _iExternAdd = value; }

  // Cached lists of what lies below the object (refreshed when corrupted).
  const std::vector<Entry<IOverrideSortingOrder>>& IOverrideSOList();
  const std::vector<engine::Ref<engine::SpriteRenderer>>& DependentList();
  const std::vector<engine::Ref<engine::ParticleSystemRenderer>>& ParticleSystemRendererList();
  const GroupList& RegularColliderList();

  bool bLastISOMode = false;
  int iLastSortingOrder = 0;
  int iParticleSortingAdd = 0;
  std::vector<Entry<IOverrideSortingOrder>> _iOverrideSOList;
  std::vector<engine::Ref<engine::SpriteRenderer>> _dependentList;
  std::vector<engine::Vector3> _particleLastPositionList;
  std::vector<engine::Ref<engine::ParticleSystemRenderer>> _particleSystemRendererList;
  bool bCorrupted = false;
  GroupList _regularColliderList;
  std::vector<Entry<IUpdateSortingOrder>> _updateCallBack;
  int _iExternAdd = 0;
  engine::Ref<ISOBasis> _ISOBasis;

  // Internal passes, public for the components that drive them.
  void update_Child(bool bJustDoIt);
  void update_SortingOrder(bool bJustDoIt);
  void update_particleSortingOrder(bool bJustDoIt);

  // Frame work (SortingScheduler, auto mode): the transform moved since the
  // last sort; the particle systems may have moved on their own.
  void RefreshAfterMove();
  void WatchParticles();

 protected:
  void OnDeath() override;

 private:
  friend class SortingScheduler;

  void OnTransformChanged() override;
  void RebuildChildCaches();
  // Sorted where it stands now: a move still pending is taken as done.
  void FullRefresh();
  void SettleMove();
  void StopFrameWork();
  // On the watch list while on duty with particle systems or a corrupted cache.
  void UpdateWatch();
  // The particle pass without the mode check (callers made it).
  void ParticlePass(bool bJustDoIt);

};

}  // namespace Velmora::Isometric
