#include "model/geometry.h"

namespace kov {

// Not built yet: the geometry dialogues come with the antenna model.
void GeometryEntry(Context&) {}
void GeometryLoop(Context& ctx) {
  ctx.state.matrixFactored = false;
  ctx.state.currentsSolved = false;
}
void GeometryListing(Context&) {}
int ListCode(int a, int b) { return (a < 0 && a == -b) ? 0 : (a < 0 ? -a : a); }

}  // namespace kov
