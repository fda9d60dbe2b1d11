#pragma once
#include <string>

#include "model/context.h"

namespace kov {

// The loads dialogue; clears both solve flags.
void LoadsDialogue(Context& ctx);
void ShowLoad(Context& ctx, int k);
// What the loads dialogue refuses of the loads as they stand (a problem read
// from a data file, accepted without a screen): an empty text, or its words
// for the count, or "LOAD k: " and its words for load k's pulse.
std::string LoadsRefusal(const ProblemState& s);

}  // namespace kov
