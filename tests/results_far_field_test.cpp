#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "geometry_fixture.h"
#include "results/far_field.h"

namespace kov {
namespace {

using test::RealTolerance;
using test::SetTypedGeometry;
using test::SetUniformCurrent;

double D(Real x) { return ToDouble(x); }
using test::kEta;
using test::kPi;
using test::ShortDipole;

TEST(FarField, ShortVerticalDipoleFollowsSinThetaAndHasNoHorizontalField) {
  PatternWorkspace pattern;
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  const AzimuthTrig azimuth = AzimuthTrigOf(0);
  for (int n = 1; n <= 37; ++n) {
    const double theta = 10.0 * (n - 1);
    const FarFieldValue v = FarFieldAt(s, theta, azimuth, n, pattern);
    // Normalised by the radiated power the value is the directivity of a
    // short dipole, 1.5 sin^2 theta: its field goes as sin theta. The array
    // factor over 9 mm changes it by at most 2e-4, the program's rounded
    // field and power factors by 2e-6.
    const double st = std::sin(theta * kPi / 180);
    EXPECT_NEAR(D(v.vertical), 1.5 * st * st, 5e-4 * 1.5) << theta;
    EXPECT_EQ(D(s.resultTable[n].second), D(v.vertical));
    // A vertical wire has no x or y current: the horizontal sums stay 0.
    EXPECT_EQ(D(v.horizontal), 0.0) << theta;
    EXPECT_EQ(D(s.resultTable[n].first), 0.0);
    EXPECT_EQ(D(v.horizontalDb), -999.0) << theta;
  }
  // Broadside: 10 log10(1.5) = 1.761 dB (4.343 ln is 10 log10 to 4 digits).
  EXPECT_NEAR(D(FarFieldAt(s, 90, azimuth, 1, pattern).verticalDb), 1.7609, 2e-3);
  // Along the axis sin theta is exactly 0: a null, shown as -999.
  EXPECT_EQ(D(FarFieldAt(s, 0, azimuth, 1, pattern).verticalDb), -999.0);
}

TEST(FarField, ValuesAtOrBelowTheFloorShowMinus999AndKeepTheirLinearValue) {
  PatternWorkspace pattern;
  test::TestContext t;
  ProblemState& s = t.s();
  ShortDipole(s);
  const AzimuthTrig azimuth = AzimuthTrigOf(0);
  const double unit = D(FarFieldAt(s, 90, azimuth, 1, pattern).vertical);
  // The value goes with the square of the current: 1e-16 A gives unit * 1e-32,
  // below the floor of 1e-30 but not zero.
  SetUniformCurrent(s, {1e-16, 0});
  const FarFieldValue tiny = FarFieldAt(s, 90, azimuth, 5, pattern);
  EXPECT_NEAR(D(tiny.vertical), unit * 1e-32, unit * 1e-32 * 1e-9);
  EXPECT_EQ(D(tiny.verticalDb), -999.0);
  EXPECT_EQ(D(s.resultTable[5].second), D(tiny.vertical));
  // 1e-14 A gives unit * 1e-28, above the floor: 4.343 ln of it.
  SetUniformCurrent(s, {1e-14, 0});
  const FarFieldValue small = FarFieldAt(s, 90, azimuth, 6, pattern);
  EXPECT_NEAR(D(small.verticalDb), 4.343 * std::log(unit * 1e-28), 1e-6);
}

// Image theory: a vertical monopole of 10 mm over the ground plane radiates
// above the ground exactly as a 20 mm dipole in free space with the same
// current; at the horizon the image doubles the monopole's own field.
TEST(FarField, GroundImageOfAVerticalMonopole) {
  PatternWorkspace pattern;
  test::TestContext mono;
  ProblemState& m = mono.s();
  SetTypedGeometry(m, {{0, 0, 0, 0, 0, 0.01, 10, 0}});
  ASSERT_EQ(m.groundPlane, 2);
  ASSERT_EQ(m.pulseCount, 10);
  ASSERT_TRUE(IsGroundPulse(m, 1));
  SetUniformCurrent(m, {0.3, -0.4});
  m.normalisingPower = 1;

  test::TestContext dip;
  ProblemState& d = dip.s();
  SetTypedGeometry(d, {{0, 0, -0.01, 0, 0, 0.01, 20}});
  ASSERT_EQ(d.pulseCount, 19);
  SetUniformCurrent(d, {0.3, -0.4});
  d.normalisingPower = 1;

  const AzimuthTrig azimuth = AzimuthTrigOf(30);
  const double peak = D(FarFieldAt(d, 90, azimuth, 1, pattern).vertical);
  for (double theta : {0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 89.0, 90.0}) {
    const double over = D(FarFieldAt(m, theta, azimuth, 1, pattern).vertical);
    const double free = D(FarFieldAt(d, theta, azimuth, 1, pattern).vertical);
    EXPECT_NEAR(over, free, peak * RealTolerance(256)) << theta;
  }

  const double withImage = D(FarFieldAt(m, 90, azimuth, 1, pattern).vertical);
  m.groundPlane = 1;  // the same currents without the image pass
  const double withoutImage = D(FarFieldAt(m, 90, azimuth, 1, pattern).vertical);
  // Twice the field is four times the power value.
  EXPECT_NEAR(withImage, 4 * withoutImage, withImage * RealTolerance(64));
  EXPECT_GT(withoutImage, 0.0);
}

// A junction pulse is radiated as two half pulses, each along its own wire
// with the orientation of its code. Wires laid out in different ways but
// carrying the same physical current along the same line must radiate alike.
TEST(FarField, JunctionPulsesMatchAStraightWire) {
  PatternWorkspace pattern;
  test::TestContext straight;
  ProblemState& r = straight.s();
  SetTypedGeometry(r, {{0, 0, 0, 0, 0, 2, 4}});  // pulses at z = 0.5, 1, 1.5
  ASSERT_EQ(r.pulseCount, 3);
  r.current[1] = {1, 0};
  r.current[2] = {0.5, 0.25};
  r.current[3] = {-0.2, 0.7};
  r.normalisingPower = 1;

  struct Case {
    const char* name;
    std::initializer_list<test::WireWithTypedCodes> wires;
    Complex current[4];  // pulse 1..3 in the program's own reference directions
  };
  const Case cases[] = {
      // Wire 2 continues wire 1 upwards, end 1 on end 2 of wire 1 (code +1).
      {"collinear", {{0, 0, 0, 0, 0, 1, 2}, {0, 0, 1, 0, 0, 2, 2, 1}}, {{}, {1, 0}, {0.5, 0.25}, {-0.2, 0.7}}},
      // Wire 2 runs downwards onto end 2 of wire 1 (code -1): its pulses'
      // reference points down, so the same upward current has the other sign.
      {"reversed", {{0, 0, 0, 0, 0, 1, 2}, {0, 0, 2, 0, 0, 1, 2, -1, 1}}, {{}, {1, 0}, {0.2, -0.7}, {-0.5, -0.25}}},
  };
  const AzimuthTrig azimuth = AzimuthTrigOf(45);
  for (const Case& c : cases) {
    test::TestContext t;
    ProblemState& s = t.s();
    SetTypedGeometry(s, c.wires);
    ASSERT_EQ(s.pulseCount, 3) << c.name;
    for (int p = 1; p <= 3; ++p) s.current[p] = c.current[p];
    s.normalisingPower = 1;
    for (double theta = 0; theta <= 180; theta += 15) {
      const double expected = D(FarFieldAt(r, theta, azimuth, 1, pattern).vertical);
      const double got = D(FarFieldAt(s, theta, azimuth, 1, pattern).vertical);
      EXPECT_NEAR(got, expected, 4 * RealTolerance(256)) << c.name << " at " << theta;
    }
  }
}

// The pulse shape factor 2 sin(u h) / u, with its series near u = 0, for a
// single pulse at the origin's height 0 seen at direction cosine u to its wire.
TEST(FarField, PulseShapeFactorAndItsSeriesNearBroadside) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);  // the default wire: segments of 0.0625 m
  DeriveElectricalConstants(s);
  s.current[1] = {1, 0};                                            // pulse 1 is centred at z = 0.0625
  const long double h = 2 * 3.14159265358979323846L * 0.0625L / 2;  // k * segment / 2
  for (double u : {0.0, 5e-8, 1e-7, 2e-7, 1e-3, 0.5}) {
    Direction d;
    d.ct = u;  // a vertical wire: u = ct
    d.st = std::sqrt(1 - u * u);
    RadiationSum sum;
    AddPulseRadiation(s, d, 1, 1, sum);
    const long double shape = u == 0 ? 2 * h : 2 * std::sin(u * h) / u;
    const long double psi = 2 * 3.14159265358979323846L * 0.0625L * u;  // k z ct
    EXPECT_NEAR(D(sum.z.re), static_cast<double>(shape * std::cos(psi)), static_cast<double>(2 * h) * RealTolerance(16))
        << u;
    EXPECT_NEAR(D(sum.z.im), static_cast<double>(shape * std::sin(psi)), static_cast<double>(2 * h) * RealTolerance(16))
        << u;
  }
}

}  // namespace
}  // namespace kov
