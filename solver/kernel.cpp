// The kernel integral from a KernelContext: the point indices are turned
// into points by the rules of the index convention, then the shared
// arithmetic of kernel_core.h runs.

#include "solver/kernel.h"

#include "solver/kernel_core.h"

namespace kov {
namespace kernel {

const Constants& Consts() {
  static const Constants constants;
  return constants;
}

}  // namespace kernel

using kernel::Consts;

void KernelProbe::Integral(const KernelGeometry& g) {
  ++integrals;
  if (g.lambda != Real(0)) ++nearIntegrals;
  if (record) geometries.push_back(g);
}

void KernelProbe::Sample(const KernelGeometry& g, Real s) {
  ++samples;
  ++squareRoots;  // R (the look-ahead's root is counted where it is taken)
  ++sines;
  if (g.lambda == Real(0)) {
    ++cosines;
    divisions += 2;  // sin / R, cos / R
  } else {
    ++nearSamples;
    ++squareRoots;   // R+
    ++logarithms;    // counted also where the m1 = 0 limit replaces it
    ++sines;         // sin(x / 2)
    divisions += 6;  // sin / R, m1, q, K', / pi, sin^2 / R
  }
  if (record) sampleList.push_back({static_cast<int>(geometries.size()) - 1, s});
}

const EllipticCoefficients& Elliptic() {
  static const EllipticCoefficients table{1.38629436, 0.09666344, 0.03590092, 0.03742563713, 0.01451196,
                                          0.5,        0.12498594, 0.06880249, 0.0332836,     0.00441787};
  return table;
}

namespace {

Point3 IndexedPoint(const ProblemState& s, long index) { return GeometryPoint(s, static_cast<int>(index)); }

Point3 IndexedMidpoint(const ProblemState& s, long first, long second) {
  return kernel::Midpoint(IndexedPoint(s, first), IndexedPoint(s, second), Consts());
}

// The observation point, the interval and its direction, from the point
// indices of the call.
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
  kernel::NoProbe none;
  return kernel::MakeGeometry(p, v, k.observationRadius, s.waveNumber, Consts(), none);
}

Complex KernelIntegrand(const KernelGeometry& g, Real s) { return kernel::Integrand(g, s, Elliptic(), Consts()); }

bool SegmentsShortForTheRule(const ProblemState& s, int w, Real waveNumber) {
  return kernel::ShortSegmentDivisor(true, waveNumber, s.wireSegmentLength[w], Consts()) != Consts().five;
}

Complex KernelIntegral(const ProblemState& s, const KernelContext& k, KernelProbe* probe) {
  Point3 p;
  kernel::SourceInterval v;
  Locate(s, k, p, v);
  if (probe != nullptr) {
    return kernel::Integral(p, v, k.observationRadius, s.waveNumber, Elliptic(), Consts(), *probe);
  }
  kernel::NoProbe none;
  return kernel::Integral(p, v, k.observationRadius, s.waveNumber, Elliptic(), Consts(), none);
}

}  // namespace kov
