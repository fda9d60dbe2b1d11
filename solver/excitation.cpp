#include "solver/excitation.h"

namespace kov {

// Not built yet.
void DefineExcitation(Context& ctx) { ctx.state.currentsSolved = false; }

}  // namespace kov
