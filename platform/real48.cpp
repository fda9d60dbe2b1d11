#include "platform/real48.h"

namespace kov {

void Real48::Unrepresentable(std::uint64_t bits) {
  if (std::isnan(std::bit_cast<double>(bits))) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  throw RealOverflowError("FLOATING POINT OVERFLOW");
}

void Real48::DivisionByZero() { throw RealOverflowError("DIVISION BY ZERO"); }

Real48 Ln(Real48 x) {
  const double v = static_cast<double>(x);
  if (v <= 0) throw RealOverflowError("INVALID FLOATING POINT OPERATION");
  return Real48(std::log(v));
}

}  // namespace kov
