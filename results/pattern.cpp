#include "results/pattern.h"

namespace kov {

// Not built yet.
void ShowPattern(Context&) {}

}  // namespace kov
