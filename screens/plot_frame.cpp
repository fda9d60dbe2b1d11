/*
 * Opens graphics mode, outlines the plot area and, after a key, closes graphics again.
 */
#include "screens/plot_frame.h"

namespace kov {

void EnterGraphics(Graphics& g) {
  g.RegisterBGIdriver();
  g.InitGraph(1, 4, "");
  g.SetTextJustify(1, 1);
  g.SetTextStyle(0, 0, 1);
}

void DrawFrame(Graphics& g, int top, int bottom) {
  g.Line(31, bottom, 607, bottom);
  g.Line(31, bottom, 31, top);
  g.Line(31, top, 607, top);
  g.Line(607, top, 607, bottom);
}

void WaitAndCloseGraph(Context& ctx) {
  ctx.console.WaitKey();
  // Consumes the awaited key, which the next question would otherwise take as its answer.
  ctx.console.ReadAnswerKey();
  ctx.graphics.CloseGraph();
}

}  // namespace kov
