#include "host/isometric/tiles/RetileRound.h"

#include "engine/core/Transform.h"
#include "host/scene_utils/LateUpdateUtil.h"

namespace Velmora::Isometric {

std::uint64_t RetileRound::Current() {
  const std::uint64_t call = Velmora::Util::LateUpdateUtil::CallsStarted();
  const std::uint64_t stamp = engine::Transform::latestChangeStamp();
  // The same call, or the next one of the same step (the previous call was a
  // deferred re-tile too, or lastCall_ would lag behind).
  const bool backToBack = call == lastCall_ || call == lastCall_ + 1;
  if (!coalescing_ || !backToBack || stamp != lastStamp_ || tileChanges_ != lastTileChanges_) ++round_;
  lastCall_ = call;
  lastStamp_ = stamp;
  lastTileChanges_ = tileChanges_;
  return round_;
}

}  // namespace Velmora::Isometric
