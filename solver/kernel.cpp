// The kernel integral from a KernelContext: the point indices are turned
// into points by the rules of the index convention, then the shared
// arithmetic of kernel_core.h runs.

#include "solver/kernel.h"

#include "solver/kernel_core.h"

namespace kov {
namespace kernel {

KernelProbe* gProbe = nullptr;

const Constants& Consts() {
  static const Constants constants;
  return constants;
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

}  // namespace kernel

using kernel::Consts;

const EllipticCoefficients& Elliptic() {
  static const EllipticCoefficients table{1.38629436, 0.09666344, 0.03590092, 0.03742563713, 0.01451196,
                                          0.5,        0.12498594, 0.06880249, 0.0332836,     0.00441787};
  return table;
}

void SetKernelProbe(KernelProbe* probe) { kernel::gProbe = probe; }

namespace {

Point3 IndexedPoint(const ProblemState& s, long index) { return GeometryPoint(s, static_cast<int>(index)); }

Point3 IndexedMidpoint(const ProblemState& s, long first, long second) {
  return kernel::Midpoint(IndexedPoint(s, first), IndexedPoint(s, second), Consts());
}

// Steps 1 and 2: the observation point, the interval and its direction.
void Locate(const ProblemState& s, const KernelContext& k, Point3& p, kernel::SourceInterval& v) {
  const kernel::Constants& kc = Consts();
  const int j = k.columnPulse;
  const int c1 = s.pulseWireMinus[j];
  const int c2 = s.pulseWirePlus[j];
  kernel::SetDirection(v, s, k.sourceWire, k.sourceHalf == 1 ? c1 : c2, c1 == -c2, k.imageSign,
                       k.sourceEndIndex - k.sourceStartIndex, kc);
  const Real o = k.observationIndex;
  if (Abs(o - Int(o + kc.pointOne)) > kc.pointTwo) {
    // Half-way: the midpoint of the two points either side; the interval's
    // ends are whole points.
    p = IndexedMidpoint(s, Trunc(o + kc.pointSix), Trunc(o - kc.pointFour));
    v.s1 = IndexedPoint(s, Round(k.sourceStartIndex));
    v.s2 = IndexedPoint(s, Round(k.sourceEndIndex));
  } else {
    p = IndexedPoint(s, Round(o));
    v.s1 = IndexedMidpoint(s, Trunc(k.sourceStartIndex + kc.pointSix), Trunc(k.sourceStartIndex + kc.pointOne));
    v.s2 = IndexedMidpoint(s, Trunc(k.sourceEndIndex + kc.pointSix), Trunc(k.sourceEndIndex + kc.pointOne));
  }
  // On the image pass the source is mirrored in z = 0; the observation point never is.
  v.s1.z = v.s1.z * k.imageSign;
  v.s2.z = v.s2.z * k.imageSign;
}

}  // namespace

KernelGeometry PrepareKernel(const ProblemState& s, const KernelContext& k) {
  Point3 p;
  kernel::SourceInterval v;
  Locate(s, k, p, v);
  return kernel::MakeGeometry(p, v, k.observationRadius, s.waveNumber, Consts());
}

void ExactKernelLogTerm(KernelGeometry& g, Real r2Squared, Real rhoSquared, Real a, Real b, Real u1,
                        Real u2) {
  const kernel::Constants& k = Consts();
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
  if (kernel::gProbe != nullptr) {
    kernel::gProbe->squareRoots += 2;
    kernel::gProbe->logarithms += logs;
    kernel::gProbe->arcTangents += arcs;
  }
}

Complex SteppedIntegral(const KernelGeometry& g) { return kernel::Stepped(g, Elliptic(), Consts()); }

Complex KernelIntegrand(const KernelGeometry& g, Real s) { return kernel::Integrand(g, s, Elliptic(), Consts()); }

Complex KernelIntegral(const ProblemState& s, const KernelContext& k) {
  Point3 p;
  kernel::SourceInterval v;
  Locate(s, k, p, v);
  return kernel::Integral(p, v, k.observationRadius, s.waveNumber, Elliptic(), Consts());
}

}  // namespace kov
