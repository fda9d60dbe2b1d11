// Writes, for every structure of bit_structures.h, the bits of the filled
// matrix, the factors and pivots, the currents, the normalising power and a
// pattern grid as hexadecimal, one value per line. Two builds of the solver
// (another -march, another optimisation level) must write the same text.

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "bit_structures.h"
#include "platform/progress.h"
#include "results/far_field.h"
#include "results/source_data.h"
#include "solver/solver.h"

namespace kov::bench {
namespace {

void Put(const char* what, int i, int j, Real r) {
  std::printf("%s %d %d %016" PRIx64 "\n", what, i, j, std::bit_cast<std::uint64_t>(ToDouble(r)));
}

void Put(const char* what, int i, int j, const Complex& c) {
  Put(what, i, j, c.re);
  Put(what, i, j, c.im);
}

void PutMatrix(const char* what, const ProblemState& s) {
  for (int i = 1; i <= s.pulseCount; ++i)
    for (int j = 1; j <= s.pulseCount; ++j) Put(what, i, j, s.matrixRow(i, j));
}

int Dump(const BitStructure& structure) {
  PatternWorkspace pattern;
  SolverWorkspace workspace;
  auto s = NewState();
  structure.build(*s);
  std::printf("structure %s pulses %d\n", structure.name, s->pulseCount);
  SilentProgress progress;
  FillImpedanceMatrix(*s, progress, workspace.fill);
  PutMatrix("matrix", *s);
  FactorMatrix(*s, progress, workspace.factor);
  std::printf("factorStatus %s\n", FactorisationFailed(*s) ? "singular" : "ok");
  PutMatrix("factor", *s);
  for (int i = 1; i <= s->pulseCount; ++i) std::printf("pivot %d %d\n", i, s->pivot[i]);
  if (!SolveCurrents(*s, progress)) {
    std::printf("currents refused\n");
    return 1;
  }
  for (int p = 1; p <= s->pulseCount; ++p) Put("current", p, 0, s->current[p]);
  s->normalisingPower = NormalisingPowerOf(*s);
  Put("power", 0, 0, s->normalisingPower);
  if (!PatternDefined(*s)) return 1;
  // Every 7.5 degrees in zenith over the whole circle, every 30 in azimuth.
  for (int a = 0; a < 12; ++a) {
    const AzimuthTrig trig = AzimuthTrigOf(Real(30 * a));
    for (int n = 1; n <= 49; ++n) {
      const FarFieldValue v = FarFieldAt(*s, Real(7.5 * (n - 1)), trig, n, pattern);
      Put("pattern", a, n, v.horizontal);
      Put("pattern", a, n, v.vertical);
      Put("patternDb", a, n, v.horizontalDb);
      Put("patternDb", a, n, v.verticalDb);
    }
  }
  return 0;
}

}  // namespace
}  // namespace kov::bench

int main() {
  int failed = 0;
  try {
    for (const kov::bench::BitStructure& structure : kov::bench::kBitStructures) failed |= kov::bench::Dump(structure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dump_bits: %s\n", e.what());
    return 2;
  }
  return failed;
}
