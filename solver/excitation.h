#pragma once
#include <string>
#include <string_view>

#include "model/problem_state.h"

namespace kov {

// The excitation dialogue's words for what it refuses; each function gives
// an empty text for a value it takes. A source count must lie within 0..the
// capacity (0 alone when the geometry has no pulses), a source pulse within
// 1..pulseCount, and a Poynting amplitude must not be negative (the field
// amplitude is its root).
std::string SourceCountRefusal(const ProblemState& s, int count);
std::string SourcePulseRefusal(const ProblemState& s, int pulse);
inline constexpr std::string_view kNegativeAmplitudeText = "POYNTING AMPLITUDE MUST NOT BE NEGATIVE.";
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
