#pragma once

#include <functional>
#include <type_traits>

namespace Velmora::Util {

// Numeric integration of a curve: any callable float(float), an
// engine::AnimationCurve among them.
class Integral {
 public:
  // Trapezoid rule over N_steps equal steps from x_low to x_high; 0 when
  // N_steps is below 1.
  template <class Curve>
    requires std::is_invocable_r_v<float, Curve&, float>
  static float Integrate(Curve&& obj, float x_low, float x_high, int N_steps) {
    if (N_steps < 1) return 0.0f;
    const double h = (static_cast<double>(x_high) - x_low) / N_steps;
    double sum = (static_cast<double>(obj(x_low)) + obj(x_high)) * 0.5;
    for (int i = 1; i < N_steps; ++i) sum += obj(static_cast<float>(x_low + i * h));
    return static_cast<float>(h * sum);
  }
};

}  // namespace Velmora::Util
