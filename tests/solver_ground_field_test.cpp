// The remainder field of elements and filaments over a lossy half space:
// reciprocity, geometric optics far from the image, and the filament's
// quadrature against a fine sum of elements.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/ground.h"
#include "solver/ground_field.h"

namespace kov {
namespace {

using groundfield::FieldVector;
using groundfield::Vector3;
constexpr double kPi = std::numbers::pi;
const ComplexD kAverage(13, -12.840);  // 13, 0.005 S/m at 7 MHz
const double kWaveNumber = 2 * kPi * 7 / 299.7924574;

Vector3 Unit(double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  return {x / n, y / n, z / n};
}
double Size(const FieldVector& e) { return std::sqrt(std::norm(e.x) + std::norm(e.y) + std::norm(e.z)); }
double Gap(const FieldVector& a, const FieldVector& b) {
  return std::sqrt(std::norm(a.x - b.x) + std::norm(a.y - b.y) + std::norm(a.z - b.z));
}

TEST(GroundField, ElementsAreReciprocal) {
  // u2 . E(element 1 at s1; s2) = u1 . E(element 2 at s2; s1), for every pair
  // of positions and directions, near the image (the tables) and far from it
  // (Norton's forms): the signs of every part and of the geometry.
  const sommerfeld::HalfSpace half(kAverage);
  struct Pair {
    Vector3 s1, u1, s2, u2;
  };
  const Pair pairs[] = {
      {{0, 0, 1}, Unit(0, 0, 1), {5, 0, 2}, Unit(1, 0, 0)},
      {{0, 0, 1}, Unit(1, 0, 0), {3, 4, 0.5}, Unit(0, 0, 1)},
      {{1, -2, 3}, Unit(1, 2, 0.5), {-4, 3, 6}, Unit(-0.3, 1, 2)},
      {{2, 2, 0.1}, Unit(0, 1, 0), {2.5, 1, 0.2}, Unit(1, 1, 0)},
      {{0, 0, 10}, Unit(1, 1, 1), {60, -30, 20}, Unit(0, 1, -1)},  // beyond the tables
  };
  for (const Pair& p : pairs) {
    const ComplexD forth = groundfield::Along(groundfield::ElementField(half, kWaveNumber, p.s1, p.u1, 1, p.s2), p.u2);
    const ComplexD back = groundfield::Along(groundfield::ElementField(half, kWaveNumber, p.s2, p.u2, 1, p.s1), p.u1);
    EXPECT_NEAR(std::abs(forth - back), 0, 1e-12 * std::abs(forth)) << p.s2.x;
    EXPECT_GT(std::abs(forth), 0);
  }
}

TEST(GroundField, FarFromTheImageTheRemainderIsTheFresnelCorrection) {
  // Twenty wavelengths from the image the reflected field is the image's far
  // field k^2 p (u' - (u'.R)R) G(R) (u' the mirrored direction) with its
  // part in the plane of incidence scaled by R_V and its part normal to it
  // by R_H; the remainder is that less K times the image's field. Low down
  // the ground wave adds a few per cent that geometric optics leaves out.
  const sommerfeld::HalfSpace half(kAverage);
  const ComplexD k = half.ImageFactor();
  const ComplexD z = SurfaceImpedance(kAverage);
  const double range = 20 * 2 * kPi / kWaveNumber;
  const Vector3 s{0, 0, 5};
  for (const Vector3 u : {Unit(0, 0, 1), Unit(1, 0, 0), Unit(1, 2, 1)}) {
    for (const double elevation : {15.0, 40.0, 75.0}) {
      const double e = elevation * kPi / 180;
      const double azimuth = 0.7;
      const Vector3 r{range * std::cos(e) * std::cos(azimuth), range * std::cos(e) * std::sin(azimuth),
                      range * std::sin(e) - s.z};
      const Vector3 d{r.x - s.x, r.y - s.y, r.z + s.z};  // from the image
      const double distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      const Vector3 n{d.x / distance, d.y / distance, d.z / distance};
      const Vector3 image{-u.x, -u.y, u.z};
      const double dot = image.x * n.x + image.y * n.y + image.z * n.z;
      const Vector3 transverse{image.x - dot * n.x, image.y - dot * n.y, image.z - dot * n.z};
      const ComplexD g = kWaveNumber * kWaveNumber * std::exp(ComplexD(0, -kWaveNumber * distance)) / distance;
      const double rho = std::hypot(d.x, d.y);
      const Vector3 normal{-d.y / rho, d.x / rho, 0};  // normal to the plane of incidence
      const double across = transverse.x * normal.x + transverse.y * normal.y;
      const Reflection c = ReflectionCoefficients(z, n.z);
      auto part = [&](double t, double p) {
        return g * ((c.vertical - k) * (t - across * p) + (c.horizontal - k) * across * p);
      };
      const FieldVector optics{part(transverse.x, normal.x), part(transverse.y, normal.y), part(transverse.z, 0)};
      const FieldVector field = groundfield::ElementField(half, kWaveNumber, s, u, 1, r);
      EXPECT_LT(Gap(field, optics), 0.05 * std::abs(g) * std::abs(c.vertical - k) + 1e-3 * std::abs(g))
          << u.x << " " << u.z << " " << elevation;
    }
  }
}

TEST(GroundField, FilamentQuadratureMatchesAFineSumOfElements) {
  // A 2 m filament at 7 MHz seen from points near its image, at it and far
  // from it, against 2000 midpoint elements.
  const sommerfeld::HalfSpace half(kAverage);
  const Vector3 a{0, 0, 0.3}, b{1.2, 0.4, 1.9};
  for (const Vector3 r : {Vector3{0.6, 0.2, 0.05}, Vector3{0.5, 0.5, 1.1}, Vector3{3, -1, 0.2}, Vector3{20, 5, 4}}) {
    FieldVector fine{};
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
      const double t = (i + 0.5) / n;
      const Vector3 s{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
      const double length = std::sqrt(1.2 * 1.2 + 0.4 * 0.4 + 1.6 * 1.6);
      fine += groundfield::ElementField(half, kWaveNumber, s, Unit(1.2, 0.4, 1.6), length / n, r);
    }
    const FieldVector field = groundfield::FilamentField(half, kWaveNumber, a, b, r);
    EXPECT_LT(Gap(field, fine), 2e-4 * Size(fine)) << r.x << " " << r.z;
  }
}

TEST(GroundField, TablesMeetNortonsFormsAtTheirReach) {
  // Just inside and just outside the reach of the tables the parts come from
  // different methods: they meet to within the error of Norton's forms at a
  // wavelength, which is measured here as up to 17 % of the largest part
  // (NEC-2 switches at the same distance).
  const sommerfeld::HalfSpace half(kAverage);
  for (const double elevation : {5.0, 30.0, 70.0}) {
    const double e = elevation * kPi / 180;
    const sommerfeld::Terms inside = half.At(0.999 * sommerfeld::kTableReach * std::cos(e),
                                             0.999 * sommerfeld::kTableReach * std::sin(e));
    const sommerfeld::Terms outside = half.At(1.001 * sommerfeld::kTableReach * std::cos(e),
                                              1.001 * sommerfeld::kTableReach * std::sin(e));
    const double size = std::max(
        {std::abs(inside.erv), std::abs(inside.ezv), std::abs(inside.erh), std::abs(inside.eph)});
    const double gap = std::max({std::abs(inside.erv - outside.erv), std::abs(inside.ezv - outside.ezv),
                                 std::abs(inside.erh - outside.erh), std::abs(inside.eph - outside.eph)});
    EXPECT_LT(gap, 0.2 * size) << elevation;
  }
}

TEST(GroundField, LineChargeGradientHasItsClosedForms) {
  // Along the segment the derivative is exact for any wave number:
  // d/ds of the integral of G(s - s') is G(R_a) - G(R_b). Across it, as
  // k -> 0, d/drho of asinh((s - s_a) / rho) - asinh((s - s_b) / rho):
  // ((s - s_b) / R_b - (s - s_a) / R_a) / rho.
  const Vector3 a{0, 0, 0}, b{0, 0, 2};
  const double radius = 0.001;
  auto g = [](double k, double r) { return std::exp(ComplexD(0, -k * r)) / r; };
  for (const Vector3 r : {Vector3{0.3, 0, 0.7}, Vector3{0.01, 0, 1.2}, Vector3{4, 0, -1}}) {
    const double rho = std::hypot(r.x, radius);
    const double ra = std::hypot(rho, r.z - a.z), rb = std::hypot(rho, r.z - b.z);
    for (const double k : {0.5, 3.0}) {
      const ComplexD axial = groundfield::LineChargeGradient(k, a, b, radius, r, {0, 0, 1});
      EXPECT_NEAR(std::abs(axial - (g(k, ra) - g(k, rb))), 0, 3e-7 * std::abs(g(k, ra))) << r.x << " " << k;
    }
    const ComplexD across = groundfield::LineChargeGradient(1e-9, a, b, radius, r, {1, 0, 0});
    const double expected = ((r.z - b.z) / rb - (r.z - a.z) / ra) / rho * (r.x / rho);
    EXPECT_NEAR(across.real(), expected, 1e-6 * std::abs(expected)) << r.x;
  }
}

}  // namespace
}  // namespace kov
