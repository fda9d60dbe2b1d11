#pragma once
// The arithmetic of one kernel integral, shared by KernelIntegral (which
// finds the points from the point indices of a KernelContext) and the matrix
// fill (which finds the same points once per row and per column and pass).
// Inline, so that the fill's innermost loop keeps its values in registers.
// Every formula is evaluated in the order the steps write it (sums of vector
// components run x, y, z).

#include "platform/complex.h"
#include "solver/kernel.h"

namespace kov::kernel {

extern KernelProbe* gProbe;

// The constants of the kernel in the build's real type. The compact
// build's reals are built from their decimal values at run time, so they are
// made once; the doubles are compile-time constants, which lets the compiler
// turn a division by 2 into the (exactly equal) product with 0.5. ln 2 is
// computed, not stored.
template <class R>
struct ConstantsOf {
  R zero = 0, one = 1, two = 2, five = 5, ten = 10, half = 0.5;
  R pointOne = 0.1, pointTwo = 0.2, pointFour = 0.4, pointSix = 0.6;
  R guard = 1e-30;
  R pi = Pi();
  R twoLn2 = R(2) * Ln(R(2));
};
template <>
struct ConstantsOf<double> {
  static constexpr double zero = 0, one = 1, two = 2, five = 5, ten = 10, half = 0.5;
  static constexpr double pointOne = 0.1, pointTwo = 0.2, pointFour = 0.4, pointSix = 0.6;
  static constexpr double guard = 1e-30;
  static constexpr double pi = 3.14159265358979323846;  // the double nearest to pi, as Pi()
  double twoLn2 = 2 * Ln(2.0);
};
using Constants = ConstantsOf<Real>;
const Constants& Consts();

using kov::Point3;

inline Point3 Midpoint(const Point3& p, const Point3& q, const Constants& k) {
  return {(p.x + q.x) / k.two, (p.y + q.y) / k.two, (p.z + q.z) / k.two};
}

// One source interval on one pass: its ends (z already multiplied by
// imageSign), effective direction, sign and sizes.
struct SourceInterval {
  Point3 s1, s2;
  Real ux, uy, uz;
  Real dirSign;
  Real a;          // radius of the source wire
  Real length;     // L = (end - start) x segment length
  Real nearBound;  // 10 a + segment length
};

// Step 1 and the sizes of step 3 for the interval [start, end] of wire w,
// governed by code ck of column pulse J (ground: J's codes are opposite).
inline void SetDirection(SourceInterval& v, const ProblemState& s, int w, int ck, bool ground, Real imageSign,
                         Real span, const Constants& k) {
  v.dirSign = Real(SignOf(Real(ck)));
  Real zFactor = k.one;
  if (ground) zFactor = Real(SignOf(Real(ck)));
  v.ux = s.wireCosX[w];
  v.uy = s.wireCosY[w];
  v.uz = s.wireCosZ[w] * imageSign * zFactor;
  v.a = s.wireRadius[w];
  const Real delta = s.wireSegmentLength[w];
  v.length = span * delta;
  v.nearBound = k.ten * v.a + delta;
}

// Steps 3 and 4: the geometry of the call and, inside the near zone, the
// closed-form term.
inline KernelGeometry MakeGeometry(const Point3& p, const SourceInterval& v, Real b, Real waveNumber,
                                   const Constants& k) {
  KernelGeometry g;
  g.e1x = p.x - v.s1.x;
  g.e1y = p.y - v.s1.y;
  g.e1z = p.z - v.s1.z;
  const Real e2x = p.x - v.s2.x;
  const Real e2y = p.y - v.s2.y;
  const Real e2z = p.z - v.s2.z;
  g.ux = v.ux;
  g.uy = v.uy;
  g.uz = v.uz;
  g.dirSign = v.dirSign;
  g.r1Squared = g.e1x * g.e1x + g.e1y * g.e1y + g.e1z * g.e1z;
  const Real r2Squared = e2x * e2x + e2y * e2y + e2z * e2z;
  const Real a = v.a;
  g.aMinusBSquared = (a - b) * (a - b);
  g.aPlusBSquared = (a + b) * (a + b);
  g.ab = a * b;
  g.twoAb = k.two * g.ab;
  g.t1 = g.ux * g.e1x + g.uy * g.e1y + g.uz * g.e1z;
  g.length = v.length;
  g.waveNumber = waveNumber;
  g.lambda = k.zero;
  const Real r1 = Sqrt(g.r1Squared);
  const Real r2 = Sqrt(r2Squared);
  if (gProbe != nullptr) gProbe->squareRoots += 2;
  if (r1 + r2 > v.nearBound) return g;

  // Near zone. The distance from the source line and its two widened forms
  // matter only here.
  const Real t2 = g.ux * e2x + g.uy * e2y + g.uz * e2z;
  const Real wx = g.e1x - g.t1 * g.ux;
  const Real wy = g.e1y - g.t1 * g.uy;
  const Real wz = g.e1z - g.t1 * g.uz;
  const Real rhoSquared = wx * wx + wy * wy + wz * wz;
  ExactKernelLogTerm(g, r2Squared, rhoSquared, a, b, g.dirSign * g.t1, g.dirSign * t2);
  return g;
}

// Step 6: the integrand f(s).
inline Complex Integrand(const KernelGeometry& g, Real s, const EllipticCoefficients& c, const Constants& k) {
  // Squared distance from the observation point to the source point at s.
  const Real sx = s * g.ux;
  const Real sy = s * g.uy;
  const Real sz = s * g.uz;
  const Real d2 = (sx * sx + sy * sy + sz * sz + g.r1Squared) - k.two * g.dirSign * s * g.t1;
  const Real r = Sqrt(d2 + g.twoAb + g.aMinusBSquared);
  const Real x = g.waveNumber * r;
  Complex f;
  f.im = -Sin(x) / r;
  if (g.lambda == k.zero) {
    f.re = Cos(x) / r;
    return f;
  }
  // Exact kernel: the distance averaged around both wire surfaces, through
  // K(m) with m1 = 1 - m, less its logarithmic part, which the closed-form
  // term carries.
  const Real dd = d2 + g.aPlusBSquared;
  const Real m1 = (d2 + g.aMinusBSquared) / dd;
  const Real rPlus = Sqrt(dd);
  const Real q = rPlus / g.b;
  const Real p1 = ((c.a4 * m1 + c.a3) * m1 + c.a2) * m1 + c.a1;
  const Real p2 = ((c.b4 * m1 + c.b3) * m1 + c.b2) * m1 + c.b1;
  const Real oneMinusQ = k.one - q;
  // m1 is 0 only where a sample falls exactly on the observation point and
  // the two radii are equal (rounding can even leave it a hair below 0).
  // There the observation point lies on the source axis, so B = R+ and
  // 1 - q = 0 as well: the product ln(m1) x (P2 m1 + b0 (1 - q)) is of the
  // form x ln x and tends to 0, the value taken for it. The integrand stays
  // continuous there, as it is meant to be once the singularity has been
  // moved into the closed-form term.
  Real logPart = k.zero;
  if (m1 > k.zero) logPart = Ln(m1) * (p2 * m1 + c.b0 * oneMinusQ);
  const Real kPrime = (p1 * m1 + c.a0 * oneMinusQ - logPart) / rPlus;
  const Real half = Sin(x / k.two);
  f.re = k.two * ((g.twoLn2OverB + kPrime) / k.pi - half * half / r);
  return f;
}

void CountSample(const KernelGeometry& g, Real s);

// The first look-ahead of step 5: whether the first sub-interval is the
// last, and where the rule stands after it otherwise.
struct FirstStep {
  Real s, h;
  bool last;
};

// The width of the first sub-interval.
inline Real FirstWidth(const KernelGeometry& g, const Constants& k) {
  Real h = Sqrt(g.r1Squared + g.ab) / k.five;
  if (h > g.length) h = g.length;
  return h;
}

// One step of the midpoint rule from the sub-interval of width h whose
// midpoint is s: the look-ahead point estimates the distance, and so the
// width, of the next sub-interval; when that one would reach or pass L, the
// last sub-interval runs from the end of this one to L. A width below the
// resolution of s (a radius some 1e-16 of the segment, 1e-12 in the compact
// build) would leave s where it is for ever; such an interval is closed like
// the last one.
inline FirstStep NextStep(const KernelGeometry& g, Real s, Real h, const Constants& k) {
  const Real len = g.length;
  const Real t = s + h;
  const Real dx = g.e1x - g.dirSign * t * g.ux;
  const Real dy = g.e1y - g.dirSign * t * g.uy;
  const Real dz = g.e1z - g.dirSign * t * g.uz;
  const Real hn = Sqrt(dx * dx + dy * dy + dz * dz + g.twoAb + g.aMinusBSquared) / k.five;
  const Real next = s + (h + hn) / k.two;
  if (s + h / k.two + hn >= len || !(next > s)) {
    const Real last = (s + h / k.two + len) / k.two;
    return {last, k.two * (len - last), true};
  }
  return {next, hn, false};
}

// The look-ahead from the first sub-interval, of width h = FirstWidth(g),
// whose start at -h/2 puts the end of the one before it at 0.
inline FirstStep FirstWidthsFrom(const KernelGeometry& g, Real h, const Constants& k) {
  return NextStep(g, -h / k.two, h, k);
}

inline FirstStep FirstWidths(const KernelGeometry& g, const Constants& k) {
  return FirstWidthsFrom(g, FirstWidth(g, k), k);
}

// Step 5: the midpoint rule with steps of a fifth of the distance, from the
// first step on. `atMiddle` is the integrand at L/2: s starts at -h/2, so
// s + h/2 is exactly 0 on the first step and, when the first sub-interval is
// the last, it is the whole interval, sampled at exactly L/2 with weight
// exactly L whatever the widths. That case (a distant interval) is by far the
// most frequent, so the callers evaluate that sample alongside the widths
// that decide whether it is the one; the two chains of square roots overlap.
inline Complex SteppedFrom(const KernelGeometry& g, const FirstStep& first, const Complex& atMiddle,
                           const EllipticCoefficients& c, const Constants& k) {
  if (gProbe != nullptr) gProbe->squareRoots += 1;
  Real s = first.s;
  Real h = first.h;
  bool last = first.last;
  Complex f = last ? atMiddle : Integrand(g, s, c, k);
  if (gProbe != nullptr) CountSample(g, s);
  Complex psi;
  psi.re = psi.re + h * f.re;
  psi.im = psi.im + h * f.im;
  while (!last) {
    const FirstStep step = NextStep(g, s, h, k);
    s = step.s;
    h = step.h;
    last = step.last;
    f = Integrand(g, s, c, k);
    if (gProbe != nullptr) CountSample(g, s);
    psi.re = psi.re + h * f.re;
    psi.im = psi.im + h * f.im;
  }
  return psi;
}

inline Complex Stepped(const KernelGeometry& g, const EllipticCoefficients& c, const Constants& k) {
  const FirstStep first = FirstWidths(g, k);
  const Complex atMiddle = Integrand(g, g.length / k.two, c, k);  // (s + h/2 + L) / 2 with s + h/2 = 0
  return SteppedFrom(g, first, atMiddle, c, k);
}

// The whole integral from the points of the call; step 7 adds lambda.
inline Complex Integral(const Point3& p, const SourceInterval& v, Real b, Real waveNumber,
                        const EllipticCoefficients& c, const Constants& k) {
  const KernelGeometry g = MakeGeometry(p, v, b, waveNumber, k);
  if (gProbe != nullptr) {
    ++gProbe->integrals;
    if (g.lambda != k.zero) ++gProbe->nearIntegrals;
    if (gProbe->record) gProbe->geometries.push_back(g);
  }
  Complex psi = Stepped(g, c, k);
  psi.re = psi.re + g.lambda;
  return psi;
}

// Two independent integrals side by side, each exactly as Integral computes
// it; interleaved so that the long chains of one overlap those of the other.
inline void IntegralPair(const Point3& pa, const SourceInterval& va, const Point3& pb, const SourceInterval& vb,
                         Real b, Real waveNumber, const EllipticCoefficients& c, const Constants& k, Complex& ra,
                         Complex& rb) {
  const KernelGeometry ga = MakeGeometry(pa, va, b, waveNumber, k);
  const KernelGeometry gb = MakeGeometry(pb, vb, b, waveNumber, k);
  if (gProbe != nullptr) {
    for (const KernelGeometry* g : {&ga, &gb}) {
      ++gProbe->integrals;
      if (g->lambda != k.zero) ++gProbe->nearIntegrals;
      if (gProbe->record) gProbe->geometries.push_back(*g);
      const FirstStep first = FirstWidths(*g, k);
      const Complex middle = Integrand(*g, g->length / k.two, c, k);
      Complex& r = g == &ga ? ra : rb;
      r = SteppedFrom(*g, first, middle, c, k);
      r.re = r.re + g->lambda;
    }
    return;
  }
  const Complex ma = Integrand(ga, ga.length / k.two, c, k);
  const FirstStep fa = FirstWidths(ga, k);
  const Complex mb = Integrand(gb, gb.length / k.two, c, k);
  const FirstStep fb = FirstWidths(gb, k);
  ra = SteppedFrom(ga, fa, ma, c, k);
  rb = SteppedFrom(gb, fb, mb, c, k);
  ra.re = ra.re + ga.lambda;
  rb.re = rb.re + gb.lambda;
}

}  // namespace kov::kernel
