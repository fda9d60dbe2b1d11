#pragma once
// Geometries for the tests, set up as the geometry entry leaves them: wire
// ends, segments, radii and connection codes, then the derived pulses and
// points and the electrical constants (wavelength 1 m unless the frequency
// was changed before). Two forms, named for the codes they take: the stored
// codes of the problem state (-i grounded, i free, -c or +c joined to wire
// c), or the codes a person types (0 grounded, the wire's own number free,
// c joined to wire c).

#include <gtest/gtest.h>

#include <initializer_list>

#include "bench/bit_structures.h"

#include "model/environment.h"
#include "model/geometry.h"
#include "model/problem_state.h"

namespace kov::test {

inline constexpr double kPi = 3.14159265358979323846;
// Free-space wave impedance, ohms (mu0 c).
inline constexpr double kEta = 376.730313668;

using bench::SetEndsAndSegments;

using bench::WireWithStoredCodes;

// Replaces the geometry by `wires` over the environment `groundPlane`; fails
// the test when a wire is refused.
inline void SetStoredGeometry(ProblemState& s, std::initializer_list<WireWithStoredCodes> wires, int groundPlane = 1) {
  ASSERT_NO_THROW(bench::SetWires(s, wires, groundPlane));
}

struct WireWithTypedCodes {
  double x1, y1, z1, x2, y2, z2;
  int segments;
  int end1 = -1;  // typed connection codes; -1: free (the wire's own number)
  int end2 = -1;
};

// Replaces the geometry by `wires`, each of radius 1 mm, and derives it;
// groundPlane 2 when an end is grounded. Fails the test when a wire is refused.
inline void SetTypedGeometry(ProblemState& s, std::initializer_list<WireWithTypedCodes> wires) {
  s.wireCount = static_cast<int>(wires.size());
  s.groundPlane = 1;
  int i = 0;
  for (const WireWithTypedCodes& w : wires) {
    ++i;
    SetEndsAndSegments(s, i, w);
    s.wireRadius[i] = 0.001;
    s.wireEnd1Connection[i] = StoredConnectionCode(s, i, 1, w.end1 < 0 ? i : w.end1);
    s.wireEnd2Connection[i] = StoredConnectionCode(s, i, 2, w.end2 < 0 ? i : w.end2);
    if (w.end1 == 0 || w.end2 == 0) s.groundPlane = 2;
  }
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
}

// Every pulse carries `current`.
inline void SetUniformCurrent(ProblemState& s, Complex current) {
  for (int p = 1; p <= s.pulseCount; ++p) s.current[p] = current;
}

// A vertical wire of 10 mm (10 segments of 1 mm, 9 pulses) carrying 1 A on
// every pulse: a short dipole of effective length 9 mm at wavelength 1 m,
// normalised by its radiated power eta (k L)^2 |I|^2 / (12 pi), k = 2 pi,
// L = 0.009 m. Its pattern is 1.5 sin^2 theta.
inline void ShortDipole(ProblemState& s) {
  SetTypedGeometry(s, {{0, 0, -0.005, 0, 0, 0.005, 10}});
  ASSERT_EQ(s.pulseCount, 9);
  SetUniformCurrent(s, {1, 0});
  const double kl = 2 * kPi * 0.009;
  s.normalisingPower = kEta * kl * kl / (12 * kPi);
}

}  // namespace kov::test
