#pragma once
#include "front/context.h"

namespace kov {

// The pattern command: choice of the angles, the table of every cut and the
// plot question after each.
void ShowPattern(Context& ctx);

}  // namespace kov
