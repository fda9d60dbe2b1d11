#include "results/pattern.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "platform/format.h"
#include "platform/prompts.h"
#include "results/far_field.h"
#include "results/plot_frame.h"
#include "results/source_data.h"

namespace kov {
namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const char* const kColumnTitles = "ZENITH           AZIMUTH          HORIZONTAL         VERTICAL";
const char* const kColumnUnits = "ANGLE             ANGLE          PATTERN (DB)      PATTERN (DB)";

// One row of a cut, 71 characters.
std::string PatternRow(const PatternPoint& p) {
  return RealToText(p.zenithAngle, 17) + " " + RealToText(p.azimuthAngle, 17) + " " +
         RealToText(p.value.horizontalDb, 17) + " " + RealToText(p.value.verticalDb, 17);
}

// The rows of a cut, with its values kept in resultTable for the plot and
// the running zenith angle left one increment beyond its last row.
void WriteCut(ProblemState& s, const PatternCut& cut, const std::function<void(const std::string&)>& line) {
  int n = 0;
  for (const PatternPoint& p : cut.points) {
    ++n;
    s.resultTable[n] = ResultPair{p.value.horizontal, p.value.vertical};
    line(PatternRow(p));
  }
  s.zenithAngle = cut.zenithAfter;
}

std::string Settings(Real start, Real step, int count) {
  return RealToText(start, 12) + " " + RealToText(step, 12) + " " + FormatInt(count);
}

// The in-place edit of a count at column 76: raised to 1, lowered to the
// zenith limit, then rewritten without width.
void EditCount(Console& c, int row, int& count) {
  EditIntegerField(c, 76, row, count, kClearToEndOfLine, kNoRewrite, After::Nothing);
  if (count < 1) count = 1;
  if (count > kBuild.zenithLimit) count = kBuild.zenithLimit;
  c.GotoXY(76, row);
  c.Write(FormatInt(count));
  c.ClrEol();
}

}  // namespace

PatternCut PatternCutOf(const ProblemState& s, Real azimuthAngle) {
  PatternCut cut;
  cut.azimuthAngle = azimuthAngle;
  const AzimuthTrig azimuth = AzimuthTrigOf(azimuthAngle);
  Real zenith = s.zenithStart;
  CheckedResult(azimuthAngle);
  for (int n = 1; n <= s.zenithCount; ++n) {
    // An angle stepped past the type's range, or a value divided by a power
    // too small to hold it, has no row to show.
    const FarFieldValue value = FarFieldOf(s, CheckedResult(zenith), azimuth);
    CheckedResult(value.horizontal);
    CheckedResult(value.vertical);
    cut.points.push_back({zenith, azimuthAngle, value});
    zenith = CheckedResult(zenith + s.zenithStep);
  }
  cut.zenithAfter = zenith;
  return cut;
}

std::vector<Real> CutAzimuths(const ProblemState& s) {
  std::vector<Real> azimuths;
  Real azimuth = s.azimuthStart;
  for (int cut = 1; cut <= s.azimuthCount; ++cut) {
    azimuths.push_back(azimuth);
    azimuth = CheckedResult(azimuth + s.azimuthStep);
  }
  return azimuths;
}

Pattern PatternOf(const ProblemState& s) {
  Pattern pattern;
  const std::vector<Real> azimuths = CutAzimuths(s);
  for (Real azimuth : azimuths) pattern.cuts.push_back(PatternCutOf(s, azimuth));
  return pattern;
}

bool FullSpherePattern(const ProblemState& s) {
  const double zenithStart = ToDouble(s.zenithStart), zenithStep = ToDouble(s.zenithStep);
  const double azimuthStep = ToDouble(s.azimuthStep);
  const double zenithLast = zenithStart + (s.zenithCount - 1) * zenithStep;
  constexpr double kSlack = 1e-9;  // angles reached by repeated addition
  return zenithStep > 0 && zenithStart <= kSlack && zenithLast >= 180 - kSlack && azimuthStep > 0 &&
         s.azimuthCount * azimuthStep >= 360 - kSlack;
}

namespace {

// (1/2) integral over 0..pi of (H + V) sin(theta): the cut's average over
// the sphere were every cut the same.
double CutAverage(const PatternCut& cut) {
  double sum = 0;
  for (std::size_t k = 1; k < cut.points.size(); ++k) {
    const PatternPoint& a = cut.points[k - 1];
    const PatternPoint& b = cut.points[k];
    const double ta = ToDouble(a.zenithAngle) * std::numbers::pi / 180, tb = ToDouble(b.zenithAngle) * std::numbers::pi / 180;
    const double fa = ToDouble(a.value.horizontal + a.value.vertical) * std::sin(ta);
    const double fb = ToDouble(b.value.horizontal + b.value.vertical) * std::sin(tb);
    const double from = std::max(ta, 0.0), to = std::min(tb, std::numbers::pi);
    if (!(tb > ta) || !(to > from)) continue;
    auto at = [&](double t) { return fa + (fb - fa) * (t - ta) / (tb - ta); };
    sum += (at(from) + at(to)) / 2 * (to - from);
  }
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
  return s.sourceKind == 'A' && PassiveLoads(s) && FullSpherePattern(s);
}

bool PatternNotPhysical(const ProblemState& s, const Pattern& pattern) {
  return PatternPowerChecked(s) && RadiatedFraction(pattern) > kRadiatedFractionLimit;
}

bool PatternNotPhysical(const ProblemState& s, const RadiatedPower& power) {
  return PatternPowerChecked(s) && power.Fraction() > kRadiatedFractionLimit;
}

void ChoosePattern(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(Blanks(28) + "**** Choose Pattern ****");
  c.WriteLn(Blanks(25) + "(Plot is versus zenith angle.)");
  c.WriteLn();
  c.WriteLn("ZENITH ANGLE : INITIAL INCREMENT NUMBER (<" + FormatInt(kBuild.zenithLimit) + ") > " +
            Settings(s.zenithStart, s.zenithStep, s.zenithCount));
  c.WriteLn();
  c.Write("AZIMUTH ANGLE: INITIAL INCREMENT NUMBER        > " + Settings(s.azimuthStart, s.azimuthStep, s.azimuthCount));
  while (!ConfirmData(c, 1, 12)) {
    EditRealField(c, 50, 8, s.zenithStart, 12, 12, After::Blank);
    EditRealField(c, 63, 8, s.zenithStep, 12, 12, After::Blank);
    EditCount(c, 8, s.zenithCount);
    EditRealField(c, 50, 10, s.azimuthStart, 12, 12, After::Blank);
    EditRealField(c, 63, 10, s.azimuthStep, 12, 12, After::Blank);
    // Bounded like the zenith count: every cut asks for a key on the screen
    // and adds its table to a report held whole until it is written.
    EditCount(c, 10, s.azimuthCount);
  }
}

void ShowPattern(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  if (!PatternDefined(s)) {
    ShowMessage(c, kMessageRow, kNoPatternMessage);
    return;
  }
  if (InputPowerNotPhysical(s, ComputeSourceData(s))) ShowMessage(c, kMessageRow, kNotPhysicalText);
  ChoosePattern(ctx);
  s.azimuthAngle = s.azimuthStart;
  Pattern shown;
  for (int cut = 1; cut <= s.azimuthCount; ++cut) {
    s.zenithAngle = s.zenithStart;
    c.WriteLn();
    c.WriteLn(Blanks(29) + "**** PATTERN DATA ****");
    c.WriteLn();
    c.WriteLn(Blanks(6) + kColumnTitles);
    c.WriteLn(Blanks(6) + kColumnUnits);
    c.WriteLn();
    shown.cuts.push_back(PatternCutOf(s, s.azimuthAngle));
    WriteCut(s, shown.cuts.back(), [&c](const std::string& row) { c.WriteLn(row); });
    c.WriteLn();
    c.Write("PATTERN PLOT      (Y/N) > Y");
    c.GotoXY(c.WhereX() - 1, c.WhereY());
    s.dialogue.answerKey = UpperKey(c.ReadAnswerKey());
    if (s.dialogue.answerKey != 'N') PlotPattern(ctx);
    s.azimuthAngle = CheckedResult(s.azimuthAngle + s.azimuthStep);
  }
  if (PatternNotPhysical(s, shown)) ShowMessage(c, kMessageRow, kNotPhysicalText);
  c.ClrScr();
}

void WriteRadiationPattern(ProblemState& s, ReportWriter& report) {
  SilentProgress silent;
  WriteRadiationPattern(s, report, silent);
}

void WriteRadiationPattern(ProblemState& s, ReportWriter& report, ProgressLine& progress) {
  report.EndLine();
  report.WriteLine(Blanks(29) + "****RADIATION PATTERN***");
  report.WriteLine("ZENITH ANGLE : INITIAL INCREMENT NUMBER > " + Settings(s.zenithStart, s.zenithStep, s.zenithCount));
  report.WriteLine("AZIMUTH ANGLE: INITIAL INCREMENT NUMBER > " +
                   Settings(s.azimuthStart, s.azimuthStep, s.azimuthCount));
  report.EndLine();
  if (!PatternDefined(s)) {
    report.WriteLine(kNoPatternMessage);
    return;
  }
  report.WriteLine(Blanks(29) + "****  PATTERN DATA  ****");
  report.WriteLine(Blanks(6) + kColumnTitles);
  report.WriteLine(Blanks(6) + kColumnUnits);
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
    WriteCut(s, cut, [&report](const std::string& row) { report.WriteLine(row); });
  }
  progress.Start("");
  s.azimuthAngle = azimuths.empty() ? s.azimuthStart : CheckedResult(azimuths.back() + s.azimuthStep);
  if (PatternNotPhysical(s, power)) report.WriteLine(kNotPhysicalText);
}

int PatternColumn(int n, int count) { return static_cast<int>(Round(Real(577 * (n - 1)) / Real(count - 1))) + 31; }

std::string PatternPlotFault(const ProblemState& s) {
  bool negative = false;
  for (int n = 1; n <= s.zenithCount; ++n) {
    const ResultPair& value = s.resultTable[n];
    if (!FiniteReal(value.first) || !FiniteReal(value.second)) return std::string(kPatternNotFiniteText);
    if (value.first < Real(0) || value.second < Real(0)) negative = true;
  }
  return negative ? std::string(kPatternNegativeText) : std::string();
}

void PlotPattern(Context& ctx) {
  ProblemState& s = ctx.state;
  const int count = s.zenithCount;
  if (count <= 1) return;
  Graphics& g = ctx.graphics;
  const std::string fault = PatternPlotFault(s);
  if (!fault.empty()) {
    // Curves scaled by a maximum that is not a positive number would run
    // far off the picture: the frame says why it stays empty.
    EnterGraphics(g);
    g.OutTextXY(320, 4, "Plot of Horizontal-E and Vertical-E Patterns");
    DrawFrame(g, 29, 179);
    g.OutTextXY(320, 104, fault);
    WaitAndCloseGraph(ctx);
    return;
  }
  Real maxH = 0;
  Real maxV = 0;
  for (int n = 1; n <= count; ++n) {
    if (s.resultTable[n].first > maxH) maxH = s.resultTable[n].first;
    if (s.resultTable[n].second > maxV) maxV = s.resultTable[n].second;
  }
  // A curve without a value above the floor is drawn on the scale of 1.
  const Real dbH = Decibels(maxH);
  const Real dbV = Decibels(maxV);
  if (!(maxH > Real(kPatternFloor))) maxH = 1;
  if (!(maxV > Real(kPatternFloor))) maxV = 1;
  EnterGraphics(g);
  g.OutTextXY(320, 4, "Plot of Horizontal-E and Vertical-E Patterns");
  g.OutTextXY(320, 14, "Horizontal - solid : Max = " + RealToText(dbH, 12) + " dB");
  g.OutTextXY(320, 24, "Vertical - dashed  : Max = " + RealToText(dbV, 12) + " dB");
  DrawFrame(g, 29, 179);
  auto row = [](Real value, Real maximum) { return static_cast<int>(Round(179 - 150 * value / maximum)); };
  for (int n = 2; n <= count; ++n) {
    const ResultPair& before = s.resultTable[n - 1];
    const ResultPair& here = s.resultTable[n];
    const int x1 = PatternColumn(n - 1, count);
    const int x2 = PatternColumn(n, count);
    g.SetLineStyle(Graphics::kSolidLine, 0, 2);
    g.Line(x1, row(before.first, maxH), x2, row(here.first, maxH));
    g.SetLineStyle(Graphics::kDashedLine, 0, 2);
    g.Line(x1, row(before.second, maxV), x2, row(here.second, maxV));
  }
  g.SetTextStyle(0, 1, 1);
  g.OutTextXY(15, 104, "Amplitude Ratio");
  g.SetTextStyle(0, 0, 1);
  g.OutTextXY(48, 186, RealToText(s.zenithStart, 12));
  g.OutTextXY(572, 186, RealToText(s.zenithAngle - s.zenithStep, 12));
  g.OutTextXY(320, 196, "Zenith Degrees (Azimuth = " + RealToText(s.azimuthAngle, 12) + ")");
  WaitAndCloseGraph(ctx);
}

}  // namespace kov
