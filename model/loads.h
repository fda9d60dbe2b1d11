#pragma once
#include "model/context.h"

namespace kov {

// The loads dialogue; clears both solve flags.
void LoadsDialogue(Context& ctx);
void ShowLoad(Context& ctx, int k);

}  // namespace kov
