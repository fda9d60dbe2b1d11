#include "screens/current_screen.h"

#include <string>

#include "platform/format.h"
#include "results/current.h"
#include "screens/plot_frame.h"

namespace kov {

void ShowCurrentTable(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn();
  c.WriteLn(Blanks(29) + "**** CURRENT DATA ****");
  c.WriteLn();
  c.WriteLn("  PULSE        REAL " + Blanks(10) + "IMAGINARY         MAGNITUDE           PHASE");
  c.WriteLn(Blanks(2) + " NO.        (AMPS)" + Blanks(10) + "  (AMPS)            (AMPS)          (DEGREES)");
  c.WriteLn();
  for (int p = 1; p <= s.pulseCount; ++p) c.WriteLn(CurrentTableLine(s, p));
  c.WriteLn();
}

void PlotCurrent(Context& ctx) {
  ProblemState& s = ctx.state;
  if (s.pulseCount <= 1) return;
  Graphics& g = ctx.graphics;
  EnterGraphics(g);
  DrawFrame(g, 25, 175);
  const CurrentPlotPoints plot = CollectCurrentPlot(s);
  const std::string fault = CurrentPlotFault(plot);
  if (!fault.empty()) {
    // A curve scaled by a maximum that is not a number would run far off
    // the picture: the frame says why it stays empty.
    g.OutTextXY(320, 100, fault);
    WaitAndCloseGraph(ctx);
    return;
  }
  for (int mark : plot.marks) g.Line(mark, 25, mark, 177);
  // The plot keeps its point magnitudes in the scratch table as far as it reaches.
  for (std::size_t k = 0; k < plot.magnitude.size() && k + 1 <= static_cast<std::size_t>(kResultTableSize); ++k) {
    s.resultTable[static_cast<int>(k + 1)].first = plot.magnitude[k];
  }
  g.OutTextXY(320, 8,
              "Relative Plot of Current Magnitude - Maximum current = " + RealToText(plot.maximum, 12) + " Amps");
  const Real scale = plot.maximum == Real(0) ? Real(1) : plot.maximum;
  auto row = [scale](Real m) { return static_cast<int>(Round(175 - 150 * m / scale)); };
  for (std::size_t k = 1; k < plot.column.size(); ++k) {
    g.Line(plot.column[k - 1], row(plot.magnitude[k - 1]), plot.column[k], row(plot.magnitude[k]));
  }
  g.SetTextStyle(0, 1, 1);
  g.OutTextXY(15, 100, "Amplitude");
  g.SetTextStyle(0, 0, 1);
  g.OutTextXY(320, 189, "Position");
  WaitAndCloseGraph(ctx);
}

}  // namespace kov
