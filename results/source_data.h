#pragma once
#include "front/context.h"

namespace kov {

// The source-data screen after a solution; sets normalisingPower and offers
// the current table and plot.
void ShowSourceData(Context& ctx);
// normalisingPower by the source-data rule for the present currents.
Real NormalisingPowerOf(const ProblemState& s);

}  // namespace kov
