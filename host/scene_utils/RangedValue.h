#pragma once

#include "host/scene_utils/Range.h"

namespace Velmora::RandomDesigner {

// A Range with a current value (not clamped: Clamp it where that matters).
class RangedValue : public Range {
  ENGINE_OBJECT(RangedValue, Range)

 public:
  RangedValue() = default;

  float value() const { return value_; }
  void setValue(float v) { value_ = v; }

 private:
  float value_ = 0.0f;
};

}  // namespace Velmora::RandomDesigner
