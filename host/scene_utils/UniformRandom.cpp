#include "host/scene_utils/UniformRandom.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Velmora::Util {
namespace {

std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

float UniformRandom(float a, float b) {
  // Inclusive of both ends, like the engine's float range.
  std::uniform_real_distribution<float> unit(0.0f, std::nextafter(1.0f, 2.0f));
  const float t = std::min(unit(Generator()), 1.0f);
  return a + (b - a) * t;
}

void SeedUniformRandom(unsigned seed) { Generator().seed(seed); }

}  // namespace Velmora::Util
