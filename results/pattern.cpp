/*
 * Computes far-field cuts, each a run of zenith angles at one azimuth, and turns them into report
 * rows, plot values and a check of the radiated power. The cut functions read the solved state and
 * return plain values; the writers then leave the latest cut's linear values in resultTable and
 * the running angles in the state, where the plot check reads the table. The normalising power
 * must already be stored in the state, as every value is divided by it. RadiatedPower gathers one
 * number per cut, so a long report needs no stored pattern.
 */
#include "results/pattern.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <numbers>
#include <string>

#include "platform/format.h"
#include "results/far_field.h"
#include "results/source_data.h"

namespace kov {
namespace {

// One row of a cut, 71 characters.
std::string PatternRow(const PatternPoint& p) {
  // Four fields of 17 and three blanks between them make the 71 characters.
  return RealToText(p.zenithAngle, 17) + " " + RealToText(p.azimuthAngle, 17) + " " +
         RealToText(p.value.horizontalDb, 17) + " " + RealToText(p.value.verticalDb, 17);
}

}  // namespace

// The rows show decibels, but the table keeps the linear horizontal and vertical values, counted
// from 1. Each call overwrites the cut before it, so after a whole report the table holds the last
// cut.
void WriteCutRows(ProblemState& s, const PatternCut& cut, const std::function<void(const std::string&)>& line) {
  int n = 0;
  for (const PatternPoint& p : cut.points) {
    ++n;
    s.resultTable[n] = ResultPair{p.value.horizontal, p.value.vertical};
    line(PatternRow(p));
  }
  s.zenithAngle = cut.zenithAfter;
}

std::string PatternSettingsText(Real start, Real step, int count) {
  return RealToText(start, 12) + " " + RealToText(step, 12) + " " + FormatInt(count);
}

PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle) {
  PatternWorkspace workspace;  // for every direction of the cut
  return PatternCutOf(s, azimuthAngle, workspace);
}

// Each angle is checked before its field is computed and both values after it, so a failure
// surfaces at the first direction that has one. The crew version repeats this order.
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle, PatternWorkspace& workspace) {
  PatternCut cut;
  cut.azimuthAngle = azimuthAngle;
  const AzimuthTrig azimuth = AzimuthTrigOf(azimuthAngle);
  Real zenith = s.pattern.zenithStart;
  CheckedResult(azimuthAngle);
  for (int n = 1; n <= s.pattern.zenithCount; ++n) {
    // An angle stepped past the type's range, or a value divided by a power
    // too small to hold it, has no row to show.
    const FarFieldValue value = FarFieldOf(s, CheckedResult(zenith), azimuth, workspace);
    CheckedResult(value.horizontal);
    CheckedResult(value.vertical);
    cut.points.push_back({zenith, azimuthAngle, value});
    // The step past the last row is checked too. From 0 by 10 with 19 directions the rows end at
    // 180 and zenithAfter is 190.
    zenith = CheckedResult(zenith + s.pattern.zenithStep);
  }
  cut.zenithAfter = zenith;
  return cut;
}

// Works in two passes: the threads fill values and faults by index, then one loop on the calling
// thread applies the checks in cut order, so neither the result nor the failure depends on which
// thread finished first.
PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle, WorkCrew& crew) {
  const int count = s.pattern.zenithCount;
  const AzimuthTrig azimuth = AzimuthTrigOf(azimuthAngle);
  // The zenith angles as the cut runs them, by repeated addition; each
  // direction's value on whichever thread, a failure kept for its place.
  std::vector<Real> zenith(static_cast<std::size_t>(count > 0 ? count : 0));
  Real z = s.pattern.zenithStart;
  for (Real& angle : zenith) {
    angle = z;
    // Left unchecked here: the second pass repeats the same additions and meets a bad angle at its
    // own place in the cut.
    z = z + s.pattern.zenithStep;
  }
  std::vector<FarFieldValue> values(zenith.size());
  std::vector<std::exception_ptr> faults(zenith.size());
  // One workspace per worker, picked by the worker's number, so that no two threads write to the
  // same one.
  std::vector<PatternWorkspace> spaces(static_cast<std::size_t>(crew.Threads()));
  constexpr int kDirections = 8;  // a task
  // Rounded up, so a short last task is kept: 19 directions give (19 + 7) / 8 = 3 tasks, covering
  // 0 to 7, 8 to 15 and 16 to 18. Each index belongs to one task, so the slots need no lock.
  crew.Run((count + kDirections - 1) / kDirections, [&](int task, int worker) {
    const int last = std::min(count, (task + 1) * kDirections);
    for (int n = task * kDirections; n < last; ++n) {
      const std::size_t k = static_cast<std::size_t>(n);
      try {
        values[k] = FarFieldOf(s, zenith[k], azimuth, spaces[static_cast<std::size_t>(worker)]);
      } catch (...) {
        faults[k] = std::current_exception();
      }
    }
  });
  // The cut's checks in its own order.
  PatternCut cut;
  cut.azimuthAngle = azimuthAngle;
  CheckedResult(azimuthAngle);
  z = s.pattern.zenithStart;
  for (std::size_t k = 0; k < zenith.size(); ++k) {
    // The angle is checked before the stored fault is rethrown, because the serial cut checks it
    // before it calls FarFieldOf.
    CheckedResult(z);
    if (faults[k]) std::rethrow_exception(faults[k]);
    CheckedResult(values[k].horizontal);
    CheckedResult(values[k].vertical);
    cut.points.push_back({z, azimuthAngle, values[k]});
    z = CheckedResult(z + s.pattern.zenithStep);
  }
  cut.zenithAfter = z;
  return cut;
}

// The sum after the last cut is checked as well, then dropped: 4 cuts from 0 by 90 give 0, 90, 180
// and 270, with 360 formed but not returned.
std::vector<Real> CutAzimuths(const ProblemState& s) {
  std::vector<Real> azimuths;
  Real azimuth = s.pattern.azimuthStart;
  for (int cut = 1; cut <= s.pattern.azimuthCount; ++cut) {
    azimuths.push_back(azimuth);
    azimuth = CheckedResult(azimuth + s.pattern.azimuthStep);
  }
  return azimuths;
}

Pattern PatternOf(const ProblemState& s) {
  Pattern pattern;
  const std::vector<Real> azimuths = CutAzimuths(s);
  PatternWorkspace workspace;
  for (Real azimuth : azimuths) pattern.cuts.push_back(PatternCutOf(s, azimuth, workspace));
  return pattern;
}

bool FullSpherePattern(const ProblemState& s) {
  const double zenithStart = ToDouble(s.pattern.zenithStart), zenithStep = ToDouble(s.pattern.zenithStep);
  const double azimuthStep = ToDouble(s.pattern.azimuthStep);
  // The last zenith row lies count - 1 steps on (19 rows by 10 reach 180), while azimuth below
  // counts every step, since the last cut's span closes the turn: 36 cuts by 10 make 360.
  const double zenithLast = zenithStart + (s.pattern.zenithCount - 1) * zenithStep;
  constexpr double kSlack = 1e-9;  // angles reached by repeated addition
  return zenithStep > 0 && zenithStart <= kSlack && zenithLast >= 180 - kSlack && azimuthStep > 0 &&
         s.pattern.azimuthCount * azimuthStep >= 360 - kSlack;
}

namespace {

// (1/2) integral over 0..pi of (H + V) sin(theta): the cut's average over
// the sphere were every cut the same.
double CutAverage(const PatternCut& cut) {
  double sum = 0;
  for (std::size_t k = 1; k < cut.points.size(); ++k) {
    const PatternPoint& a = cut.points[k - 1];
    const PatternPoint& b = cut.points[k];
    const double ta = ToDouble(a.zenithAngle) * std::numbers::pi / 180,
                 tb = ToDouble(b.zenithAngle) * std::numbers::pi / 180;
    const double fa = ToDouble(a.value.horizontal + a.value.vertical) * std::sin(ta);
    const double fb = ToDouble(b.value.horizontal + b.value.vertical) * std::sin(tb);
    // Rows may run past the poles, so each interval is clipped to 0..pi and the straight line
    // between its two ends is read at the clipped limits. From 170 to 190 degrees, just the half
    // up to 180 counts.
    const double from = std::max(ta, 0.0), to = std::min(tb, std::numbers::pi);
    if (!(tb > ta) || !(to > from)) continue;
    auto at = [&](double t) { return fa + (fb - fa) * (t - ta) / (tb - ta); };
    sum += (at(from) + at(to)) / 2 * (to - from);
  }
  // A uniform pattern with H + V = 1 integrates to about 2, so the half makes its average 1.
  return sum / 2;
}

}  // namespace

void RadiatedPower::AddCut(const PatternCut& cut) {
  // One turn of cuts from the first: the cuts after the first that lies a
  // whole turn on are left out.
  const double azimuth = ToDouble(cut.azimuthAngle);
  if (!started_) {
    started_ = true;
    first_ = azimuth;
  }
  // Cuts from 0 to 360 by 10 repeat the first direction at 360, which would otherwise be weighted
  // twice. Once turned_ is set, later cuts are ignored whatever their azimuth.
  if (turned_ || azimuth >= first_ + 360 - 1e-9) {
    turned_ = true;
    return;
  }
  turn_.emplace_back(azimuth, CutAverage(cut));
}

double RadiatedPower::Fraction() const {
  // Each cut weighted by half the azimuth spans to its neighbours, the last
  // span closing the turn.
  if (turn_.empty()) return 0;
  double sum = 0;
  for (std::size_t k = 0; k < turn_.size(); ++k) {
    // Cuts are expected in rising azimuth. For 0, 90, 180 and 270 the first cut's neighbours are
    // -90 and 90, giving it a weight of 90; the weights add up to 360. A single cut is its own
    // neighbour on both sides and gets the full 360.
    const double before = k == 0 ? turn_.back().first - 360 : turn_[k - 1].first;
    const double after = k + 1 == turn_.size() ? turn_.front().first + 360 : turn_[k + 1].first;
    sum += turn_[k].second * (after - before) / 2;
  }
  return sum / 360;
}

double RadiatedFraction(const Pattern& pattern) {
  RadiatedPower power;
  for (const PatternCut& cut : pattern.cuts) power.AddCut(cut);
  return power.Fraction();
}

bool PatternPowerChecked(const ProblemState& s) {
  // Under a plane wave the normalising value is the wave's amplitude, not an input power, so the
  // fraction would mean nothing there.
  return s.sourceKind == 'A' && PassiveLoads(s) && FullSpherePattern(s);
}

bool PatternNotPhysical(const ProblemState& s, const Pattern& pattern) {
  return PatternPowerChecked(s) && RadiatedFraction(pattern) > kRadiatedFractionLimit;
}

bool PatternNotPhysical(const ProblemState& s, const RadiatedPower& power) {
  return PatternPowerChecked(s) && power.Fraction() > kRadiatedFractionLimit;
}

void WriteRadiationPattern(ProblemState& s, ReportWriter& report) {
  SilentProgress silent;
  WriteRadiationPattern(s, report, silent);
}

void WriteRadiationPattern(ProblemState& s, ReportWriter& report, ProgressLine& progress) {
  report.EndLine();
  report.WriteLine(Blanks(29) + "****RADIATION PATTERN***");
  report.WriteLine("ZENITH ANGLE : INITIAL INCREMENT NUMBER > " +
                   PatternSettingsText(s.pattern.zenithStart, s.pattern.zenithStep, s.pattern.zenithCount));
  report.WriteLine("AZIMUTH ANGLE: INITIAL INCREMENT NUMBER > " +
                   PatternSettingsText(s.pattern.azimuthStart, s.pattern.azimuthStep, s.pattern.azimuthCount));
  report.EndLine();
  // Tested after the settings are written, so the report shows what was asked for even when no
  // table follows.
  if (!PatternDefined(s)) {
    report.WriteLine(kNoPatternMessage);
    return;
  }
  report.WriteLine(Blanks(29) + "****  PATTERN DATA  ****");
  report.WriteLine(Blanks(6) + kPatternColumnTitles);
  report.WriteLine(Blanks(6) + kPatternColumnUnits);
  // The cuts one by one, each counted on the progress line as it is computed.
  // Only the cut being written is held, so that a pattern of many cuts
  // costs time, not memory.
  const std::vector<Real> azimuths = CutAzimuths(s);
  RadiatedPower power;
  progress.Start(kPatternProgressText);
  progress.Number(kPatternProgressTotalColumn, static_cast<int>(azimuths.size()), 4);
  for (std::size_t k = 0; k < azimuths.size(); ++k) {
    progress.Number(kPatternProgressCutColumn, static_cast<int>(k + 1), 4);
    const PatternCut cut = PatternCutOf(s, azimuths[k]);
    power.AddCut(cut);
    s.azimuthAngle = azimuths[k];
    WriteCutRows(s, cut, [&report](const std::string& row) { report.WriteLine(row); });
  }
  progress.Start("");
  // Leaves the azimuth one increment past the last cut, as the zenith angle is left after its
  // rows; with no cuts it stays at the start.
  s.azimuthAngle = azimuths.empty() ? s.pattern.azimuthStart : CheckedResult(azimuths.back() + s.pattern.azimuthStep);
  // The fraction needs the whole turn of cuts, so the note can come only after the last row.
  if (PatternNotPhysical(s, power)) report.WriteLine(kNotPhysicalText);
}

// Spreads the steps over 577 pixels from column 31: step 1 falls on 31, the last on 608, and step
// 2 of 19 on 32 + 31 = 63. A count of 1 would divide by zero.
int PatternColumn(int n, int count) { return static_cast<int>(Round(Real(577 * (n - 1)) / Real(count - 1))) + 31; }

std::string PatternPlotFault(const ProblemState& s) {
  bool negative = false;
  for (int n = 1; n <= s.pattern.zenithCount; ++n) {
    const ResultPair& value = s.resultTable[n];
    if (!FiniteReal(value.first) || !FiniteReal(value.second)) return std::string(kPatternNotFiniteText);
    // Remembered rather than returned, so that a value further on that is not finite takes
    // precedence.
    if (value.first < Real(0) || value.second < Real(0)) negative = true;
  }
  return negative ? std::string(kPatternNegativeText) : std::string();
}

}  // namespace kov
