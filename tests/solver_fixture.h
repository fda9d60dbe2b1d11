#pragma once
// The solve steps of the solver tests: the default problem, a full solve and
// the input impedance, on geometries of geometry_fixture.h.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <ios>

#include "fixture.h"
#include "geometry_fixture.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "solver/solver.h"

namespace kov::test {

// The bits of a real, so that two values compare equal only when they are
// the same number to the last digit (+0 and -0 included).
inline std::uint64_t Bits(const Real& r) { return std::bit_cast<std::uint64_t>(ToDouble(r)); }

// Success when both parts of `a` and `b` have the same bits.
inline ::testing::AssertionResult SameBits(const Complex& a, const Complex& b) {
  if (Bits(a.re) == Bits(b.re) && Bits(a.im) == Bits(b.im)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << ToDouble(a.re) << " " << ToDouble(a.im) << " against "
                                       << ToDouble(b.re) << " " << ToDouble(b.im);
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
  SolverWorkspace workspace;
  SilentProgress progress;
  FillOptions options;
  options.computeEveryElement = direct;
  FillImpedanceMatrix(s, progress, workspace.fill, options);
  FactorMatrix(s, progress, workspace.factor);
  return SolveCurrents(s, progress);
}

// One source of 1 V at pulse p, everything else 0 (a ground pulse's source
// counts twice over the perfect ground).
inline void OneVoltAt(ProblemState& s, int p) {
  for (int q = 1; q <= s.pulseCount; ++q) s.excitation[q] = Complex{};
  const Real f = GroundFactor(s, p);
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

// A ground of `kind` with the given relative permittivity and conductivity
// (S/m).
inline Ground SoilOf(GroundKind kind, double permittivity, double conductivity) {
  Ground g;
  g.kind = kind;
  g.permittivity = permittivity;
  g.conductivity = conductivity;
  return g;
}

}  // namespace kov::test
