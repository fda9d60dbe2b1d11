#include "platform/real48.h"

#include <bit>
#include <cmath>

namespace kov {
namespace {

constexpr int kDroppedBits = 52 - 39;  // double fraction bits below the type's 39
constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);

int SignOfDouble(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

}  // namespace

Real48::Real48(double value) { *this = RoundFrom(value, 0); }

Real48 Real48::RoundFrom(double value, int errorSign) {
  if (std::isnan(value)) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  if (std::isinf(value)) throw RealOverflowError("FLOATING POINT OVERFLOW");
  Real48 r;
  if (value == 0.0) return r;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t sign = bits >> 63;
  std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  const std::uint64_t dropped = magnitude & kDroppedMask;
  magnitude &= ~kDroppedMask;
  const bool odd = (magnitude >> kDroppedBits) & 1;
  if (dropped > kHalf || (dropped == kHalf && (errorSign > 0 || (errorSign == 0 && odd)))) {
    magnitude += std::uint64_t{1} << kDroppedBits;  // a carry moves into the exponent
  }
  const int doubleExponent = static_cast<int>(magnitude >> 52);  // 0 for a subnormal double
  if (doubleExponent == 0) return r;                              // far below the range: zero
  const int exponent = doubleExponent - 1023 + 129;
  if (exponent < 1) return r;  // below the smallest normal value: flush to zero
  if (exponent > 255) throw RealOverflowError("FLOATING POINT OVERFLOW");
  const std::uint64_t fraction = (magnitude >> kDroppedBits) & ((std::uint64_t{1} << 39) - 1);
  r.bytes_[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) r.bytes_[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (sign) r.bytes_[5] = static_cast<std::uint8_t>(r.bytes_[5] | 0x80);
  return r;
}

double Real48::Decode() const {
  if (bytes_[0] == 0) return 0.0;
  std::uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
  const std::uint64_t sign = (fraction >> 39) & 1;
  fraction &= (std::uint64_t{1} << 39) - 1;
  const std::uint64_t exponent = static_cast<std::uint64_t>(bytes_[0]) - 129 + 1023;
  return std::bit_cast<double>((sign << 63) | (exponent << 52) | (fraction << kDroppedBits));
}

// The double operations below are exact up to their own rounding; the error
// terms (two-sum, fused remainders) are exact, so each result is rounded once
// to 40 bits as if computed exactly.
Real48 operator+(Real48 a, Real48 b) {
  const double x = a.Decode();
  const double y = b.Decode();
  const double s = x + y;
  const double yy = s - x;
  const double err = (x - (s - yy)) + (y - yy);
  return Real48::RoundFrom(s, SignOfDouble(err) * SignOfDouble(s));
}

Real48 operator-(Real48 a) {
  Real48 r = a;
  if (r.bytes_[0] != 0) r.bytes_[5] = static_cast<std::uint8_t>(r.bytes_[5] ^ 0x80);
  return r;
}

Real48 operator-(Real48 a, Real48 b) { return a + (-b); }

Real48 operator*(Real48 a, Real48 b) {
  const double x = a.Decode();
  const double y = b.Decode();
  const double p = x * y;
  if (std::isinf(p)) throw RealOverflowError("FLOATING POINT OVERFLOW");
  const double err = std::fma(x, y, -p);
  return Real48::RoundFrom(p, SignOfDouble(err) * SignOfDouble(p));
}

Real48 operator/(Real48 a, Real48 b) {
  const double x = a.Decode();
  const double y = b.Decode();
  if (y == 0.0) throw RealOverflowError("DIVISION BY ZERO");
  const double q = x / y;
  if (q == 0.0) return Real48();
  const double rem = std::fma(-q, y, x);  // exact: x - q*y
  return Real48::RoundFrom(q, SignOfDouble(rem) * SignOfDouble(y) * SignOfDouble(q));
}

Real48 Sqrt(Real48 x) {
  const double v = static_cast<double>(x);
  if (v < 0) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  const double s = std::sqrt(v);
  if (s == 0.0) return Real48();
  const double rem = std::fma(-s, s, v);
  return Real48::RoundFrom(s, SignOfDouble(rem));
}

Real48 Sin(Real48 x) { return Real48(std::sin(static_cast<double>(x))); }
Real48 Cos(Real48 x) { return Real48(std::cos(static_cast<double>(x))); }
Real48 ArcTan(Real48 x) { return Real48(std::atan(static_cast<double>(x))); }
Real48 Ln(Real48 x) {
  const double v = static_cast<double>(x);
  if (v <= 0) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  return Real48(std::log(v));
}
Real48 Exp(Real48 x) { return Real48(std::exp(static_cast<double>(x))); }
Real48 Abs(Real48 x) {
  Real48 r = x;
  return r < Real48() ? -r : r;
}

}  // namespace kov
