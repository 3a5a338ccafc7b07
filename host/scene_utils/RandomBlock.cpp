/*
 * Draws from and prints an interval; SetValue stores both ends as given, without putting them in
 * order.
 */
#include "host/scene_utils/RandomBlock.h"

#include "host/scene_utils/FloatText.h"
#include "host/scene_utils/UniformRandom.h"

namespace Velmora::Util {

float RandomBlock::Random() const { return UniformRandom(fLeft, fRight); }

void RandomBlock::SetValue(float leftValue, float rightValue) {
  fLeft = leftValue;
  fRight = rightValue;
}

std::string RandomBlock::ToString() const {
  return "Random(" + FloatText(fLeft) + " ~ " + FloatText(fRight) + ")";
}

}  // namespace Velmora::Util
