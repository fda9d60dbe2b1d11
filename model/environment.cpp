#include "model/environment.h"

#include <cmath>

namespace kov {

// The compact build would stop with a run-time error on a constant beyond
// its type, the double build compute infinities: both are refused.
bool FrequencyUsable(Real f) {
  if (!(f > Real(0))) return false;
  try {
    const Real wavelength = Real(kLightSpeed) / f;
    if (!(wavelength > Real(0)) || !std::isfinite(ToDouble(wavelength))) return false;
    const Real scale = Real(kImpedanceScalePerWavelength) * wavelength;
    const Real k = Real(2) * Pi() / wavelength;
    const Real half = k * k / Real(2);
    return std::isfinite(ToDouble(scale)) && std::isfinite(ToDouble(half)) && half > Real(0);
  } catch (const RealOverflowError&) {
    return false;
  }
}

void DeriveElectricalConstants(ProblemState& s) {
  s.wavelength = Real(kLightSpeed) / s.frequencyMHz;
  s.impedanceScale = Real(kImpedanceScalePerWavelength) * s.wavelength;
  s.waveNumber = Real(2) * Pi() / s.wavelength;
  s.halfWaveNumberSquared = s.waveNumber * s.waveNumber / Real(2);
  MarkSolutionStale(s);
}

}  // namespace kov
