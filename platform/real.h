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

// Truncation towards zero, as a whole real and as an integer.
inline Real Int(Real x) { return Real(std::trunc(ToDouble(x))); }
inline long Trunc(Real x) { return static_cast<long>(std::trunc(ToDouble(x))); }
// Nearest integer, halves away from zero.
inline long Round(Real x) { return static_cast<long>(std::round(ToDouble(x))); }

// pi in the real type (the double nearest to it, rounded to the type).
inline Real Pi() { return Real(3.14159265358979323846); }

}  // namespace kov
