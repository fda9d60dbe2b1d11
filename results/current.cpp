#include "results/current.h"

#include <string>

#include "platform/format.h"

namespace kov {

std::string CurrentTableLine(ProblemState& s, int p) {
  const CurrentTableRow row = CurrentTableRowOf(s, p);
  // The results table holds a table's worth of the interactive programs'
  // pulses; a larger problem's rows are only written.
  if (p <= kResultTableSize) s.resultTable[p] = ResultPair{row.magnitude, row.phase};
  return " " + FormatInt(p, 4) + "   " + RealToText(row.current.re, 17) + " " + RealToText(row.current.im, 17) + " " +
         RealToText(row.magnitude, 17) + " " + RealToText(row.phase, 17);
}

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

void WriteCurrentTable(ProblemState& s, ReportWriter& report) {
  report.EndLine();
  report.WriteLine(Blanks(29) + "****  CURRENT DATA  ****");
  report.WriteLine("  PULSE      REAL " + Blanks(10) + "IMAGINARY         MAGNITUDE           PHASE");
  report.WriteLine(Blanks(2) + " NO.      (AMPS)" + Blanks(10) + "  (AMPS)            (AMPS)          (DEGREES)");
  for (int p = 1; p <= s.pulseCount; ++p) report.WriteLine(CurrentTableLine(s, p));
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

}  // namespace kov
