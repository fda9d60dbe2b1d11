#include "solver/bessel.h"

#include <cmath>
#include <numbers>

namespace kov::bessel {
namespace {

constexpr double kEuler = 0.57721566490153286061;
constexpr double kTiny = 1e-17;

// The terms t_k = (-z^2/4)^k / (k!)^2 of the series, summed: J0 = sum t_k and
// J1 = (z/2) sum t_k / (k + 1); with `harmonic`, also sum H_k t_k and
// sum (H_k + H_(k+1)) t_k / (k + 1) (H_k the harmonic numbers) for Y0 and Y1.
struct Series {
  ComplexD j0, j1Over, h0, h1;
};
// The factors of the terms, made once: 1 / k^2, 1 / (k + 1), H_k and
// H_k + H_(k+1).
struct SeriesTables {
  static constexpr int kTerms = 64;
  double inverseSquare[kTerms], inverseNext[kTerms], harmonic[kTerms], harmonicPair[kTerms];
  SeriesTables() {
    double h = 0;
    for (int k = 0; k < kTerms; ++k) {
      if (k > 0) h += 1.0 / k;
      inverseSquare[k] = k > 0 ? 1.0 / (double(k) * double(k)) : 0;
      inverseNext[k] = 1.0 / (k + 1);
      harmonic[k] = h;
      harmonicPair[k] = h + (h + 1.0 / (k + 1));
    }
  }
};
const SeriesTables kTables;

Series SumSeries(const ComplexD& z, bool harmonic) {
  const ComplexD q = -0.25 * z * z;
  ComplexD t = 1;
  Series s{1, 1, 0, harmonic ? ComplexD(1) : ComplexD(0)};  // k = 0; (H_0 + H_1) t_0 / 1 = 1
  double largest = 1;
  for (int k = 1; k < SeriesTables::kTerms; ++k) {
    t *= q * kTables.inverseSquare[k];
    const ComplexD tOver = t * kTables.inverseNext[k];
    s.j0 += t;
    s.j1Over += tOver;
    if (harmonic) {
      s.h0 += kTables.harmonic[k] * t;
      s.h1 += kTables.harmonicPair[k] * tOver;
    }
    const double size = std::norm(t);
    if (size > largest) largest = size;
    if (size < kTiny * kTiny * largest) break;
  }
  return s;
}

// Hankel's expansions: sqrt(2 / (pi z)) e^(+-j chi) sum (+-j)^k a_k(nu) z^-k
// with chi = z - nu pi / 2 - pi / 4, summed until the terms stop falling.
ComplexD AsymptoticSum(const ComplexD& z, double nu, bool first) {
  const ComplexD step = (first ? ComplexD(0, 1) : ComplexD(0, -1)) / z;
  ComplexD term = 1;
  ComplexD sum = 1;
  double last = 1;
  const double mu = 4 * nu * nu;
  for (int k = 1; k < 40; ++k) {
    const double odd = 2 * k - 1;
    term *= step * ((mu - odd * odd) / (8.0 * k));
    const double size = std::norm(term);
    if (size > last) break;
    sum += term;
    last = size;
    if (size < kTiny * kTiny) break;
  }
  return sum;
}

// H0 and H1 (first: of the first kind, else the second) by the
// expansions, with one exponential and one root for both orders:
// chi1 = chi0 - pi / 2 turns e^(+-j chi) by -+j.
Pair HankelAsymptotic(const ComplexD& z, bool first) {
  const ComplexD j = first ? ComplexD(0, 1) : ComplexD(0, -1);
  const ComplexD front = std::sqrt(2.0 / (std::numbers::pi * z)) * std::exp(j * (z - 0.25 * std::numbers::pi));
  return {front * AsymptoticSum(z, 0, first), -j * front * AsymptoticSum(z, 1, first)};
}

}  // namespace

Pair BesselJ(const ComplexD& z) {
  if (std::norm(z) <= kSeriesLimitJ * kSeriesLimitJ) {
    const Series s = SumSeries(z, false);
    return {s.j0, 0.5 * z * s.j1Over};
  }
  const Pair h1 = HankelAsymptotic(z, true);
  const Pair h2 = HankelAsymptotic(z, false);
  return {0.5 * (h1.zero + h2.zero), 0.5 * (h1.one + h2.one)};
}

Pair BesselJOverZ(const ComplexD& z) {
  if (std::norm(z) <= kSeriesLimitJ * kSeriesLimitJ) {
    const Series s = SumSeries(z, false);
    return {s.j0, 0.5 * s.j1Over};
  }
  const Pair j = BesselJ(z);
  return {j.zero, j.one / z};
}

namespace {

// J0, J1, Y0 and Y1 from one summation of the ascending series.
struct SeriesJY {
  ComplexD j0, j1, y0, y1;
};

SeriesJY SeriesJYOf(const ComplexD& z) {
  const Series s = SumSeries(z, true);
  const double pi = std::numbers::pi;
  SeriesJY r;
  r.j0 = s.j0;
  r.j1 = 0.5 * z * s.j1Over;
  const ComplexD logHalf = std::log(0.5 * z);
  // Y1's sum of psi(k + 1) + psi(k + 2) = H_k + H_(k+1) - 2 gamma.
  r.y0 = (2 / pi) * (logHalf + kEuler) * r.j0 - (2 / pi) * s.h0;
  r.y1 = (2 / pi) * logHalf * r.j1 - 2.0 / (pi * z) - (z / (2 * pi)) * (s.h1 - 2 * kEuler * s.j1Over);
  return r;
}

}  // namespace

Pair BesselYSeries(const ComplexD& z) {
  const SeriesJY r = SeriesJYOf(z);
  return {r.y0, r.y1};
}

Pair HankelH1(const ComplexD& z) {
  if (std::norm(z) <= kSeriesLimitH * kSeriesLimitH) {
    const SeriesJY r = SeriesJYOf(z);
    const ComplexD j(0, 1);
    return {r.j0 + j * r.y0, r.j1 + j * r.y1};
  }
  return HankelAsymptotic(z, true);
}

}  // namespace kov::bessel
