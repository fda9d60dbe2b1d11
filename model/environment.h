#pragma once
#include "model/problem_state.h"

namespace kov {

// True when the frequency (MHz) can be taken: above zero, with every
// constant derived from it within the real type (a tiny frequency has no
// finite wavelength, a huge one no finite square of the wave number).
bool FrequencyUsable(Real frequencyMHz);

// The exit steps of the frequency and environment dialogue without the
// screen: wavelength from the frequency, then impedanceScale, waveNumber and
// halfWaveNumberSquared, and the solution marked stale.
void DeriveElectricalConstants(ProblemState& s);

}  // namespace kov
