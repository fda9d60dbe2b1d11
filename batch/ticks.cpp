// The ticks of the charts' axes: round steps and their labels. Built into
// the program and into the plotting library, which both place ticks.

#include <cmath>
#include <cstdio>

#include "batch/chart.h"

namespace kov::batch {

// Rounds the raw spacing to 1, 2, 5 or 10 times a power of ten: 0 to 100 with 6 wanted gives a raw
// 16.7, so the step is 20. The tick count can differ from `wanted`.
std::vector<double> NiceTicks(double lo, double hi, int wanted) {
  std::vector<double> ticks;
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || wanted < 1) return ticks;
  const double raw = (hi - lo) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / power;
  const double step = (fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10) * power;
  const double first = std::ceil(lo / step - 1e-9);
  // Each tick is k * step, not a running sum, so rounding errors do not build up.
  for (double k = first;; k += 1) {
    const double t = k * step;
    if (t > hi + step * 1e-9) break;
    ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
  }
  return ticks;
}

// Widens the range to whole steps: 3 to 97 with 5 wanted has ticks 20 to 80 and becomes 0 to 100.
void NiceRange(double& lo, double& hi, int wanted) {
  const std::vector<double> ticks = NiceTicks(lo, hi, wanted);
  if (ticks.size() < 2) return;
  const double step = ticks[1] - ticks[0];
  if (ticks.front() > lo + step * 1e-9) lo = ticks.front() - step;
  if (ticks.back() < hi - step * 1e-9) hi = ticks.back() + step;
}

std::string TickLabel(double value, double step) {
  int decimals = 0;
  // A step of 0.05 gives 2 decimals; the 1e-9 keeps 0.1 at one.
  if (step > 0 && step < 1) decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  if (std::abs(value) < step * 1e-6) value = 0;
  const double magnitude = std::abs(value);
  char buffer[64];
  if (magnitude != 0 && (magnitude >= 1e6 || magnitude < 1e-4)) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  }
  return buffer;
}

}  // namespace kov::batch
