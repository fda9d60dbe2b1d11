// The kernel integral. Every formula is evaluated in the order the steps
// write it (sums of vector components run x, y, z); values that do not change
// within a call are computed once per call, which leaves every digit as it is.

#include "solver/kernel.h"

#include "front/prompts.h"

namespace kov {
namespace {

KernelProbe* gProbe = nullptr;

// The constants of the kernel in the build's real type, made once (the
// compact build's reals are built from their decimal values at run time).
// ln 2 is computed, not stored.
struct Constants {
  Real zero = 0, one = 1, two = 2, five = 5, ten = 10;
  Real pointOne = 0.1, pointTwo = 0.2, pointFour = 0.4, pointSix = 0.6;
  Real guard = 1e-30;
  Real pi = Pi();
  Real twoLn2 = Real(2) * Ln(Real(2));
};
const Constants& Consts() {
  static const Constants constants;
  return constants;
}

struct Point3 {
  Real x, y, z;
};

Point3 PointAt(const ProblemState& s, long index) {
  const int i = static_cast<int>(index);
  return {s.pointX[i], s.pointY[i], s.pointZ[i]};
}

Point3 Midpoint(const ProblemState& s, long first, long second) {
  const Point3 p = PointAt(s, first);
  const Point3 q = PointAt(s, second);
  const Real two = Consts().two;
  return {(p.x + q.x) / two, (p.y + q.y) / two, (p.z + q.z) / two};
}

// The integrand f(s). `c` is the coefficient table, fetched once per integral.
inline Complex IntegrandAt(const KernelGeometry& g, Real s, const EllipticCoefficients& c,
                           const Constants& k) {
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
  Real logPart = 0;
  if (m1 > k.zero) logPart = Ln(m1) * (p2 * m1 + c.b0 * oneMinusQ);
  const Real kPrime = (p1 * m1 + c.a0 * oneMinusQ - logPart) / rPlus;
  const Real half = Sin(x / k.two);
  f.re = k.two * ((g.twoLn2OverB + kPrime) / k.pi - half * half / r);
  return f;
}

void CountSample(const KernelGeometry& g, Real s) {
  KernelProbe& p = *gProbe;
  ++p.samples;
  p.squareRoots += 2;  // the look-ahead width and R
  ++p.sines;
  if (g.lambda == Real(0)) {
    ++p.cosines;
  } else {
    ++p.nearSamples;
    ++p.squareRoots;  // R+
    ++p.logarithms;   // counted also where the m1 = 0 limit replaces it
    ++p.sines;        // sin(x / 2)
  }
  if (p.record) p.sampleList.push_back({static_cast<int>(p.geometries.size()) - 1, s});
}

}  // namespace

const EllipticCoefficients& Elliptic() {
  static const EllipticCoefficients table{1.38629436, 0.09666344, 0.03590092, 0.03742563713, 0.01451196,
                                          0.5,        0.12498594, 0.06880249, 0.0332836,     0.00441787};
  return table;
}

void SetKernelProbe(KernelProbe* probe) { gProbe = probe; }

KernelGeometry PrepareKernel(const ProblemState& s, const KernelContext& k) {
  const Constants& kc = Consts();
  KernelGeometry g;
  const int j = k.columnPulse;
  const int c1 = s.pulseWireMinus[j];
  const int c2 = s.pulseWirePlus[j];
  const int ck = k.sourceHalf == 1 ? c1 : c2;
  const int w = k.sourceWire;

  // Step 1: signs and the effective direction; the image half of a ground
  // pulse keeps its vertical component.
  g.dirSign = Real(SignOf(Real(ck)));
  Real zFactor = kc.one;
  if (c1 == -c2) zFactor = Real(SignOf(Real(ck)));
  g.ux = s.wireCosX[w];
  g.uy = s.wireCosY[w];
  g.uz = s.wireCosZ[w] * k.imageSign * zFactor;

  // Step 2: the observation point and the two ends of the interval.
  const Real o = k.observationIndex;
  Point3 p, s1, s2;
  if (Abs(o - Int(o + kc.pointOne)) > kc.pointTwo) {
    p = Midpoint(s, Trunc(o + kc.pointSix), Trunc(o - kc.pointFour));
    s1 = PointAt(s, Round(k.sourceStartIndex));
    s2 = PointAt(s, Round(k.sourceEndIndex));
  } else {
    p = PointAt(s, Round(o));
    s1 = Midpoint(s, Trunc(k.sourceStartIndex + kc.pointSix), Trunc(k.sourceStartIndex + kc.pointOne));
    s2 = Midpoint(s, Trunc(k.sourceEndIndex + kc.pointSix), Trunc(k.sourceEndIndex + kc.pointOne));
  }
  s1.z = s1.z * k.imageSign;
  s2.z = s2.z * k.imageSign;
  g.e1x = p.x - s1.x;
  g.e1y = p.y - s1.y;
  g.e1z = p.z - s1.z;
  const Real e2x = p.x - s2.x;
  const Real e2y = p.y - s2.y;
  const Real e2z = p.z - s2.z;

  // Step 3: the geometry of the call.
  g.r1Squared = g.e1x * g.e1x + g.e1y * g.e1y + g.e1z * g.e1z;
  const Real r2Squared = e2x * e2x + e2y * e2y + e2z * e2z;
  const Real a = s.wireRadius[w];
  const Real b = k.observationRadius;
  g.aMinusBSquared = (a - b) * (a - b);
  g.aPlusBSquared = (a + b) * (a + b);
  g.ab = a * b;
  g.twoAb = kc.two * g.ab;
  g.t1 = g.ux * g.e1x + g.uy * g.e1y + g.uz * g.e1z;
  const Real t2 = g.ux * e2x + g.uy * e2y + g.uz * e2z;
  const Real delta = s.wireSegmentLength[w];
  g.length = (k.sourceEndIndex - k.sourceStartIndex) * delta;
  g.waveNumber = s.waveNumber;

  // Step 4: the closed-form term, inside the near zone only. The squared
  // distance from the source line and its two widened forms matter only
  // there, so they are computed only there.
  const Real r1 = Sqrt(g.r1Squared);
  const Real r2 = Sqrt(r2Squared);
  if (gProbe != nullptr) gProbe->squareRoots += 2;
  const Real nearBound = kc.ten * a + delta;
  g.lambda = kc.zero;
  if (!(r1 + r2 > nearBound)) {
    const Real wx = g.e1x - g.t1 * g.ux;
    const Real wy = g.e1y - g.t1 * g.uy;
    const Real wz = g.e1z - g.t1 * g.uz;
    const Real rhoSquared = wx * wx + wy * wy + wz * wz;
    ExactKernelLogTerm(g, r2Squared, rhoSquared, a, b, g.dirSign * g.t1, g.dirSign * t2);
  }
  return g;
}

void ExactKernelLogTerm(KernelGeometry& g, Real r2Squared, Real rhoSquared, Real a, Real b, Real u1,
                        Real u2) {
  const Constants& k = Consts();
  const Real bigB = Sqrt(rhoSquared + (a + b) * (a + b));
  const Real bigA = Sqrt(rhoSquared + (a - b) * (a - b));
  Real sum = 0;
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
  g.lambda = 0;
  g.b = bigB;
  if (bigB > k.zero) {
    g.lambda = sum / k.pi / bigB;
    g.twoLn2OverB = k.twoLn2 / bigB;
  }
  if (gProbe != nullptr) {
    gProbe->squareRoots += 2;
    gProbe->logarithms += logs;
    gProbe->arcTangents += arcs;
  }
}

Complex SteppedIntegral(const KernelGeometry& g) {
  const EllipticCoefficients& c = Elliptic();
  const Constants& k = Consts();
  Complex psi;
  const Real len = g.length;
  Real h = Sqrt(g.r1Squared + g.ab) / k.five;
  if (h > len) h = len;
  Real s = -h / k.two;
  if (gProbe != nullptr) ++gProbe->squareRoots;
  for (bool last = false; !last;) {
    // The look-ahead point estimates the distance, and so the width, of the
    // next sub-interval.
    const Real t = s + h;
    const Real dx = g.e1x - g.dirSign * t * g.ux;
    const Real dy = g.e1y - g.dirSign * t * g.uy;
    const Real dz = g.e1z - g.dirSign * t * g.uz;
    const Real hn = Sqrt(dx * dx + dy * dy + dz * dz + g.twoAb + g.aMinusBSquared) / k.five;
    const Real next = s + (h + hn) / k.two;
    // A width below the resolution of s (a radius some 1e-16 of the segment,
    // 1e-12 in the compact build) would leave s where it is for ever; such an
    // interval is closed like the last one.
    if (s + h / k.two + hn >= len || !(next > s)) {
      s = (s + h / k.two + len) / k.two;
      h = k.two * (len - s);
      last = true;
    } else {
      s = next;
      h = hn;
    }
    const Complex f = IntegrandAt(g, s, c, k);
    if (gProbe != nullptr) CountSample(g, s);
    psi.re = psi.re + h * f.re;
    psi.im = psi.im + h * f.im;
  }
  return psi;
}

Complex KernelIntegrand(const KernelGeometry& g, Real s) { return IntegrandAt(g, s, Elliptic(), Consts()); }

Complex KernelIntegral(const ProblemState& s, const KernelContext& k) {
  KernelGeometry g = PrepareKernel(s, k);
  if (gProbe != nullptr) {
    ++gProbe->integrals;
    if (g.lambda != Real(0)) ++gProbe->nearIntegrals;
    if (gProbe->record) gProbe->geometries.push_back(g);
  }
  Complex psi = SteppedIntegral(g);
  psi.re = psi.re + g.lambda;
  return psi;
}

}  // namespace kov
