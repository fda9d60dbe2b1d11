#pragma once
// The pattern command's screens: the choice of the angles, the table of
// every cut and the pattern plot.

#include <string>
#include <vector>

#include "screens/context.h"

namespace kov {

// The pattern command: choice of the angles, the table of every cut and the
// plot question after each.
void ShowPattern(Context& ctx);
// The six pattern settings, confirmed or edited in place; `notices` stand
// while the first confirmation waits for its key.
void ChoosePattern(Context& ctx, const std::vector<std::string>& notices = {});
// The horizontal and vertical curves of the cut just tabulated, from
// resultTable[1..zenithCount], in graphics mode; returns after a key.
void PlotPattern(Context& ctx);

}  // namespace kov
