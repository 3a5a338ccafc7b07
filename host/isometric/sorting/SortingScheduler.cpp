#include "host/isometric/sorting/SortingScheduler.h"

#include "engine/core/Runtime.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"

namespace Velmora::Isometric {

SortingScheduler& SortingScheduler::Instance() {
  // Never destroyed: components may unlink themselves during static destruction.
  static SortingScheduler* scheduler = new SortingScheduler();
  return *scheduler;
}

SortingScheduler::SortingScheduler() { engine::Runtime::AddSystem(this, engine::FramePhase::AfterUpdate); }

void SortingScheduler::QueueMoved(IsometricSortingOrder& order) { movedOrders_.PushBack(order.movedLink_); }

void SortingScheduler::QueueMoved(RegularCollider& group) { movedGroups_.PushBack(group.movedLink_); }

void SortingScheduler::Watch(IsometricSortingOrder& order) { watchedOrders_.PushBack(order.watchLink_); }

void SortingScheduler::Tick(engine::FramePhase /*phase*/) {
  if (!IsoMap::isAutoISOMode()) return;
  // Sorting components first: their pass sorts the groups below them, which
  // then only need their changed mark cleared.
  RefreshMovedOrders();
  RefreshMovedGroups();
  RefreshWatchedOrders();
}

// Each pass takes its list whole: what moves again while the pass runs (a
// callback moving its object) waits for the next frame.
void SortingScheduler::RefreshMovedOrders() {
  engine::IntrusiveList<IsometricSortingOrder> batch;
  movedOrders_.SpliceInto(batch);
  while (IsometricSortingOrder* order = batch.PopFront()) order->RefreshAfterMove();
}

void SortingScheduler::RefreshMovedGroups() {
  engine::IntrusiveList<RegularCollider> batch;
  movedGroups_.SpliceInto(batch);
  while (RegularCollider* group = batch.PopFront()) group->RefreshAfterMove();
}

void SortingScheduler::RefreshWatchedOrders() {
  engine::IntrusiveList<IsometricSortingOrder> batch;
  watchedOrders_.SpliceInto(batch);
  // Back on the list before the check, which may take it off again.
  while (IsometricSortingOrder* order = batch.PopFront()) {
    watchedOrders_.PushBack(order->watchLink_);
    order->WatchParticles();
  }
}

}  // namespace Velmora::Isometric
