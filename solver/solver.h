#pragma once
// The moment-method solver as the commands call it. Only the progress line
// reaches the screen.

#include "model/problem_state.h"
#include "platform/progress.h"

namespace kov {

// The impedance matrix of the present problem (pulseCount >= 1), loads included.
void FillImpedanceMatrix(ProblemState& s, ProgressLine& progress);
// Factors matrixRow in place; sets matrixFactored, clears currentsSolved, and
// leaves factorStatus 1.0, or 1e+31 when an exactly zero pivot stopped it.
void FactorMatrix(ProblemState& s, ProgressLine& progress);
// The substitution and change of units (nothing when currentsSolved). Returns
// false, leaving currentsSolved false, when a zero diagonal element of the
// upper factor would be divided by.
bool SolveCurrents(ProblemState& s, ProgressLine& progress);
// True when the last factorisation met an exactly zero pivot.
bool FactorisationFailed(const ProblemState& s);

}  // namespace kov
