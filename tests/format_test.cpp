#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/settings.h"

namespace kov {
namespace {

struct ExponentCase {
  double value;
  int width;
  const char* doubleBuild;  // four exponent digits, width - 9 fraction digits
  const char* compact;      // two exponent digits, width - 7 fraction digits
};

// Expected texts written out by hand from the decimal value (and, for the
// ties, from the exact binary value: 0.125 and 2.5 are exact, 2.675 is
// 2.67499999999999982236431605997495353221893310546875 in binary).
const ExponentCase kExponentCases[] = {
    {1.0, 12, " 1.000E+0000", " 1.00000E+00"},
    {0.25, 14, " 2.50000E-0001", " 2.5000000E-01"},
    {0.125, 10, " 1.3E-0001", " 1.250E-01"},
    {0.125, 8, " 1.3E-0001", " 1.3E-01"},
    {-2.5, 12, "-2.500E+0000", "-2.50000E+00"},
    {1e31, 12, " 1.000E+0031", " 1.00000E+31"},
    {-999, 12, "-9.990E+0002", "-9.99000E+02"},
    {0.0, 12, " 0.000E+0000", " 0.00000E+00"},
    {1.0, 23, " 1.00000000000000E+0000", " 1.0000000000000000E+00"},
    {9.9996, 12, " 1.000E+0001", " 9.99960E+00"},
    {2.675, 11, " 2.67E+0000", " 2.6750E+00"},
    {1.0, 5, " 1.0E+0000", " 1.0E+00"},
    {299.7924574, 12, " 2.998E+0002", " 2.99792E+02"},
    {-0.0625, 14, "-6.25000E-0002", "-6.2500000E-02"},
};

TEST(Format, ExponentFormOfBothBuilds) {
  for (const ExponentCase& c : kExponentCases) {
    EXPECT_EQ(FormatExponent(c.value, c.width, 4, 9), c.doubleBuild) << c.value << " at " << c.width;
    EXPECT_EQ(FormatExponent(c.value, c.width, 2, 7), c.compact) << c.value << " at " << c.width;
  }
}

// The exponent form computed another way: the whole exact expansion (glibc
// writes every digit of a double given enough places), rounded half up by
// hand at the digit the width leaves.
std::string ExactHalfUp(double x, int width, int exponentDigits, int fractionReserve) {
  const int fraction = std::max(width - fractionReserve, 1);
  char buffer[900];
  std::snprintf(buffer, sizeof buffer, "%.800e", std::fabs(x));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  int exponent = x == 0 ? 0 : std::atoi(p + 1);
  const std::size_t keep = static_cast<std::size_t>(fraction) + 1;
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  for (std::size_t i = keep; up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  char e[16];
  std::snprintf(e, sizeof e, "%0*d", exponentDigits, std::abs(exponent));
  std::string out = std::string(x < 0 ? "-" : " ") + digits[0] + "." + digits.substr(1) + "E" +
                    (exponent < 0 ? "-" : "+") + e;
  return std::string(out.size() < static_cast<std::size_t>(width) ? width - out.size() : 0, ' ') + out;
}

TEST(Format, ExponentFormEqualsTheExactExpansionRoundedHalfUp) {
  // Doubles whose digits after the cut run into long strings of 9s or 0s
  // (the neighbours of ties and of round numbers, 1 + 2^-52), and doubles
  // of random bits over every exponent.
  std::vector<double> values;
  for (double tie : {0.125, 2.5, 1.0, 0.5, 9.9995, 1.00005, 99999.5, 0.1, 1e-300, 4.9e-324, 1.7976931348623157e308}) {
    for (double x : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, HUGE_VAL)}) {
      if (std::isfinite(x)) values.push_back(x);
    }
  }
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int k = 0; k < 3000; ++k) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    double x;
    std::memcpy(&x, &state, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
  }
  for (double x : values) {
    for (int width : {5, 8, 12, 14, 23}) {
      ASSERT_EQ(FormatExponent(x, width, 4, 9), ExactHalfUp(x, width, 4, 9)) << x << " at " << width;
      ASSERT_EQ(FormatExponent(x, width, 2, 7), ExactHalfUp(x, width, 2, 7)) << x << " at " << width;
    }
  }
}

TEST(Format, BuildUsesItsOwnExponentForm) {
  EXPECT_EQ(FormatReal(Real(1.0), 12), kBuild.compact ? " 1.00000E+00" : " 1.000E+0000");
  EXPECT_EQ(FormatReal(Real(0.25), 14), kBuild.compact ? " 2.5000000E-01" : " 2.50000E-0001");
}

TEST(Format, FixedForm) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0.5, 13, 5, "      0.50000"},
      {180.0, 13, 5, "    180.00000"},
      {-12.25, 8, 1, "   -12.3"},
      {2.5, 3, 0, "  3"},
      {0.0, 6, 2, "  0.00"},
      {123456.7, 3, 1, "123456.7"},
      {0.001, 13, 5, "      0.00100"},
      // 9.999995 is 9.99999500000000018928... in binary: above the tie, up.
      {9.999995, 9, 5, " 10.00000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(Real(c.value), c.width, c.decimals), c.text) << c.value;
}

TEST(Format, IntegersTextsAndCharacters) {
  EXPECT_EQ(FormatInt(7, 3), "  7");
  EXPECT_EQ(FormatInt(-5, 4), "  -5");
  EXPECT_EQ(FormatInt(123, 0), "123");
  EXPECT_EQ(FormatInt(12345, 3), "12345");
  EXPECT_EQ(FormatText("AB", 4), "  AB");
  EXPECT_EQ(FormatText("ABCDE", 2), "ABCDE");
  EXPECT_EQ(FormatChar('X', 3), "  X");
  EXPECT_EQ(FormatChar('X', 0), "X");
}

}  // namespace
}  // namespace kov
