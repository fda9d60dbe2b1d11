// Near fields against closed forms (the Hertzian dipole; the static fields
// of a straight current filament and of uniform line charges, close to the
// wire), against the far field, against image theory over a perfect ground,
// and against NEC-2 (Debian's nec2c, run as a black box).

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/ground.h"
#include "results/far_field.h"
#include "results/ground_pattern.h"
#include "results/near_field.h"
#include "solver/near_ground.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using cd = std::complex<double>;
using test::kEta;
using test::kPi;
using test::SoilOf;
using test::ToStd;

struct Vec {
  cd x, y, z;
};
Vec ToVec(const FieldVector& v) { return {ToStd(v.x), ToStd(v.y), ToStd(v.z)}; }
double Norm(const Vec& v) { return std::sqrt(std::norm(v.x) + std::norm(v.y) + std::norm(v.z)); }
Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// |got - expected| within `relative` of |expected|.
::testing::AssertionResult Near(const Vec& got, const Vec& expected, double relative) {
  const double error = Norm(Minus(got, expected));
  if (error <= relative * Norm(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "relative error " << error / Norm(expected) << ": (" << got.x << ", " << got.y
                                       << ", " << got.z << ") against (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ")";
}

Point3 At(double x, double y, double z) { return {x, y, z}; }

TEST(NearField, ShortPulseIsAHertzianDipole) {
  // One pulse of 1 A on a wire of two segments of 0.1 mm along z (wavelength
  // 1 m): a current element of moment I D = 1e-4 A m, whose charges +-I/(jw)
  // sit D/2 either side on average. Its field from the near zone (kr = 0.3)
  // to the far one, e^(+jwt) (Balanis, 4-8 and 4-10):
  //   E_r = eta I D cos(t) / (2 pi r^2) (1 + 1/(jkr)) e^(-jkr)
  //   E_t = j eta k I D sin(t) / (4 pi r) (1 + 1/(jkr) - 1/(kr)^2) e^(-jkr)
  //   H_p = j k I D sin(t) / (4 pi r) (1 + 1/(jkr)) e^(-jkr)
  // The pulse differs from the point element by (D/r)^2: 4e-6 at 0.05 m.
  test::TestContext t;
  ProblemState& s = t.s();
  const double d = 1e-4;
  test::SetStoredGeometry(s, {{0, 0, -d, 0, 0, d, 2, 1e-6, 1, 1}});
  ASSERT_EQ(s.pulseCount, 1);
  test::SetUniformCurrent(s, {1, 0});
  const NearFieldSource source(s);
  const double k = 2 * kPi;
  const cd j{0, 1};
  for (const double r : {0.05, 0.1, 0.3, 1.0, 2.0}) {
    for (const auto& [thetaDegrees, phiDegrees] : {std::pair{30.0, 0.0}, {90.0, 45.0}, {150.0, 200.0}}) {
      SCOPED_TRACE(r);
      SCOPED_TRACE(thetaDegrees);
      const double theta = thetaDegrees * kPi / 180, phi = phiDegrees * kPi / 180;
      const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
      const cd phase = std::exp(-j * k * r);
      const cd er = kEta * d * ct / (2 * kPi * r * r) * (1.0 + 1.0 / (j * k * r)) * phase;
      const cd et = j * kEta * k * d * st / (4 * kPi * r) * (1.0 + 1.0 / (j * k * r) - 1.0 / (k * r * k * r)) * phase;
      const cd hp = j * k * d * st / (4 * kPi * r) * (1.0 + 1.0 / (j * k * r)) * phase;
      const Vec e = {er * st * cp + et * ct * cp, er * st * sp + et * ct * sp, er * ct - et * st};
      const Vec h = {-hp * sp, hp * cp, 0};
      const NearFieldValue v = source.At(At(r * st * cp, r * st * sp, r * ct));
      ASSERT_EQ(v.insideWire, 0);
      // 1e-5 over the (D/r)^2 of the pulse shape; the program's eta / (4 pi)
      // has 8 digits.
      EXPECT_TRUE(Near(ToVec(v.e), e, 1e-5));
      EXPECT_TRUE(Near(ToVec(v.h), h, 1e-5));
    }
  }
}

TEST(NearField, CloseToAWireTheFieldsAreTheStaticOnesOfItsCurrentAndEndCharges) {
  // The 10 mm wire of 10 segments (radius 1 mm) with 1 A on all 9 pulses at
  // a wavelength of 1000 m, where retardation changes the fields by about
  // (kR)^2, below 2e-8 here: the current runs uniformly from z1 = -4.5 mm to
  // z2 = 4.5 mm, and the charges cancel except on the end segments, -q on
  // [-5, -4] mm and +q on [4, 5] mm, q = I / (jw D). From 1.2 radii to
  // 20 radii from the axis:
  //   H_phi = I / (4 pi rho) [(z2 - z) / R2 - (z1 - z) / R1]   (Biot-Savart)
  //   a line charge q on [z1, z2]: E_rho = q / (4 pi eps0 rho) [(z2 - z) / R2 - (z1 - z) / R1],
  //                                E_z = q / (4 pi eps0) [1 / R2 - 1 / R1]
  // with 1 / (4 pi eps0 jw) = -j eta / (4 pi k).
  test::TestContext t;
  ProblemState& s = t.s();
  s.frequencyMHz = kLightSpeed / 1000;
  test::SetTypedGeometry(s, {{0, 0, -0.005, 0, 0, 0.005, 10}});
  ASSERT_EQ(s.pulseCount, 9);
  test::SetUniformCurrent(s, {1, 0});
  const NearFieldSource source(s);
  const double k = 2 * kPi / 1000;
  const cd chargeFactor = cd{0, -kEta / (4 * kPi * k)} / 0.001;  // per ampere, over D = 1 mm
  auto bracket = [](double rho, double z, double z1, double z2) {
    const double r1 = std::hypot(rho, z1 - z), r2 = std::hypot(rho, z2 - z);
    return std::pair{((z2 - z) / r2 - (z1 - z) / r1) / rho, 1 / r2 - 1 / r1};
  };
  for (const auto& [rho, z] :
       {std::pair{0.0012, 0.0}, {0.0015, 0.001}, {0.003, -0.002}, {0.004, 0.0047}, {0.02, 0.0}, {0.006, 0.007}}) {
    SCOPED_TRACE(rho);
    SCOPED_TRACE(z);
    const double hphi = bracket(rho, z, -0.0045, 0.0045).first / (4 * kPi);
    const auto upper = bracket(rho, z, 0.004, 0.005);
    const auto lower = bracket(rho, z, -0.005, -0.004);
    const cd erho = chargeFactor * (upper.first - lower.first);
    const cd ez = chargeFactor * (upper.second - lower.second);
    // The point at azimuth 60 degrees.
    const double c = 0.5, sn = std::sqrt(3.0) / 2;
    const NearFieldValue v = source.At(At(rho * c, rho * sn, z));
    ASSERT_EQ(v.insideWire, 0);
    EXPECT_TRUE(Near(ToVec(v.h), {-hphi * sn, hphi * c, 0}, 1e-6));
    EXPECT_TRUE(Near(ToVec(v.e), {erho * c, erho * sn, ez}, 1e-6));
  }
}

TEST(NearField, PointsWithinAWireOrItsImageAreMarked) {
  test::TestContext t;
  ProblemState& s = t.s();
  // A vertical wire on the ground (radius 1 mm) and a horizontal one above it.
  test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.2, 4, 0}, {0.1, 0, 0.3, 0.4, 0, 0.3, 6}});
  ASSERT_EQ(s.groundPlane, 2);
  test::SetUniformCurrent(s, {1, 0});
  const NearFieldSource source(s);
  struct Case {
    Point3 r;
    int wire;
  };
  const Case cases[] = {
      {At(0.0009, 0, 0.1), 1}, {At(0, 0.0011, 0.1), 0},     {At(0, 0, 0.2005), 1},
      {At(0, 0, 0.2015), 0},   {At(0.25, 0.0005, 0.3), 2},  {At(0.25, 0, 0.3012), 0},
      {At(0.0995, 0, 0.3), 2}, {At(0.25, 0.0005, -0.3), 2}, {At(0, 0.0005, -0.1), 1},
  };
  for (const Case& c : cases) {
    const NearFieldValue v = source.At(c.r);
    EXPECT_EQ(v.insideWire, c.wire) << ToDouble(c.r.x) << " " << ToDouble(c.r.y) << " " << ToDouble(c.r.z);
    if (c.wire != 0) {
      EXPECT_EQ(ToDouble(FieldMagnitude(v.e)), 0.0);
      EXPECT_EQ(ToDouble(FieldMagnitude(v.h)), 0.0);
    } else {
      EXPECT_GT(ToDouble(FieldMagnitude(v.h)), 0.0);
    }
  }
}

// The far field's E at distance r in the direction (zenith, azimuth),
// without the phase: eta / (4 pi r) times the radiation sum across r.
double FarFieldTimesR(const ProblemState& s, double zenith, double azimuth) {
  const AzimuthTrig trig = AzimuthTrigOf(azimuth);
  const Direction d = DirectionOf(zenith, trig);
  PatternWorkspace workspace;
  const RadiationSum a = RadiationSumAt(s, d, workspace);
  const cd ax = ToStd(a.x), ay = ToStd(a.y), az = ToStd(a.z);
  const cd eTheta = ax * ToDouble(d.tx) + ay * ToDouble(d.ty) + az * ToDouble(d.tz);
  const cd ePhi = -ax * ToDouble(trig.sinPhi) + ay * ToDouble(trig.cosPhi);
  return kFieldFactor * std::sqrt(std::norm(eTheta) + std::norm(ePhi));
}

TEST(NearField, FarOutRTimesEIsTheFarField) {
  // The solved half-wave dipole along z in free space: at r = 20 wavelengths
  // the field's 1/r^2 terms are (kr)^-1 = 0.8 % of it and, across the field,
  // add to its size only in the second order, and the phase front's curve
  // across the antenna (k D^2 / 8r = 0.01 radian) likewise: r |E| is the far
  // field to 1e-3. Over the ground (a tilted wire 0.2 to 0.4 wavelength up)
  // the image cancels much of the far field of the horizontal current near
  // the horizon but not its induction field, which stays a share of order
  // 1/(kr): 3 % at 20 wavelengths at the horizon, so there the check is made
  // at 2000.
  struct Case {
    const char* name;
    test::WireWithStoredCodes wire;
    int groundPlane;
    double r;
  };
  const Case cases[] = {
      {"free space", {0, 0, -0.25, 0, 0, 0.25, 8, 0.001, 1, 1}, 1, 20},
      {"over ground", {-0.2, -0.1, 0.2, 0.2, 0.1, 0.4, 8, 0.001, 1, 1}, 2, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    ProblemState& s = t.s();
    test::SetStoredGeometry(s, {c.wire}, c.groundPlane);
    test::OneVoltAt(s, 4);
    ASSERT_TRUE(test::Solve(s));
    const NearFieldSource source(s);
    for (const auto& [zenith, azimuth] : {std::pair{90.0, 0.0}, {60.0, 30.0}, {30.0, 200.0}, {80.0, 135.0}}) {
      SCOPED_TRACE(zenith);
      SCOPED_TRACE(azimuth);
      const double r = c.r, theta = zenith * kPi / 180, phi = azimuth * kPi / 180;
      const NearFieldValue v = source.At(
          At(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)));
      const double far = FarFieldTimesR(s, zenith, azimuth);
      EXPECT_NEAR(r * ToDouble(FieldMagnitude(v.e)), far, 1e-3 * far);
      // |H| = |E| / eta in the far zone.
      EXPECT_NEAR(r * kEta * ToDouble(FieldMagnitude(v.h)), far, 1e-3 * far);
    }
  }
}

TEST(NearField, PerfectGroundIsTheMirroredStructureWithReversedCurrents) {
  // Image theory, with the image built as wires: a tilted wire over the
  // ground has above the ground the field of itself and its mirror image in
  // free space, the image carrying -I along the mirrored direction (its
  // horizontal current reversed, its vertical one kept). A monopole's ground
  // pulse holds its own image half: a tilted monopole has the field of the
  // V of itself and its mirror image, carrying the mirrored currents. On the ground plane
  // itself the tangential E and the normal H vanish.
  const double z1 = 0.1, z2 = 0.35;
  test::TestContext over, free, monopole, dipole;
  test::SetStoredGeometry(over.s(), {{0, 0, z1, 0.2, 0.1, z2, 6, 0.001, 1, 1}}, 2);
  test::SetStoredGeometry(free.s(),
                          {{0, 0, z1, 0.2, 0.1, z2, 6, 0.001, 1, 1}, {0, 0, -z1, 0.2, 0.1, -z2, 6, 0.001, 2, 2}});
  test::SetStoredGeometry(monopole.s(), {{0, 0, 0, 0.05, 0, 0.25, 4, 0.001, -1, 1}}, 2);
  test::SetStoredGeometry(dipole.s(),
                          {{0.05, 0, -0.25, 0, 0, 0, 4, 0.001, 1, 1}, {0, 0, 0, 0.05, 0, 0.25, 4, 0.001, 1, 2}});
  ASSERT_EQ(over.s().pulseCount, 5);
  ASSERT_EQ(monopole.s().pulseCount, 4);
  ASSERT_EQ(dipole.s().pulseCount, 7);
  for (int p = 1; p <= 5; ++p) {
    over.s().current[p] = free.s().current[p] = Complex{0.01 * p, -0.003 * p * p};
    free.s().current[p + 5] = Complex{-0.01 * p, 0.003 * p * p};
  }
  for (int m = 0; m < 4; ++m) {
    monopole.s().current[1 + m] = dipole.s().current[4 + m] = dipole.s().current[4 - m] = Complex{0.02 - 0.004 * m,
                                                                                                  0.001 * m};
  }
  const NearFieldSource overSource(over.s()), freeSource(free.s()), monopoleSource(monopole.s()),
      dipoleSource(dipole.s());
  for (const Point3& r : {At(0.3, 0.2, 0.05), At(-0.1, 0.05, 0.4), At(0.05, -0.3, 0.2), At(1.5, 0.7, 0.9)}) {
    SCOPED_TRACE(ToDouble(r.x));
    const NearFieldValue a = overSource.At(r), b = freeSource.At(r);
    EXPECT_TRUE(Near(ToVec(a.e), ToVec(b.e), test::RealTolerance(1e3)));
    EXPECT_TRUE(Near(ToVec(a.h), ToVec(b.h), test::RealTolerance(1e3)));
    const NearFieldValue c = monopoleSource.At(r), d = dipoleSource.At(r);
    EXPECT_TRUE(Near(ToVec(c.e), ToVec(d.e), test::RealTolerance(1e3)));
    EXPECT_TRUE(Near(ToVec(c.h), ToVec(d.h), test::RealTolerance(1e3)));
  }
  for (const Point3& r : {At(0.3, 0.2, 0), At(-0.1, 0.05, 0), At(0.02, 0.01, 0)}) {
    for (const NearFieldSource* source : {&overSource, &monopoleSource}) {
      const Vec e = ToVec(source->At(r).e), h = ToVec(source->At(r).h);
      EXPECT_LT(std::abs(e.x) + std::abs(e.y), test::RealTolerance(1e4) * Norm(e));
      EXPECT_LT(std::abs(h.z), test::RealTolerance(1e4) * Norm(h));
    }
  }
}

TEST(NearField, ARealGroundOfHighConductivityIsThePerfectGround) {
  // sigma = 1e7 S/m at a wavelength of 1 m: the Fresnel coefficients and K
  // differ from 1, and the Sommerfeld remainder and the foot's charge from
  // 0, by some 1e-5, so with the same currents the fields over either real
  // ground are those over the perfect ground: the image of each pulse
  // (its horizontal current reversed) and, on a grounded wire end, the
  // ground pulse's own image half, which over a real ground is weighted
  // with the image instead of taken as a current of the structure.
  for (const GroundKind kind : {GroundKind::kReflection, GroundKind::kSommerfeld}) {
    SCOPED_TRACE(kind == GroundKind::kReflection ? "reflection coefficient" : "Sommerfeld");
    for (const bool grounded : {false, true}) {
      SCOPED_TRACE(grounded ? "a grounded tilted wire" : "a tilted wire above the ground");
      test::TestContext perfect, real;
      const test::WireWithStoredCodes wire = grounded
                                                 ? test::WireWithStoredCodes{0, 0, 0, 0.05, 0, 0.25, 4, 0.001, -1, 1}
                                                 : test::WireWithStoredCodes{0, 0, 0.1, 0.2, 0.1, 0.35, 6, 0.001, 1, 1};
      test::SetStoredGeometry(perfect.s(), {wire}, 2);
      test::SetStoredGeometry(real.s(), {wire}, 2);
      real.s().ground = SoilOf(kind, 10, 1e7);
      ASSERT_TRUE(RealGround(real.s()));
      for (int p = 1; p <= perfect.s().pulseCount; ++p)
        perfect.s().current[p] = real.s().current[p] = Complex{0.01 * p, -0.003 * p * p};
      const std::unique_ptr<NearFieldGround> ground = MakeNearFieldGround(real.s());
      ASSERT_NE(ground, nullptr);
      const NearFieldSource a(perfect.s()), b(real.s(), ground.get());
      for (const Point3& r : {At(0.3, 0.2, 0.05), At(-0.1, 0.05, 0.4), At(0.05, -0.3, 0.2), At(1.5, 0.7, 0.9)}) {
        SCOPED_TRACE(ToDouble(r.x));
        const NearFieldValue x = a.At(r), y = b.At(r);
        EXPECT_TRUE(Near(ToVec(y.e), ToVec(x.e), 2e-4));
        EXPECT_TRUE(Near(ToVec(y.h), ToVec(x.h), 2e-4));
      }
    }
  }
}

TEST(NearField, FarOutOverARealGroundRTimesEIsItsFarField) {
  // The far field over a real ground takes the image's zenith component
  // times R_V and its azimuth component times R_H at the ray's angle; the
  // near field weights each pulse's image by the coefficients at its own
  // specular point, E across the plane of incidence by R_H and H in it, and
  // over the Sommerfeld ground takes K times the image and the remainder,
  // which far out are Norton's reflected wave. At 2000 wavelengths the two
  // meet (the induction field and the surface wave fall as 1/(kr)); |H| is
  // |E| / eta. Directions 10 to 60 degrees above the horizon. A grounded
  // wire's foot pulse has its real half in the structure's sum and its
  // image half in the image's. Its current does not run on at the foot into
  // the weakened image, and the charge (1 - R) I / (j omega) it leaves there
  // (in the smeared charges over the reflection-coefficient ground, as a
  // point charge over the Sommerfeld ground, as in the fill) has a radial
  // field falling as 1/r, which the far field (transverse) does not hold:
  // E is compared across the ray. Over the Sommerfeld ground, with the
  // reflection-coefficient ground's H, only the wire above the ground. The
  // far field takes half of the foot pulse (both halves) in the structure's
  // sum and half in the image's, which differs from its real half and its
  // weighted image half by (1 - R) times the difference of the two halves'
  // phases, k Delta cos(theta): a few 1e-3 of this wire's field (the foot
  // pulse taken the other way round, its real half weighted as the image,
  // is 2e-2 and more out); elsewhere the two agree to 1e-4 (the induction
  // field) at 2000 wavelengths.
  struct Case {
    const char* name;
    GroundKind kind;
    test::WireWithStoredCodes wire;
    double tolerance;
  };
  const Case cases[] = {
      {"reflection coefficient", GroundKind::kReflection, {-0.2, -0.1, 0.2, 0.2, 0.1, 0.4, 8, 0.001, 1, 1}, 3e-4},
      {"Sommerfeld", GroundKind::kSommerfeld, {-0.2, -0.1, 0.2, 0.2, 0.1, 0.4, 8, 0.001, 1, 1}, 3e-4},
      {"reflection coefficient, grounded", GroundKind::kReflection, {0, 0, 0, 0.15, 0.05, 0.25, 6, 0.001, -1, 1}, 5e-3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::TestContext t;
    ProblemState& s = t.s();
    test::SetStoredGeometry(s, {k.wire}, 2);
    s.ground = SoilOf(k.kind, 13, 0.005);
    test::OneVoltAt(s, 2);
    ASSERT_TRUE(test::Solve(s));
    const std::unique_ptr<NearFieldGround> ground = MakeNearFieldGround(s);
    const NearFieldSource source(s, ground.get());
    for (const auto& [zenith, azimuth] : {std::pair{30.0, 200.0}, {60.0, 30.0}, {80.0, 135.0}, {70.0, 0.0}}) {
      SCOPED_TRACE(zenith);
      SCOPED_TRACE(azimuth);
      const double r = 2000, theta = zenith * kPi / 180, phi = azimuth * kPi / 180;
      const NearFieldValue v = source.At(
          At(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)));
      const AzimuthTrig trig = AzimuthTrigOf(azimuth);
      const FieldComponents c = RealGroundField(s, Real(zenith), DirectionOf(zenith, trig), trig);
      const double far = kFieldFactor * std::sqrt(std::norm(ToStd(c.theta)) + std::norm(ToStd(c.phi)));
      const Vec e = ToVec(v.e);
      const double ux = std::sin(theta) * std::cos(phi), uy = std::sin(theta) * std::sin(phi), uz = std::cos(theta);
      const cd radial = e.x * ux + e.y * uy + e.z * uz;
      const Vec across = {e.x - radial * ux, e.y - radial * uy, e.z - radial * uz};
      EXPECT_NEAR(r * Norm(across), far, k.tolerance * far);
      EXPECT_NEAR(r * kEta * ToDouble(FieldMagnitude(v.h)), far, k.tolerance * far);
    }
  }
}

TEST(NearField, PointsBelowARealGroundAreMarked) {
  // The field transmitted into the soil is not modelled: below a real
  // ground a point has no field; on the surface and above it has one. The
  // perfect ground's points below it keep their image sum as before.
  struct Case {
    GroundKind kind;
    double z;
    bool below;
  };
  const Case cases[] = {
      {GroundKind::kReflection, -0.1, true}, {GroundKind::kSommerfeld, -1e-9, true},
      {GroundKind::kReflection, 0, false},   {GroundKind::kSommerfeld, 0, false},
      {GroundKind::kSommerfeld, 0.3, false}, {GroundKind::kPerfect, -0.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    test::TestContext t;
    ProblemState& s = t.s();
    test::SetStoredGeometry(s, {{0, 0, 0, 0.05, 0, 0.25, 4, 0.001, -1, 1}}, 2);
    s.ground = SoilOf(c.kind, 13, 0.005);
    test::SetUniformCurrent(s, {1, 0});
    const std::unique_ptr<NearFieldGround> ground = MakeNearFieldGround(s);
    EXPECT_EQ(ground != nullptr, c.kind != GroundKind::kPerfect);
    const NearFieldValue v = NearFieldSource(s, ground.get()).At(At(0.2, 0.1, c.z));
    EXPECT_EQ(v.belowGround, c.below);
    EXPECT_EQ(v.insideWire, 0);
    EXPECT_EQ(ToDouble(FieldMagnitude(v.e)) > 0, !c.below);
    EXPECT_EQ(ToDouble(FieldMagnitude(v.h)) > 0, !c.below);
  }
}

// NEC-2's near fields of the horizontal half-wave dipole for 14 MHz
// (10.706874 m along x, radius 1 mm, 21 segments, 1 V at segment 11, the
// centre), in free space at z = 0 and over a perfect ground at
// z = 5.353437 m (a quarter wave), from Debian's nec2c 1.3: |E| in V/m and
// |H| in A/m from its NEAR ELECTRIC and NEAR MAGNETIC FIELDS tables, one NE
// and one NH card per point (decks near_free.nec and near_ground.nec in
// tests/validation/near). KOVALEN takes 22 segments, so that a pulse sits at the
// centre; its current there is 2 % larger than NEC-2's (78.4 + j41.5
// against 78.8 + j44.7 ohms), which sets the level of every point.
struct NecPoint {
  double x, y, z;
  double e, h;
};
const NecPoint kFree[] = {
    {0, 0, 1.0707, 0.15003, 0.0016601},
    {0, 1.5, 0, 0.13571, 0.0011895},
    {2.5, 0, 2.141, 0.20138, 0.00066713},
    {4.5, 1.5, 1.5, 0.23947, 0.00036477},
    {0, 3.2, 3.2, 0.098068, 0.00039976},
    {6.5, 0, 1.0, 0.22392, 9.2668e-05},
    {-7.5, 0, 2.0, 0.10668, 8.6312e-05},
    {3.0, 4.0, -2.0, 0.10761, 0.00032474},
    {0, 0, 6.4, 0.082156, 0.00028358},
    {-2, -8, 3, 0.066695, 0.00020301},
    {10, 0, 5, 0.043302, 7.4025e-05},
    {0, 10.7, 0, 0.057332, 0.00017015},
    {-5, 5, -10, 0.048842, 0.00013507},
    {8, 12, 4, 0.037856, 0.00010018},
    {0, 0, -16, 0.040702, 0.00011394},
    {15, 15, 0, 0.021964, 5.5857e-05},
    {0, -21.4, 0, 0.031147, 8.5242e-05},
    {-20, 10, 20, 0.015842, 4.1366e-05},
    {30, 0, 10, 0.0067723, 1.5016e-05},
    {0, 30, 30, 0.016081, 4.3027e-05},
    // Nearer than two segments to the wire.
    {0, 0, 0.5, 0.21137, 0.0035325},
    {5, 0, 0.2, 3.5774, 0.0011556},
    {2, 3, 1, 0.13332, 0.00050399},
};
const NecPoint kGround[] = {
    {0, 0, 6.4240, 0.14951, 0.0013168},
    {0, 1.5, 5.353437, 0.12974, 0.00090712},
    {2.5, 0, 7.494, 0.17121, 0.00058518},
    {4.5, 1.5, 6.85, 0.20017, 0.00033859},
    {0, 3.2, 8.55, 0.10222, 0.00037003},
    {6.5, 0, 6.35, 0.19513, 0.00014168},
    {-7.5, 0, 3.35, 0.10792, 0.00012701},
    {3.0, 4.0, 3.35, 0.085953, 0.0002793},
    {0, 0, 11.75, 0.089861, 0.00029115},
    {-2, -8, 8.35, 0.067955, 0.00019521},
    {10, 0, 10.35, 0.052238, 0.00010472},
    {0, 10.7, 5.353437, 0.043632, 0.00013696},
    {-5, 5, 0.5, 0.04294, 0.00019403},
    {8, 12, 9.35, 0.0382, 9.8642e-05},
    {0, 0, 21.35, 0.049702, 0.0001374},
    {15, 15, 0, 0.0074202, 2.8369e-05},
    {0, -21.4, 5.353437, 0.015926, 4.9802e-05},
    {-20, 10, 25.35, 0.021268, 5.5395e-05},
    {30, 0, 15.35, 0.0092319, 2.0392e-05},
    {0, 30, 35.35, 0.020727, 5.5271e-05},
    {3, 0, 2, 0.11601, 0.00043565},
    // Nearer than two segments to the wire.
    {0, 0, 5.853437, 0.21086, 0.0027009},
    {5, 0, 5.553437, 2.7377, 0.0009487},
    {2, 3, 6.35, 0.12216, 0.00042231},
};

// The distance from (x, y, z) to the wire from (-5.353437, 0, h) to
// (5.353437, 0, h).
double DistanceToDipole(const NecPoint& p, double h) {
  const double along = std::abs(p.x) > 5.353437 ? std::abs(p.x) - 5.353437 : 0;
  return std::sqrt(along * along + p.y * p.y + (p.z - h) * (p.z - h));
}

TEST(NearField, DipoleFieldsAgreeWithNec2) {
  // Within 5 % at two segments (1.02 m) from the wire or more, within 15 %
  // nearer, where the pulses' steps and NEC-2's sinusoids differ most.
  struct Case {
    const char* name;
    double height;
    int groundPlane;
    const NecPoint* points;
    std::size_t count;
  };
  const Case cases[] = {{"free space", 0, 1, kFree, std::size(kFree)},
                        {"perfect ground", 5.353437, 2, kGround, std::size(kGround)}};
  const double twoSegments = 2 * 10.706874 / 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    ProblemState& s = t.s();
    s.frequencyMHz = 14;
    test::SetStoredGeometry(s, {{-5.353437, 0, c.height, 5.353437, 0, c.height, 22, 0.001, 1, 1}}, c.groundPlane);
    test::OneVoltAt(s, 11);
    ASSERT_TRUE(test::Solve(s));
    const NearFieldSource source(s);
    for (std::size_t i = 0; i < c.count; ++i) {
      const NecPoint& p = c.points[i];
      SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
      const double band = DistanceToDipole(p, c.height) >= twoSegments ? 0.05 : 0.15;
      const NearFieldValue v = source.At(At(p.x, p.y, p.z));
      ASSERT_EQ(v.insideWire, 0);
      EXPECT_NEAR(ToDouble(FieldMagnitude(v.e)), p.e, band * p.e);
      EXPECT_NEAR(ToDouble(FieldMagnitude(v.h)), p.h, band * p.h);
    }
  }
}

TEST(NearField, GridsListTheirPointsInTheCardsOrder) {
  NearFieldGrid rectangular;
  rectangular.first[0] = 1;
  rectangular.first[1] = 2;
  rectangular.first[2] = 3;
  rectangular.step[0] = 0.5;
  rectangular.step[1] = -1;
  rectangular.step[2] = 2;
  rectangular.count[0] = 3;
  rectangular.count[1] = 2;
  rectangular.count[2] = 2;
  ASSERT_EQ(GridPointCount(rectangular), 12);
  struct Case {
    long long index;
    double x, y, z;
  };
  // x fastest, then y, then z.
  for (const Case& c : {Case{0, 1, 2, 3}, Case{2, 2, 2, 3}, Case{3, 1, 1, 3}, Case{11, 2, 1, 5}}) {
    const Point3 r = GridPoint(rectangular, c.index);
    EXPECT_EQ(ToDouble(r.x), c.x) << c.index;
    EXPECT_EQ(ToDouble(r.y), c.y) << c.index;
    EXPECT_EQ(ToDouble(r.z), c.z) << c.index;
  }
  // r fastest, then phi, then theta (degrees).
  NearFieldGrid spherical;
  spherical.kind = NearFieldGrid::Kind::kSpherical;
  spherical.first[0] = 2;
  spherical.step[0] = 1;
  spherical.count[0] = 2;
  spherical.first[1] = 0;
  spherical.step[1] = 90;
  spherical.count[1] = 2;
  spherical.first[2] = 90;
  spherical.step[2] = -90;
  spherical.count[2] = 2;
  for (const Case& c : {Case{0, 2, 0, 0}, Case{1, 3, 0, 0}, Case{2, 0, 2, 0}, Case{5, 0, 0, 3}}) {
    const Point3 r = GridPoint(spherical, c.index);
    EXPECT_NEAR(ToDouble(r.x), c.x, 1e-9) << c.index;
    EXPECT_NEAR(ToDouble(r.y), c.y, 1e-9) << c.index;
    EXPECT_NEAR(ToDouble(r.z), c.z, 1e-9) << c.index;
  }

  EXPECT_EQ(GridRefusal(rectangular, 12), "");
  EXPECT_EQ(GridRefusal(rectangular, 11), "12 points; at most 11 in one request");
  NearFieldGrid huge = rectangular;
  huge.count[0] = huge.count[1] = huge.count[2] = 2000000000;
  EXPECT_EQ(GridRefusal(huge, 1000000), "8e+27 points; at most 1000000 in one request");
  NearFieldGrid empty = rectangular;
  empty.count[1] = 0;
  EXPECT_EQ(GridRefusal(empty, 100), "a point count is 0; each must be 1 or more");
}

}  // namespace
}  // namespace kov
