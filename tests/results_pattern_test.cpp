#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "geometry_fixture.h"
#include "platform/format.h"
#include "platform/png_writer.h"
#include "results/far_field.h"
#include "results/pattern.h"
#include "results/source_data.h"
#include "screens/pattern_screen.h"
#include "solver/solver.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::SetTypedGeometry;

double D(Real x) { return ToDouble(x); }
using test::kEta;
using test::kPi;
using test::Row80;
using test::ShortDipole;

// The default problem solved: the 0.5 m wire of 8 segments driven by 1 V at
// pulse 4, normalised by the power the source delivers.
void SolvedDefaultDipole(test::TestContext& t) {
  SolverWorkspace workspace;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
  s.excitation.Fill(Complex{});
  s.excitation[4] = {1, 0};
  FillImpedanceMatrix(s, t.progress, workspace.fill);
  FactorMatrix(s, t.progress, workspace.factor);
  ASSERT_TRUE(SolveCurrents(s, t.progress));
  s.normalisingPower = NormalisingPowerOf(s);
}

// The CR LF lines of a report text, without the piece after the last line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = test::SplitCrLf(text);
  lines.pop_back();
  return lines;
}

double Field(const std::string& row, int k) {
  return std::strtod(row.substr(18 * static_cast<std::size_t>(k), 17).c_str(), nullptr);
}

TEST(ChoosePattern, InitialSettingsAccepted) {
  test::TestContext t;
  t.console.Enter();
  ChoosePattern(t.ctx);
  auto& c = t.console;
  EXPECT_EQ(c.RowText(5), Row80(std::string(28, ' ') + "**** Choose Pattern ****"));
  EXPECT_EQ(c.RowText(6), Row80(std::string(25, ' ') + "(Plot is versus zenith angle.)"));
  const std::string limit = kBuild.compact ? "(<181)" : "(<361)";
  EXPECT_EQ(c.RowText(8), Row80("ZENITH ANGLE : INITIAL INCREMENT NUMBER " + limit + " > " + RealToText(0, 12) + " " +
                                RealToText(10, 12) + " 37"));
  EXPECT_EQ(c.RowText(10), Row80("AZIMUTH ANGLE: INITIAL INCREMENT NUMBER        > " + RealToText(0, 12) + " " +
                                 RealToText(0, 12) + " 1"));
  EXPECT_EQ(c.Text(1, 12, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
}

TEST(ChoosePattern, EditedCountsAreClamped) {
  struct Case {
    const char* zenith;
    const char* azimuth;
    int zenithCount, azimuthCount;
  };
  // The zenith count is bounded by the build's limit; the azimuth count has
  // no upper limit (a long list of cuts costs only time). Pins a fault: the
  // azimuth count was cut to the zenith limit.
  const int top = kBuild.zenithLimit;
  for (const Case& k :
       {Case{"400", "0", top, 1}, Case{"0", "-5", 1, 1}, Case{"-3", "500", 1, 500}, Case{"1", "32767", 1, 32767},
        Case{kBuild.compact ? "181" : "361", "2", top, 2}, Case{"2", "1000", 2, 1000}}) {
    test::TestContext t;
    ProblemState& s = t.s();
    auto& c = t.console;
    c.Type("N").Line("5").Line("").Line(k.zenith).Line("").Line("45").Line(k.azimuth).Enter();
    ChoosePattern(t.ctx);
    EXPECT_EQ(c.KeysLeft(), 0u);
    EXPECT_EQ(D(s.pattern.zenithStart), 5);
    EXPECT_EQ(D(s.pattern.zenithStep), 10);  // Enter keeps the value
    EXPECT_EQ(s.pattern.zenithCount, k.zenithCount) << k.zenith;
    EXPECT_EQ(D(s.pattern.azimuthStep), 45);
    EXPECT_EQ(s.pattern.azimuthCount, k.azimuthCount) << k.azimuth;
    EXPECT_EQ(c.Text(76, 8, 5), Row80(std::string(75, ' ') + std::to_string(k.zenithCount)).substr(75, 5));
    EXPECT_EQ(c.Text(50, 8, 13), RealToText(5, 12) + " ");
  }
}

TEST(PatternTable, InitialSettingsGive37RowsFrom0To360) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  ReportWriter report;
  WriteRadiationPattern(s, report);
  const std::vector<std::string> lines = Lines(report.Text());
  ASSERT_EQ(lines.size(), 8u + 37u);
  EXPECT_EQ(lines[1], std::string(29, ' ') + "****RADIATION PATTERN***");
  EXPECT_EQ(lines[2],
            "ZENITH ANGLE : INITIAL INCREMENT NUMBER > " + RealToText(0, 12) + " " + RealToText(10, 12) + " 37");
  EXPECT_EQ(lines[5], std::string(29, ' ') + "****  PATTERN DATA  ****");
  EXPECT_EQ(lines[6], "      ZENITH           AZIMUTH          HORIZONTAL         VERTICAL");
  EXPECT_EQ(lines[7], "      ANGLE             ANGLE          PATTERN (DB)      PATTERN (DB)");
  for (int n = 1; n <= 37; ++n) {
    const std::string& row = lines[static_cast<std::size_t>(7 + n)];
    ASSERT_EQ(row.size(), 71u);
    const double theta = 10.0 * (n - 1);
    EXPECT_DOUBLE_EQ(Field(row, 0), theta);
    EXPECT_EQ(Field(row, 1), 0);
    EXPECT_EQ(Field(row, 2), -999) << theta;  // a vertical wire: no horizontal field
    // 10 log10(1.5 sin^2 theta), within the 2e-4 of the short dipole's array factor.
    const double st = std::sin(theta * kPi / 180);
    if (std::abs(st) > 0.1) {
      EXPECT_NEAR(Field(row, 3), 10 * std::log10(1.5 * st * st), 2e-3) << theta;
    }
  }
  EXPECT_EQ(Field(lines[8], 3), -999);      // along the axis: exactly no field
  EXPECT_DOUBLE_EQ(D(s.zenithAngle), 370);  // one increment beyond the last row
}

TEST(PatternTable, DirectionsSharedOutGiveTheCutToTheLastBit) {
  // A tilted V over ground (both passes, oblique wires): 361 directions of
  // one cut on two, three and seven threads against the cut direction after
  // direction; and a cut whose zenith angles leave the real type fails the
  // same way.
  test::TestContext t;
  ProblemState& s = t.s();
  bench::TiltedV(s);
  SolverWorkspace workspace;
  FillImpedanceMatrix(s, t.progress, workspace.fill);
  FactorMatrix(s, t.progress, workspace.factor);
  ASSERT_TRUE(SolveCurrents(s, t.progress));
  s.normalisingPower = NormalisingPowerOf(s);
  s.pattern.zenithStart = -3;
  s.pattern.zenithStep = 1;
  s.pattern.zenithCount = kBuild.zenithLimit;
  const PatternCut one = PatternCutOf(s, Real(37.5));
  for (const int threads : {2, 3, 7}) {
    WorkCrew crew(threads);
    const PatternCut shared = PatternCutOf(s, Real(37.5), crew);
    ASSERT_EQ(shared.points.size(), one.points.size());
    int differ = 0;
    for (std::size_t k = 0; k < one.points.size(); ++k) {
      const FarFieldValue& a = one.points[k].value;
      const FarFieldValue& b = shared.points[k].value;
      differ += test::Bits(a.horizontal) != test::Bits(b.horizontal) ||
                test::Bits(a.vertical) != test::Bits(b.vertical) ||
                test::Bits(a.horizontalDb) != test::Bits(b.horizontalDb) ||
                test::Bits(one.points[k].zenithAngle) != test::Bits(shared.points[k].zenithAngle);
    }
    EXPECT_EQ(differ, 0) << threads << " threads";
    EXPECT_EQ(test::Bits(shared.zenithAfter), test::Bits(one.zenithAfter));
  }
  s.pattern.zenithStep = Real(kBuild.compact ? 1e37 : 1e307);
  WorkCrew crew(3);
  EXPECT_THROW(PatternCutOf(s, 0, crew), RealOverflowError);
  EXPECT_THROW(PatternCutOf(s, 0), RealOverflowError);
}

TEST(PatternTable, EveryCutIntoTheReportWithoutHeadingsBetween) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  s.pattern.zenithCount = 3;
  s.pattern.zenithStep = 45;
  s.pattern.azimuthCount = 2;
  s.pattern.azimuthStart = 10;
  s.pattern.azimuthStep = 90;
  ReportWriter report;
  WriteRadiationPattern(s, report);
  const std::vector<std::string> lines = Lines(report.Text());
  ASSERT_EQ(lines.size(), 8u + 6u);
  const double zenith[] = {0, 45, 90, 0, 45, 90};
  const double azimuth[] = {10, 10, 10, 100, 100, 100};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(Field(lines[static_cast<std::size_t>(8 + k)], 0), zenith[k]);
    EXPECT_DOUBLE_EQ(Field(lines[static_cast<std::size_t>(8 + k)], 1), azimuth[k]);
  }
  // The pattern of a vertical wire does not depend on the azimuth.
  EXPECT_EQ(lines[9].substr(36), lines[12].substr(36));
}

// A report of many cuts takes a while: the progress line counts each cut
// as it is computed, beside their number, and is cleared at the end.
TEST(PatternTable, TheReportCountsItsCutsOnTheProgressLine) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  s.pattern.zenithCount = 2;
  s.pattern.azimuthCount = 3;
  s.pattern.azimuthStep = 120;
  ReportWriter report;
  test::RecordingProgress progress;
  WriteRadiationPattern(s, report, progress);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"start: Pattern Computation:  Cut =     of", "37:3/4", "29:1/4",
                                                       "29:2/4", "29:3/4", "start:"}));
  EXPECT_EQ(Lines(report.Text()).size(), 8u + 6u);
}

TEST(PatternTable, ZeroNormalisingPowerGivesAMessageInsteadOfAPattern) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  s.normalisingPower = 0;
  ReportWriter report;
  WriteRadiationPattern(s, report);
  const std::vector<std::string> lines = Lines(report.Text());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], std::string(kNoPatternMessage));

  t.console.Type(" ");
  ShowPattern(t.ctx);  // one key for the message: no choice of angles, no table
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  ASSERT_FALSE(t.console.Snapshots().empty());
  EXPECT_NE(t.console.Snapshots().back().find(std::string(kNoPatternMessage) + "  PRESS ANY KEY"), std::string::npos);
  EXPECT_EQ(t.console.GraphicsSessions(), 0);
}

TEST(PatternTable, ScreenTableAndPlotQuestionPerCut) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  s.pattern.azimuthCount = 2;
  s.pattern.azimuthStep = 30;
  t.console.Enter().Type("n").Type("\r").Type(" ");  // accept; no plot; a plot (Enter) and its key
  ShowPattern(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
  // At the first cut's question the screen has scrolled: its last row is
  // zenith 360 at azimuth 0, then an empty line and the question.
  std::string atQuestion;
  for (const std::string& screen : t.console.Snapshots()) {
    if (screen.find("PATTERN PLOT      (Y/N) > Y") != std::string::npos) {
      atQuestion = screen;
      break;
    }
  }
  ASSERT_FALSE(atQuestion.empty());
  auto row = [&](int r) { return test::SnapshotRow(atQuestion, r); };
  EXPECT_EQ(row(25), Row80("PATTERN PLOT      (Y/N) > Y"));
  EXPECT_EQ(row(24), std::string(80, ' '));
  for (int r = 23, zenith = 360; r >= 1; --r, zenith -= 10) {
    EXPECT_DOUBLE_EQ(Field(row(r), 0), zenith) << r;
    EXPECT_EQ(Field(row(r), 2), -999) << r;
  }
  EXPECT_EQ(s.dialogue.answerKey, '\r');
  EXPECT_DOUBLE_EQ(D(s.azimuthAngle), 60);
  // The command ends on a clear screen.
  EXPECT_EQ(t.console.ScreenText().find_first_not_of(" \n"), std::string::npos);
}

TEST(PatternPlot, ColumnsFrom31To608) {
  EXPECT_EQ(PatternColumn(1, 2), 31);
  EXPECT_EQ(PatternColumn(2, 2), 608);
  // 577 / 36 = 16.03 pixels a step, rounded per step.
  EXPECT_EQ(PatternColumn(2, 37), 47);
  EXPECT_EQ(PatternColumn(10, 37), 175);  // 144.25 -> 144
  EXPECT_EQ(PatternColumn(19, 37), 320);  // 288.5 -> 289
  EXPECT_EQ(PatternColumn(37, 37), 608);
}

TEST(PatternPlot, OneZenithStepDrawsNothing) {
  test::TestContext t;
  t.s().pattern.zenithCount = 1;
  PlotPattern(t.ctx);  // would throw ScriptExhausted if it waited for a key
  EXPECT_EQ(t.console.GraphicsSessions(), 0);
}

bool ColumnClear(const Framebuffer& f, int x, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    if (f.Get(x, y)) return false;
  }
  return true;
}

// A vertical wire's cut at the initial settings: the vertical curve reaches
// the top row at 90 and 270 degrees (the 10th and 28th zenith angles),
// where the thick piece that starts there adds row 30, and drops to the
// bottom at 180 degrees (column 320: nothing between the frame's rows but
// the low ends of the neighbouring pieces, sin^2 10 degrees = 0.03 of the
// top, row 174).
void ExpectTwoHumps(const Framebuffer& f) {
  EXPECT_TRUE(f.Get(PatternColumn(10, 37), 30));
  EXPECT_TRUE(f.Get(PatternColumn(28, 37), 30));
  EXPECT_TRUE(ColumnClear(f, PatternColumn(19, 37), 31, 170));
  EXPECT_TRUE(ColumnClear(f, PatternColumn(19, 37) - 1, 31, 170));
}

std::string PlotPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kovalen-plots";
  std::filesystem::create_directories(dir);
  return (dir / (std::string(kBuild.programName) + "-" + name + ".png")).string();
}

// The short dipole's cut at the initial settings, drawn headless.
TEST(PatternPlot, ShortDipoleCut) {
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  t.console.Enter().Type("y").Type(" ");
  ShowPattern(t.ctx);
  ASSERT_EQ(t.console.GraphicsSessions(), 1);
  const Framebuffer& f = t.graphics.Frame();
  // The frame: rows 29 and 179 from column 31 to 607, columns 31 and 607.
  for (int x = 31; x <= 607; ++x) {
    EXPECT_TRUE(f.Get(x, 29)) << x;
    EXPECT_TRUE(f.Get(x, 179)) << x;
  }
  for (int y = 29; y <= 179; ++y) {
    EXPECT_TRUE(f.Get(31, y)) << y;
    EXPECT_TRUE(f.Get(607, y)) << y;
  }
  // The horizontal curve is zero throughout: solid and 2 thick along the
  // bottom row, to column 608.
  for (int x = 31; x <= 608; ++x) EXPECT_TRUE(f.Get(x, 180)) << x;
  ExpectTwoHumps(f);
  // The vertical curve is dashed: past the peak some columns have no ink
  // below the frame's top row.
  bool dashGap = false;
  for (int x = 176; x < PatternColumn(11, 37); ++x) dashGap = dashGap || ColumnClear(f, x, 30, 60);
  EXPECT_TRUE(dashGap);
  // Headings, as the same texts drawn alone: the horizontal maximum is -999 dB.
  Real maxV = 0;
  for (int n = 1; n <= 37; ++n) maxV = s.resultTable[n].second > maxV ? s.resultTable[n].second : maxV;
  EXPECT_NEAR(D(maxV), 1.5, 1.5 * 5e-4);
  test::TestContext ref;
  Graphics& g = ref.graphics;
  g.InitGraph(1, 4, "");
  g.SetTextJustify(1, 1);
  g.OutTextXY(320, 4, "Plot of Horizontal-E and Vertical-E Patterns");
  g.OutTextXY(320, 14, "Horizontal - solid : Max = " + RealToText(-999, 12) + " dB");
  g.OutTextXY(320, 24, "Vertical - dashed  : Max = " + RealToText(4.343 * Ln(maxV), 12) + " dB");
  g.OutTextXY(48, 186, RealToText(0, 12));
  g.OutTextXY(572, 186, RealToText(360, 12));
  g.OutTextXY(320, 196, "Zenith Degrees (Azimuth = " + RealToText(0, 12) + ")");
  g.SetTextStyle(0, 1, 1);
  g.OutTextXY(15, 104, "Amplitude Ratio");
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool text = y < 28 || y > 181 || x < 30;
      if (text) {
        ASSERT_EQ(f.Get(x, y), g.Frame().Get(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(WritePng(f, PlotPath("pattern-short-dipole")));
}

// The default half-wave dipole, solved: the power it radiates, integrated
// from its pattern, is the power its source delivers (nothing else takes
// any), so the pattern averages 1 over the sphere, up to the discretisation
// of 8 segments (1 % allowed); broadside it is within 0.02 of the 1.641
// (2.15 dB) of a half-wave dipole with a sinusoidal current.
TEST(PatternPlot, DefaultDipolePatternAndGain) {
  PatternWorkspace pattern;
  test::TestContext t;
  ProblemState& s = t.s();
  SolvedDefaultDipole(t);
  ASSERT_GT(D(s.normalisingPower), 0);
  const AzimuthTrig azimuth = AzimuthTrigOf(0);
  // (1/2) integral of V sin theta over 0..pi, Simpson's rule on 180 intervals.
  const int steps = 180;
  double sum = 0;
  for (int k = 0; k <= steps; ++k) {
    const double theta = 180.0 * k / steps;
    const double weight = k == 0 || k == steps ? 1 : k % 2 == 1 ? 4 : 2;
    sum += weight * D(FarFieldAt(s, theta, azimuth, 1, pattern).vertical) * std::sin(theta * kPi / 180);
  }
  const double average = 0.5 * sum * (kPi / steps) / 3;
  EXPECT_NEAR(average, 1.0, 0.01);
  const double broadside = D(FarFieldAt(s, 90, azimuth, 1, pattern).vertical);
  EXPECT_NEAR(broadside, 1.641, 0.02);

  t.console.Enter().Type("\r").Type(" ");
  ShowPattern(t.ctx);
  ASSERT_EQ(t.console.GraphicsSessions(), 1);
  const Framebuffer& f = t.graphics.Frame();
  ExpectTwoHumps(f);
  EXPECT_TRUE(WritePng(f, PlotPath("pattern-default-dipole")));
}

}  // namespace
}  // namespace kov
