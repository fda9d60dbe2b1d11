#pragma once
#include "front/context.h"

namespace kov {

// The read dialogue of the geometry entry's file branch.
void ReadDataFile(Context& ctx);

}  // namespace kov
