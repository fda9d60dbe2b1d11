#pragma once
// The solve steps of the menu's G, C and P commands: the solve of
// solver/solve.h, with its finding shown as a message when there is no
// solution.

#include "screens/context.h"

namespace kov {

// Fills and factors the matrix. False, after a message and a key, when the
// geometry has no pulses, a wire has no radius or the matrix is singular.
bool FillAndFactor(Context& ctx);
// Makes `current` and normalisingPower valid for the present problem (see
// SolveProblem). False, after a message and a key, when there is no solution
// to show.
bool EnsureCurrents(Context& ctx);

}  // namespace kov
