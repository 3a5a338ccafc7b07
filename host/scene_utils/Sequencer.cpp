/*
 * Turns a clock into a position inside the looped sequence on each Update, finds the entry there
 * and shows it on the targets when the index has changed.
 */
#include "host/scene_utils/Sequencer.h"

#include <cmath>

#include "engine/core/Time.h"

namespace Velmora::Util {

void Sequencer::Update() {
  if (!bUseGlobalTime) fLocalTime += engine::Time::deltaTime();
  if (!SS) return;
  if (!totalComputed_) {
    _fTotalTime = SS->TotalTime();
    totalComputed_ = true;
  }
  if (!(_fTotalTime > 0.0f)) return;  // nothing to loop over
  const double now = bUseGlobalTime ? engine::Time::timeAsDouble() : static_cast<double>(fLocalTime);
  double t = std::fmod(now, static_cast<double>(_fTotalTime));
  const int count = static_cast<int>(SS->sequence.size());
  for (int index = 0; index < count; ++index) {
    const auto& entry = SS->sequence[static_cast<std::size_t>(index)];
    // With times 1 and 2 and now at 4.5, t starts at 1.5, then falls to 0.5 and -1.5, which picks
    // index 1.
    t -= entry ? entry->time : 0.0f;
    if (t > 0.0) continue;
    if (index == _iLastIndex) return;
    for (const auto& target : targets) SS->Do(target.get(), index);
    _iLastIndex = index;
    return;
  }
}

}  // namespace Velmora::Util
