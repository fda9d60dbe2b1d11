#pragma once
// The structures of the benchmarks, shared with the comparison script's
// NEC-2 decks (which it writes from the same numbers): (a) one straight wire
// in free space, (b) five grounded vertical monopoles in a row, where the
// reuse shortcuts apply only inside each monopole. 160 pulses each in the
// double build; the compact build holds 50 pulses, so it runs the same
// shapes with 50 (same segment length for (a), 10 segments a monopole).

#include <memory>

#include "model/environment.h"
#include "model/geometry.h"
#include "model/problem_state.h"

namespace kov::bench {

inline constexpr int kPulses = MaxPulses(160);
inline constexpr double kWireSegment = 4.0 / 161;  // (a): 161 segments on 4 m in the double build
inline constexpr int kMonopoles = 5;
inline constexpr int kMonopoleSegments = kPulses / kMonopoles;
inline constexpr double kMonopoleHeight = 0.25;
inline constexpr double kMonopoleSpacing = 0.25;
inline constexpr double kMonopoleRadius = 0.0005;

inline std::unique_ptr<ProblemState> NewState() {
  auto s = std::make_unique<ProblemState>();
  InitialiseProblem(*s, MaxPulses(160));
  return s;
}

inline void Drive(ProblemState& s, int p) {
  for (int q = 1; q <= s.pulseCount; ++q) s.excitation[q] = Complex{};
  s.excitation[p] = Complex{IsGroundPulse(s, p) ? Real(2) : Real(1), 0};
  s.sourceKind = 'A';
  s.sourceCount = 1;
  s.sourcePulse[1] = p;
  s.sourceMagnitude[1] = 1;
  s.sourcePhase[1] = 0;
  MarkCurrentsStale(s);
}

// (a): driven at its centre pulse.
inline void StraightWire(ProblemState& s) {
  const int segments = kPulses + 1;
  s.wireCount = 1;
  s.wireZ2[1] = segments * kWireSegment;
  s.wireSegments[1] = segments;
  s.wireRadius[1] = 0.001;
  s.wireEnd1Connection[1] = 1;
  s.wireEnd2Connection[1] = 1;
  s.groundPlane = 1;
  DeriveGeometry(s);
  DeriveElectricalConstants(s);
  Drive(s, (kPulses + 1) / 2);
}

// kMonopoles grounded monopoles of `height` in a row along x, monopole i at
// x(i), driven at the ground pulse of the middle one.
template <class Place>
inline void MonopoleRow(ProblemState& s, Place x, double height) {
  s.wireCount = kMonopoles;
  for (int i = 1; i <= kMonopoles; ++i) {
    s.wireX1[i] = s.wireX2[i] = x(i);
    s.wireY1[i] = s.wireY2[i] = 0;
    s.wireZ1[i] = 0;
    s.wireZ2[i] = height;
    s.wireSegments[i] = kMonopoleSegments;
    s.wireRadius[i] = kMonopoleRadius;
    s.wireEnd1Connection[i] = -i;  // grounded
    s.wireEnd2Connection[i] = i;   // free
  }
  s.groundPlane = 2;
  DeriveGeometry(s);
  DeriveElectricalConstants(s);
  Drive(s, 2 * kMonopoleSegments + 1);
}

// (b): equal monopoles at equal spacing.
inline void GroundedMonopoles(ProblemState& s) {
  MonopoleRow(
      s, [](int i) { return kMonopoleSpacing * (i - 1); }, kMonopoleHeight);
}

// (c), ours only: (b) with a spacing and a height that binary fractions do
// not hold, so that few displacements between the monopoles repeat bit for
// bit and the fill integrates (nearly) every pair anew; the general case
// beside (b)'s exact one.
inline void IrregularMonopoles(ProblemState& s) {
  MonopoleRow(
      s, [](int i) { return 0.2131 * (i - 1) + 0.0017 * (i % 2); }, 0.2471);
}

}  // namespace kov::bench
