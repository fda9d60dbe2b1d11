#pragma once
// Geometries for the solver tests, set up as the geometry entry leaves them:
// wire ends, segments, radii and stored connection codes, then the derived
// geometry and the electrical constants.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>

#include "bench/bit_structures.h"
#include "fixture.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "solver/solver.h"

namespace kov::test {

using bench::WireSpec;

// Replaces the problem's geometry; frequency 299.7924574 MHz (wavelength 1 m)
// unless changed before the call.
inline void SetGeometry(ProblemState& s, std::initializer_list<WireSpec> wires, int groundPlane = 1) {
  ASSERT_NO_THROW(bench::SetWires(s, wires, groundPlane));
}

// The default problem as the G command leaves it before the fill.
inline void DefaultProblem(ProblemState& s) {
  s.groundPlane = 1;
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
}

// Fill, factor and substitute with the present excitation; false when the
// solve was refused.
inline bool Solve(ProblemState& s, bool direct = false) {
  SilentProgress progress;
  FillOptions options;
  options.computeEveryElement = direct;
  FillImpedanceMatrix(s, progress, options);
  FactorMatrix(s, progress);
  return SolveCurrents(s, progress);
}

// One source of 1 V at pulse p, everything else 0.
inline void OneVoltAt(ProblemState& s, int p) {
  for (int q = 1; q <= s.pulseCount; ++q) s.excitation[q] = Complex{};
  const Real f = IsGroundPulse(s, p) ? Real(2) : Real(1);
  s.excitation[p] = Complex{f, 0};
  s.currentsSolved = false;
}

inline std::complex<double> ToStd(const Complex& c) { return {ToDouble(c.re), ToDouble(c.im)}; }

// The input impedance V / I at pulse p for a 1 V source there.
inline std::complex<double> InputImpedance(ProblemState& s, int p, bool direct = false) {
  OneVoltAt(s, p);
  EXPECT_TRUE(Solve(s, direct));
  return 1.0 / ToStd(s.current[p]);
}

}  // namespace kov::test
