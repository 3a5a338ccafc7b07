#pragma once

#include "engine/math/Color.h"

namespace engine {

// A colour (alpha ignored) at a position 0..1 of a Gradient.
struct GradientColorKey {
  Color color;
  float time = 0;
};

// An alpha at a position 0..1 of a Gradient.
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

}  // namespace engine
