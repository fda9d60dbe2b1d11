#pragma once
// The program's real type, chosen by the build: IEEE double in kovalen87,
// the 48-bit real of real48.h in the compact kovalen. Numerical code is written
// against Real and the functions below, so that it reads the same in both.

#include <cmath>

#include "platform/real48.h"

namespace kov {

#if defined(KOVALEN_COMPACT)
using Real = Real48;
#else
using Real = double;
#endif

inline double Sqrt(double x) { return std::sqrt(x); }
inline double Sin(double x) { return std::sin(x); }
inline double Cos(double x) { return std::cos(x); }
inline double ArcTan(double x) { return std::atan(x); }
inline double Ln(double x) { return std::log(x); }
inline double Exp(double x) { return std::exp(x); }
inline double Abs(double x) { return std::fabs(x); }

inline double ToDouble(double x) { return x; }
inline double ToDouble(Real48 x) { return static_cast<double>(x); }

// A whole double as an integer of the 32-bit range: a value beyond it gives
// the nearer end of the range and NaN gives 0, so that a pixel row or an
// index computed from a result that is not a number is never undefined.
inline long WholeToInteger(double whole) {
  if (!(whole == whole)) return 0;
  if (whole >= 2147483647.0) return 2147483647L;
  if (whole <= -2147483648.0) return -2147483647L - 1;
  return static_cast<long>(whole);
}

// Truncation towards zero, as a whole real and as an integer.
inline Real Int(Real x) { return Real(std::trunc(ToDouble(x))); }
inline long Trunc(Real x) { return WholeToInteger(std::trunc(ToDouble(x))); }
// Nearest integer, halves away from zero.
inline long Round(Real x) { return WholeToInteger(std::round(ToDouble(x))); }

// True when x is a number within the type's range: the double build's
// double can hold an infinity or NaN; the compact build's real stops with a
// run-time error instead, so for it this is always true.
inline bool FiniteReal(double x) { return std::isfinite(x); }
inline bool FiniteReal(Real48 x) { return std::isfinite(static_cast<double>(x)); }

// A result that must be a number: one that is not stops the command with the
// run-time error the compact build gives where a result leaves its type, so
// that both builds end alike.
inline Real CheckedResult(Real x) {
  if (!FiniteReal(x)) throw RealOverflowError(kRealOverflowText);
  return x;
}

// pi in the real type (the double nearest to it, rounded to the type).
inline Real Pi() { return Real(3.14159265358979323846); }

}  // namespace kov
