#pragma once
// The compact build's six-byte real: sign, 39 stored fraction bits under a
// hidden leading one, and an exponent byte biased by 129 (0 means zero).
// Every arithmetic result is rounded to nearest-even at 40 significant bits,
// results below the smallest normal value flush to zero, and a result beyond
// the largest value is a run-time error (RealOverflowError), never an infinity.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

// The operators are small and on every path of the numerical code: always
// inlined, whatever the optimiser's size estimate says.
#define KOV_REAL48_INLINE [[gnu::always_inline]] inline

namespace kov {

// Thrown when a result does not fit the 48-bit real type; the program entry
// catches it, restores the terminal and reports the run-time error.
class RealOverflowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The text of the run-time error of a result beyond the largest value.
inline constexpr const char* kRealOverflowText = "FLOATING POINT OVERFLOW";

// Every operation works on the six bytes as one little-endian word: bits 0-7
// the exponent byte, 8-46 the fraction, 47 the sign. It decodes both operands
// to double (exactly), computes there, and rounds the double result to 40
// significant bits in integer arithmetic without a branch. The double result
// may itself be rounded; it then misleads only when its 13 dropped bits are
// exactly a tie, and only then is the exact error term of the operation (a
// two-sum, or a fused remainder) consulted to tell on which side of the tie
// the exact result lay.
class Real48 {
 public:
  constexpr Real48() = default;
  Real48(double value)  // NOLINT: implicit, so literals read as in the double build
      : Real48(Round(std::bit_cast<std::uint64_t>(value), OddBit(std::bit_cast<std::uint64_t>(value)))) {}
  Real48(int value) : Real48(static_cast<double>(value)) {}   // NOLINT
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

  KOV_REAL48_INLINE friend Real48 operator+(Real48 a, Real48 b) {
    const double x = a.Decode();
    const double y = b.Decode();
    const double s = x + y;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
    if (IsTie(bits)) [[unlikely]]
      return SumAtTie(x, y, s);
    return Round(bits, OddBit(bits));
  }
  KOV_REAL48_INLINE friend Real48 operator-(Real48 a, Real48 b) { return a + (-b); }
  KOV_REAL48_INLINE friend Real48 operator*(Real48 a, Real48 b) {
    const double x = a.Decode();
    const double y = b.Decode();
    const double p = x * y;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(p);
    if (IsTie(bits)) [[unlikely]]
      return ProductAtTie(x, y, p);
    return Round(bits, OddBit(bits));
  }
  KOV_REAL48_INLINE friend Real48 operator/(Real48 a, Real48 b) {
    const double x = a.Decode();
    const double y = b.Decode();
    if (y == 0.0) [[unlikely]]
      DivisionByZero();
    const double q = x / y;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(q);
    if (IsTie(bits)) [[unlikely]]
      return QuotientAtTie(x, y, q);
    return Round(bits, OddBit(bits));
  }
  KOV_REAL48_INLINE friend Real48 operator-(Real48 a) {
    const std::uint64_t w = a.Word();
    return FromWord(w ^ (kSignBit & NonZeroMask(w)));
  }
  Real48& operator+=(Real48 b) { return *this = *this + b; }
  Real48& operator-=(Real48 b) { return *this = *this - b; }
  Real48& operator*=(Real48 b) { return *this = *this * b; }
  Real48& operator/=(Real48 b) { return *this = *this / b; }

  friend bool operator==(Real48 a, Real48 b) { return a.Decode() == b.Decode(); }
  friend auto operator<=>(Real48 a, Real48 b) { return a.Decode() <=> b.Decode(); }

  friend Real48 Sqrt(Real48 x);
  friend Real48 Abs(Real48 x);

 private:
  static constexpr int kDroppedBits = 52 - 39;  // double fraction bits below the type's 39
  static constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
  static constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 47;
  static constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kBiasDifference = 1023 - 129;

  KOV_REAL48_INLINE std::uint64_t Word() const {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&w, bytes_.data(), 6);
    } else {
      for (int i = 5; i >= 0; --i) w = (w << 8) | bytes_[static_cast<std::size_t>(i)];
    }
    return w;
  }
  KOV_REAL48_INLINE static Real48 FromWord(std::uint64_t w) {
    Real48 r;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(r.bytes_.data(), &w, 6);
    } else {
      for (std::size_t i = 0; i < 6; ++i) r.bytes_[i] = static_cast<std::uint8_t>(w >> (8 * i));
    }
    return r;
  }
  // All ones unless the exponent byte is 0 (the value zero), then 0.
  static std::uint64_t NonZeroMask(std::uint64_t w) { return 0 - static_cast<std::uint64_t>((w & 0xff) != 0); }

  KOV_REAL48_INLINE double Decode() const {
    const std::uint64_t w = Word();
    const std::uint64_t bits = ((w & kSignBit) << 16) | (((w & 0xff) + kBiasDifference) << 52) |
                               (((w >> 8) & kFractionMask) << kDroppedBits);
    return std::bit_cast<double>(bits & NonZeroMask(w));
  }

  static int SignOf(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
  static std::uint64_t OddBit(std::uint64_t bits) { return (bits >> kDroppedBits) & 1; }
  static bool IsTie(std::uint64_t bits) { return (bits & kDroppedMask) == kHalf; }
  // Whether a tie rounds away from zero: towards the exact result when the
  // error term has a sign, else to the even neighbour.
  static std::uint64_t TieUp(std::uint64_t bits, int errorSign) {
    return errorSign > 0 ? 1 : (errorSign < 0 ? 0 : OddBit(bits));
  }

  // Rounds the double with these bits to nearest at 40 significant bits:
  // adding half an ulp less one, plus `up`, carries into the kept bits
  // exactly when the dropped bits exceed the half, or equal it and `up` is 1
  // (so `up` matters only at a tie). A carry out of the fraction moves into
  // the exponent. Results below 2^-128 (the double's exponent too small,
  // zero included) flush to zero; beyond the largest value, infinities and
  // NaN are faults.
  KOV_REAL48_INLINE static Real48 Round(std::uint64_t bits, std::uint64_t up) {
    const std::uint64_t magnitude = (bits & ~kDoubleSign) + (kHalf - 1) + up;
    const auto exponent = static_cast<std::int64_t>(magnitude >> 52) - static_cast<std::int64_t>(kBiasDifference);
    if (exponent > 255) [[unlikely]]
      Unrepresentable(bits);
    const std::uint64_t w = static_cast<std::uint64_t>(exponent) |
                            (((magnitude >> kDroppedBits) & kFractionMask) << 8) | ((bits >> 16) & kSignBit);
    return FromWord(w & (0 - static_cast<std::uint64_t>(exponent > 0)));
  }

  // The rounding of a result whose double lies exactly on a tie, from the
  // operands and that double: rare, so out of line.
  static Real48 SumAtTie(double x, double y, double s);
  static Real48 ProductAtTie(double x, double y, double p);
  static Real48 QuotientAtTie(double x, double y, double q);
  static Real48 RootAtTie(double v, double s);

  [[noreturn]] static void Unrepresentable(std::uint64_t bits);
  [[noreturn]] static void DivisionByZero();

  std::array<std::uint8_t, 6> bytes_{};
};

// Correctly rounded.
KOV_REAL48_INLINE Real48 Sqrt(Real48 x) {
  const double v = x.Decode();
  if (v < 0) [[unlikely]]
    throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  const double s = std::sqrt(v);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
  if (Real48::IsTie(bits)) [[unlikely]]
    return Real48::RootAtTie(v, s);
  return Real48::Round(bits, Real48::OddBit(bits));
}

KOV_REAL48_INLINE Real48 Abs(Real48 x) {
  const std::uint64_t w = x.Word();
  return Real48::FromWord(w & ~(Real48::kSignBit & Real48::NonZeroMask(w)));
}

// Elementary functions, computed in double and rounded to the type.
inline Real48 Sin(Real48 x) { return Real48(std::sin(static_cast<double>(x))); }
inline Real48 Cos(Real48 x) { return Real48(std::cos(static_cast<double>(x))); }
inline Real48 ArcTan(Real48 x) { return Real48(std::atan(static_cast<double>(x))); }
Real48 Ln(Real48 x);  // a fault for x <= 0
inline Real48 Exp(Real48 x) { return Real48(std::exp(static_cast<double>(x))); }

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
  static constexpr kov::Real48 max() noexcept { return kov::Real48::FromBytes({255, 0xff, 0xff, 0xff, 0xff, 0x7f}); }
  static constexpr kov::Real48 lowest() noexcept { return kov::Real48::FromBytes({255, 0xff, 0xff, 0xff, 0xff, 0xff}); }
  // 2^-39: exponent byte 129 - 39 = 90.
  static constexpr kov::Real48 epsilon() noexcept { return kov::Real48::FromBytes({90, 0, 0, 0, 0, 0}); }
  // Half an ulp of one: 2^-40.
  static constexpr kov::Real48 round_error() noexcept { return kov::Real48::FromBytes({89, 0, 0, 0, 0, 0}); }
  static constexpr kov::Real48 infinity() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 quiet_NaN() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 signaling_NaN() noexcept { return kov::Real48(); }
  static constexpr kov::Real48 denorm_min() noexcept { return min(); }
};
