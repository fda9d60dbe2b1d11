#include "results/pattern.h"

#include <functional>
#include <string>

#include "platform/format.h"
#include "platform/prompts.h"
#include "results/far_field.h"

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

// The in-place edit of a count at column 76: raised to 1, lowered to `limit`
// (0: no upper limit), then rewritten without width.
void EditCount(Console& c, int row, int& count, int limit) {
  EditIntegerField(c, 76, row, count, kClearToEndOfLine, kNoRewrite, After::Nothing);
  if (count < 1) count = 1;
  if (limit > 0 && count > limit) count = limit;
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
  for (int n = 1; n <= s.zenithCount; ++n) {
    cut.points.push_back({zenith, azimuthAngle, FarFieldOf(s, zenith, azimuth)});
    zenith += s.zenithStep;
  }
  cut.zenithAfter = zenith;
  return cut;
}

std::vector<Real> CutAzimuths(const ProblemState& s) {
  std::vector<Real> azimuths;
  Real azimuth = s.azimuthStart;
  for (int cut = 1; cut <= s.azimuthCount; ++cut) {
    azimuths.push_back(azimuth);
    azimuth += s.azimuthStep;
  }
  return azimuths;
}

Pattern PatternOf(const ProblemState& s) {
  Pattern pattern;
  const std::vector<Real> azimuths = CutAzimuths(s);
  for (Real azimuth : azimuths) pattern.cuts.push_back(PatternCutOf(s, azimuth));
  // The running azimuth one step past the last cut, as the table leaves it.
  pattern.azimuthAfter = azimuths.empty() ? s.azimuthStart : azimuths.back() + s.azimuthStep;
  return pattern;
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
    EditCount(c, 8, s.zenithCount, kBuild.zenithLimit);
    EditRealField(c, 50, 10, s.azimuthStart, 12, 12, After::Blank);
    EditRealField(c, 63, 10, s.azimuthStep, 12, 12, After::Blank);
    EditCount(c, 10, s.azimuthCount, 0);
  }
}

void ShowPattern(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  if (!PatternDefined(s)) {
    ShowMessage(c, 24, kNoPatternMessage);
    return;
  }
  ChoosePattern(ctx);
  s.azimuthAngle = s.azimuthStart;
  for (int cut = 1; cut <= s.azimuthCount; ++cut) {
    s.zenithAngle = s.zenithStart;
    c.WriteLn();
    c.WriteLn(Blanks(29) + "**** PATTERN DATA ****");
    c.WriteLn();
    c.WriteLn(Blanks(6) + kColumnTitles);
    c.WriteLn(Blanks(6) + kColumnUnits);
    c.WriteLn();
    WriteCut(s, PatternCutOf(s, s.azimuthAngle), [&c](const std::string& row) { c.WriteLn(row); });
    c.WriteLn();
    c.Write("PATTERN PLOT      (Y/N) > Y");
    c.GotoXY(c.WhereX() - 1, c.WhereY());
    s.dialogue.answerKey = UpperKey(c.ReadAnswerKey());
    if (s.dialogue.answerKey != 'N') PlotPattern(ctx);
    s.azimuthAngle += s.azimuthStep;
  }
  c.ClrScr();
}

void WriteRadiationPattern(ProblemState& s, ReportWriter& report) {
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
  const Pattern pattern = PatternOf(s);
  for (const PatternCut& cut : pattern.cuts) {
    s.azimuthAngle = cut.azimuthAngle;
    WriteCut(s, cut, [&report](const std::string& row) { report.WriteLine(row); });
  }
  s.azimuthAngle = pattern.azimuthAfter;
}

int PatternColumn(int n, int count) { return static_cast<int>(Round(Real(577 * (n - 1)) / Real(count - 1))) + 31; }

void PlotPattern(Context& ctx) {
  ProblemState& s = ctx.state;
  const int count = s.zenithCount;
  if (count <= 1) return;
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
  Graphics& g = ctx.graphics;
  g.RegisterBGIdriver();
  g.InitGraph(1, 4, "");
  g.SetTextJustify(1, 1);
  g.SetTextStyle(0, 0, 1);
  g.OutTextXY(320, 4, "Plot of Horizontal-E and Vertical-E Patterns");
  g.OutTextXY(320, 14, "Horizontal - solid : Max = " + RealToText(dbH, 12) + " dB");
  g.OutTextXY(320, 24, "Vertical - dashed  : Max = " + RealToText(dbV, 12) + " dB");
  g.Line(31, 179, 607, 179);
  g.Line(31, 179, 31, 29);
  g.Line(31, 29, 607, 29);
  g.Line(607, 29, 607, 179);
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
  ctx.console.WaitKey();
  ctx.console.ReadAnswerKey();
  g.CloseGraph();
}

}  // namespace kov
