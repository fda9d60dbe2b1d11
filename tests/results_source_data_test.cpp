#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "geometry_fixture.h"
#include "platform/format.h"
#include "results/source_data.h"
#include "screens/source_data_screen.h"

namespace kov {
namespace {

using test::SetTypedGeometry;

double D(Real x) { return ToDouble(x); }

using test::Row80;
std::string Pair(double re, double im) { return "(" + RealToText(re, 12) + " + J " + RealToText(im, 12) + ")"; }
const std::string k12(12, ' ');

// A vertical monopole over ground driven at its ground pulse: the excitation
// holds twice the entered 1 V there, and the display divides by f = 2.
TEST(SourceData, VoltageSourceOnAGroundPulse) {
  test::TestContext t;
  ProblemState& s = t.s();
  SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0}});
  ASSERT_TRUE(IsGroundPulse(s, 1));
  s.sourceCount = 1;
  s.sourcePulse[1] = 1;
  s.excitation[1] = {2, 0};
  s.current[1] = {0.02, -0.01};
  // By hand: P = (2 x 0.02 / 2) / 2 = 0.01 W; Z = V / (f I) = 1 / (0.02 - 0.01j)
  // = (0.02 + 0.01j) / 0.0005 = 40 + 20j ohms; normalisingPower = 2 P over ground.
  const SourceData data = ComputeSourceData(s);
  ASSERT_EQ(data.lines.size(), 1u);
  const double tol = 64 * test::RealTolerance(1);
  EXPECT_EQ(D(data.lines[0].voltage.re), 1);
  EXPECT_EQ(D(data.lines[0].voltage.im), 0);
  EXPECT_NEAR(D(data.lines[0].impedance.re), 40, 40 * tol);
  EXPECT_NEAR(D(data.lines[0].impedance.im), 20, 20 * tol);
  EXPECT_NEAR(D(data.totalPower), 0.01, 0.01 * tol);
  EXPECT_NEAR(D(data.normalisingPower), 0.02, 0.02 * tol);
  EXPECT_NEAR(D(NormalisingPowerOf(s)), 0.02, 0.02 * tol);

  t.console.Type("\r\r ");  // no table, the plot, its key
  ShowSourceData(t.ctx);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
  const auto& screen = t.console.Snapshots().front();  // at the first question
  auto row = [&](int r) { return test::SnapshotRow(screen, r); };
  EXPECT_EQ(row(5), Row80(std::string(29, ' ') + "**** SOURCE DATA ****"));
  EXPECT_EQ(row(7), Row80("PULSE    1   VOLTAGE   = " + Pair(1, 0) + "Volts"));
  EXPECT_EQ(row(9), Row80(k12 + " CURRENT   = " + Pair(0.02, -0.01) + " Amps"));
  EXPECT_EQ(row(11).substr(0, 26), k12 + " IMPEDANCE = (");
  EXPECT_EQ(row(13), Row80(k12 + " POWER     = " + RealToText(data.totalPower, 12) + " Watts"));
  EXPECT_EQ(row(15), Row80("CURRENT PRINTOUT  (Y/N) > N"));
  EXPECT_NEAR(D(s.normalisingPower), 0.02, 0.02 * tol);
}

// Under a plane wave the loads are listed: V = I Z, the power they dissipate,
// and the normalising power is the wave's amplitude whatever they take.
TEST(SourceData, PlaneWaveWithLoads) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  s.sourceKind = 'P';
  s.waveAmplitude = 3;
  s.loadCount = 2;
  s.loadPulse[1] = 2;
  s.loadImpedance[1] = {50, 0};
  s.loadPulse[2] = 5;
  s.loadImpedance[2] = {0, 100};
  s.current[2] = {0.1, 0};
  s.current[5] = {0, 0.05};
  // By hand: V1 = 5 V, 0.25 W; V2 = 0.05j x 100j = -5 V, no power (reactive).
  const SourceData data = ComputeSourceData(s);
  ASSERT_EQ(data.lines.size(), 2u);
  EXPECT_EQ(D(data.lines[0].voltage.re), 5);
  EXPECT_EQ(D(data.lines[1].voltage.re), -5);
  EXPECT_EQ(D(data.lines[1].voltage.im), 0);
  EXPECT_EQ(D(data.totalPower), 0.25);
  EXPECT_EQ(D(data.normalisingPower), 3);
  s.groundPlane = 2;
  EXPECT_EQ(D(NormalisingPowerOf(s)), 6);
  s.groundPlane = 1;

  t.console.Type("nN");
  ShowSourceData(t.ctx);
  auto& c = t.console;
  EXPECT_EQ(c.RowText(7), Row80("PULSE    2   VOLTAGE   = " + Pair(5, 0) + " Volts"));
  EXPECT_EQ(c.RowText(11), Row80(k12 + " IMPEDANCE = " + Pair(50, 0) + " Ohms"));
  EXPECT_EQ(c.RowText(13), Row80("PULSE    5   VOLTAGE   = " + Pair(-5, 0) + " Volts"));
  EXPECT_EQ(c.RowText(15), Row80(k12 + " CURRENT   = " + Pair(0, 0.05) + " Amps"));
  EXPECT_EQ(c.RowText(17), Row80(k12 + " IMPEDANCE = " + Pair(0, 100) + " Ohms"));
  EXPECT_EQ(c.RowText(19), Row80(k12 + " POWER     = " + RealToText(0.25, 12) + " Watts"));
  EXPECT_EQ(c.RowText(21), Row80("CURRENT PRINTOUT  (Y/N) > N"));
  EXPECT_EQ(c.RowText(22), Row80("CURRENT PLOT      (Y/N) > N"));
  EXPECT_EQ(s.dialogue.answerKey, 'N');
  EXPECT_EQ(c.GraphicsSessions(), 0);
  EXPECT_EQ(D(s.normalisingPower), 3);
}

TEST(SourceData, ZeroSourceCurrentHasNoImpedanceButTheRestIsShown) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  s.sourceCount = 2;
  s.sourcePulse[1] = 4;
  s.excitation[4] = {1, 0};
  s.current[4] = {0, 0};
  s.sourcePulse[2] = 2;
  s.excitation[2] = {1, 0};
  s.current[2] = {0.01, 0};  // 5 mW, 100 ohms
  const SourceData data = ComputeSourceData(s);
  EXPECT_TRUE(data.lines[0].zeroCurrent);
  EXPECT_FALSE(data.lines[1].zeroCurrent);
  EXPECT_NEAR(D(data.lines[1].impedance.re), 100, 100 * test::RealTolerance());
  t.console.Type("\rn");
  ShowSourceData(t.ctx);
  auto& c = t.console;
  EXPECT_EQ(c.RowText(11), Row80(k12 + " IMPEDANCE = " + std::string(kNoImpedanceText)));
  EXPECT_EQ(c.RowText(13).substr(0, 8), "PULSE   ");
  EXPECT_EQ(c.RowText(17).substr(0, 26), k12 + " IMPEDANCE = (");
  EXPECT_EQ(c.RowText(19), Row80(k12 + " POWER     = " + RealToText(data.totalPower, 12) + " Watts"));
  EXPECT_NEAR(D(data.totalPower), 0.005, 0.005 * test::RealTolerance());
}

TEST(SourceData, NoSourcesShowOnlyTheHeadingAndZeroPower) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  s.sourceCount = 0;
  s.normalisingPower = 7;
  t.console.Type("xN");
  ShowSourceData(t.ctx);
  EXPECT_EQ(t.console.RowText(7), Row80(k12 + " POWER     = " + RealToText(0, 12) + " Watts"));
  EXPECT_EQ(t.console.RowText(9), Row80("CURRENT PRINTOUT  (Y/N) > X"));
  EXPECT_EQ(D(s.normalisingPower), 0);
}

// The two questions: "y" shows the table, any key but N or n shows the plot.
TEST(SourceData, FollowUpAnswers) {
  struct Case {
    const char* keys;  // the two answers, then the key that ends a plot
    bool table;
    bool plot;
  };
  for (const Case& c :
       {Case{"\r\r ", false, true}, Case{"yn", true, false}, Case{"Yq ", true, true}, Case{"Nn", false, false}}) {
    test::TestContext t;
    ProblemState& s = t.s();
    ASSERT_EQ(DeriveGeometry(s), 0);
    s.excitation[4] = {1, 0};
    for (int p = 1; p <= 7; ++p) s.current[p] = {0.01, 0.001 * p};
    t.console.Type(c.keys);
    ShowSourceData(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u) << c.keys;
    bool tableShown = false;
    for (const std::string& screen : t.console.Snapshots()) {
      tableShown = tableShown || screen.find("**** CURRENT DATA ****") != std::string::npos;
    }
    EXPECT_EQ(tableShown, c.table) << c.keys;
    EXPECT_EQ(t.console.GraphicsSessions(), c.plot ? 1 : 0) << c.keys;
  }
}

}  // namespace
}  // namespace kov
