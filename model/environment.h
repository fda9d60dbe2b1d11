#pragma once
#include "model/context.h"

namespace kov {

// The "PROGRAM CONTROL" dialogue: frequency and environment, then the
// electrical constants; clears both solve flags.
void ProgramControl(Context& ctx);

// The exit steps of that dialogue without the screen: wavelength from the
// frequency, then impedanceScale, waveNumber and halfWaveNumberSquared, and
// both solve flags cleared.
void DeriveElectricalConstants(ProblemState& s);

}  // namespace kov
