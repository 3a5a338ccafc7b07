#pragma once

#include <string>

#include "engine/core/Object.h"

namespace Velmora::Util {

// A float interval [fLeft, fRight] to draw random values from.
class RandomBlock : public engine::Object {
  ENGINE_OBJECT(RandomBlock, engine::Object)

 public:
  RandomBlock() = default;
  RandomBlock(float left, float right) : fLeft(left), fRight(right) {}

  float fLeft = 0.0f;
  float fRight = 0.0f;

  float Left() const { return fLeft; }
  void setLeft(float value) { fLeft = value; }
  float Right() const { return fRight; }
  void setRight(float value) { fRight = value; }
  float Middle() const { return (fLeft + fRight) * 0.5f; }
  // Uniform between fLeft and fRight, both included.
  float Random() const;
  void SetValue(float leftValue, float rightValue);
  // "Random(<fLeft> ~ <fRight>)".
  std::string ToString() const;
};

}  // namespace Velmora::Util
