#pragma once

#include "engine/core/Object.h"

namespace Velmora::RandomDesigner {

// A float interval [Min, Max] for designers' random choices.
class Range : public engine::Object {
  ENGINE_OBJECT(Range, engine::Object)

 public:
  Range() = default;
  Range(float min, float max) : Min(min), Max(max) {}

  float Min = 0.0f;
  float Max = 100.0f;

  // Uniform between Min and Max, both included.
  float GetRandomValue() const;
  float Clamp(float value) const;
  // Min..Max at fZeroToOne (clamped to 0..1).
  float GetScaledValue(float fZeroToOne) const;
  // Where fValue lies in Min..Max as 0..1 (clamped); 0 when Max equals Min.
  float GetRelativePosition(float fValue) const;
  float ValueRange() const { return Max - Min; }
};

}  // namespace Velmora::RandomDesigner
