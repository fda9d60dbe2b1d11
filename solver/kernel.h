#pragma once
// The kernel integral of the moment method: the integral of e^(-jkR) / R over
// one straight source interval (half a segment or a whole segment of a wire,
// or its mirror image in the ground plane) seen from one observation point.
// Far from the source the thin-wire (reduced) kernel is used; close to it the
// real part uses the exact kernel, whose logarithmic singularity is subtracted
// from the integrand and added back in closed form. The matrix fill is the
// only caller; the pieces are visible here for the tests and the benchmarks.

#include <limits>
#include <vector>

#include "model/problem_state.h"

namespace kov {

// What the matrix fill prepares before each call. Point indices refer to the
// geometry points: a whole number n names point n, n + 1/2 the midpoint of
// points n and n + 1.
struct KernelContext {
  Real observationIndex{};
  Real sourceStartIndex{};
  Real sourceEndIndex{};  // end - start is 1/2 or 1
  int columnPulse = 0;    // the column pulse J whose half or segment is the source
  int sourceHalf = 1;     // 1: pulseWireMinus[J] governs the interval, 2: pulseWirePlus[J]
  int sourceWire = 0;     // magnitude of that code
  Real observationRadius{};
  Real imageSign = 1;  // +1 direct pass, -1 image pass (source mirrored in z = 0)
};

// The geometry that one call shares between its closed-form term, its
// stepped integral and every integrand sample.
struct KernelGeometry {
  Real e1x{}, e1y{}, e1z{};  // observation point minus interval start
  Real ux{}, uy{}, uz{};     // effective direction of the interval
  Real dirSign{};            // SignOf of the governing wire code
  Real r1Squared{};          // |e1|^2
  Real t1{};                 // u . e1
  Real ab{};                 // a x b
  Real twoAb{};              // 2 x ab
  Real aMinusBSquared{};     // (a - b)^2
  Real aPlusBSquared{};      // (a + b)^2
  Real length{};             // L, the length of the interval
  Real waveNumber{};
  Real b{};            // B = sqrt(rho^2 + (a + b)^2); set in the near zone only
  Real twoLn2OverB{};  // 2 ln 2 / B; near zone only
  Real lambda{};       // the closed-form term; 0 = reduced kernel throughout
  Real divisor{5};     // the widths of the stepped rule: the distance / divisor
  // The bounds of the widths (see kernel_core.h): a first root or look-ahead
  // root above widthBound, or whose square is above widthSquares, makes its
  // step the last. Infinite: every width computed.
  double widthBound = std::numeric_limits<double>::infinity();
  double widthSquares = std::numeric_limits<double>::infinity();
};

// The ten coefficients of the polynomial approximation of the complete
// elliptic integral K(m) in powers of m1 = 1 - m (Abramowitz and Stegun
// 17.3.34), as this program stores them: most shortened to eight decimals,
// a3 not. K ~ sum a_i m1^i - ln(m1) sum b_i m1^i.
struct EllipticCoefficients {
  Real a0, a1, a2, a3, a4, b0, b1, b2, b3, b4;
};
const EllipticCoefficients& Elliptic();

// Counts of the kernel work of the calls it is handed to, for the
// benchmarks: integrals, samples, and every square root, division (by
// anything but 2, which the compiler makes a product), sine, cosine,
// logarithm and arctangent evaluated. When `record` is set every integrand
// sample is recorded with its geometry (an index into `geometries`), so its
// cost can be timed alone. The program passes none: its kernel counts
// nothing.
struct KernelProbe {
  long integrals = 0, nearIntegrals = 0, samples = 0, nearSamples = 0;
  long squareRoots = 0, divisions = 0, sines = 0, cosines = 0, logarithms = 0, arcTangents = 0;
  struct RecordedSample {
    int geometry;
    Real s;
  };
  bool record = false;
  std::vector<KernelGeometry> geometries;
  std::vector<RecordedSample> sampleList;

  // What the kernel arithmetic reports as it goes.
  void Roots(long n) { squareRoots += n; }
  void Divisions(long n) { divisions += n; }
  // B and A; a quotient in each logarithm and arctangent, lambda's two and
  // 2 ln 2 / B.
  void NearTerm(long logs, long arcs) {
    squareRoots += 2;
    logarithms += logs;
    arcTangents += arcs;
    divisions += logs + arcs + 3;
  }
  void Integral(const KernelGeometry& g);
  void Sample(const KernelGeometry& g, Real s);
};

// Whether the segments of wire w are short enough at the wave number that
// the finer rule (ProblemState::finerRuleAtShortSegments) changes their
// integrals.
bool SegmentsShortForTheRule(const ProblemState& s, int w, Real waveNumber);

// The whole kernel integral for one call; `probe`, when given, counts its work.
Complex KernelIntegral(const ProblemState& s, const KernelContext& k, KernelProbe* probe = nullptr);

// The geometry of one call (its points, direction, sizes and closed-form
// term) and its integrand at the point s of the interval.
KernelGeometry PrepareKernel(const ProblemState& s, const KernelContext& k);
Complex KernelIntegrand(const KernelGeometry& g, Real s);

}  // namespace kov
