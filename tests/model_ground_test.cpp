// The ground as a plane interface: its permittivity at a frequency, the
// Fresnel coefficients in the form that scales the perfect-ground image, and
// a radial screen as a surface impedance.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/ground.h"

namespace kov {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

TEST(GroundPermittivity, LossFollowsTheWavelengthOrIsFixed) {
  // 13, 0.005 S/m at 7 MHz: sigma / (omega eps0) = 0.005 x 42.8275 m x
  // 59.9584 ohm = 12.8394 (NEC-2, with c = 299.8 and 59.96: 12.840).
  const double wavelength = 299.7924574 / 7;
  const ComplexD e = ComplexPermittivity(13, 0.005, false, wavelength);
  EXPECT_DOUBLE_EQ(e.real(), 13);
  EXPECT_NEAR(e.imag(), -12.8394, 1e-4);
  // A fixed loss factor is the same at every frequency.
  EXPECT_EQ(ComplexPermittivity(13, 6.4, true, 1.0), ComplexD(13, -6.4));
  EXPECT_EQ(ComplexPermittivity(13, 6.4, true, 100.0), ComplexD(13, -6.4));
}

struct FresnelCase {
  double elevation;  // degrees above the ground
  ComplexD vertical, horizontal;
};

TEST(GroundFresnel, CoefficientsOfAverageGroundAt7MHz) {
  // The closed forms eps cos - sqrt(eps - sin^2) over the sum, and
  // sqrt(eps - sin^2) - cos over the sum (the second negated so that both
  // tend to +1 over a conductor), for eps = 13 - j12.840
  // (Z = 0.2164 + j0.0889) at the elevations psi = 90 - theta (tabulated
  // beside nec2c's output, not by this code).
  const FresnelCase cases[] = {
      {5, {-0.4619, -0.1482}, {0.9624, -0.0159}}, {10, {-0.1435, -0.1835}, {0.9263, -0.0306}},
      {15, {0.0616, -0.1870}, {0.8919, -0.0438}}, {30, {0.3802, -0.1630}, {0.8000, -0.0758}},
      {60, {0.5907, -0.1285}, {0.6763, -0.1104}}, {90, {0.6355, -0.1195}, {0.6355, -0.1195}},
  };
  const ComplexD z = SurfaceImpedance({13, -12.840});
  EXPECT_NEAR(z.real(), 0.2164, 1e-4);
  EXPECT_NEAR(z.imag(), 0.0889, 1e-4);
  for (const FresnelCase& c : cases) {
    const Reflection r = ReflectionCoefficients(z, std::sin(c.elevation * kDegree));
    EXPECT_NEAR(std::abs(r.vertical - c.vertical), 0, 1.5e-4) << c.elevation << " " << r.vertical;
    EXPECT_NEAR(std::abs(r.horizontal - c.horizontal), 0, 1.5e-4) << c.elevation << " " << r.horizontal;
  }
}

TEST(GroundFresnel, GrazingIncidenceGivesMinusOneAndOneOnAnyGround) {
  for (const ComplexD eps : {ComplexD(13, -12.84), ComplexD(4, 0), ComplexD(81, -1e4), ComplexD(1.01, -0.001)}) {
    const Reflection r = ReflectionCoefficients(SurfaceImpedance(eps), 0);
    EXPECT_NEAR(std::abs(r.vertical - ComplexD(-1, 0)), 0, 1e-15) << eps;
    EXPECT_NEAR(std::abs(r.horizontal - ComplexD(1, 0)), 0, 1e-15) << eps;
  }
}

TEST(GroundFresnel, VerticalPartVanishesAtTheBrewsterAngle) {
  // A lossless dielectric: tan theta_B = sqrt(eps_r) from the vertical, so
  // cos theta_B = 1 / sqrt(1 + eps_r). The coefficient changes sign there.
  for (const double epsR : {2.0, 4.0, 13.0, 80.0}) {
    const ComplexD z = SurfaceImpedance({epsR, 0});
    const double cosBrewster = 1 / std::sqrt(1 + epsR);
    EXPECT_NEAR(std::abs(ReflectionCoefficients(z, cosBrewster).vertical), 0, 1e-15) << epsR;
    const double below = ReflectionCoefficients(z, cosBrewster * 0.99).vertical.real();
    const double above = ReflectionCoefficients(z, cosBrewster * 1.01).vertical.real();
    EXPECT_LT(below * above, 0) << epsR;
    // The horizontal part has no such angle.
    EXPECT_GT(std::abs(ReflectionCoefficients(z, cosBrewster).horizontal), 0.1) << epsR;
  }
}

TEST(GroundFresnel, CoefficientsTendToThePerfectGroundsAsTheConductivityGrows) {
  // Z = 1 / sqrt(eps_c) -> 0: both coefficients approach 1 as 1 - 2 Z / cos
  // theta (vertical) and 1 - 2 Z cos theta (horizontal), for every angle off
  // grazing.
  const double wavelength = 299.7924574 / 7;
  for (const double cosTheta : {1.0, 0.5, 0.1}) {
    double last = 1;
    for (const double sigma : {1e2, 1e4, 1e6, 1e8}) {
      const ComplexD z = SurfaceImpedance(ComplexPermittivity(13, sigma, false, wavelength));
      const Reflection r = ReflectionCoefficients(z, cosTheta);
      const double gap = std::max(std::abs(r.vertical - 1.0), std::abs(r.horizontal - 1.0));
      EXPECT_LE(gap, 2.01 * std::abs(z) / cosTheta) << sigma << " " << cosTheta;
      EXPECT_LT(gap, last / 9) << sigma << " " << cosTheta;  // falls as 1 / sqrt(sigma)
      last = gap;
    }
    EXPECT_LT(last, 1e-4);
  }
}

TEST(GroundScreen, WaitImpedanceOfSixteenRadialsOnAverageGround) {
  // 16 radials of 1 mm at 7 MHz on 13 - j12.840: Z_screen / eta0 = j k0
  // (rho / N) ln(rho / (N c)) at rho_s = sqrt(rho^2 + (N c)^2), in parallel
  // with the ground's Z; the coefficients at 10 degrees elevation. The
  // values are those closed forms evaluated for NEC-2's eps_c (a table
  // computed beside nec2c's output, not by this code).
  struct Case {
    double rho;
    double screen;  // imaginary part of Z_screen / eta0
    ComplexD effective, vertical, horizontal;
  };
  const Case cases[] = {
      {0.5, 0.0158, {0.0009, 0.0153}, {0.9741, -0.1735}, {0.9997, -0.0053}},
      {2, 0.0885, {0.0217, 0.0708}, {0.5701, -0.5696}, {0.9923, -0.0244}},
      {5, 0.2634, {0.0878, 0.1204}, {0.0932, -0.4984}, {0.9696, -0.0407}},
      {10, 0.5903, {0.1484, 0.1245}, {-0.0599, -0.3526}, {0.9495, -0.0421}},
  };
  const double k0 = 2 * std::numbers::pi * 7 / 299.7924574;
  const ComplexD ground = SurfaceImpedance({13, -12.840});
  for (const Case& c : cases) {
    const double rhoS = std::hypot(c.rho, 16 * 0.001);
    const ComplexD screen = ScreenImpedance(k0, 16, 0.001, rhoS);
    EXPECT_NEAR(screen.real(), 0, 1e-15);
    EXPECT_NEAR(screen.imag(), c.screen, 1e-4) << c.rho;
    const ComplexD z = ParallelImpedance(screen, ground);
    EXPECT_NEAR(std::abs(z - c.effective), 0, 1e-4) << c.rho << " " << z;
    const Reflection r = ReflectionCoefficients(z, std::sin(10 * kDegree));
    EXPECT_NEAR(std::abs(r.vertical - c.vertical), 0, 2e-4) << c.rho << " " << r.vertical;
    EXPECT_NEAR(std::abs(r.horizontal - c.horizontal), 0, 2e-4) << c.rho << " " << r.horizontal;
  }
  // At the centre the screen is a perfect conductor.
  EXPECT_EQ(ParallelImpedance({}, ground), ComplexD{});
}

TEST(GroundFault, HostileGroundsAreNamed) {
  const double nan = std::nan("");
  struct Case {
    Ground ground;
    const char* message;
  };
  Ground reflection;
  reflection.kind = GroundKind::kReflection;
  reflection.permittivity = 13;
  reflection.conductivity = 0.005;
  auto with = [&](auto change) {
    Ground g = reflection;
    change(g);
    return g;
  };
  const Case cases[] = {
      {with([](Ground& g) { g.permittivity = -3; }),
       "the relative permittivity of the ground must be a number of at least 1, not -3"},
      {with([&](Ground& g) { g.permittivity = nan; }),
       "the relative permittivity of the ground must be a number of at least 1, not nan"},
      {with([](Ground& g) { g.conductivity = -0.01; }),
       "the conductivity of the ground must be a number of at least 0, not -0.01"},
      {with([&](Ground& g) { g.conductivity = nan; }),
       "the conductivity of the ground must be a number of at least 0, not nan"},
      {with([](Ground& g) {
         g.screen = {16, 0, 0.001};
       }),
       "a screen of 16 radials needs a radius above 0 m, not 0"},
      {with([](Ground& g) {
         g.screen = {16, 10, 0};
       }),
       "the radials' wire radius must be above 0 m, not 0"},
      {with([](Ground& g) {
         g.kind = GroundKind::kSommerfeld;
         g.screen = {16, 10, 0.001};
       }),
       "a radial screen needs the reflection-coefficient ground"},
      {with([](Ground& g) {
         g.medium = {CliffShape::kLinear, 5, 0.001, 5, -3};
       }),
       "the depth of the second medium must be a number of at least 0 m, not -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(GroundFault(c.ground), c.message);
  EXPECT_EQ(GroundFault(reflection), "");
  EXPECT_EQ(GroundFault(with([](Ground& g) { g.screen = {16, 10, 0.001}; })), "");
  // Free space and the perfect ground carry no numbers to check.
  EXPECT_EQ(GroundFault(Ground{}), "");
}

TEST(GroundSoils, NamedSoilsCarryTheirFigures) {
  const NamedSoil* average = FindSoil("average");
  ASSERT_NE(average, nullptr);
  EXPECT_EQ(average->permittivity, 13);
  EXPECT_EQ(average->conductivity, 0.005);
  for (const char* name : {"poor", "good", "sea", "fresh-water"}) EXPECT_NE(FindSoil(name), nullptr) << name;
  EXPECT_EQ(FindSoil("marsh"), nullptr);
}

}  // namespace
}  // namespace kov
