#pragma once
#include "front/context.h"

namespace kov {

// The excitation dialogue and the right-hand side; clears currentsSolved.
void DefineExcitation(Context& ctx);

}  // namespace kov
