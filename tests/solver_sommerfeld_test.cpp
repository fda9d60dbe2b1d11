// The Sommerfeld-Norton ground: the complex Bessel and Hankel functions, the
// half-space integrals checked against their limits (a perfect ground, the
// quasi-static field close to the image, geometric optics far from it),
// against each other where both paths serve, against Norton's asymptotic
// forms, and the interpolation tables against direct integration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/ground.h"
#include "solver/bessel.h"
#include "solver/sommerfeld.h"

namespace kov {
namespace {

using sommerfeld::Terms;
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
const ComplexD kAverage(13, -12.840);  // 13, 0.005 S/m at 7 MHz

double Largest(const Terms& t) {
  return std::max({std::abs(t.erv), std::abs(t.ezv), std::abs(t.erh), std::abs(t.eph)});
}
double Distance(const Terms& a, const Terms& b) {
  return std::max({std::abs(a.erv - b.erv), std::abs(a.ezv - b.ezv), std::abs(a.erh - b.erh), std::abs(a.eph - b.eph)});
}
Terms At(const ComplexD& eps, double r, double elevationDegrees, sommerfeld::Path path = sommerfeld::Path::kChosen) {
  const double t = elevationDegrees * kDegree;
  const double rho = elevationDegrees == 90 ? 0 : r * std::cos(t);
  return sommerfeld::IntegratedTerms(eps, rho, r * std::sin(t), nullptr, path);
}

TEST(Bessel, TabulatedValuesOnTheRealAndImaginaryAxes) {
  // Abramowitz and Stegun, tables 9.1 and 9.8: J0, J1, Y0, Y1 at 1 and 10;
  // J0(jx) = I0(x), H0(jx) = -(2j / pi) K0(x).
  const bessel::Pair j1 = bessel::BesselJ({1, 0});
  const bessel::Pair h1 = bessel::HankelH1({1, 0});
  EXPECT_NEAR(j1.zero.real(), 0.7651976865579666, 1e-15);
  EXPECT_NEAR(j1.one.real(), 0.4400505857449335, 1e-15);
  EXPECT_NEAR(h1.zero.imag(), 0.0882569642156769, 1e-15);
  EXPECT_NEAR(h1.one.imag(), -0.7812128213002887, 1e-15);
  const bessel::Pair h10 = bessel::HankelH1({10, 0});
  EXPECT_NEAR(h10.zero.real(), -0.2459357644513483, 1e-9);
  EXPECT_NEAR(h10.zero.imag(), 0.0556711672835994, 1e-9);
  EXPECT_NEAR(bessel::BesselJ({0, 1}).zero.real(), 1.2660658777520082, 1e-14);
  EXPECT_NEAR(bessel::HankelH1({0, 1}).zero.imag(), -2 / kPi * 0.4210244382407083, 1e-14);
}

TEST(Bessel, WronskianHoldsAcrossThePlane) {
  // J1 Y0 - J0 Y1 = 2 / (pi z) for every z: a check of each function's
  // digits that no table limits, on both sides of the series' bounds.
  const ComplexD points[] = {{0.01, 0},   {1, 1},      {3, -0.5},   {5, 3},       {8.9, 0.1}, {9.1, 0.1},
                             {0.5, 8.95}, {0.5, 9.05}, {11.9, 0.3}, {12.1, -0.3}, {20, 1},    {2, 30}};
  for (const ComplexD& z : points) {
    const bessel::Pair h = bessel::HankelH1(z);
    const bessel::Pair j = bessel::BesselJ(z);
    const ComplexD y0 = (h.zero - j.zero) / ComplexD(0, 1);
    const ComplexD y1 = (h.one - j.one) / ComplexD(0, 1);
    const ComplexD w = (j.one * y0 - j.zero * y1) * z * (kPi / 2);
    // Relative to the size of the products, which is large where H is small.
    const double size = std::abs(j.one * y0 * z) + 1;
    EXPECT_NEAR(std::abs(w - 1.0), 0, 2e-8 * size) << z;
    // J1(z) / z agrees with J1 divided by z.
    EXPECT_NEAR(std::abs(bessel::BesselJOverZ(z).one * z - j.one), 0, 1e-13 * (std::abs(j.one) + 1)) << z;
  }
}

TEST(Sommerfeld, CorrectionVanishesAsTheGroundBecomesPerfect) {
  // sigma -> infinity: k1 -> infinity, D_U and D_V -> 0 as 1 / |k1|, and the
  // whole field is the image's (K -> 1).
  const double wavelength = 299.7924574 / 7;
  for (const double r : {0.5, 3.0}) {
    for (const double elevation : {10.0, 60.0}) {
      double last = 1e9;
      for (const double sigma : {0.005, 0.5, 50.0, 5000.0}) {
        const ComplexD eps = ComplexPermittivity(13, sigma, false, wavelength);
        const double size = Largest(At(eps, r, elevation));
        EXPECT_LT(size, last) << sigma << " " << r << " " << elevation;
        last = size;
      }
      EXPECT_LT(last, 0.02) << r << " " << elevation;
    }
  }
}

TEST(Sommerfeld, CloseToTheImageTheQuasiStaticLimitHolds) {
  // As R -> 0 the parts tend to those of a charge over a dielectric (the
  // large-lambda terms of the integrands, integrated in closed form); they
  // approach them as R ln R.
  for (const ComplexD eps : {kAverage, ComplexD(4, -0.2)}) {
    for (const double elevation : {30.0, 60.0, 90.0}) {
      const Terms limit = sommerfeld::SmallDistanceLimit(eps, elevation * kDegree);
      EXPECT_LT(Distance(At(eps, 1e-3, elevation), limit), 3e-3 * Largest(limit)) << eps << " " << elevation;
      EXPECT_LT(Distance(At(eps, 1e-4, elevation), limit), 5e-4 * Largest(limit)) << eps << " " << elevation;
    }
  }
}

TEST(Sommerfeld, BesselAndHankelPathsAgree) {
  // Two different contours of the same integral: along the real axis, and
  // wrapped round the branch cuts.
  for (const ComplexD eps : {kAverage, ComplexD(13, -0.5), ComplexD(80, -1e4), ComplexD(1.5, -0.01)}) {
    for (const double r : {0.5, 2.0, 6.0}) {
      for (const double elevation : {35.0, 45.0, 55.0}) {
        const Terms a = At(eps, r, elevation, sommerfeld::Path::kBessel);
        const Terms b = At(eps, r, elevation, sommerfeld::Path::kHankel);
        EXPECT_LT(Distance(a, b), 1e-5 * Largest(b)) << eps << " " << r << " " << elevation;
      }
    }
  }
}

TEST(Sommerfeld, FarFromTheImageTheFresnelCoefficientsHold) {
  // Geometric optics: the reflected field is R_V (in the plane of incidence)
  // and R_H (normal to it) times the image's far field, so E^S is (R - K)
  // times the image's parts: -sin cos and cos^2 for the vertical element,
  // -sin^2 and 1 for the horizontal one. The gap falls as 1 / R.
  const ComplexD k = (kAverage - 1.0) / (kAverage + 1.0);
  const ComplexD z = SurfaceImpedance(kAverage);
  for (const double elevation : {30.0, 60.0, 90.0}) {
    const double s = std::sin(elevation * kDegree), c = std::cos(elevation * kDegree);
    const Reflection r = ReflectionCoefficients(z, s);
    const Terms optics{-(r.vertical - k) * s * c, (r.vertical - k) * c * c, -(r.vertical - k) * s * s,
                       r.horizontal - k};
    const double near = Distance(At(kAverage, 30, elevation), optics);
    const double far = Distance(At(kAverage, 300, elevation), optics);
    EXPECT_LT(far, 0.015 * Largest(optics)) << elevation;
    EXPECT_LT(far, near / 5) << elevation;
  }
}

TEST(Sommerfeld, NortonFormsAgreeWithTheIntegralsFarOut) {
  // Norton's forms are asymptotic in k R (and first order in the surface
  // impedance): within 7 % of the largest part at 5 wavelengths and 2.5 % at
  // 16, the gap falling as 1 / R.
  for (const ComplexD eps : {kAverage, ComplexD(4, -0.2), ComplexD(80, -1e4)}) {
    for (const double elevation : {0.0, 10.0, 30.0, 60.0}) {
      const double t = elevation * kDegree;
      double gap[2];
      for (int k = 0; k < 2; ++k) {
        const double r = k == 0 ? 30 : 100;
        const Terms integral = At(eps, r, elevation);
        const Terms norton = sommerfeld::NortonTerms(eps, r * std::cos(t), r * std::sin(t));
        gap[k] = Distance(norton, integral) / Largest(integral);
      }
      EXPECT_LT(gap[0], 0.07) << eps << " " << elevation;
      EXPECT_LT(gap[1], 0.025) << eps << " " << elevation;
      EXPECT_LT(gap[1], gap[0] / 2) << eps << " " << elevation;
    }
  }
}

TEST(Sommerfeld, TablesInterpolateTheIntegrals) {
  // Bicubic interpolation on the grids against direct integration at points
  // between the nodes, over the reach of the tables.
  for (const ComplexD eps : {kAverage, ComplexD(4, -0.2), ComplexD(20, -78.2)}) {
    const sommerfeld::HalfSpace half(eps);
    double worst = 0;
    for (int i = 0; i < 24; ++i) {
      const double r = 0.15 + (sommerfeld::kTableReach - 0.15) * ((i * 7) % 24 + 0.5) / 24;
      const double t = 89.0 * ((i * 5) % 24 + 0.5) / 24;
      const double rho = r * std::cos(t * kDegree), height = r * std::sin(t * kDegree);
      const Terms direct = sommerfeld::IntegratedTerms(eps, rho, height);
      worst = std::max(worst, Distance(half.At(rho, height), direct) / Largest(direct));
    }
    EXPECT_LT(worst, 1.2e-2) << eps;
  }
}

}  // namespace
}  // namespace kov
