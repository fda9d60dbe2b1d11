// The kernel integral on constructed geometries: the single-sample case
// against its closed form, the image pass against an explicit mirror image,
// and the sample that falls exactly on the observation point.

#include <cmath>
#include <complex>
#include <limits>
#include <random>

#include "solver/kernel.h"
#include "solver/kernel_core.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::ToStd;
using C = std::complex<double>;

bool Finite(const Complex& c) { return std::isfinite(ToDouble(c.re)) && std::isfinite(ToDouble(c.im)); }

KernelContext Context(double observation, double start, double end, int pulse, int half, int wire, double b,
                      double imageSign = 1) {
  KernelContext k;
  k.observationIndex = observation;
  k.sourceStartIndex = start;
  k.sourceEndIndex = end;
  k.columnPulse = pulse;
  k.sourceHalf = half;
  k.sourceWire = wire;
  k.observationRadius = b;
  k.imageSign = imageSign;
  return k;
}

TEST(SolverKernel, DistantIntervalIsOneSampleAtItsMiddle) {
  // Wire 2 stands 10 m from wire 1; seen from its point 14 (z = 0.25) the
  // half segment [2, 2.5] of wire 1 (z from 0.0625 to 0.09375) is far
  // outside the near zone and shorter than a fifth of the distance: one
  // sample at its middle z = 0.078125, weight L = 0.03125, reduced kernel
  // R = sqrt(d^2 + 2ab + (a - b)^2) with a = b = 0.001.
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8, 0.001, 1, 1}, {10, 0, 0, 10, 0, 0.5, 8, 0.001, 2, 2}});
  ASSERT_EQ(ToDouble(s.pointX[14]), 10.0);
  ASSERT_EQ(ToDouble(s.pointZ[14]), 0.25);
  const KernelContext k = Context(14, 2, 2.5, 1, 2, 1, 0.001);
  EXPECT_EQ(ToDouble(PrepareKernel(s, k).lambda), 0.0);
  KernelProbe probe;
  const Complex psi = KernelIntegral(s, k, &probe);
  EXPECT_EQ(probe.samples, 1);
  const double dz = 0.25 - 0.078125;
  const double r = std::sqrt(100 + dz * dz + 2e-6);
  const double kr = 2 * M_PI * r;
  const C expected = 0.03125 * C(std::cos(kr), -std::sin(kr)) / r;
  EXPECT_NEAR(std::abs(ToStd(psi) - expected), 0.0, test::RealTolerance(256) * std::abs(expected));
}

TEST(SolverKernel, ImagePassEqualsTheExplicitMirrorImage) {
  // Wire 2 is wire 1 mirrored in z = 0. The image pass of a source interval
  // of wire 1 must give what the direct pass gives on the same interval of
  // wire 2: only the z coordinates of the source and the z component of its
  // direction change sign. Cases far away (wire 3) and inside the near zone
  // (wire 1 seeing its own image; a fat wire).
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetStoredGeometry(s,
                          {{0.1, 0, 0.05, 0.3, 0.1, 0.25, 4, 0.06, 1, 1},
                           {0.1, 0, -0.05, 0.3, 0.1, -0.25, 4, 0.06, 2, 2},
                           {0.5, 0, 0.1, 0.5, 0, 0.4, 3, 0.001, 3, 3}},
                          2);
  // Pulse 2 of wire 1 is centred on point 3, pulse 5 of wire 2 on point 8.
  ASSERT_EQ(CentrePoint(s, 2), 3);
  ASSERT_EQ(CentrePoint(s, 5), 8);
  struct Case {
    double observation, start, end;
    int half;
    double b;
    bool near;
  };
  for (const Case c :
       {Case{12, 0, 0.5, 2, 0.001, false}, Case{12.5, 0, 1, 2, 0.001, false}, Case{11, -0.5, 0, 1, 0.001, false},
        Case{3, 0, 0.5, 2, 0.06, true}, Case{2.5, -1, 0, 1, 0.06, true}}) {
    const KernelContext image = Context(c.observation, 3 + c.start, 3 + c.end, 2, c.half, 1, c.b, -1);
    const KernelContext mirror = Context(c.observation, 8 + c.start, 8 + c.end, 5, c.half, 2, c.b, 1);
    EXPECT_EQ(PrepareKernel(s, image).lambda != Real(0), c.near) << c.observation;
    EXPECT_EQ(ToStd(KernelIntegral(s, image)), ToStd(KernelIntegral(s, mirror))) << c.observation;
  }
}

// A wire of two half-metre segments along z, radius 2.5: seen from the middle
// of its upper segment (index 2.5, z = 0.75), the segment [2, 3] is covered
// by a single sample (the first width sqrt(0.25^2 + 2.5^2) / 5 exceeds the
// length 0.5) which falls exactly on the observation point: every number on
// the way is exact, d^2 = 0 and, the radii being equal, m1 = 0.
void SampleOnTheObservationPoint(ProblemState& s, double radius) {
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 1, 2, radius, 1, 1}});
}

TEST(SolverKernel, SampleOnTheObservationPointStaysFiniteAndContinuous) {
  test::TestContext t;
  ProblemState& s = t.s();
  SampleOnTheObservationPoint(s, 2.5);
  const KernelContext k = Context(2.5, 2, 3, 1, 2, 1, 2.5);
  const KernelGeometry g = PrepareKernel(s, k);
  ASSERT_NE(ToDouble(g.lambda), 0.0);  // the exact kernel is in force
  KernelProbe probe;
  probe.record = true;
  const Complex psi = KernelIntegral(s, k, &probe);
  ASSERT_EQ(probe.sampleList.size(), 1u);
  EXPECT_EQ(ToDouble(probe.sampleList[0].s), 0.25);
  EXPECT_TRUE(Finite(psi)) << ToStd(psi);

  // The value taken there is the integrand's limit: samples a hair away
  // agree with it, and so does the integral seen by a minutely thicker
  // observation wire, for which m1 > 0 throughout.
  const C atPoint = ToStd(KernelIntegrand(g, 0.25));
  for (double ds : {1e-6, -1e-6}) {
    const C near = ToStd(KernelIntegrand(g, 0.25 + ds));
    EXPECT_LT(std::abs(near - atPoint), 1e-4 * std::abs(atPoint)) << ds;
  }
  const C thicker = ToStd(KernelIntegral(s, Context(2.5, 2, 3, 1, 2, 1, 2.5 * (1 + 1e-6))));
  EXPECT_LT(std::abs(thicker - ToStd(psi)), 1e-4 * std::abs(ToStd(psi))) << thicker << " " << ToStd(psi);

  // The whole fill of that geometry is finite, and so is its solution.
  test::OneVoltAt(s, 1);
  ASSERT_TRUE(test::Solve(s));
  EXPECT_TRUE(Finite(s.matrixRow(1, 1)));
  EXPECT_TRUE(Finite(s.current[1]));
}

TEST(SolverKernel, ThinWireSelfTermUsesTheExactKernel) {
  // The self term of the default wire: observation at the start of the half
  // segment, inside the near zone; the closed-form term carries the
  // logarithmic part, and a thinner wire has the larger static part
  // (about 2 ln(L / a) grows as a shrinks).
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  const KernelContext k = Context(5, 5, 5.5, 4, 2, 1, 0.001);
  EXPECT_NE(ToDouble(PrepareKernel(s, k).lambda), 0.0);
  const double thick = ToStd(KernelIntegral(s, k)).real();
  s.wireRadius[1] = 0.0001;
  const double thin = ToStd(KernelIntegral(s, Context(5, 5, 5.5, 4, 2, 1, 0.0001))).real();
  EXPECT_GT(thin, thick);
  // The imaginary part is -k L for a short interval (sin(kR)/R -> k).
  const double im = ToStd(KernelIntegral(s, k)).imag();
  EXPECT_NEAR(im, -2 * M_PI * 0.03125, 0.01 * 2 * M_PI * 0.03125);
}

TEST(SolverKernel, SquaresDecideOnlyWhatTheRootsWould) {
  // A root is left out when its square is above SquareBound(t): the rounded
  // root must then be above t, for bounds of every size the fill meets and
  // squares at the very edge of the claim (the first numbers of the type
  // above the bound). The width rule's FifthBound(L) must likewise put a
  // fifth of every root above it beyond L.
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> exponent(-60, 20);
  int decided = 0;
  for (int n = 0; n < 200000; ++n) {
    const double t = ToDouble(Real(std::exp2(exponent(random))));
    const double bound = kernel::SquareBound(t);
    // The next double; where that rounds back to the bound in the compact
    // build, one of the next two of its 40-bit numbers.
    Real v = Real(std::nextafter(bound, 1e300));
    if (!kernel::RootSurelyAbove(v, bound)) v = Real(bound * (1 + 0x1p-38));
    if (!kernel::RootSurelyAbove(v, bound)) continue;
    ++decided;
    ASSERT_GT(ToDouble(Sqrt(v)), t) << std::hexfloat << t << " " << ToDouble(v);
    // The width: y just above FifthBound(L) gives y / 5 > L.
    const Real len = Real(t);
    const Real y = Real(std::nextafter(kernel::FifthBound(len), 1e300));
    if (kernel::BeyondBound(y, kernel::FifthBound(len))) {
      ASSERT_GT(y / Real(5), len) << std::hexfloat << t;
    }
  }
  EXPECT_GT(decided, 190000);
  // Outside the range of the proof nothing is decided.
  EXPECT_FALSE(kernel::RootSurelyAbove(Real(1e30), kernel::SquareBound(0x1p-600)));
  EXPECT_EQ(kernel::SquareBound(std::numeric_limits<double>::infinity()), kernel::kNoBound);
}

}  // namespace
}  // namespace kov
