#include "results/current.h"

#include <string>

#include "platform/format.h"
#include "results/plot_frame.h"

namespace kov {
namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// " pppp   re im magnitude phase": 79 characters. Leaves the magnitude and
// phase in resultTable[p].
std::string CurrentRow(ProblemState& s, int p) {
  const CurrentTableRow row = CurrentTableRowOf(s, p);
  s.resultTable[p] = ResultPair{row.magnitude, row.phase};
  return " " + FormatInt(p, 4) + "   " + RealToText(row.current.re, 17) + " " + RealToText(row.current.im, 17) +
         " " + RealToText(row.magnitude, 17) + " " + RealToText(row.phase, 17);
}

}  // namespace

CurrentTableRow CurrentTableRowOf(const ProblemState& s, int p) {
  const Complex& i = s.current[p];
  return {p, i, ComplexMagnitude(i), CurrentPhase(i)};
}

Real CurrentPhase(const Complex& current) {
  if (!(current.re == Real(0))) {
    const Real sign = Real(SignOf(current.re));
    return (ArcTan(current.im / current.re) - (sign - 1) * Pi() / 2) / Real(kDegree);
  }
  return (Real(SignOf(current.im)) * (Pi() / 2)) / Real(kDegree);
}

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
  for (int p = 1; p <= s.pulseCount; ++p) c.WriteLn(CurrentRow(s, p));
  c.WriteLn();
}

void WriteCurrentTable(ProblemState& s, ReportWriter& report) {
  report.EndLine();
  report.WriteLine(Blanks(29) + "****  CURRENT DATA  ****");
  report.WriteLine("  PULSE      REAL " + Blanks(10) + "IMAGINARY         MAGNITUDE           PHASE");
  report.WriteLine(Blanks(2) + " NO.      (AMPS)" + Blanks(10) + "  (AMPS)            (AMPS)          (DEGREES)");
  for (int p = 1; p <= s.pulseCount; ++p) report.WriteLine(CurrentRow(s, p));
}

CurrentPlotPoints CollectCurrentPlot(const ProblemState& s) {
  CurrentPlotPoints plot;
  const int wires = s.wireCount;
  // Copies of the connection codes, and, kept apart from them, the pulse
  // recorded for an end that a higher-numbered wire joins (0: none). A
  // recorded pulse number must never be read back as a connection code.
  std::vector<int> end1(static_cast<std::size_t>(wires) + 1), end2(end1.size());
  std::vector<int> recorded1(end1.size(), 0), recorded2(end1.size(), 0);
  Real total = 0;
  std::size_t points = 0;
  for (int i = 1; i <= wires; ++i) {
    end1[static_cast<std::size_t>(i)] = s.wireEnd1Connection[i];
    end2[static_cast<std::size_t>(i)] = s.wireEnd2Connection[i];
    total += s.wireSegments[i] * s.wireSegmentLength[i];
    points += static_cast<std::size_t>(s.wireSegments[i] > 0 ? s.wireSegments[i] + 1 : 0);
  }
  if (!(total > Real(0))) return plot;  // no wire has a length to lay out
  Real x = 31.0;
  for (int i = 1; i <= wires - 1; ++i) {
    x = x + 577 * (s.wireSegments[i] * s.wireSegmentLength[i]) / total;
    plot.marks.push_back(static_cast<int>(Round(x)));
  }

  plot.column.reserve(points);
  plot.magnitude.reserve(points);
  Real maximum = 0;
  x = 607.0;
  int q = s.pulseCount;
  auto pulseMagnitude = [&s](int p) { return p >= 1 ? ComplexMagnitude(s.current[p]) : Real(0); };
  // Records pulse q for the end that `code` joins: the same-numbered end for
  // a negative code (sameEnd), else the other one.
  auto record = [&](int code, std::vector<int>& sameEnd, std::vector<int>& otherEnd) {
    const int c = WireOfCode(code);
    if (c < 1 || c > wires) return;  // a code naming no wire of the geometry
    (code < 0 ? sameEnd : otherEnd)[static_cast<std::size_t>(c)] = q;
  };
  for (int i = wires; i >= 1; --i) {
    const Real w = 577 * s.wireSegmentLength[i] / total;
    const int n = s.wireSegments[i] + 1;
    const std::size_t slot = static_cast<std::size_t>(i);
    for (int j = n; j >= 1; --j) {
      plot.column.push_back(static_cast<int>(Round(x - (n - j) * w)));
      Real m = 0;
      if (j == 1 || j == n) {
        const bool first = j == 1;
        const int code = first ? end1[slot] : end2[slot];
        const int carried = first ? recorded1[slot] : recorded2[slot];
        if (code == i) {
          // A free end: zero, unless a higher wire's junction pulse ends here.
          m = carried != 0 ? pulseMagnitude(carried) : Real(0);
        } else {
          m = pulseMagnitude(q);  // this wire's own junction or ground pulse
          if (first) {
            record(code, recorded1, recorded2);
          } else {
            record(code, recorded2, recorded1);
          }
          --q;
        }
      } else {
        m = pulseMagnitude(q);
        --q;
      }
      plot.magnitude.push_back(m);
      if (m > maximum) maximum = m;
    }
    x = Real(plot.column.back());
  }
  plot.maximum = maximum;
  return plot;
}

std::string CurrentPlotFault(const CurrentPlotPoints& plot) {
  for (Real m : plot.magnitude) {
    if (!FiniteReal(m)) return std::string(kCurrentNotFiniteText);
  }
  return {};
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
  g.OutTextXY(320, 8, "Relative Plot of Current Magnitude - Maximum current = " + RealToText(plot.maximum, 12) + " Amps");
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
