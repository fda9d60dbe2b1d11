#pragma once
// The compact build's six-byte real: sign, 39 stored fraction bits under a
// hidden leading one, and an exponent byte biased by 129 (0 means zero).
// Every arithmetic result is rounded to nearest-even at 40 significant bits,
// results below the smallest normal value flush to zero, and a result beyond
// the largest value is a run-time error (RealOverflowError), never an infinity.

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace kov {

// Thrown when a result does not fit the 48-bit real type; the program entry
// catches it, restores the terminal and reports the run-time error.
class RealOverflowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Real48 {
 public:
  constexpr Real48() = default;
  Real48(double value);  // NOLINT: implicit, so literals read as in the double build
  Real48(int value) : Real48(static_cast<double>(value)) {}  // NOLINT
  Real48(long value) : Real48(static_cast<double>(value)) {}  // NOLINT

  // The exact value as a double (every Real48 is representable in one).
  explicit operator double() const { return Decode(); }

  // The six stored bytes: exponent, then the fraction from low to high with
  // the sign in the top bit of the last byte.
  const std::array<std::uint8_t, 6>& Bytes() const { return bytes_; }
  static constexpr Real48 FromBytes(std::array<std::uint8_t, 6> bytes) {
    Real48 r;
    r.bytes_ = bytes;
    return r;
  }

  friend Real48 operator+(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a, Real48 b);
  friend Real48 operator*(Real48 a, Real48 b);
  friend Real48 operator/(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a);
  Real48& operator+=(Real48 b) { return *this = *this + b; }
  Real48& operator-=(Real48 b) { return *this = *this - b; }
  Real48& operator*=(Real48 b) { return *this = *this * b; }
  Real48& operator/=(Real48 b) { return *this = *this / b; }

  friend bool operator==(Real48 a, Real48 b) { return a.Decode() == b.Decode(); }
  friend auto operator<=>(Real48 a, Real48 b) { return a.Decode() <=> b.Decode(); }

  // Rounds an exact double result to the type; errorSign tells on which side
  // of `value` the exact result lay (+1 larger magnitude, -1 smaller, 0 exact),
  // which settles ties that the double rounding would otherwise decide wrongly.
  static Real48 RoundFrom(double value, int errorSign);

 private:
  double Decode() const;
  std::array<std::uint8_t, 6> bytes_{};
};

// Elementary functions, computed in double and rounded to the type.
Real48 Sqrt(Real48 x);  // correctly rounded
Real48 Sin(Real48 x);
Real48 Cos(Real48 x);
Real48 ArcTan(Real48 x);
Real48 Ln(Real48 x);
Real48 Exp(Real48 x);
Real48 Abs(Real48 x);

}  // namespace kov

template <>
class std::numeric_limits<kov::Real48> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = false;
  static constexpr bool has_quiet_NaN = false;
  static constexpr bool has_signaling_NaN = false;
  static constexpr std::float_denorm_style has_denorm = std::denorm_absent;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = false;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int digits = 40;
  static constexpr int digits10 = 11;
  static constexpr int max_digits10 = 13;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -127;
  static constexpr int min_exponent10 = -38;
  static constexpr int max_exponent = 127;
  static constexpr int max_exponent10 = 38;
  static constexpr bool traps = true;
  static constexpr bool tinyness_before = false;
  // 2^-128: exponent byte 1, fraction 0.
  static constexpr kov::Real48 min() noexcept { return kov::Real48::FromBytes({1, 0, 0, 0, 0, 0}); }
  // (2 - 2^-39) * 2^126: exponent byte 255, every fraction bit set.
  static constexpr kov::Real48 max() noexcept {
    return kov::Real48::FromBytes({255, 0xff, 0xff, 0xff, 0xff, 0x7f});
  }
  static constexpr kov::Real48 lowest() noexcept {
    return kov::Real48::FromBytes({255, 0xff, 0xff, 0xff, 0xff, 0xff});
  }
  // 2^-39: exponent byte 129 - 39 = 90.
  static constexpr kov::Real48 epsilon() noexcept { return kov::Real48::FromBytes({90, 0, 0, 0, 0, 0}); }
  // Half an ulp of one: 2^-40.
  static constexpr kov::Real48 round_error() noexcept {
    return kov::Real48::FromBytes({89, 0, 0, 0, 0, 0});
  }
  static constexpr kov::Real48 infinity() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 quiet_NaN() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 signaling_NaN() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 denorm_min() noexcept { return min(); }
};
