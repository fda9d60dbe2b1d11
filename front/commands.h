#pragma once
// The solve steps shared by the menu's C and P commands and the report.

#include "front/context.h"

namespace kov {

// Fills and factors the matrix. False, after a message and a key, when the
// geometry has no pulses or the matrix is singular.
bool FillAndFactor(Context& ctx);
// Makes `current` valid for the present problem: fill and factor when the
// matrix is not factored, substitute when the currents are not solved, and
// then recompute normalisingPower for the new currents. False, after a
// message and a key, when there is no solution to show.
bool EnsureCurrents(Context& ctx);

}  // namespace kov
