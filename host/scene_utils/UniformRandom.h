#pragma once

namespace Velmora::Util {

// A uniform value between a and b (either order), from one generator shared
// by the range helpers; SeedUniformRandom makes runs repeatable.
float UniformRandom(float a, float b);
void SeedUniformRandom(unsigned seed);

}  // namespace Velmora::Util
