#pragma once
// The steps the current plot and the pattern plot share.

#include "screens/context.h"

namespace kov {

// Graphics mode as both plots enter it: the linked CGA driver, driver 1 in
// mode 4, texts centred on their point and drawn horizontally.
void EnterGraphics(Graphics& g);
// The plot frame from column 31 to 607 between rows `top` and `bottom`:
// bottom, left, top, right, in that order.
void DrawFrame(Graphics& g, int top, int bottom);
// Waits for a key, discards it and gives the text screen back.
void WaitAndCloseGraph(Context& ctx);

}  // namespace kov
