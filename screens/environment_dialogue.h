#pragma once
#include "screens/context.h"

namespace kov {

// The "PROGRAM CONTROL" dialogue: frequency and environment, then the
// electrical constants (DeriveElectricalConstants); marks the solution stale.
void ProgramControl(Context& ctx);

}  // namespace kov
