#pragma once

#include "engine/core/ISystem.h"
#include "engine/core/IntrusiveList.h"

namespace Velmora::Isometric {

class IsometricSortingOrder;
class RegularCollider;

// The depth sorting's frame work, in place of a per-frame hook on every
// sorted object: sorting components and collider groups listen to their
// transforms and join a dirty list when they move; sorting components with
// particle systems (or corrupted child caches) stay on a watch list. After
// each frame's updates (FramePhase::AfterUpdate, auto mode only) the moved
// ones re-sort and the watched ones check their particle systems, so a frame
// where nothing moved costs nothing per object. In normal mode the lists are
// kept for when auto mode returns.
class SortingScheduler final : public engine::ISystem {
 public:
  static SortingScheduler& Instance();

  void QueueMoved(IsometricSortingOrder& order);
  void QueueMoved(RegularCollider& group);
  void Watch(IsometricSortingOrder& order);

  void Tick(engine::FramePhase phase) override;

 private:
  SortingScheduler();

  void RefreshMovedOrders();
  void RefreshMovedGroups();
  void RefreshWatchedOrders();

  engine::IntrusiveList<IsometricSortingOrder> movedOrders_;
  engine::IntrusiveList<RegularCollider> movedGroups_;
  engine::IntrusiveList<IsometricSortingOrder> watchedOrders_;
};

}  // namespace Velmora::Isometric
