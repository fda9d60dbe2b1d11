#pragma once
// Sine and cosine of an angle in degrees, as the deck's cards give angles.

#include <cmath>
#include <numbers>

namespace kov::nec {

// Sine and cosine of x degrees. The angle is reduced exactly to within 45
// degrees of a multiple of 90 first, so that every multiple of 90 gives an
// exact 0 or 1 (COS(90) is 0, as a deck's author means).
inline void SinCosDegrees(double x, double& s, double& c) {
  const double rest = std::remainder(x, 90.0);
  double quarters = std::fmod(std::round((x - rest) / 90.0), 4.0);
  if (quarters < 0) quarters += 4;
  const double a = rest * std::numbers::pi / 180;
  const double s0 = std::sin(a), c0 = std::cos(a);
  const int q = static_cast<int>(quarters);
  s = q == 0 ? s0 : q == 1 ? c0 : q == 2 ? -s0 : -c0;
  c = q == 0 ? c0 : q == 1 ? -s0 : q == 2 ? -c0 : s0;
  s += 0.0;  // no negative zero
  c += 0.0;
}

}  // namespace kov::nec
