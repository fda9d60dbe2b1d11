#include "platform/real48.h"

namespace kov {

// The error terms are exact: a two-sum, and fused remainders of a product or
// quotient or square root of 40-bit values, which lie far above the double's
// subnormal range.
Real48 Real48::SumAtTie(double x, double y, double s) {
  const double yy = s - x;
  const double err = (x - (s - yy)) + (y - yy);  // x + y - s
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
  return Round(bits, TieUp(bits, SignOf(err) * SignOf(s)));
}

Real48 Real48::ProductAtTie(double x, double y, double p) {
  const double err = std::fma(x, y, -p);  // x*y - p
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(p);
  return Round(bits, TieUp(bits, SignOf(err) * SignOf(p)));
}

Real48 Real48::QuotientAtTie(double x, double y, double q) {
  const double rem = std::fma(-q, y, x);  // x - q*y
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(q);
  return Round(bits, TieUp(bits, SignOf(rem) * SignOf(y) * SignOf(q)));
}

Real48 Real48::RootAtTie(double v, double s) {
  const double rem = std::fma(-s, s, v);  // v - s*s
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
  return Round(bits, TieUp(bits, SignOf(rem)));
}

void Real48::Unrepresentable(std::uint64_t bits) {
  if (std::isnan(std::bit_cast<double>(bits))) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  throw RealOverflowError(kRealOverflowText);
}

void Real48::DivisionByZero() { throw RealOverflowError("DIVISION BY ZERO"); }

Real48 Ln(Real48 x) {
  const double v = static_cast<double>(x);
  if (v <= 0) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  return Real48(std::log(v));
}

}  // namespace kov
