#pragma once
#include "front/context.h"

namespace kov {

// The "PROGRAM CONTROL" dialogue: frequency and environment, then the
// electrical constants; clears both solve flags.
void ProgramControl(Context& ctx);

}  // namespace kov
