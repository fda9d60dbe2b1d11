#pragma once
// The pattern of the solved currents: its cuts as values, the rows of its
// tables, the report's pattern section, and what the pattern plot draws from.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/problem_state.h"
#include "platform/progress.h"
#include "platform/report_writer.h"
#include "platform/work_crew.h"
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
};
// A cut keeps one PatternWorkspace for all its directions; cuts read the
// state and change nothing, so separate cuts may be computed on separate
// threads.
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle);
// The same with a workspace its caller keeps for several cuts (on one
// thread): the same values to the last bit, some of the phases of one cut
// kept for the next.
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle, PatternWorkspace& workspace);
// The same cut with its directions shared out among the crew's threads: the
// same values to the last bit, and the same failure where the cut meets one.
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle, WorkCrew& crew);
// The azimuth of every cut, from azimuthStart by repeated addition of
// azimuthStep.
std::vector<Real> CutAzimuths(const ProblemState& s);
Pattern PatternOf(const ProblemState& s);

// True when the pattern request covers the whole sphere: zenith angles from
// 0 (or before) to 180 (or past) by a positive increment, and azimuth cuts by
// a positive increment over a whole turn.
bool FullSpherePattern(const ProblemState& s);
// The radiated power of a full-sphere pattern as a fraction of the
// normalising power: the average of horizontal + vertical over the sphere,
// the zenith integral by the trapezoid rule over 0 to 180 degrees and the
// azimuth average over one turn of the cuts.
double RadiatedFraction(const Pattern& pattern);
// The same fraction gathered cut by cut, so that a pattern of any number of
// cuts need not be held: each cut leaves only its azimuth and its average.
class RadiatedPower {
 public:
  void AddCut(const PatternCut& cut);
  double Fraction() const;

 private:
  bool started_ = false;
  bool turned_ = false;  // a cut a whole turn past the first was seen
  double first_ = 0;
  std::vector<std::pair<double, double>> turn_;  // azimuth, cut average
};
// The fraction above which a full-sphere pattern says that more is radiated
// than put in: above the error of integrating a pattern tabulated every few
// degrees.
inline constexpr double kRadiatedFractionLimit = 1.1;
// True for a full-sphere pattern of voltage sources on a problem with passive
// loads that radiates more than kRadiatedFractionLimit of its input power.
bool PatternNotPhysical(const ProblemState& s, const Pattern& pattern);
bool PatternNotPhysical(const ProblemState& s, const RadiatedPower& power);
// Whether the pattern request is one that PatternNotPhysical can find
// fault with (voltage sources, passive loads, the whole sphere).
bool PatternPowerChecked(const ProblemState& s);

// The column headings of a pattern table (written after six blanks), and
// the text of one angle's settings: "start step count".
inline constexpr const char* kPatternColumnTitles = "ZENITH           AZIMUTH          HORIZONTAL         VERTICAL";
inline constexpr const char* kPatternColumnUnits = "ANGLE             ANGLE          PATTERN (DB)      PATTERN (DB)";
std::string PatternSettingsText(Real start, Real step, int count);
// The rows of a cut (71 characters each), handed to `line` one by one, with
// the cut's values kept in resultTable for the plot and the running
// zenithAngle left one increment beyond its last row.
void WriteCutRows(ProblemState& s, const PatternCut& cut, const std::function<void(const std::string&)>& line);
// The pattern table of every cut into the report; the cut being computed
// and the number of cuts are counted on `progress` meanwhile, which is
// cleared at the end.
void WriteRadiationPattern(ProblemState& s, ReportWriter& report, ProgressLine& progress);
void WriteRadiationPattern(ProblemState& s, ReportWriter& report);
inline constexpr std::string_view kPatternProgressText = " Pattern Computation:  Cut =     of";
inline constexpr int kPatternProgressCutColumn = 29;
inline constexpr int kPatternProgressTotalColumn = 37;
// Drawn in the pattern plot's frame instead of curves that cannot be scaled.
inline constexpr std::string_view kPatternNotFiniteText = "NO CURVES - THE PATTERN VALUES ARE NOT FINITE";
inline constexpr std::string_view kPatternNegativeText = "NO CURVES - THE NORMALISING POWER IS NEGATIVE";
// Why the curves of the cut in resultTable[1..zenithCount] cannot be drawn:
// a value that is not a number, or one below zero (a negative normalising
// power, from loads that give out more power than the sources, makes every
// value negative, and its curve would run off the picture). Empty when they
// can: a curve of zeros is drawn on the bottom line.
std::string PatternPlotFault(const ProblemState& s);
// The pixel column of zenith step n of a cut of `count` steps (count >= 2).
int PatternColumn(int n, int count);

}  // namespace kov
