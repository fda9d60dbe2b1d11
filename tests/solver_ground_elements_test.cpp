// The ground's share of the matrix elements, from the pulses' geometry: the
// image field by quadrature against the fill's own image pass, reciprocity
// of the Sommerfeld remainder, the split across the plane of incidence, and
// the Sommerfeld fill against the reflection-coefficient fill far above the
// ground.

#include <cmath>

#include "model/ground.h"
#include "solver/ground_elements.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using groundfill::Vector3;

// The fill's image pass: the matrix over the perfect ground less the matrix
// in free space, for a geometry without grounded ends.
void ImagePass(ProblemState& s, ImpedanceMatrix& image) {
  SilentProgress progress;
  FillWorkspace workspace;
  s.groundPlane = 1;
  FillImpedanceMatrix(s, progress, workspace);
  image = s.matrixRow;
  s.groundPlane = 2;
  FillImpedanceMatrix(s, progress, workspace);
  for (int i = 1; i <= s.pulseCount; ++i) {
    for (int j = 1; j <= s.pulseCount; ++j) {
      image(i, j) = Complex{s.matrixRow(i, j).re - image(i, j).re, s.matrixRow(i, j).im - image(i, j).im};
    }
  }
}

TEST(GroundElements, ImageFieldByQuadratureMatchesTheFillsImagePass) {
  // Wavelength 1 m: a horizontal wire 0.3 m up, a vertical one beside it and
  // a tilted one; each image element of the fill (potential form) against
  // the image's field tested at the half midpoints.
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetTypedGeometry(s, {{-0.25, 0, 0.3, 0.25, 0, 0.3, 10},
                             {0.1, 0.3, 0.2, 0.1, 0.3, 0.7, 10},
                             {-0.2, -0.3, 0.15, 0.2, -0.2, 0.45, 10}});
  ImpedanceMatrix image;
  image.Allocate(s.pulseCount);
  ImagePass(s, image);
  double worst = 0, largest = 0;
  for (int i = 1; i <= s.pulseCount; ++i) {
    for (int j = 1; j <= s.pulseCount; ++j) {
      const std::complex<double> fill = test::ToStd(image(i, j));
      worst = std::max(worst, std::abs(fill - groundfill::ImageElement(s, i, j)));
      largest = std::max(largest, std::abs(fill));
    }
  }
  EXPECT_LT(worst, 0.01 * largest);
  EXPECT_GT(largest, 0.1);
}

TEST(GroundElements, RemainderIsReciprocal) {
  // The remainder field is reciprocal and the pulses are tested along the
  // same paths that carry them, so A_ij = A_ji to the quadrature's error.
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetTypedGeometry(s, {{-0.25, 0, 0.05, 0.25, 0, 0.05, 8}, {0.1, 0.2, 0.1, 0.3, 0.4, 0.6, 8}});
  const sommerfeld::HalfSpace half(ComplexD(13, -0.5));
  double worst = 0, largest = 0;
  for (int i = 1; i <= s.pulseCount; ++i) {
    for (int j = 1; j < i; ++j) {
      const ComplexD a = groundfill::RemainderElement(s, half, i, j);
      const ComplexD b = groundfill::RemainderElement(s, half, j, i);
      worst = std::max(worst, std::abs(a - b));
      largest = std::max(largest, std::abs(a));
    }
  }
  EXPECT_LT(worst, 2e-3 * largest);
  EXPECT_GT(largest, 0);
}

TEST(GroundElements, GroundPulseHasOneRealHalfAndItsImageBelow) {
  // A grounded vertical wire: the base pulse's real half runs up from the
  // ground, its image half down to it from below, current upwards on both.
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 5, 0, -1}});
  ASSERT_TRUE(IsGroundPulse(s, 1));
  const groundfill::PulseShape real = groundfill::RealShape(s, 1);
  const double tolerance = 1e-10;  // the compact build's points are 40-bit reals
  ASSERT_EQ(real.halves, 1);
  EXPECT_EQ(real.half[0].start.z, 0);
  EXPECT_NEAR(real.half[0].end.z, 0.025, tolerance);
  EXPECT_NEAR(real.charge[0].density, 1 / 0.05, tolerance * 1e3);
  const groundfill::PulseShape image = groundfill::ImageShape(real);
  EXPECT_NEAR(image.half[0].start.z, -0.025, tolerance);
  EXPECT_EQ(image.half[0].end.z, 0);
  EXPECT_NEAR(image.charge[0].density, -1 / 0.05, tolerance * 1e3);
}

TEST(GroundElements, SommerfeldAndReflectionFillsAgreeFarAboveTheGround) {
  // Five wavelengths up the Sommerfeld image (K times the perfect image plus
  // the remainder) and the reflection-coefficient image (R_V times it, plus
  // (R_H - R_V) times its part across the plane of incidence) are the same
  // field: two parallel horizontal dipoles side by side and one above.
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetTypedGeometry(s, {{-0.25, 0, 5, 0.25, 0, 5, 6}, {-0.25, 0.3, 5.1, 0.25, 0.3, 5.1, 6}});
  const ComplexD eps(13, -0.5);
  const sommerfeld::HalfSpace half(eps);
  Ground g;
  g.kind = GroundKind::kReflection;
  const ComplexD z = SurfaceImpedance(eps);
  double worst = 0, largest = 0, split = 0;
  for (int i = 1; i <= s.pulseCount; ++i) {
    for (int j = 1; j <= s.pulseCount; ++j) {
      const ComplexD image = groundfill::ImageElement(s, i, j);
      const ComplexD sommerfeld = half.ImageFactor() * image + groundfill::RemainderElement(s, half, i, j);
      const groundfill::ImageReflection r = groundfill::ImageReflectionOf(s, g, z, i, j);
      const ComplexD across = groundfill::AcrossImageElement(s, i, j, r.across);
      const ComplexD reflection = r.coefficients.vertical * image +
                                  (r.coefficients.horizontal - r.coefficients.vertical) * across;
      worst = std::max(worst, std::abs(sommerfeld - reflection));
      largest = std::max(largest, std::abs(reflection));
      split = std::max(split, std::abs(across));
    }
  }
  EXPECT_LT(worst, 0.02 * largest);
  EXPECT_GT(split, 0);  // the wires side by side meet across their planes of incidence
}

}  // namespace
}  // namespace kov
