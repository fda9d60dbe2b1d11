#include "model/environment.h"

namespace kov {

// Not built yet: only the exit steps.
void ProgramControl(Context& ctx) {
  ProblemState& s = ctx.state;
  s.matrixFactored = false;
  s.currentsSolved = false;
}

}  // namespace kov
