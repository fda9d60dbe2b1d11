#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/real48.h"
#include "real48_oracle.h"

namespace kov {
namespace {

double D(Real48 x) { return static_cast<double>(x); }

TEST(Real48, OccupiesSixBytes) { EXPECT_EQ(sizeof(Real48), 6u); }

TEST(Real48, RepresentableValuesRoundTrip) {
  const double values[] = {1.0,
                           -1.0,
                           0.5,
                           -3.25,
                           std::ldexp(1.0, -100),
                           123456789.0,
                           std::ldexp(1.0, 100),
                           1.0 + std::ldexp(1.0, -39),
                           std::ldexp(1.0, -128),
                           0.0};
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

// The inline operators against the first implementation (real48_oracle.h),
// bit for bit, faults and their messages included, over millions of operand
// pairs: random bytes, operands of nearby exponents (cancellation, exact
// ties of sums), operands of few significant bits (exact ties of products),
// exponents whose results straddle the flush boundary 2^-128 and the
// overflow boundary, and fractions of all ones whose rounding carries into
// the exponent. KOVALEN_REAL48_PAIRS sets the number of pairs for a longer run.

using oracle::Bytes;

class Random {
 public:
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_ = 0x4b4f56414c454e;
};

constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 39) - 1;

std::uint64_t RandomFraction(Random& r) {
  const std::uint64_t bits = r.Next() & kFractionBits;
  switch (r.Below(8)) {
    case 0: return kFractionBits;                                             // rounding carries into the exponent
    case 1: return 0;                                                         // a power of two
    case 2: return kFractionBits & ~((std::uint64_t{1} << r.Below(39)) - 1);  // ones, then zeros
    case 3: return (r.Next() & 0xff) << r.Below(32);                          // few significant bits
    case 4: return kFractionBits ^ (bits & 0xfff);                            // just below the next power of two
    default: return bits;
  }
}

Bytes Make(int exponent, std::uint64_t fraction, bool negative) {
  Bytes b{};
  b[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) b[5] = static_cast<std::uint8_t>(b[5] | 0x80);
  return b;
}

Bytes RandomBytes(Random& r) {
  Bytes b{};
  const std::uint64_t bits = r.Next();
  for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  return b;  // exponent byte 0 with other bytes set: a zero as well
}

int Clamp(int e) { return e < 0 ? 0 : (e > 255 ? 255 : e); }

// A pair whose exponents are related as one of the hard cases asks.
std::pair<Bytes, Bytes> RandomPair(Random& r) {
  const bool sa = r.Next() & 1, sb = r.Next() & 1;
  const std::uint64_t fa = RandomFraction(r), fb = RandomFraction(r);
  const int ea = 1 + r.Below(255);
  const int edge = r.Below(5) - 2;  // -2..2 around a boundary
  const int kind = r.Below(16);
  if (kind == 0) return {RandomBytes(r), RandomBytes(r)};
  const int middle = 65 + r.Below(128);  // products and quotients of these stay in range
  if (kind <= 5) return {Make(middle, fa, sa), Make(Clamp(middle + r.Below(91) - 45), fb, sb)};  // sums
  if (kind <= 8) return {Make(middle, fa, sa), Make(Clamp(middle + r.Below(7) - 3), fb, sb)};
  if (kind <= 11) {  // a factor of few bits: exact product ties
    const std::uint64_t few = (r.Next() & 0x3f) << (39 - 6);
    return {Make(Clamp(129 + r.Below(21) - 10), few, sa), Make(middle, fa, sb)};
  }
  if (kind <= 13) {  // products and quotients at the flush boundary (exponent byte 1)
    return r.Next() & 1 ? std::pair{Make(ea, fa, sa), Make(Clamp(130 - ea + edge), fb, sb)}
                        : std::pair{Make(ea, fa, sa), Make(Clamp(ea + 128 + edge), fb, sb)};
  }
  if (kind == 14) {  // products and quotients at the overflow boundary (exponent byte 255)
    return r.Next() & 1 ? std::pair{Make(ea, fa, sa), Make(Clamp(384 - ea + edge), fb, sb)}
                        : std::pair{Make(ea, fa, sa), Make(Clamp(ea - 126 + edge), fb, sb)};
  }
  // sums at either end of the range
  return {Make(r.Next() & 1 ? 1 + r.Below(3) : 253 + r.Below(3), fa, sa),
          Make(r.Next() & 1 ? 1 + r.Below(3) : 253 + r.Below(3), fb, sb)};
}

// What an operation gave: its bytes, or the message of its fault.
struct Outcome {
  Bytes bytes{};
  std::string fault;
  bool operator==(const Outcome&) const = default;
};

template <class F>
Outcome OutcomeOf(F f) {
  try {
    return {f(), {}};
  } catch (const RealOverflowError& e) {
    return {{}, e.what()};
  }
}

std::string Show(const Bytes& b) {
  char text[64];
  std::snprintf(text, sizeof text, "%02x %02x%02x%02x%02x%02x (%a)", b[0], b[5], b[4], b[3], b[2], b[1],
                oracle::Decode(b));
  return text;
}

::testing::AssertionResult Agree(const char* op, const Bytes& a, const Bytes& b, const Outcome& fast,
                                 const Outcome& plain) {
  if (fast == plain) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << op << " of " << Show(a) << " and " << Show(b) << ": inline "
                                       << (fast.fault.empty() ? Show(fast.bytes) : fast.fault) << ", oracle "
                                       << (plain.fault.empty() ? Show(plain.bytes) : plain.fault);
}

long PairCount() {
  const char* n = std::getenv("KOVALEN_REAL48_PAIRS");
  return n != nullptr ? std::atol(n) : 1L << 22;
}

bool IsTie(double v) { return (std::bit_cast<std::uint64_t>(v) & 0x1fff) == 0x1000; }

TEST(Real48Differential, ArithmeticAgreesWithTheFirstImplementationBitForBit) {
  Random r;
  const long pairs = PairCount();
  long failures = 0;
  // How often each hard case came up, so that the test shows it met them.
  long exactTies = 0, inexactTies = 0, flushed = 0, overflowed = 0, zeroDivisions = 0;
  for (long i = 0; i < pairs && failures < 10; ++i) {
    const auto [a, b] = RandomPair(r);
    const Real48 x = Real48::FromBytes(a), y = Real48::FromBytes(b);
    const Outcome outcomes[4][2] = {
        {OutcomeOf([&] { return (x + y).Bytes(); }), OutcomeOf([&] { return oracle::Add(a, b); })},
        {OutcomeOf([&] { return (x - y).Bytes(); }), OutcomeOf([&] { return oracle::Subtract(a, b); })},
        {OutcomeOf([&] { return (x * y).Bytes(); }), OutcomeOf([&] { return oracle::Multiply(a, b); })},
        {OutcomeOf([&] { return (x / y).Bytes(); }), OutcomeOf([&] { return oracle::Divide(a, b); })},
    };
    const char* names[4] = {"sum", "difference", "product", "quotient"};
    for (int k = 0; k < 4; ++k) {
      const ::testing::AssertionResult same = Agree(names[k], a, b, outcomes[k][0], outcomes[k][1]);
      EXPECT_TRUE(same);
      if (!same) ++failures;
      const Outcome& o = outcomes[k][1];
      if (o.fault == "FLOATING POINT OVERFLOW") ++overflowed;
      if (o.fault == "DIVISION BY ZERO") ++zeroDivisions;
    }
    const double u = oracle::Decode(a), v = oracle::Decode(b);
    if (u != 0 && v != 0 && outcomes[2][1].fault.empty() && outcomes[2][1].bytes[0] == 0) ++flushed;
    const double s = u + v, p = u * v;
    if (IsTie(s) || IsTie(p)) {
      const double yy = s - u;
      const bool sumExact = (u - (s - yy)) + (v - yy) == 0;
      ((IsTie(s) ? sumExact : std::fma(u, v, -p) == 0) ? exactTies : inexactTies)++;
    }
  }
  if (pairs >= (1L << 22)) {
    EXPECT_GT(exactTies, 10000);
    EXPECT_GT(inexactTies, 100);
    EXPECT_GT(flushed, 10000);
    EXPECT_GT(overflowed, 10000);
    EXPECT_GT(zeroDivisions, 1000);
  }
  std::printf("%ld pairs: %ld exact and %ld inexact ties, %ld flushed products, %ld overflows\n", pairs, exactTies,
              inexactTies, flushed, overflowed);
}

TEST(Real48Differential, SingleOperandsAgreeWithTheFirstImplementationBitForBit) {
  // Square roots, negation and magnitude of random values; conversions of
  // random doubles, of doubles whose dropped bits are exactly a tie, of
  // doubles around 2^-128 and the largest value, of subnormals, infinities
  // and NaN.
  Random r;
  const long count = PairCount();
  long failures = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const Bytes a = r.Next() & 1 ? RandomBytes(r) : Make(r.Below(256), RandomFraction(r), r.Next() & 1);
    const Real48 x = Real48::FromBytes(a);
    const Bytes positive = oracle::Absolute(a);
    const Real48 px = Real48::FromBytes(positive);
    std::uint64_t bits = r.Next();
    switch (r.Below(32)) {
      case 0: bits = (bits & ~std::uint64_t{0x1fff}) | 0x1000; break;                                      // a tie
      case 1: bits = (bits & 0x800fffffffffffff) | (std::uint64_t(1023 - 129 + r.Below(4)) << 52); break;  // 2^-128
      case 2: bits = (bits & 0x800fffffffffffff) | (std::uint64_t(1023 + 125 + r.Below(4)) << 52); break;  // largest
      case 3: bits &= 0x800fffffffffffff; break;                                                           // subnormal
      case 4: bits |= 0x7ff0000000000000; break;  // infinity or NaN
      default: bits = (bits & 0x800fffffffffffff) | (std::uint64_t(1023 - 140 + r.Below(281)) << 52); break;
    }
    const double d = std::bit_cast<double>(bits);
    const Outcome outcomes[4][2] = {
        {OutcomeOf([&] { return Sqrt(px).Bytes(); }), OutcomeOf([&] { return oracle::SquareRoot(positive); })},
        {OutcomeOf([&] { return (-x).Bytes(); }), OutcomeOf([&] { return oracle::Negate(a); })},
        {OutcomeOf([&] { return Abs(x).Bytes(); }), OutcomeOf([&] { return oracle::Absolute(a); })},
        {OutcomeOf([&] { return Real48(d).Bytes(); }), OutcomeOf([&] { return oracle::FromDouble(d); })},
    };
    const char* names[4] = {"square root", "negation", "magnitude", "conversion"};
    for (int k = 0; k < 4; ++k) {
      const ::testing::AssertionResult same = Agree(names[k], k == 0 ? positive : a, a, outcomes[k][0], outcomes[k][1]);
      EXPECT_TRUE(same) << std::hexfloat << d;
      if (!same) ++failures;
    }
  }
  EXPECT_THROW(Sqrt(Real48(-1)), RealOverflowError);
}

}  // namespace
}  // namespace kov
