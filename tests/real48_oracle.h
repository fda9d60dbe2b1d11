/*
 * Sum, product, quotient and root each pair their double result with the sign of what that double
 * lost, turned so that positive means a larger magnitude. RoundFrom takes both and packs the six
 * bytes, which Decode unpacks for the next operation. Faults leave as RealOverflowError, and the
 * differential test compares their messages too, so the wording and order of the checks matter.
 */
#pragma once
// The 48-bit real's first implementation, kept only as the oracle of the
// differential test: every operation decodes to double, computes there, and
// rounds the double result through one general routine whose tie rule reads
// the sign of the exact error term on every call. Slow and plain, so that its
// agreement with the fast inline operators is easy to believe. Values travel
// as the six stored bytes.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/real48.h"

namespace kov::oracle {

using Bytes = std::array<std::uint8_t, 6>;

inline int SignOfDouble(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// errorSign tells whether the exact magnitude lies above (1), below (-1) or at (0) that of value.
// It counts only when the 13 dropped bits are exactly half, 0x1000: 1 + 2^-40 + 2^-60 becomes such
// a tie as a double, and its positive error sends it up.
inline Bytes RoundFrom(double value, int errorSign) {
  constexpr int kDroppedBits = 52 - 39;
  constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
  if (std::isnan(value)) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  if (std::isinf(value)) throw RealOverflowError("FLOATING POINT OVERFLOW");
  Bytes r{};
  if (value == 0.0) return r;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t sign = bits >> 63;
  std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  const std::uint64_t dropped = magnitude & kDroppedMask;
  magnitude &= ~kDroppedMask;
  const bool odd = (magnitude >> kDroppedBits) & 1;
  if (dropped > kHalf || (dropped == kHalf && (errorSign > 0 || (errorSign == 0 && odd)))) {
    // A fraction of all ones carries into the exponent field above it, so the exponent is read
    // only after this step.
    magnitude += std::uint64_t{1} << kDroppedBits;
  }
  const int doubleExponent = static_cast<int>(magnitude >> 52);
  if (doubleExponent == 0) return r;
  const int exponent = doubleExponent - 1023 + 129;
  if (exponent < 1) return r;
  if (exponent > 255) throw RealOverflowError("FLOATING POINT OVERFLOW");
  const std::uint64_t fraction = (magnitude >> kDroppedBits) & ((std::uint64_t{1} << 39) - 1);
  r[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) r[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  // The 39 fraction bits leave the top bit of the last byte free for the sign.
  if (sign) r[5] = static_cast<std::uint8_t>(r[5] | 0x80);
  return r;
}

inline double Decode(const Bytes& b) {
  // Exponent byte 0 means zero, whatever the other bytes hold.
  if (b[0] == 0) return 0.0;
  std::uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | b[1 + i];
  const std::uint64_t sign = (fraction >> 39) & 1;
  fraction &= (std::uint64_t{1} << 39) - 1;
  const std::uint64_t exponent = static_cast<std::uint64_t>(b[0]) - 129 + 1023;
  return std::bit_cast<double>((sign << 63) | (exponent << 52) | (fraction << 13));
}

inline Bytes FromDouble(double v) { return RoundFrom(v, 0); }

inline Bytes Add(const Bytes& a, const Bytes& b) {
  const double x = Decode(a);
  const double y = Decode(b);
  const double s = x + y;
  // These steps recover exactly what rounding x + y lost.
  const double yy = s - x;
  const double err = (x - (s - yy)) + (y - yy);
  return RoundFrom(s, SignOfDouble(err) * SignOfDouble(s));
}

inline Bytes Negate(const Bytes& a) {
  Bytes r = a;
  if (r[0] != 0) r[5] = static_cast<std::uint8_t>(r[5] ^ 0x80);
  return r;
}

inline Bytes Subtract(const Bytes& a, const Bytes& b) { return Add(a, Negate(b)); }

inline Bytes Multiply(const Bytes& a, const Bytes& b) {
  const double x = Decode(a);
  const double y = Decode(b);
  const double p = x * y;
  if (std::isinf(p)) throw RealOverflowError("FLOATING POINT OVERFLOW");
  const double err = std::fma(x, y, -p);
  return RoundFrom(p, SignOfDouble(err) * SignOfDouble(p));
}

inline Bytes Divide(const Bytes& a, const Bytes& b) {
  const double x = Decode(a);
  const double y = Decode(b);
  // Tested before dividing, so 0 / 0 reports this message and not the one for NaN.
  if (y == 0.0) throw RealOverflowError("DIVISION BY ZERO");
  const double q = x / y;
  if (q == 0.0) return Bytes{};
  // rem is x - q * y, so the exact quotient differs from q by rem / y; hence the sign of y enters
  // below.
  const double rem = std::fma(-q, y, x);
  return RoundFrom(q, SignOfDouble(rem) * SignOfDouble(y) * SignOfDouble(q));
}

inline Bytes SquareRoot(const Bytes& a) {
  const double v = Decode(a);
  if (v < 0) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  const double s = std::sqrt(v);
  if (s == 0.0) return Bytes{};
  const double rem = std::fma(-s, s, v);
  return RoundFrom(s, SignOfDouble(rem));
}

inline Bytes Absolute(const Bytes& a) { return Decode(a) < 0 ? Negate(a) : a; }

}  // namespace kov::oracle
