#pragma once

#include <optional>
#include <vector>

#include "engine/core/InlineVector.h"
#include "engine/core/IntrusiveList.h"
#include "engine/core/Ref.h"
#include "engine/core/TransformListener.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "host/isometric/colliders/SubColliderHelper.h"
#include "host/isometric/sorting/IISOBasis.h"

namespace Velmora::Isometric {

class ISOBasis;
class Iso2DObject;
class IsoTile;

// A collider group: a box collider whose direct children carry the sprites
// that draw it. On the tile object it is the tile's body; on any object
// below the tile it is an attachment (a prop). The group sorts its own
// sprites from the centre of its box, so a prop sorts by its own position.
// It has no per-frame hook: while enabled it listens to its transform and
// re-sorts through the SortingScheduler after the frame's updates when it
// moved (and once after being enabled).
class RegularCollider : public SubColliderHelper, public IISOBasis, private engine::TransformListener {
  ENGINE_OBJECT(RegularCollider, SubColliderHelper)

  // Right after the listener base: the move that queues the group and the
  // frame work that checks the stamp touch these with it, one cache line.
  engine::IntrusiveList<RegularCollider>::Link movedLink_{this};
  // Transform::latestChangeStamp() when the sprites were last sorted: equal
  // to the current one means no transform changed since.
  std::uint64_t sortedStamp_ = 0;

 public:
  // Held inline: a tile body draws three faces, a prop one or two.
  using SpriteList = engine::InlineVector<engine::Ref<Iso2DObject>, 4>;

  RegularCollider();
  ~RegularCollider() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

  // The Iso2DObject of each direct child in child order (nullptr for a child
  // without one); empty when no child has one. Cached.
  const SpriteList& Iso2Ds();
  // The tile on this object or above it, cached.
  IsoTile* Tile();
  // The group on the parent object, or nullptr.
  RegularCollider* ParentRC() const;

  // IISOBasis
  ISOBasis* GetISOBasis() override;
  ISOBasis* SetUp(ISOBasis* basis) override;
  void Remove() override;
  void DestroyISOBasis() override {}
  // The box's state-independent bounds, else one tile at the group's position.
  engine::Bounds GetBounds() override;
  bool IsOnGroundObject() override;
  // Gives the sprites consecutive orders from the group's own order; with
  // bChildRC also every group below.
  void Update_SortingOrder(bool bChildRC) override;
  void Undo_UpdateDepthFudge(float /*fFudge*/, bool /*bNewFudge*/) override {}
  int CalcSortingOrder(bool bWithBasis) override;

  // Frame work (SortingScheduler, auto mode): re-sorts the group after a
  // move unless it was sorted since, then clears the transform's changed mark.
  void RefreshAfterMove();

  // Random local x/z within the half extents (height kept) and a random
  // uniform scale factor within [min, max] (compounding).
  void Randomize();
  void Randomize(const engine::Vector2& vHalfExtents_LocalPositionXZ, const engine::Vector2& vMinMax_LocalScale,
                 int iMaxTryCount);

  // Caches; nullopt = not looked up yet.
  std::optional<SpriteList> _iso2DsCash;
  engine::Ref<IsoTile> _tile;
  // Serialised: the sorting basis in use, used directly.
  engine::Ref<ISOBasis> _ISOBasis;

 protected:
  // Drops the cached references (a basis refers back to its targets).
  void OnDeath() override;

 private:
  friend class SortingScheduler;

  void OnTransformChanged() override;
  void StopFrameWork();

};

}  // namespace Velmora::Isometric
