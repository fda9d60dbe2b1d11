#pragma once
#include "screens/context.h"

namespace kov {

// The source-data screen after a solution; sets normalisingPower and offers
// the current table and plot.
void ShowSourceData(Context& ctx);

}  // namespace kov
