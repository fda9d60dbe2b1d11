#pragma once
// The arithmetic of one kernel integral, shared by KernelIntegral (which
// finds the points from the point indices of a KernelContext) and the matrix
// fill (which finds the same points once per row and per column and pass).
// Inline, so that the fill's innermost loop keeps its values in registers.
// Every formula keeps one fixed order of operations (sums of vector
// components run x, y, z), the order the tests' independent derivations
// follow: another order would round differently in the last bits.
//
// The functions that count work take a probe: NoProbe, whose calls compile
// to nothing, for the program, or a KernelProbe for the benchmarks.

#include <limits>

#include "platform/complex.h"
#include "solver/kernel.h"

namespace kov::kernel {

// The probe of the program: counts nothing.
struct NoProbe {
  void Roots(long) {}
  void Divisions(long) {}
  void NearTerm(long, long) {}
  void Integral(const KernelGeometry&) {}
  void Sample(const KernelGeometry&, Real) {}
};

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
  R shortSegment = 0.03, maxDivisor = 1000;
  R pi = Pi();
  R twoLn2 = R(2) * Ln(R(2));
};
template <>
struct ConstantsOf<double> {
  static constexpr double zero = 0, one = 1, two = 2, five = 5, ten = 10, half = 0.5;
  static constexpr double pointOne = 0.1, pointTwo = 0.2, pointFour = 0.4, pointSix = 0.6;
  static constexpr double guard = 1e-30;
  static constexpr double shortSegment = 0.03, maxDivisor = 1000;
  static constexpr double pi = 3.14159265358979323846;  // the double nearest to pi, as Pi()
  double twoLn2 = 2 * Ln(2.0);
};
using Constants = ConstantsOf<Real>;
const Constants& Consts();

using kov::Point3;

inline Point3 Midpoint(const Point3& p, const Point3& q, const Constants& k) {
  return {(p.x + q.x) / k.two, (p.y + q.y) / k.two, (p.z + q.z) / k.two};
}

// A correctly rounded square root that only meets a comparison with a bound
// t is decided by its square where the square leaves no doubt: for t in
// [2^-500, 2^500] and v > SquareBound(t) = fl(fl(t t) (1 + 2^-20)), the
// rounded root of v is above t, so the root need not be taken. Proof, with
// u = 2^-53: fl(t t) >= t^2 (1 - u), so v > t^2 (1 + 2^-20) (1 - u)^2 and
// sqrt(v) > t (1 + 2^-21 - 2^-43) (1 - u) > t (1 + 2^-22). The next number
// of the real type above t (a double: at most t (1 + 2^-52); the compact
// build's 40-bit real: at most t (1 + 2^-39)) lies below sqrt(v); rounding to
// nearest is monotone and keeps every number of the type, so the rounded root
// is at least that next number, and above t. (The compact build rounds the
// double root once more, to 40 bits: the same argument twice.) Outside that
// range of t, or for a NaN, the bound is infinite or the comparison false,
// and the root is taken.
inline double SquareBound(double t) {
  if (t >= 0x1p-500 && t <= 0x1p500) return (t * t) * (1 + 0x1p-20);
  return std::numeric_limits<double>::infinity();
}
inline bool RootSurelyAbove(Real v, double squareBound) { return ToDouble(v) > squareBound; }

// No bound: every root is taken and every width divided out.
inline constexpr double kNoBound = std::numeric_limits<double>::infinity();

// One source interval on one pass: its ends (z already multiplied by
// imageSign), effective direction, sign and sizes, and the bounds that let
// the fill leave out roots and quotients whose only use is a comparison that
// is already decided (Bound below; kNoBound: none left out).
struct SourceInterval {
  Point3 s1, s2;
  Real ux, uy, uz;
  Real dirSign;
  Real a;                          // radius of the source wire
  Real length;                     // L = (end - start) x segment length
  Real divisor = 5;                // the stepped rule's widths: the distance / divisor
  Real nearBound;                  // 10 a + segment length
  double nearSquares = kNoBound;   // SquareBound(nearBound)
  double widthBound = kNoBound;    // WidthBound(length, divisor)
  double widthSquares = kNoBound;  // SquareBound(widthBound)
};

// The divisor of the stepped rule's widths for an interval of a wire of
// segment length delta. Sub-intervals 1/d of their distance wide, one
// midpoint each, leave an error of about 1/(24 d^2) of each integral, and in
// the matrix the charges' potentials outweigh the currents' by some
// 1/(k delta)^2: at a fixed d the error of a reactance grows as
// 1/(k delta)^2 once the segments are short against the wavelength. Where
// the problem asks for it (finer), below k delta = shortSegment the divisor grows as
// 1/(k delta) from 5, which holds that error at the value it has at the bound
// (up to maxDivisor, reached at k delta = 1.5e-4). Elsewhere it is exactly 5, and
// every width and every sum is the fifth-of-the-distance rule's to the bit.
inline Real ShortSegmentDivisor(bool finer, Real waveNumber, Real delta, const Constants& k) {
  if (!finer) return k.five;
  const Real kDelta = waveNumber * delta;
  if (!(kDelta > k.zero) || !(kDelta < k.shortSegment)) return k.five;
  const Real d = k.five * k.shortSegment / kDelta;
  return d < k.maxDivisor ? d : k.maxDivisor;
}

// The direction, sign and sizes of the interval [start, end] of wire w,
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
  v.divisor = ShortSegmentDivisor(s.finerRuleAtShortSegments, s.waveNumber, delta, k);
}

// Inside the near zone (10a + segment): the closed-form term g.lambda,
// with g.b and g.twoLn2OverB; rhoSquared is the squared distance of the
// observation point from the source line, u1 and u2 the foot of it from either
// end.
template <class Probe>
inline void ExactLogTerm(KernelGeometry& g, Real r2Squared, Real rhoSquared, Real a, Real b, Real u1, Real u2,
                         const Constants& k, Probe& probe) {
  const Real bigB = Sqrt(rhoSquared + (a + b) * (a + b));
  const Real bigA = Sqrt(rhoSquared + (a - b) * (a - b));
  Real sum = k.zero;
  long logs = 0, arcs = 0;
  if (Abs(u2) > k.guard) {
    sum = sum - u2 * Ln((r2Squared + g.aPlusBSquared) / (r2Squared + g.aMinusBSquared));
    ++logs;
  }
  if (Abs(u1) > k.guard) {
    sum = sum + u1 * Ln((g.r1Squared + g.aPlusBSquared) / (g.r1Squared + g.aMinusBSquared));
    ++logs;
  }
  if (bigB > k.guard * (Abs(u1) + Abs(u2))) {
    sum = sum - k.two * bigB * (ArcTan(u2 / bigB) - ArcTan(u1 / bigB));
    arcs += 2;
  }
  if (bigA > k.guard * (Abs(u1) + Abs(u2))) {
    sum = sum + k.two * bigA * (ArcTan(u2 / bigA) - ArcTan(u1 / bigA));
    arcs += 2;
  }
  // B is at least a + b, so it is 0 only for wires without radius, which the
  // fill refuses; the reduced kernel is kept for them rather than a division
  // by zero.
  g.lambda = k.zero;
  g.b = bigB;
  if (bigB > k.zero) {
    g.lambda = sum / k.pi / bigB;
    g.twoLn2OverB = k.twoLn2 / bigB;
  }
  probe.NearTerm(logs, arcs);
}

// The geometry of the call and, inside the near zone, the closed-form term.
template <class Probe>
inline KernelGeometry MakeGeometry(const Point3& p, const SourceInterval& v, Real b, Real waveNumber,
                                   const Constants& k, Probe& probe) {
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
  g.widthBound = v.widthBound;
  g.widthSquares = v.widthSquares;
  g.divisor = v.divisor;
  // r1 + r2 > nearBound holds for certain when either rounded root is above
  // the bound (the other is not negative, and the rounded sum is at least its
  // larger part); see SquareBound.
  if (RootSurelyAbove(g.r1Squared, v.nearSquares) || RootSurelyAbove(r2Squared, v.nearSquares)) return g;
  const Real r1 = Sqrt(g.r1Squared);
  const Real r2 = Sqrt(r2Squared);
  probe.Roots(2);
  if (r1 + r2 > v.nearBound) return g;

  // Near zone. The distance from the source line and its two widened forms
  // matter only here.
  const Real t2 = g.ux * e2x + g.uy * e2y + g.uz * e2z;
  const Real wx = g.e1x - g.t1 * g.ux;
  const Real wy = g.e1y - g.t1 * g.uy;
  const Real wz = g.e1z - g.t1 * g.uz;
  const Real rhoSquared = wx * wx + wy * wy + wz * wz;
  ExactLogTerm(g, r2Squared, rhoSquared, a, b, g.dirSign * g.t1, g.dirSign * t2, k, probe);
  return g;
}

// The distances of the sample at s: d2, the squared distance from the
// observation point to the source point, and R, that distance widened by
// the radii.
struct SampleDistance {
  Real d2, r;
};
inline SampleDistance DistanceAt(const KernelGeometry& g, Real s, const Constants& k) {
  const Real sx = s * g.ux;
  const Real sy = s * g.uy;
  const Real sz = s * g.uz;
  const Real d2 = (sx * sx + sy * sy + sz * sz + g.r1Squared) - k.two * g.dirSign * s * g.t1;
  return {d2, Sqrt(d2 + g.twoAb + g.aMinusBSquared)};
}

// The integrand f(s) at the point s of the interval.
inline Complex Integrand(const KernelGeometry& g, Real s, const EllipticCoefficients& c, const Constants& k) {
  const SampleDistance d = DistanceAt(g, s, k);
  const Real d2 = d.d2;
  const Real r = d.r;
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

// One sub-interval of the stepped midpoint rule: its midpoint s, its width
// h, and whether it is the last.
struct MidpointStep {
  Real s, h;
  bool last;
};

// The widths of the stepped rule compare a fifth of a distance, y / 5, with
// the interval length L; when the comparison alone decides a step (the step
// is the last) the quotient itself is not used. A root y above FifthBound(L)
// has fl(y / 5) > L for certain, so the division can be left out: for a
// normal L the bound is at least 5.00000008 L, so y / 5 > 1.000000016 L,
// which is above the next number of the real type after L (a double: at most
// L (1 + 2^-52); the compact build's 40-bit real: at most L (1 + 2^-39)), and
// rounding to nearest keeps fl(y / 5) at or above that number. Where that
// argument is not available (a tiny, huge or non-finite L) the bound is
// infinite and every quotient is computed.
inline double FifthBound(Real len) {
  const double l = ToDouble(len);
  if (l >= std::numeric_limits<double>::min() && l <= std::numeric_limits<double>::max() / 8) return l * 5.0000001;
  return kNoBound;
}
// The same bound for another divisor d of at least 1: fl(fl(L d) x
// 1.0000001) is above L d (1 + 9.9e-8), so y beyond it has y / d above
// L (1 + 9.9e-8), and fl(y / d) is at least the next number after L.
inline double WidthBound(Real len, Real divisor) {
  const double d = ToDouble(divisor);
  if (d == 5) return FifthBound(len);
  const double l = ToDouble(len);
  if (d >= 1 && d <= 1e6 && l >= std::numeric_limits<double>::min() && l <= std::numeric_limits<double>::max() / 1e7)
    return (l * d) * 1.0000001;
  return kNoBound;
}
inline bool BeyondBound(Real y, double bound) { return ToDouble(y) > bound; }

// The bounds of the fill's intervals: the near zone decided by the squared
// distances of the ends, the widths by WidthBound and their squares.
inline void Bound(SourceInterval& v) {
  v.nearSquares = SquareBound(ToDouble(v.nearBound));
  v.widthBound = WidthBound(v.length, v.divisor);
  v.widthSquares = SquareBound(v.widthBound);
}

// The width of the first sub-interval.
template <class Probe>
inline Real FirstWidth(const KernelGeometry& g, const Constants&, Probe& probe) {
  const Real ySquared = g.r1Squared + g.ab;
  if (RootSurelyAbove(ySquared, g.widthSquares)) return g.length;
  const Real y = Sqrt(ySquared);
  probe.Roots(1);
  if (BeyondBound(y, g.widthBound)) return g.length;
  probe.Divisions(1);
  Real h = y / g.divisor;
  if (h > g.length) h = g.length;
  return h;
}

// One step of the midpoint rule from the sub-interval of width h whose
// midpoint is s: the look-ahead point estimates the distance, and so the
// width, of the next sub-interval; when that one would reach or pass L, the
// last sub-interval runs from the end of this one to L. A width below the
// resolution of s (a radius some 1e-16 of the segment, 1e-12 in the compact
// build) would leave s where it is for ever; such an interval is closed like
// the last one. (s + h/2) + fl(y / 5) >= L holds for certain when s + h/2 >= 0
// and y is beyond the bound: the sum rounds to at least its larger part.
// Then y itself is not needed, and its square may tell (SquareBound).
template <class Probe>
inline MidpointStep NextStep(const KernelGeometry& g, Real s, Real h, const Constants& k, Probe& probe) {
  const Real len = g.length;
  const Real t = s + h;
  const Real dx = g.e1x - g.dirSign * t * g.ux;
  const Real dy = g.e1y - g.dirSign * t * g.uy;
  const Real dz = g.e1z - g.dirSign * t * g.uz;
  const Real ySquared = dx * dx + dy * dy + dz * dz + g.twoAb + g.aMinusBSquared;
  const Real atHalf = s + h / k.two;
  if (atHalf >= k.zero && RootSurelyAbove(ySquared, g.widthSquares)) {
    const Real last = (atHalf + len) / k.two;
    return {last, k.two * (len - last), true};
  }
  const Real y = Sqrt(ySquared);
  probe.Roots(1);
  if (!(BeyondBound(y, g.widthBound) && atHalf >= k.zero)) {
    probe.Divisions(1);
    const Real hn = y / g.divisor;
    const Real next = s + (h + hn) / k.two;
    if (!(atHalf + hn >= len || !(next > s))) return {next, hn, false};
  }
  const Real last = (atHalf + len) / k.two;
  return {last, k.two * (len - last), true};
}

// The first sub-interval: of width h = FirstWidth(g), it starts at -h/2,
// which puts the end of the one before it at 0. When it is the last, it is
// the whole interval, sampled at exactly L/2 with weight exactly L whatever
// the widths (s + h/2 is exactly 0).
template <class Probe>
inline MidpointStep FirstWidths(const KernelGeometry& g, const Constants& k, Probe& probe) {
  const Real h = FirstWidth(g, k, probe);
  return NextStep(g, -h / k.two, h, k, probe);
}

// A sum of weighted samples started with its first one: 0 + h f.
inline Complex FirstTerm(Real h, const Complex& f) {
  Complex psi;
  psi.re = psi.re + h * f.re;
  psi.im = psi.im + h * f.im;
  return psi;
}

// The distant integral, by far the most frequent: the reduced kernel
// (lambda 0) and a first sub-interval that is the last, so the whole integral
// is the single sample at L/2 with the weight h of its first step. Its
// distance and its sine and cosine are what it costs; a caller with many of
// them may find the distances of all first and the rest after.
inline bool IsDistant(const KernelGeometry& g, const MidpointStep& first, const Constants& k) {
  return g.lambda == k.zero && first.last;
}
inline Real MiddleDistance(const KernelGeometry& g, const Constants& k) { return DistanceAt(g, g.length / k.two, k).r; }
struct DistantSample {
  Real r, x, h;  // R at L/2, k R, the weight
};
inline DistantSample DistantSampleOf(const KernelGeometry& g, const MidpointStep& first, Real r) {
  return {r, g.waveNumber * r, first.h};
}
// h (cos kR - j sin kR) / R, with lambda (0 here) added as the stepped rule
// adds it, so that the sum is the stepped rule's to the bit.
inline Complex DistantIntegral(const DistantSample& d, const Constants& k) {
  const Real sine = Sin(d.x);
  const Real cosine = Cos(d.x);
  Complex f;
  f.im = -sine / d.r;
  f.re = cosine / d.r;
  Complex psi = FirstTerm(d.h, f);
  psi.re = psi.re + k.zero;
  return psi;
}

// The stepped midpoint rule after its first sub-interval, for an integral
// that is not distant: each sub-interval a fifth of the distance from the
// observation point wide; the closed-form term lambda is added at the end.
template <class Probe>
inline Complex SteppedFrom(const KernelGeometry& g, const MidpointStep& first, const EllipticCoefficients& c,
                           const Constants& k, Probe& probe) {
  Real s = first.s;
  Real h = first.h;
  bool last = first.last;
  Complex psi = FirstTerm(h, Integrand(g, s, c, k));
  while (!last) {
    const MidpointStep step = NextStep(g, s, h, k, probe);
    s = step.s;
    h = step.h;
    last = step.last;
    const Complex f = Integrand(g, s, c, k);
    probe.Sample(g, s);
    psi.re = psi.re + h * f.re;
    psi.im = psi.im + h * f.im;
  }
  psi.re = psi.re + g.lambda;
  return psi;
}

// The integral of a prepared geometry: its first step, then the distant
// shortcut or the stepped rule.
template <class Probe>
inline Complex IntegralOf(const KernelGeometry& g, const EllipticCoefficients& c, const Constants& k, Probe& probe) {
  probe.Integral(g);
  const MidpointStep first = FirstWidths(g, k, probe);
  probe.Sample(g, first.s);
  if (IsDistant(g, first, k)) return DistantIntegral(DistantSampleOf(g, first, MiddleDistance(g, k)), k);
  return SteppedFrom(g, first, c, k, probe);
}

// The whole integral from the points of the call.
template <class Probe>
inline Complex Integral(const Point3& p, const SourceInterval& v, Real b, Real waveNumber,
                        const EllipticCoefficients& c, const Constants& k, Probe& probe) {
  return IntegralOf(MakeGeometry(p, v, b, waveNumber, k, probe), c, k, probe);
}

}  // namespace kov::kernel
