#pragma once
#include "screens/context.h"

namespace kov {

// The excitation dialogue and the right-hand side; marks the currents stale.
// Source counts outside 0..the capacity, source pulses outside 1..pulseCount
// and a negative Poynting amplitude are refused with a message and entered
// again, both when typed and when a screen is accepted as it stands.
void DefineExcitation(Context& ctx);
// The screens of voltage source k and of the plane wave.
void ShowVoltageSource(Context& ctx, int k);
void ShowPlaneWave(Context& ctx);

}  // namespace kov
