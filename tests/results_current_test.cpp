#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture.h"
#include "front/commands.h"
#include "geometry_fixture.h"
#include "model/environment.h"
#include "platform/format.h"
#include "platform/png_writer.h"
#include "results/current.h"
#include "screens/current_screen.h"

namespace kov {
namespace {

using test::SetTypedGeometry;

double D(Real x) { return ToDouble(x); }
using test::kPi;

TEST(CurrentPhase, QuadrantsAreNotFoldedIntoPlusMinus180) {
  struct Case {
    double re, im, degrees;  // from the quadrant of re + j im, in [-90, 270)
  };
  const Case cases[] = {
      {1, 0, 0},     {1, 1, 45}, {1, -1, -45}, {-1, 0, 180}, {-1, 1, 135},
      {-1, -1, 225}, {0, 0, 90}, {0, 2, 90},   {0, -2, -90}, {-3, 4, 180 - 53.13010235415598},
  };
  for (const Case& c : cases) {
    // The program's degree factor 0.01745329252 differs from pi/180 by 1.1e-11 relative.
    EXPECT_NEAR(D(CurrentPhase({c.re, c.im})), c.degrees, 2e-11 * 270 + 1e-9) << c.re << " " << c.im;
  }
}

using test::Row80;

// Field k (0 to 3) of a current row " pppp   re im magnitude phase": 17 columns each from column 9.
double Field(const std::string& row, int k) {
  return std::strtod(row.substr(8 + 18 * static_cast<std::size_t>(k), 17).c_str(), nullptr);
}

TEST(CurrentTable, ScreenAndReportShowTheSameRows) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  for (int p = 1; p <= 7; ++p) s.current[p] = {0.001 * p, -0.002 * p};
  s.current[4] = {-3, 4};  // magnitude 5, phase 180 - atan(4/3) in degrees
  ShowCurrentTable(t.ctx);
  auto& c = t.console;
  EXPECT_EQ(c.RowText(6), Row80(std::string(29, ' ') + "**** CURRENT DATA ****"));
  EXPECT_EQ(c.RowText(8),
            Row80("  PULSE        REAL " + std::string(10, ' ') + "IMAGINARY         MAGNITUDE           PHASE"));
  EXPECT_EQ(c.RowText(9),
            Row80("   NO.        (AMPS)" + std::string(10, ' ') + "  (AMPS)            (AMPS)          (DEGREES)"));
  EXPECT_EQ(c.RowText(10), std::string(80, ' '));
  for (int p = 1; p <= 7; ++p) {
    const std::string row = c.RowText(10 + p);
    EXPECT_EQ(row.substr(0, 8), " " + std::string(3, ' ') + std::to_string(p) + "   ");
    EXPECT_EQ(row[79], ' ');  // 79 characters
    EXPECT_NE(row[78], ' ');
  }
  const std::string four = c.RowText(14);
  EXPECT_DOUBLE_EQ(Field(four, 0), -3);
  EXPECT_DOUBLE_EQ(Field(four, 1), 4);
  EXPECT_NEAR(Field(four, 2), 5, 1e-7);
  EXPECT_NEAR(Field(four, 3), 180 - std::atan(4.0 / 3.0) * 180 / kPi, 1e-6);
  EXPECT_NEAR(D(s.resultTable[4].first), 5, 5 * test::RealTolerance());
  EXPECT_NEAR(D(s.resultTable[4].second), 126.86989764584402, 1e-8);
  EXPECT_EQ(c.RowText(18), std::string(80, ' '));

  ReportWriter report;
  WriteCurrentTable(s, report);
  const std::string text = report.Text();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u + 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(29, ' ') + "****  CURRENT DATA  ****");
  EXPECT_EQ(lines[2], "  PULSE      REAL " + std::string(10, ' ') + "IMAGINARY         MAGNITUDE           PHASE");
  EXPECT_EQ(lines[3], "   NO.      (AMPS)" + std::string(10, ' ') + "  (AMPS)            (AMPS)          (DEGREES)");
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(lines[static_cast<std::size_t>(3 + p)], c.RowText(10 + p).substr(0, 79));
}

std::vector<double> Magnitudes(const CurrentPlotPoints& plot) {
  std::vector<double> out;
  for (Real m : plot.magnitude) out.push_back(D(m));
  return out;
}

// The walk from the right end of the last wire: every segment end once, a
// junction pulse at the end of the higher wire and again at the joined end of
// the lower one, free ends 0. Currents are set to the pulse number (times j
// for some) so that every point tells which pulse it shows.
TEST(CurrentPlotWalk, MagnitudesInTheOrderTheCurveTakesThem) {
  struct Case {
    const char* name;
    std::initializer_list<test::WireWithTypedCodes> wires;
    int pulses;
    std::vector<double> magnitudes;
    std::vector<int> columns;
    std::vector<int> marks;
  };
  const Case cases[] = {
      // Wire 2 continues wire 1 (its end 1 on end 2 of wire 1): pulses 1 on
      // wire 1, 2 at the junction, 3 on wire 2. Columns: 577 / 4 = 144.25 per
      // segment from 607 leftwards, halves rounded away from zero.
      {"collinear",
       {{0, 0, 0, 0, 0, 1, 2}, {0, 0, 1, 0, 0, 2, 2, 1}},
       3,
       {0, 3, 2, 2, 1, 0},
       {607, 463, 319, 319, 175, 31},
       {320}},
      // Grounded end 1: its point is the ground pulse 1, not zero.
      {"grounded", {{0, 0, 0, 0, 0, 1, 4, 0}}, 4, {0, 4, 3, 2, 1}, {607, 463, 319, 174, 30}, {}},
      // Three one-segment free wires (no pulses), then wire 4 with end 1 on
      // end 2 of wire 3: the junction is pulse 1, carried to wire 3's end 2.
      {"pulse 1 joins wire 3",
       {{0, 0, 0, 0, 0, 1, 1}, {1, 0, 0, 1, 0, 1, 1}, {2, 0, 0, 2, 0, 1, 1}, {2, 0, 1, 2, 0, 3, 2, 3}},
       2,
       {0, 2, 1, 1, 0, 0, 0, 0, 0},
       {607, 492, 376, 376, 261, 261, 146, 146, 31},
       {146, 262, 377}},
  };
  for (const Case& c : cases) {
    test::TestContext t;
    ProblemState& s = t.s();
    SetTypedGeometry(s, c.wires);
    ASSERT_EQ(s.pulseCount, c.pulses) << c.name;
    for (int p = 1; p <= s.pulseCount; ++p) s.current[p] = p % 2 == 0 ? Complex{0, Real(-p)} : Complex{Real(p), 0};
    const CurrentPlotPoints plot = CollectCurrentPlot(s);
    EXPECT_EQ(Magnitudes(plot), c.magnitudes) << c.name;
    EXPECT_EQ(plot.column, c.columns) << c.name;
    EXPECT_EQ(plot.marks, c.marks) << c.name;
    EXPECT_EQ(D(plot.maximum), c.pulses) << c.name;
  }
}

// More segment ends than a fixed table of 161 points holds (kovalen87: 202
// points). The compact build's 100 geometry points keep it below its 150.
TEST(CurrentPlotWalk, PointTablesFollowTheGeometry) {
  test::TestContext t;
  ProblemState& s = t.s();
  const int wires = kBuild.compact ? 45 : 100;
  s.wireCount = wires;
  for (int i = 1; i <= wires; ++i) {
    s.wireX1[i] = i;
    s.wireY1[i] = 0;
    s.wireZ1[i] = 0;
    s.wireX2[i] = i;
    s.wireY2[i] = 0;
    s.wireZ2[i] = 1;
    s.wireSegments[i] = i == wires ? 3 : 1;
    s.wireRadius[i] = 0.001;
    s.wireEnd1Connection[i] = i;
    s.wireEnd2Connection[i] = i;
  }
  ASSERT_EQ(DeriveGeometry(s), 0);
  ASSERT_EQ(s.pulseCount, 2);
  s.current[1] = {1, 0};
  s.current[2] = {2, 0};
  const CurrentPlotPoints plot = CollectCurrentPlot(s);
  const std::size_t points = 2 * static_cast<std::size_t>(wires - 1) + 4;
  ASSERT_EQ(plot.magnitude.size(), points);
  EXPECT_EQ(D(plot.magnitude[1]), 2);
  EXPECT_EQ(D(plot.magnitude[2]), 1);
  for (std::size_t k = 4; k < points; ++k) EXPECT_EQ(D(plot.magnitude[k]), 0) << k;
  EXPECT_EQ(plot.marks.size(), static_cast<std::size_t>(wires - 1));
  t.console.Type(" ");
  PlotCurrent(t.ctx);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
}

// Where the tests leave the plots for a person to look at.
std::string PlotPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kovalen-plots";
  std::filesystem::create_directories(dir);
  return (dir / (std::string(kBuild.programName) + "-" + name + ".png")).string();
}

TEST(CurrentPlot, TriangularCurrentOnTheDefaultWire) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  for (int p = 1; p <= 7; ++p) s.current[p] = {1 - std::abs(p - 4) / 4.0, 0};
  t.console.Type("q");
  PlotCurrent(t.ctx);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const Framebuffer& f = t.graphics.Frame();
  // 577 / 8 = 72.125 pixels a segment: the ends at 607 and 30, the peak
  // (pulse 4, the largest current) at 607 - 4 x 72.125 = 318.5 -> 319 on row 25.
  EXPECT_TRUE(f.Get(607, 175));
  EXPECT_TRUE(f.Get(30, 175));
  EXPECT_TRUE(f.Get(319, 25));
  // Half way along the first segment from the peak the current is 7/8 of it:
  // the curve passes row 175 - 150 x 7/8 = 43.75 near column 283.
  bool near = false;
  for (int y = 42; y <= 46; ++y) near = near || f.Get(283, y);
  EXPECT_TRUE(near);

  // The title, as the same text drawn on its own.
  test::TestContext ref;
  ref.graphics.InitGraph(1, 4, "");
  ref.graphics.SetTextJustify(1, 1);
  ref.graphics.OutTextXY(320, 8,
                         "Relative Plot of Current Magnitude - Maximum current = " + RealToText(1.0, 12) + " Amps");
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(f.Get(x, y), ref.graphics.Frame().Get(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(WritePng(f, PlotPath("current-triangular")));
}

TEST(CurrentPlot, OnePulseOrNoneDrawsNothing) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireSegments[1] = 2;  // both ends free: one pulse
  ASSERT_EQ(DeriveGeometry(s), 0);
  ASSERT_EQ(s.pulseCount, 1);
  PlotCurrent(t.ctx);  // would throw ScriptExhausted if it waited for a key
  EXPECT_EQ(t.console.GraphicsSessions(), 0);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The default dipole solved: its current peaks at the feed (pulse 4, column
// 607 - 4 x 72.125 -> 319, on the top row 25 of the frame), falls to zero at
// both free ends (row 175), and is symmetric: pulses 2 and 6 (columns 463 and
// 175) stand at the same height.
TEST(CurrentPlot, SolvedDefaultDipolePeaksAtTheFeed) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
  s.excitation[4] = {1, 0};
  ASSERT_TRUE(EnsureCurrents(t.ctx));
  t.console.Type(" ");
  PlotCurrent(t.ctx);
  const Framebuffer& f = t.graphics.Frame();
  EXPECT_TRUE(f.Get(319, 25));
  EXPECT_TRUE(f.Get(607, 175));
  EXPECT_TRUE(f.Get(30, 175));
  auto height = [&](int x) {
    for (int y = 26; y < 175; ++y) {
      if (f.Get(x, y)) return y;
    }
    return 175;
  };
  EXPECT_LT(height(463), 175);
  EXPECT_NEAR(height(463), height(175), 1);
  EXPECT_TRUE(WritePng(f, PlotPath("current-default-dipole")));
}

}  // namespace
}  // namespace kov
