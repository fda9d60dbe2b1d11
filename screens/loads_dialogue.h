#pragma once
#include "screens/context.h"

namespace kov {

// The loads dialogue; marks the solution stale.
void LoadsDialogue(Context& ctx);
// The screen of load k.
void ShowLoad(Context& ctx, int k);

}  // namespace kov
