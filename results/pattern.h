#pragma once
// The pattern tables, the choice of their angles and the pattern plot.

#include <string_view>
#include <vector>

#include "model/context.h"
#include "platform/report_writer.h"
#include "results/far_field.h"

namespace kov {

// Shown, and written into the report, instead of a pattern when
// normalisingPower is zero (no source, or no power delivered): every value
// would divide by it.
inline constexpr std::string_view kNoPatternMessage = "NO PATTERN - THE NORMALISING POWER IS ZERO.";

// One direction of a pattern table, and the cuts of the pattern request as
// plain data: azimuthCount cuts from azimuthStart by azimuthStep, each of
// zenithCount directions from zenithStart by zenithStep, the angles running
// by repeated addition as the tables show them. normalisingPower must not be
// zero (PatternDefined).
struct PatternPoint {
  Real zenithAngle;
  Real azimuthAngle;
  FarFieldValue value;
};
struct PatternCut {
  Real azimuthAngle{};
  std::vector<PatternPoint> points;
  Real zenithAfter{};  // the running zenith angle after the cut: one increment past its last row
};
struct Pattern {
  std::vector<PatternCut> cuts;
  Real azimuthAfter{};
};
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle);
// The azimuth of every cut, from azimuthStart by repeated addition of
// azimuthStep.
std::vector<Real> CutAzimuths(const ProblemState& s);
Pattern PatternOf(const ProblemState& s);

// The pattern command: choice of the angles, the table of every cut and the
// plot question after each.
void ShowPattern(Context& ctx);
// The six pattern settings, confirmed or edited in place.
void ChoosePattern(Context& ctx);
// The pattern table of every cut into the report.
void WriteRadiationPattern(ProblemState& s, ReportWriter& report);
// The horizontal and vertical curves of the cut just tabulated, from
// resultTable[1..zenithCount], in graphics mode; returns after a key.
void PlotPattern(Context& ctx);
// The pixel column of zenith step n of a cut of `count` steps (count >= 2).
int PatternColumn(int n, int count);

}  // namespace kov
