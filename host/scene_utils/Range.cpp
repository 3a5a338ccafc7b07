/*
 * Draws, clamps and rescales values over the interval from Min to Max.
 */
#include "host/scene_utils/Range.h"

#include "engine/math/Mathf.h"
#include "host/scene_utils/UniformRandom.h"

namespace Velmora::RandomDesigner {

float Range::GetRandomValue() const { return Util::UniformRandom(Min, Max); }

float Range::Clamp(float value) const { return engine::Mathf::Clamp(value, Min, Max); }

// With Min 2 and Max 6, 0.25 gives 3, and GetRelativePosition turns 3 back into 0.25.
float Range::GetScaledValue(float fZeroToOne) const {
  return engine::Mathf::Lerp(Min, Max, engine::Mathf::Clamp01(fZeroToOne));
}

float Range::GetRelativePosition(float fValue) const {
  // Avoids dividing by a zero width.
  if (Max == Min) return 0.0f;
  return engine::Mathf::Clamp01((fValue - Min) / (Max - Min));
}

}  // namespace Velmora::RandomDesigner
