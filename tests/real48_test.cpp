#include <gtest/gtest.h>

#include <cmath>

#include "platform/real48.h"

namespace kov {
namespace {

double D(Real48 x) { return static_cast<double>(x); }

TEST(Real48, OccupiesSixBytes) { EXPECT_EQ(sizeof(Real48), 6u); }

TEST(Real48, RepresentableValuesRoundTrip) {
  const double values[] = {1.0, -1.0, 0.5, -3.25, std::ldexp(1.0, -100), 123456789.0, std::ldexp(1.0, 100),
                           1.0 + std::ldexp(1.0, -39), std::ldexp(1.0, -128), 0.0};
  for (double v : values) EXPECT_EQ(D(Real48(v)), v) << v;
}

TEST(Real48, StoredLayoutHasExponentBiasedBy129) {
  // 1.0 = 2^0 with a hidden one: exponent byte 129, fraction and sign 0.
  const auto one = Real48(1.0).Bytes();
  EXPECT_EQ(one[0], 129);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(one[i], 0);
  const auto minusHalf = Real48(-0.5).Bytes();
  EXPECT_EQ(minusHalf[0], 128);
  EXPECT_EQ(minusHalf[5], 0x80);  // sign bit
}

TEST(Real48, OneThirdCarriesExactlyFortySignificantBits) {
  // 1/3 lies in [1/4, 1/2): value = m * 2^-41 with m the 40-bit integer
  // nearest to 2^41 / 3 = 733007751850.67, so m = 733007751851.
  const double expected = std::ldexp(733007751851.0, -41);
  const Real48 third = Real48(1) / Real48(3);
  EXPECT_EQ(D(third), expected);
  EXPECT_NE(D(third), 1.0 / 3.0);
}

TEST(Real48, TiesRoundToEven) {
  const double ulp = std::ldexp(1.0, -39);
  // 1 + ulp/2 lies halfway between 1 (even) and 1 + ulp (odd): 1.
  EXPECT_EQ(D(Real48(1) + Real48(ulp / 2)), 1.0);
  // 1 + 3ulp/2 lies halfway between 1 + ulp (odd) and 1 + 2ulp (even).
  EXPECT_EQ(D(Real48(1 + ulp) + Real48(ulp / 2)), 1.0 + 2 * ulp);
  // Just above a tie, by far less than a double can hold next to 1: the
  // exact sum 1 + ulp/2 + 2^-60 must round up, though its double is the tie.
  EXPECT_EQ(D(Real48(1) + Real48(ulp / 2 + std::ldexp(1.0, -60))), 1.0 + ulp);
  EXPECT_EQ(D(Real48(1) - Real48(ulp / 4 + std::ldexp(1.0, -62))), 1.0 - ulp / 2);
}

TEST(Real48, ProductsAndQuotientsAreRoundedOnce) {
  const double ulp = std::ldexp(1.0, -39);
  // (1 + x)(1 + x - ulp) with x = 2^-20 is 1 + 2^-19 - ulp + ulp/2 - 2^-59:
  // just below the tie above 1 + 2^-19 - ulp (odd), so it rounds down to it.
  // Its double is the tie itself, which alone would round up to the even side.
  const double x = std::ldexp(1.0, -20);
  EXPECT_EQ(D(Real48(1 + x) * Real48(1 + x - ulp)), 1.0 + 2 * x - ulp);
  // 1 / (1 + ulp) = 1 - ulp + ulp^2 - ...: nearest below 1 on the ulp/2 grid is 1 - ulp.
  EXPECT_EQ(D(Real48(1) / Real48(1 + ulp)), 1.0 - ulp);
  // Square root of 2: the 40-bit value nearest to sqrt(2) = 1.41421356237309504880.
  const double root = D(Sqrt(Real48(2)));
  EXPECT_LE(std::fabs(root - std::sqrt(2.0)), ulp / 2);
}

TEST(Real48, ResultsBelowTheNormalRangeFlushToZero) {
  const double smallest = std::ldexp(1.0, -128);
  EXPECT_EQ(D(std::numeric_limits<Real48>::min()), smallest);
  EXPECT_EQ(D(Real48(smallest / 2)), 0.0);
  EXPECT_EQ(D(std::numeric_limits<Real48>::min() * Real48(0.5)), 0.0);
  EXPECT_EQ(D(std::numeric_limits<Real48>::min() / Real48(3)), 0.0);
}

TEST(Real48, OverflowIsReportedNotInfinite) {
  const Real48 big = std::numeric_limits<Real48>::max();
  EXPECT_NEAR(D(big), 1.7014118346e38, 1e28);
  EXPECT_THROW(big * Real48(2), RealOverflowError);
  EXPECT_THROW(big + big, RealOverflowError);
  EXPECT_THROW(Real48(1e39), RealOverflowError);
  EXPECT_THROW(Real48(1) / Real48(0), RealOverflowError);
  EXPECT_THROW(Ln(Real48(0)), RealOverflowError);
}

TEST(Real48, LimitsDescribeTheType) {
  using L = std::numeric_limits<Real48>;
  EXPECT_EQ(L::digits, 40);
  EXPECT_EQ(D(L::epsilon()), std::ldexp(1.0, -39));
  EXPECT_EQ(D(Real48(1) + L::epsilon()), 1.0 + std::ldexp(1.0, -39));
  EXPECT_EQ(D(L::lowest()), -D(L::max()));
  EXPECT_FALSE(L::has_infinity);
}

TEST(Real48, ElementaryFunctionsAreRoundedToTheType) {
  const double ulp = std::ldexp(1.0, -39);
  EXPECT_NEAR(D(Sin(Real48(0.5))), std::sin(0.5), ulp);
  EXPECT_EQ(D(Sin(Real48(0.5))), D(Real48(std::sin(0.5))));
  EXPECT_EQ(D(ArcTan(Real48(1))), D(Real48(std::atan(1.0))));
  EXPECT_EQ(D(Ln(Real48(2))), D(Real48(std::log(2.0))));
  EXPECT_EQ(D(Abs(Real48(-2.5))), 2.5);
}

}  // namespace
}  // namespace kov
