#include "model/environment.h"

namespace kov {

void DeriveElectricalConstants(ProblemState& s) {
  s.wavelength = Real(299.7924574) / s.frequencyMHz;
  s.impedanceScale = Real(4.77783352) * s.wavelength;
  s.waveNumber = Real(2) * Pi() / s.wavelength;
  s.halfWaveNumberSquared = s.waveNumber * s.waveNumber / Real(2);
  s.matrixFactored = false;
  s.currentsSolved = false;
}

// Not built yet: only the exit steps.
void ProgramControl(Context& ctx) { DeriveElectricalConstants(ctx.state); }

}  // namespace kov
