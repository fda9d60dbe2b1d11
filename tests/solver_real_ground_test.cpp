// Solutions over a real ground: its limits (a perfect conductor, a screen
// that is perfect under the wire) and the two methods far above the ground.

#include <cmath>
#include <numbers>
#include <vector>

#include "model/ground.h"
#include "solver/excitation.h"
#include "solver_fixture.h"

namespace kov {
namespace {

Ground PerfectGround() {
  Ground g;
  g.kind = GroundKind::kPerfect;
  return g;
}

// The input impedance at pulse p with the ground g (groundPlane 2).
std::complex<double> ImpedanceOver(ProblemState& s, const Ground& g, int p) {
  s.groundPlane = 2;
  s.ground = g;
  MarkSolutionStale(s);
  return test::InputImpedance(s, p);
}

// A quarter-wave monopole at 7 MHz standing on the ground, fed at its base
// (pulse 1), and a horizontal half-wave dipole at 14 MHz a quarter wave up,
// fed at its centre.
void Monopole(ProblemState& s) {
  s.frequencyMHz = 7;
  test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 10.70687, 10, 0, -1}});
  DeriveElectricalConstants(s);
}
void HorizontalDipole(ProblemState& s, double height) {
  s.frequencyMHz = 14;
  test::SetTypedGeometry(s, {{-5.353437, 0, height, 5.353437, 0, height, 10}});
  DeriveElectricalConstants(s);
}

TEST(RealGround, HighConductivityGivesThePerfectGroundsCurrents) {
  // sigma = 1e8 S/m: the Fresnel coefficients and K differ from 1 by some
  // 1e-6 at these angles, and the currents from the perfect ground's by as
  // much on a horizontal wire (image pass only); on a grounded one, whose
  // base pulse is tested along its real half alone over a real ground and
  // along both halves over the perfect ground, to the 1e-4 of those rules.
  // Over the Sommerfeld ground the base pulse's current is tied to the next
  // pulse's, which the perfect ground leaves free: there the two differ by
  // that basis (1.3 % on these 10 segments, against nec2c's 0.6 % between
  // its GN 1 and GN 2 at 1e8 S/m), and the two currents are one.
  for (const GroundKind kind : {GroundKind::kReflection, GroundKind::kSommerfeld}) {
    test::TestContext a;
    HorizontalDipole(a.s(), 5.353437);
    const std::complex<double> perfect = ImpedanceOver(a.s(), PerfectGround(), 5);
    const std::complex<double> real = ImpedanceOver(a.s(), test::SoilOf(kind, 13, 1e8), 5);
    EXPECT_LT(std::abs(real - perfect), 1e-5 * std::abs(perfect)) << real << " " << perfect;
    test::TestContext b;
    Monopole(b.s());
    const std::complex<double> perfectMonopole = ImpedanceOver(b.s(), PerfectGround(), 1);
    const std::complex<double> realMonopole = ImpedanceOver(b.s(), test::SoilOf(kind, 13, 1e8), 1);
    const double reach = kind == GroundKind::kSommerfeld ? 0.015 : 2e-4;
    EXPECT_LT(std::abs(realMonopole - perfectMonopole), reach * std::abs(perfectMonopole))
        << realMonopole << " " << perfectMonopole;
    if (kind == GroundKind::kSommerfeld) {
      EXPECT_EQ(ToDouble(b.s().current[1].re), ToDouble(b.s().current[2].re));
      EXPECT_EQ(ToDouble(b.s().current[1].im), ToDouble(b.s().current[2].im));
    }
  }
}

TEST(RealGround, ScreenUnderAVerticalOnItsAxisIsAPerfectGround) {
  // Every specular point of a wire on the screen's axis is its centre, where
  // the screen's impedance is 0: the coefficients are exactly 1, and the
  // monopole's impedance is the perfect ground's to the kernel's quadrature
  // at the ground point (its base pulse is tested along one half over a
  // real ground, along both over the perfect ground, and the two rules agree
  // there to 1e-4).
  test::TestContext t;
  Monopole(t.s());
  const std::complex<double> perfect = ImpedanceOver(t.s(), PerfectGround(), 1);
  Ground screened = test::SoilOf(GroundKind::kReflection, 13, 0.005);
  screened.screen = {16, 10, 0.001};
  const std::complex<double> z = ImpedanceOver(t.s(), screened, 1);
  EXPECT_LT(std::abs(z - perfect), 2e-4 * std::abs(perfect)) << z << " " << perfect;
  // Without the screen the image of every pulse is weakened to the
  // coefficient of normal incidence, 0.64 - j0.12, and the base pulse's
  // image half with it: the impedance falls by a quarter (NEC-2 gives
  // 261 - j689 ohms there, a case outside the reflection-coefficient method,
  // whose guide excludes wires on such a ground).
  const std::complex<double> bare = ImpedanceOver(t.s(), test::SoilOf(GroundKind::kReflection, 13, 0.005), 1);
  EXPECT_GT(std::abs(bare - perfect), 0.2 * std::abs(perfect)) << bare;
}

TEST(RealGround, GroundedVerticalOverSommerfeldGroundMatchesNec2) {
  // A vertical standing on the Sommerfeld ground at 7 MHz, fed at its base:
  // the charge its current leaves at the foot dominates the impedance (the
  // perfect ground gives 39 + j22 ohms for the quarter wave), and grows as
  // the segments shorten; its resistance holds only with the base pulse's
  // current tied to the next pulse's (over a lossless eps_r 2 it was 43 %
  // low untied). Expected: nec2c 1.3, GN 2, the same wire (radius 1 mm, EX
  // at segment 1, GE 1), within the validation bands: R 10 %, X 10 ohms +
  // 5 %.
  struct Case {
    int segments;
    double length, permittivity, conductivity;
    std::complex<double> nec2;
  };
  for (const Case& c :
       {Case{7, 10.70687, 13, 0.005, {96.38, -24.79}}, Case{11, 10.70687, 13, 0.005, {122.86, -53.55}},
        Case{21, 10.70687, 13, 0.005, {189.55, -126.38}}, Case{41, 10.70687, 13, 0.005, {323.07, -272.64}},
        Case{21, 10.70687, 13, 0.002, {139.31, -220.18}}, Case{21, 10.70687, 20, 0.03, {96.33, 14.64}},
        Case{21, 10.70687, 13, 0.05, {77.81, 24.34}}, Case{21, 10.70687, 5, 0.001, {277.77, -526.82}},
        Case{21, 10.70687, 2, 0, {27.61, -1268.00}}, Case{21, 5, 13, 0.005, {297.49, -814.75}},
        Case{21, 15, 13, 0.005, {256.10, 288.93}}}) {
    test::TestContext t;
    ProblemState& s = t.s();
    s.frequencyMHz = 7;
    test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, c.length, c.segments, 0, -1}});
    DeriveElectricalConstants(s);
    const std::complex<double> z = ImpedanceOver(s,
                                                 test::SoilOf(GroundKind::kSommerfeld, c.permittivity, c.conductivity),
                                                 1);
    EXPECT_LT(std::abs(z.real() - c.nec2.real()), 0.1 * c.nec2.real())
        << c.segments << " segments, " << c.length << " m, " << c.permittivity << ", " << c.conductivity << ": " << z;
    EXPECT_LT(std::abs(z.imag() - c.nec2.imag()), 10 + 0.05 * std::abs(c.nec2.imag()))
        << c.segments << " segments, " << c.length << " m, " << c.permittivity << ", " << c.conductivity << ": " << z;
  }
}

TEST(RealGround, SommerfeldAndReflectionAgreeFiveWavelengthsUp) {
  test::TestContext a, b;
  HorizontalDipole(a.s(), 5 * 21.413747);
  HorizontalDipole(b.s(), 5 * 21.413747);
  const std::complex<double> reflection = ImpedanceOver(a.s(), test::SoilOf(GroundKind::kReflection, 13, 0.005), 5);
  const std::complex<double> sommerfeld = ImpedanceOver(b.s(), test::SoilOf(GroundKind::kSommerfeld, 13, 0.005), 5);
  EXPECT_LT(std::abs(sommerfeld - reflection), 0.01 * std::abs(reflection)) << sommerfeld << " " << reflection;
}

TEST(RealGround, ReflectedPlaneWaveTakesTheFresnelCoefficients) {
  // The excitation is the incident wave plus the reflected one: over a real
  // ground the reflected part of the perfect ground's excitation times R_V
  // for a wave polarised in the plane of incidence, R_H for one normal to
  // it; on a tilted wire both, at 30 degrees from the zenith.
  test::TestContext t;
  ProblemState& s = t.s();
  s.frequencyMHz = 14;
  test::SetTypedGeometry(s, {{-3, -1, 2, 3, 1, 6, 8}});
  DeriveElectricalConstants(s);
  s.sourceKind = 'P';
  s.waveTheta = 30;
  s.wavePhi = 20;
  s.waveAmplitude = 1;
  const ComplexD eps(13, -0.005 * kLossPerConductivityWavelength * ToDouble(s.wavelength));
  const Reflection r = ReflectionCoefficients(SurfaceImpedance(eps), std::cos(30 * kDegree));  // the program's degree
  for (const double polarization : {0.0, 90.0}) {
    s.wavePolarization = polarization;
    auto excitation = [&](int plane, const Ground& g) {
      s.groundPlane = plane;
      s.ground = g;
      PlaneWaveExcitation(s);
      std::vector<std::complex<double>> e;
      for (int p = 1; p <= s.pulseCount; ++p) e.push_back(test::ToStd(s.excitation[p]));
      return e;
    };
    const auto free = excitation(1, Ground{});
    const auto perfect = excitation(2, PerfectGround());
    const auto real = excitation(2, test::SoilOf(GroundKind::kReflection, 13, 0.005));
    const ComplexD c = polarization == 0 ? r.vertical : r.horizontal;
    for (std::size_t k = 0; k < free.size(); ++k) {
      const std::complex<double> expected = free[k] + c * (perfect[k] - free[k]);
      // The program's degree has ten digits: its cos 90 degrees is 3e-10, and
      // so is the other polarization's share of each wave.
      EXPECT_LT(std::abs(real[k] - expected), 1e-9 * std::abs(perfect[k])) << polarization << " " << k;
    }
  }
}

}  // namespace
}  // namespace kov
