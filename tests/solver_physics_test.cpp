// The solution as a physicist checks it: symmetry, image theory, and the
// input impedance of the half-wave dipole against other methods.

#include <cmath>
#include <complex>
#include <utility>

#include "solver_fixture.h"

namespace kov {
namespace {

using test::ToStd;

TEST(SolverPhysics, DefaultDipoleCurrentsAreSymmetricAboutTheCentre) {
  // 7 pulses on one straight wire in free space, 1 V at the centre pulse 4:
  // the problem is symmetric under reflection through the centre.
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  test::OneVoltAt(s, 4);
  ASSERT_TRUE(test::Solve(s));
  const double peak = std::abs(ToStd(s.current[4]));
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(std::abs(ToStd(s.current[p]) - ToStd(s.current[8 - p])), 0.0, test::RealTolerance(256) * peak) << p;
  }
  // The current falls off towards the free ends.
  EXPECT_GT(std::abs(ToStd(s.current[4])), std::abs(ToStd(s.current[3])));
  EXPECT_GT(std::abs(ToStd(s.current[3])), std::abs(ToStd(s.current[1])));
}

TEST(SolverPhysics, DefaultHalfWaveDipoleImpedanceIsInTheHonestBand) {
  // The default wire: half a wavelength, radius 0.001 wavelength, 8 segments,
  // driven at its centre. Where the band comes from:
  // - NEC-2 (Debian's nec2c) gives 82.7 + j46.3 ohms for the same wire with
  //   7 segments and about 87 + j49 ohms as the segments grow;
  // - the induced-EMF value for an infinitely thin half-wave dipole is
  //   73.1 + j42.5 ohms;
  // - the pulse method with 8 segments lands a few ohms below NEC-2.
  // Hence 75 to 90 ohms of resistance and 30 to 50 ohms of reactance.
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  const auto z = test::InputImpedance(s, 4);
  EXPECT_GT(z.real(), 75.0) << z;
  EXPECT_LT(z.real(), 90.0) << z;
  EXPECT_GT(z.imag(), 30.0) << z;
  EXPECT_LT(z.imag(), 50.0) << z;
}

TEST(SolverPhysics, DirectFillGivesTheSameImpedanceToAboutOnePerCent) {
  test::TestContext a, b;
  test::DefaultProblem(a.s());
  test::DefaultProblem(b.s());
  const auto z = test::InputImpedance(a.s(), 4);
  const auto zDirect = test::InputImpedance(b.s(), 4, true);
  EXPECT_LT(std::abs(z - zDirect), 0.01 * std::abs(zDirect)) << z << " " << zDirect;
}

TEST(SolverPhysics, GroundedMonopoleHasHalfTheDipoleImpedance) {
  // Image theory: a monopole of height h over a perfect ground plane carries
  // the current of the dipole of length 2h, with half its input impedance.
  // Same segment length (0.0625) and radius; the dipole is driven at its
  // centre pulse, the monopole at its ground pulse.
  struct Case {
    double height;
    int monopoleSegments;
  };
  for (const Case c : {Case{0.25, 4}, Case{0.2, 4}, Case{0.125, 2}}) {
    test::TestContext mono, dipole;
    test::SetStoredGeometry(mono.s(), {{0, 0, 0, 0, 0, c.height, c.monopoleSegments, 0.001, -1, 1}}, 2);
    test::SetStoredGeometry(dipole.s(), {{0, 0, -c.height, 0, 0, c.height, 2 * c.monopoleSegments, 0.001, 1, 1}});
    ASSERT_TRUE(IsGroundPulse(mono.s(), 1));
    const int centre = c.monopoleSegments;
    ASSERT_EQ(ToDouble(dipole.s().pointZ[CentrePoint(dipole.s(), centre)]), 0.0);
    const auto zMono = test::InputImpedance(mono.s(), 1);
    const auto zDipole = test::InputImpedance(dipole.s(), centre);
    EXPECT_LT(std::abs(zMono - zDipole / 2.0), 0.03 * std::abs(zDipole / 2.0))
        << c.height << ": " << zMono << " " << zDipole;
  }
}

TEST(SolverPhysics, ReciprocityOverGround) {
  // Reciprocity: the current at B driven at A equals the current at A driven
  // at B. The point-matched matrix is symmetric only up to its quadrature,
  // which for pulses some five segments apart is a matter of per cents. The
  // second wire is tilted, so horizontal components and their reversed images
  // take part. (Pulse 3 is an interior pulse of the monopole, 7 one of the
  // tilted wire.)
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0.001, -1, 1}, {0.3, 0, 0.05, 0.3, 0.2, 0.3, 5, 0.002, 2, 2}},
                          2);
  test::OneVoltAt(s, 3);
  ASSERT_TRUE(test::Solve(s));
  const auto atB = ToStd(s.current[7]);
  test::OneVoltAt(s, 7);
  SilentProgress progress;
  ASSERT_TRUE(SolveCurrents(s, progress));
  const auto atA = ToStd(s.current[3]);
  EXPECT_LT(std::abs(atA - atB), 0.05 * std::abs(atA)) << atA << " " << atB;
}

// A whip of 5 mm radius, 5 m tall, standing on the centre of a cross of four
// horizontal arms of 48 mm radius, 1.5 m long, in free space at 13 MHz (a car
// antenna on its roof, in small), fed at the joint: the whip's pulse there
// spans half of its first segment and half of the first arm's.
void WhipOnFatCross(ProblemState& s, int whipSegments, bool surfaceRadii) {
  s.frequencyMHz = 13;
  s.surfaceRadiiAtJoints = surfaceRadii;
  test::SetStoredGeometry(s, {{0, 0, 0, 1.5, 0, 0, 4, 0.048, 1, 1},
                              {0, 0, 0, -1.5, 0, 0, 4, 0.048, -1, 2},
                              {0, 0, 0, 0, 1.5, 0, 4, 0.048, -1, 3},
                              {0, 0, 0, 0, -1.5, 0, 4, 0.048, -1, 4},
                              {0, 0, 0, 0, 0, 5, whipSegments, 0.005, -1, 5}});
}
constexpr int kWhipFeed = 16;  // 3 pulses on the first arm, 4 on each other, then the whip's joint pulse

TEST(SolverPhysics, ThinWireFedAtAJointWithFatWiresMatchesNec2AndKeepsItsImpedanceAsItsSegmentsShorten) {
  // nec2c (a black box) for the same structure, the whip in 10 segments fed
  // on its first: 13.53 - 225.37j ohms, its gap a quarter metre up the whip;
  // a sinusoidal current moves R by 3 % over that quarter metre. The joint's
  // charges seen on the mean of 5 and 48 mm gave 7.3 - 140j, and 6.4 - 115j
  // with the whip in 20 segments: the thin wire's charge seen from 26 mm
  // lost most of its self potential. (nec2c's own X moves by 7 % between 10
  // and 20 segments, to -240.5j.)
  test::TestContext ten, twenty;
  WhipOnFatCross(ten.s(), 10, true);
  WhipOnFatCross(twenty.s(), 20, true);
  ASSERT_EQ(ten.s().pulseWireMinus[kWhipFeed], -1);
  ASSERT_EQ(ten.s().pulseWirePlus[kWhipFeed], 5);
  const auto z10 = test::InputImpedance(ten.s(), kWhipFeed);
  const auto z20 = test::InputImpedance(twenty.s(), kWhipFeed);
  const std::complex<double> nec2(13.53, -225.37);
  EXPECT_LT(std::abs(z10.real() - nec2.real()), 0.2 * nec2.real()) << z10;
  EXPECT_LT(std::abs(z10.imag() - nec2.imag()), 0.15 * std::abs(nec2)) << z10;
  EXPECT_LT(std::abs(z20 - z10), 0.05 * std::abs(z10)) << z10 << " " << z20;
}

TEST(SolverPhysics, ThinWireFedAtAJointWithFatWiresIsReciprocal) {
  // Reciprocity: the current at the whip's fourth junction for 1 V at the
  // joint is the current at the joint for 1 V at that junction. Seen on the
  // mean radius the two were 39 % apart (4.87e-3 against 2.98e-3 A in
  // magnitude), and the patterns of such decks radiated up to 1.6 times
  // their input power.
  test::TestContext t;
  ProblemState& s = t.s();
  WhipOnFatCross(s, 10, true);
  const int up = kWhipFeed + 4;
  test::OneVoltAt(s, kWhipFeed);
  ASSERT_TRUE(test::Solve(s));
  const std::complex<double> there = test::ToStd(s.current[up]);
  test::OneVoltAt(s, up);
  ASSERT_TRUE(test::Solve(s));
  const std::complex<double> back = test::ToStd(s.current[kWhipFeed]);
  EXPECT_LT(std::abs(there - back), 0.01 * std::abs(there)) << there << " " << back;
}

TEST(SolverPhysics, SurfaceRadiiAtJointsChangeNothingWhereTheRadiiAreEqual) {
  // The same cross and whip, every wire of 5 mm: the mean radius is each
  // wire's own, so every element keeps its bits.
  test::TestContext mean, surface;
  for (auto [t, flag] : {std::pair{&mean, false}, std::pair{&surface, true}}) {
    ProblemState& s = t->s();
    s.frequencyMHz = 13;
    s.surfaceRadiiAtJoints = flag;
    test::SetStoredGeometry(s, {{0, 0, 0, 1.5, 0, 0, 4, 0.005, 1, 1},
                                {0, 0, 0, -1.5, 0, 0, 4, 0.005, -1, 2},
                                {0, 0, 0, 0, 1.5, 0, 4, 0.005, -1, 3},
                                {0, 0, 0, 0, 0, 5, 6, 0.005, -1, 4}});
    test::OneVoltAt(s, 12);
    ASSERT_TRUE(test::Solve(s));
  }
  for (int p = 1; p <= mean.s().pulseCount; ++p) {
    EXPECT_TRUE(test::SameBits(mean.s().current[p], surface.s().current[p])) << p;
  }
}

TEST(SolverPhysics, TheFinerRuleForShortSegmentsChangesNothingWhereSegmentsAreLong) {
  // A dipole of 1.54 m and 0.5 mm radius in 40 segments, fed at its centre:
  // at 71 MHz k x segment is 0.057, and the finer rule leaves every bit;
  // at 7.1 MHz it is 0.0057, and the rule's sub-intervals shrink.
  for (const double mhz : {71.0, 7.1}) {
    test::TestContext plain, finer;
    for (auto [t, flag] : {std::pair{&plain, false}, std::pair{&finer, true}}) {
      ProblemState& s = t->s();
      s.frequencyMHz = mhz;
      s.finerRuleAtShortSegments = flag;
      test::SetStoredGeometry(s, {{0, -0.77, 0, 0, 0.77, 0, 40, 0.0005, 1, 1}});
      test::OneVoltAt(s, 20);
      ASSERT_TRUE(test::Solve(s));
    }
    bool same = true;
    for (int p = 1; p <= plain.s().pulseCount; ++p) {
      same = same && test::SameBits(plain.s().current[p], finer.s().current[p]);
    }
    EXPECT_EQ(same, mhz > 10) << mhz;
  }
}

}  // namespace
}  // namespace kov
