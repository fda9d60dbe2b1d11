#include "model/loads.h"

namespace kov {

// Not built yet.
void LoadsDialogue(Context& ctx) {
  ctx.state.matrixFactored = false;
  ctx.state.currentsSolved = false;
}
void ShowLoad(Context&, int) {}

}  // namespace kov
