#include "solver/solve.h"

#include <cmath>
#include <utility>

#include "platform/complex.h"
#include "results/source_data.h"
#include "solver/excitation.h"
#include "solver/networks.h"
#include "solver/solver.h"

namespace kov {
namespace {

SolveFinding Finding(SolveOutcome outcome, int wire = 0, std::string overflow = {}) {
  return {outcome, wire, std::move(overflow), {}};
}

// True when every current of the solution is a number: the double build
// carries an overflow on as infinities and NaN instead of stopping.
bool CurrentsFinite(const ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    if (!std::isfinite(ToDouble(s.current[p].re)) || !std::isfinite(ToDouble(s.current[p].im))) return false;
  }
  return true;
}

// True when every quantity shown from the solution is a number: each
// current's magnitude (its squares overflow before the current does), and the
// source data's voltages, currents, impedances and powers. The compact
// build's arithmetic stops at the first that leaves its type instead.
bool ResultsFinite(const ProblemState& s, const SourceData& data) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    if (!FiniteReal(ComplexMagnitude(s.current[p]))) return false;
  }
  auto finite = [](const Complex& z) { return FiniteReal(z.re) && FiniteReal(z.im); };
  for (const SourceDataLine& line : data.lines) {
    if (!finite(line.voltage) || !finite(line.current)) return false;
    if (!line.zeroCurrent && !finite(line.impedance)) return false;
  }
  return FiniteReal(data.totalPower) && FiniteReal(data.normalisingPower);
}

// A problem whose numbers leave the real type (a huge load, a radius so small
// that its square vanishes, a wire far longer than its radius allows) has no
// solution to show: the matrix and the currents are both marked invalid so
// that nothing half computed is taken for a result.
SolveFinding NoSolution(ProblemState& s, const char* what) {
  MarkSolutionStale(s);
  return Finding(SolveOutcome::kOverflow, 0, what);
}

}  // namespace

std::string FindingText(const SolveFinding& finding) {
  switch (finding.outcome) {
    case SolveOutcome::kSolved: return {};
    case SolveOutcome::kNoPulses: return "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE.";
    case SolveOutcome::kWireWithoutRadius:
      return "WIRE " + std::to_string(finding.wire) + " HAS NO RADIUS - NO CURRENTS.";
    case SolveOutcome::kSingular: return "MATRIX IS SINGULAR - NO CURRENTS.";
    case SolveOutcome::kOverflow: return finding.overflow + " - NO CURRENTS.";
    case SolveOutcome::kNetwork: return finding.network;
  }
  return {};
}

SolveFinding FillAndFactor(ProblemState& s, ProgressLine& progress, SolverWorkspace& workspace) {
  if (s.pulseCount < 1) return Finding(SolveOutcome::kNoPulses);
  try {
    FillOptions fill;
    fill.crew = workspace.crew;
    const int bare = FillImpedanceMatrix(s, progress, workspace.fill, fill);
    if (bare != 0) {
      MarkSolutionStale(s);
      return Finding(SolveOutcome::kWireWithoutRadius, bare);
    }
    FactorMatrix(s, progress, workspace.factor, workspace.crew);
  } catch (const RealOverflowError& e) {
    return NoSolution(s, e.what());
  }
  if (FactorisationFailed(s)) return Finding(SolveOutcome::kSingular);
  return {};
}

SolveFinding SolveProblem(ProblemState& s, ProgressLine& progress, SolverWorkspace& workspace,
                          const SolveOptions& options) {
  if (options.excitation == ExcitationSource::kFromSources) {
    MarkCurrentsStale(s);
    try {
      BuildExcitation(s);
    } catch (const RealOverflowError& e) {
      return NoSolution(s, e.what());
    }
  }
  if (s.currentsSolved) return {};
  if (!s.matrixFactored) {
    const SolveFinding factored = FillAndFactor(s, progress, workspace);
    if (!factored.Solved()) return factored;
  } else if (s.pulseCount < 1) {
    return Finding(SolveOutcome::kNoPulses);
  }
  try {
    s.networkPorts.clear();
    if (s.networks.empty()) {
      if (!SolveCurrents(s, progress)) return Finding(SolveOutcome::kSingular);
    } else {
      NetworkSolution solution = SolveNetworks(s, s.networks, progress);
      if (solution.outcome == NetworkOutcome::kStructureSingular) return Finding(SolveOutcome::kSingular);
      if (!solution.Solved()) {
        SolveFinding finding = Finding(SolveOutcome::kNetwork);
        finding.network = NetworkFindingText(solution);
        return finding;
      }
      s.networkPorts = std::move(solution.ports);
    }
    if (!CurrentsFinite(s)) return NoSolution(s, kRealOverflowText);
    if (!ResultsFinite(s, TakeSourceData(s))) return NoSolution(s, kRealOverflowText);
  } catch (const RealOverflowError& e) {
    return NoSolution(s, e.what());
  }
  return {};
}

long long MatrixBytes(int pulses) {
  const long long n = pulses > 0 ? pulses : 0;
  return n * ((n + 1 + 3) / 4 * 4) * 16;  // rows as ImpedanceMatrix::Reserve lays them out
}

long long SolveMemoryBytes(int pulses, int threads) {
  const long long n = pulses > 0 ? pulses : 0;
  const long long t = threads > 0 ? threads : 1;
  const long long matrix = MatrixBytes(pulses);
  // The factorisation's packed multipliers and pivot rows (two panels of 128
  // columns) and its leaf; the fill's columns, and for each thread its row's
  // integrals and its table; the per-pulse tables of the state and of the
  // results; and 8 MB of stack a thread.
  const long long factor = 2 * n * 128 * 16 + 16 * n * 8 * 3;
  const long long fill = n * 600 + t * (n * 12 * 80 + (4 << 20));
  const long long tables = n * 1024;
  return matrix + factor + fill + tables + t * (8LL << 20);
}

}  // namespace kov
