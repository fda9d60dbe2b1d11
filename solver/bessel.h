#pragma once
// Bessel functions of the first kind, J0 and J1, and Hankel functions of the
// first kind, H0 and H1, of a complex argument, as the Sommerfeld integrals
// need them: the ascending series for small |z| and Hankel's asymptotic
// expansion beyond, accurate to about 1e-8 of the function's size where the
// two meet and better on either side (measured against the Wronskian in the
// tests). The
// Hankel functions take the principal branch (the cut along the negative real
// axis); their callers use them in the right half plane.

#include <complex>

namespace kov::bessel {

using ComplexD = std::complex<double>;

// The series is used up to these |z|: for J, whose series meets no
// cancellation near the real axis, further out; for H = J + jY, which is
// small where J and Y are large (far up the imaginary axis), sooner.
inline constexpr double kSeriesLimitJ = 12;
inline constexpr double kSeriesLimitH = 8;

struct Pair {
  ComplexD zero;  // order 0
  ComplexD one;   // order 1
};

// J0(z) and J1(z).
Pair BesselJ(const ComplexD& z);
// J0(z) and J1(z) / z (which tends to 1/2 at z = 0, where J1(z) / z is wanted
// without the division).
Pair BesselJOverZ(const ComplexD& z);
// H0(z) and H1(z) of the first kind, J + jY; z must not be 0.
Pair HankelH1(const ComplexD& z);
// Y0(z) and Y1(z) by the ascending series alone (for the tests).
Pair BesselYSeries(const ComplexD& z);

}  // namespace kov::bessel
