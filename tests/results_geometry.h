#pragma once
// Small geometries for the result tests: wires set by their ends, segments
// and typed connection codes, derived as the geometry entry derives them, at
// the default frequency (wavelength 1 m).

#include <gtest/gtest.h>

#include "model/environment.h"
#include "model/geometry.h"
#include "model/problem_state.h"

namespace kov::test {

struct WireSpec {
  double x1, y1, z1, x2, y2, z2;
  int segments;
  int end1 = -1;  // typed (user) connection codes; -1: free (the wire's own number)
  int end2 = -1;
};

// Replaces the geometry by `wires` and derives it; groundPlane 2 when an end
// is grounded. Fails the test when a wire is refused.
inline void SetGeometry(ProblemState& s, std::initializer_list<WireSpec> wires) {
  s.wireCount = static_cast<int>(wires.size());
  s.groundPlane = 1;
  int i = 0;
  for (const WireSpec& w : wires) {
    ++i;
    s.wireX1[i] = w.x1;
    s.wireY1[i] = w.y1;
    s.wireZ1[i] = w.z1;
    s.wireX2[i] = w.x2;
    s.wireY2[i] = w.y2;
    s.wireZ2[i] = w.z2;
    s.wireSegments[i] = w.segments;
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

}  // namespace kov::test
