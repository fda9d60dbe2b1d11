// Prints the default problem's first matrix row, its currents and its input
// impedance with every digit, so that the two builds can be compared.

#include <cstdio>

#include "bench_structures.h"
#include "platform/progress.h"
#include "solver/solver.h"

int main() {
  kov::SolverWorkspace workspace;
  using namespace kov;
  auto s = bench::NewState();
  s->groundPlane = 1;
  DeriveGeometry(*s);
  DeriveElectricalConstants(*s);
  bench::Drive(*s, 4);
  SilentProgress progress;
  FillImpedanceMatrix(*s, progress, workspace.fill);
  for (int j = 1; j <= s->pulseCount; ++j)
    std::printf("matrix %d %.17g %.17g\n", j, ToDouble(s->matrixRow(1, j).re), ToDouble(s->matrixRow(1, j).im));
  FactorMatrix(*s, progress, workspace.factor);
  if (!SolveCurrents(*s, progress)) return 1;
  for (int p = 1; p <= s->pulseCount; ++p)
    std::printf("current %d %.17g %.17g\n", p, ToDouble(s->current[p].re), ToDouble(s->current[p].im));
  const double re = ToDouble(s->current[4].re), im = ToDouble(s->current[4].im);
  const double d = re * re + im * im;
  std::printf("impedance 4 %.17g %.17g\n", re / d, -im / d);
  return 0;
}
