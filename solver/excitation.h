#pragma once
#include <string>

#include "model/context.h"

namespace kov {

// The excitation dialogue and the right-hand side; clears currentsSolved.
// Source counts outside 0..the capacity, source pulses outside 1..pulseCount
// and a negative Poynting amplitude are refused with a message and entered
// again, both when typed and when a screen is accepted as it stands.
void DefineExcitation(Context& ctx);
// The screens of voltage source k and of the plane wave.
void ShowVoltageSource(Context& ctx, int k);
void ShowPlaneWave(Context& ctx);
// What the excitation dialogue refuses of the excitation as it stands (a
// problem read from a data file, accepted without a screen): an empty text,
// or its words for the source count, for source k's pulse (after
// "SOURCE k: ") or for a negative Poynting amplitude.
std::string ExcitationRefusal(const ProblemState& s);

// The right-hand side `excitation` in volts, one value per pulse, without a
// screen. Source k (1..sourceCount, its pulse within 1..pulseCount) puts
// f x magnitude x e^(j phase) on its pulse, f = 2 on a ground pulse; of two
// sources on one pulse the later one counts. A value beyond the compact
// real type throws RealOverflowError.
void ClearExcitation(ProblemState& s);  // every pulse's value 0
void ExciteSource(ProblemState& s, int k);
// Every source after clearing: what the dialogue leaves for voltage sources.
void VoltageExcitation(ProblemState& s);
// The right-hand side of the plane wave for the present wave and geometry
// (the incident wave, and over ground the reflected one); sets sourceCount 0.
void PlaneWaveExcitation(ProblemState& s);
// Voltage sources for sourceKind 'A', else the plane wave.
void BuildExcitation(ProblemState& s);

}  // namespace kov
