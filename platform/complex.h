#pragma once
// The complex numbers of the program: a pair of reals, re first. Their
// magnitude (and, where they are divided, the quotient) is written out one
// operation after another rather than left to the standard library, which
// rounds differently and would change printed digits.

#include "platform/real.h"

namespace kov {

struct Complex {
  Real re{};
  Real im{};
  bool operator==(const Complex&) const = default;
};

// -1 for a negative value, else +1 (zero counts as positive).
inline int SignOf(Real x) { return x < Real(0) ? -1 : 1; }

// sqrt(im^2 + re^2), in that order; not std::abs, whose hypot rounds differently.
inline Real ComplexMagnitude(const Complex& c) { return Sqrt(c.im * c.im + c.re * c.re); }

}  // namespace kov
