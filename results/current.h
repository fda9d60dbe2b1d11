#pragma once
// The current table and the curve of the current plot, as values and as
// the report's lines.

#include <string>
#include <string_view>
#include <vector>

#include "model/problem_state.h"
#include "platform/report_writer.h"

namespace kov {

// One row of the current table as plain data: the pulse, its current in
// amperes, the magnitude and the phase in degrees (CurrentPhase). The screen
// and the report write these rows.
struct CurrentTableRow {
  int pulse;
  Complex current;
  Real magnitude;
  Real phase;
};
CurrentTableRow CurrentTableRowOf(const ProblemState& s, int p);

// Row p of the current table as the screen and the report write it,
// " pppp   re im magnitude phase" (79 characters); leaves the magnitude and
// the phase in resultTable[p].
std::string CurrentTableLine(ProblemState& s, int p);
// The current table into the report (its headings two characters shorter
// than the screen's).
void WriteCurrentTable(ProblemState& s, ReportWriter& report);

// The phase of a current in degrees: from -90 to 90 for a positive real part,
// from 90 to 270 for a negative one (not folded into +-180), +-90 for a zero
// real part (a zero current gives +90).
Real CurrentPhase(const Complex& current);

// The curve of the current plot: every segment end of every wire, from the
// right end of the last wire leftwards, with its pixel column and magnitude,
// and the columns of the marks between wires (from wire 1's right end on).
struct CurrentPlotPoints {
  std::vector<int> column;      // X[1..K] in elements 0..K-1
  std::vector<Real> magnitude;  // M[1..K] likewise
  std::vector<int> marks;
  Real maximum{};
};
CurrentPlotPoints CollectCurrentPlot(const ProblemState& s);

// Drawn in the current plot's frame instead of a curve whose magnitudes are
// not all numbers.
inline constexpr std::string_view kCurrentNotFiniteText = "NO CURVE - THE CURRENTS ARE NOT FINITE";
// Why the curve cannot be drawn; empty when it can (a zero curve is drawn on
// the bottom line).
std::string CurrentPlotFault(const CurrentPlotPoints& plot);

}  // namespace kov
