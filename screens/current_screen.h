#pragma once
// The current table on the screen and the current plot.

#include "screens/context.h"

namespace kov {

// The current table on the screen.
void ShowCurrentTable(Context& ctx);
// The relative current magnitude along the wires, in graphics mode.
void PlotCurrent(Context& ctx);

}  // namespace kov
