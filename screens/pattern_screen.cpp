#include "screens/pattern_screen.h"

#include <string>

#include "platform/format.h"
#include "platform/prompts.h"
#include "results/far_field.h"
#include "results/pattern.h"
#include "results/source_data.h"
#include "screens/plot_frame.h"

namespace kov {
namespace {

// The in-place edit of a count at column 76: raised to 1, lowered to
// `limit` (none when 0), then rewritten without width.
void EditCount(Console& c, int row, int& count, int limit) {
  EditIntegerField(c, 76, row, count, kClearToEndOfLine, kNoRewrite, After::Nothing);
  if (count < 1) count = 1;
  if (limit > 0 && count > limit) count = limit;
  c.GotoXY(76, row);
  c.Write(FormatInt(count));
  c.ClrEol();
}

}  // namespace

void ChoosePattern(Context& ctx, const std::vector<std::string>& notices) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(Blanks(28) + "**** Choose Pattern ****");
  c.WriteLn(Blanks(25) + "(Plot is versus zenith angle.)");
  c.WriteLn();
  c.WriteLn("ZENITH ANGLE : INITIAL INCREMENT NUMBER (<" + FormatInt(kBuild.zenithLimit) + ") > " +
            PatternSettingsText(s.pattern.zenithStart, s.pattern.zenithStep, s.pattern.zenithCount));
  c.WriteLn();
  c.Write("AZIMUTH ANGLE: INITIAL INCREMENT NUMBER        > " +
          PatternSettingsText(s.pattern.azimuthStart, s.pattern.azimuthStep, s.pattern.azimuthCount));
  std::vector<std::string> standing = notices;
  while (!ConfirmData(c, 1, 12, standing)) {
    standing.clear();
    EditRealField(c, 50, 8, s.pattern.zenithStart, 12, 12, After::Blank);
    EditRealField(c, 63, 8, s.pattern.zenithStep, 12, 12, After::Blank);
    EditCount(c, 8, s.pattern.zenithCount, kBuild.zenithLimit);
    EditRealField(c, 50, 10, s.pattern.azimuthStart, 12, 12, After::Blank);
    EditRealField(c, 63, 10, s.pattern.azimuthStep, 12, 12, After::Blank);
    // No upper limit: a long list of cuts costs only time, as each cut is
    // shown (and written into a report) as it is computed.
    EditCount(c, 10, s.pattern.azimuthCount, 0);
  }
}

void ShowPattern(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  if (!PatternDefined(s)) {
    ShowMessage(c, kMessageRow, kNoPatternMessage);
    return;
  }
  // Told while the choice of the angles asks its question, on the choice's
  // own screen (a solve just made has scrolled the menu up a row).
  std::vector<std::string> notices;
  if (InputPowerNotPhysical(s, ComputeSourceData(s))) notices.emplace_back(kNotPhysicalText);
  ChoosePattern(ctx, notices);
  s.azimuthAngle = s.pattern.azimuthStart;
  // Only the sums of the cuts are kept for the check of the whole sphere.
  RadiatedPower shown;
  for (int cut = 1; cut <= s.pattern.azimuthCount; ++cut) {
    s.zenithAngle = s.pattern.zenithStart;
    c.WriteLn();
    c.WriteLn(Blanks(29) + "**** PATTERN DATA ****");
    c.WriteLn();
    c.WriteLn(Blanks(6) + kPatternColumnTitles);
    c.WriteLn(Blanks(6) + kPatternColumnUnits);
    c.WriteLn();
    const PatternCut rows = PatternCutOf(s, s.azimuthAngle);
    shown.AddCut(rows);
    WriteCutRows(s, rows, [&c](const std::string& row) { c.WriteLn(row); });
    c.WriteLn();
    c.Write("PATTERN PLOT      (Y/N) > Y");
    c.GotoXY(c.WhereX() - 1, c.WhereY());
    s.dialogue.answerKey = UpperKey(c.ReadAnswerKey());
    if (s.dialogue.answerKey != 'N') PlotPattern(ctx);
    s.azimuthAngle = CheckedResult(s.azimuthAngle + s.pattern.azimuthStep);
  }
  if (PatternNotPhysical(s, shown)) ShowMessage(c, kMessageRow, kNotPhysicalText);
  c.ClrScr();
}

void PlotPattern(Context& ctx) {
  ProblemState& s = ctx.state;
  const int count = s.pattern.zenithCount;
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
  g.OutTextXY(48, 186, RealToText(s.pattern.zenithStart, 12));
  g.OutTextXY(572, 186, RealToText(s.zenithAngle - s.pattern.zenithStep, 12));
  g.OutTextXY(320, 196, "Zenith Degrees (Azimuth = " + RealToText(s.azimuthAngle, 12) + ")");
  WaitAndCloseGraph(ctx);
}

}  // namespace kov
