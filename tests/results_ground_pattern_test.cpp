// The far field over a real ground: nothing below the horizon, a cliff that
// changes only the rays that meet the ground beyond it, and a screen that
// shows in the pattern only when asked to.

#include <cmath>

#include "model/ground.h"
#include "results/far_field.h"
#include "solver_fixture.h"

namespace kov {
namespace {

// A quarter-wave monopole at 7 MHz with its currents solved over average
// ground under a screen of 16 radials of 10 m.
void SolvedMonopole(ProblemState& s) {
  s.frequencyMHz = 7;
  test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 10.70687, 10, 0, -1}});
  DeriveElectricalConstants(s);
  s.ground.kind = GroundKind::kReflection;
  s.ground.permittivity = 13;
  s.ground.conductivity = 0.005;
  s.ground.screen = {16, 10, 0.001};
  test::OneVoltAt(s, 1);
  ASSERT_TRUE(test::Solve(s));
  s.normalisingPower = 1;
}

double Total(const ProblemState& s, double zenith, double azimuth) {
  PatternWorkspace w;
  const FarFieldValue v = FarFieldOf(s, zenith, AzimuthTrigOf(azimuth), w);
  return ToDouble(v.horizontal + v.vertical);
}

TEST(GroundPattern, NothingBelowTheHorizon) {
  test::TestContext t;
  SolvedMonopole(t.s());
  EXPECT_GT(Total(t.s(), 80, 0), 0);
  for (const double zenith : {91.0, 120.0, 180.0}) {
    PatternWorkspace w;
    const FarFieldValue v = FarFieldOf(t.s(), zenith, AzimuthTrigOf(0), w);
    EXPECT_EQ(v.vertical, 0) << zenith;
    EXPECT_EQ(v.verticalDb, kNoPatternDb) << zenith;
  }
}

TEST(GroundPattern, CliffsChangeOnlyTheRaysBeyondThem) {
  // A pulse at height h reflects a ray of zenith angle theta at h tan theta
  // from its foot. A linear cliff at x = 5 m: beyond it for the rays towards
  // +x (azimuth 0) whose specular points pass 5 m, never towards -x; a
  // circular one of 5 m: in every direction alike. A second medium like the
  // first at no depth changes nothing; at 100 m nothing is beyond it at 60
  // degrees (the highest pulse, 10 m up, reflects at 17 m).
  test::TestContext t;
  ProblemState& s = t.s();
  SolvedMonopole(s);
  s.ground.screenInFarField = false;
  const double plain0 = Total(s, 60, 0), plain180 = Total(s, 60, 180);
  s.ground.medium = {CliffShape::kLinear, 5, 0.001, 5, 3};
  EXPECT_NE(Total(s, 60, 0), plain0);
  EXPECT_EQ(Total(s, 60, 180), plain180);
  s.ground.medium = {CliffShape::kCircular, 5, 0.001, 5, 3};
  EXPECT_NE(Total(s, 60, 0), plain0);
  EXPECT_NEAR(Total(s, 60, 180), Total(s, 60, 0), 1e-12 * plain0);
  s.ground.medium = {CliffShape::kCircular, 13, 0.005, 5, 0};
  EXPECT_NEAR(Total(s, 60, 0), plain0, 1e-12 * plain0);
  s.ground.medium = {CliffShape::kCircular, 5, 0.001, 100, 3};
  EXPECT_EQ(Total(s, 60, 0), plain0);
}

TEST(GroundPattern, TheScreenRaisesTheLowAnglePatternWhenItShows) {
  // Under the screen the ground reflects nearly as a conductor: the
  // monopole's low-angle field grows (NEC-2: -0.04 dBi without the screen in
  // the pattern, +1.30 dBi with it, at the same currents).
  test::TestContext t;
  ProblemState& s = t.s();
  SolvedMonopole(s);
  s.ground.screenInFarField = false;
  const double without = Total(s, 64, 0);
  s.ground.screenInFarField = true;
  const double with = Total(s, 64, 0);
  EXPECT_GT(10 * std::log10(with / without), 1.0);
  EXPECT_LT(10 * std::log10(with / without), 1.7);
}

}  // namespace
}  // namespace kov
