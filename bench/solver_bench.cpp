// Fill, factorisation, substitution and a far-field pattern of the two
// benchmark structures; the kernel integrand replayed alone, and the cost of
// each elementary function, from which the comparison script forms the
// share of the fill spent in the integrand and the bound set by the
// transcendental functions the algorithm must evaluate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_structures.h"
#include "platform/progress.h"
#include "results/far_field.h"
#include "results/source_data.h"
#include "solver/kernel.h"
#include "solver/solver.h"

namespace kov::bench {
namespace {

using Builder = void (*)(ProblemState&);

void CopyMatrix(const ProblemState& from, ProblemState& to) {
  for (int i = 1; i <= from.pulseCount; ++i) {
    const Complex* a = from.matrixRow.Row(i);
    Complex* b = to.matrixRow.Row(i);
    for (int j = 1; j <= from.pulseCount; ++j) b[j] = a[j];
  }
}

void Fill(benchmark::State& state, Builder build) {
  SolverWorkspace workspace;
  auto s = NewState();
  build(*s);
  SilentProgress progress;
  KernelProbe probe;
  FillOptions counted;
  counted.probe = &probe;
  FillImpedanceMatrix(*s, progress, workspace.fill, counted);
  for (auto _ : state) {
    FillImpedanceMatrix(*s, progress, workspace.fill);
    benchmark::DoNotOptimize(s->matrixRow.Row(1));
  }
  state.counters["pulses"] = s->pulseCount;
  state.counters["integrals"] = static_cast<double>(probe.integrals);
  state.counters["nearIntegrals"] = static_cast<double>(probe.nearIntegrals);
  state.counters["samples"] = static_cast<double>(probe.samples);
  state.counters["nearSamples"] = static_cast<double>(probe.nearSamples);
  state.counters["sqrt"] = static_cast<double>(probe.squareRoots);
  state.counters["div"] = static_cast<double>(probe.divisions);
  state.counters["sin"] = static_cast<double>(probe.sines);
  state.counters["cos"] = static_cast<double>(probe.cosines);
  state.counters["ln"] = static_cast<double>(probe.logarithms);
  state.counters["atan"] = static_cast<double>(probe.arcTangents);
}

void Factor(benchmark::State& state, Builder build) {
  SolverWorkspace workspace;
  auto filled = NewState();
  build(*filled);
  SilentProgress progress;
  FillImpedanceMatrix(*filled, progress, workspace.fill);
  auto s = NewState();
  build(*s);
  for (auto _ : state) {
    state.PauseTiming();
    CopyMatrix(*filled, *s);
    state.ResumeTiming();
    FactorMatrix(*s, progress, workspace.factor);
    benchmark::DoNotOptimize(s->factorStatus);
  }
}

void Solve(benchmark::State& state, Builder build) {
  SolverWorkspace workspace;
  auto s = NewState();
  build(*s);
  SilentProgress progress;
  FillImpedanceMatrix(*s, progress, workspace.fill);
  FactorMatrix(*s, progress, workspace.factor);
  for (auto _ : state) {
    MarkCurrentsStale(*s);
    benchmark::DoNotOptimize(SolveCurrents(*s, progress));
  }
}

void Analysis(benchmark::State& state, Builder build) {
  SolverWorkspace workspace;
  auto s = NewState();
  build(*s);
  SilentProgress progress;
  for (auto _ : state) {
    FillImpedanceMatrix(*s, progress, workspace.fill);
    FactorMatrix(*s, progress, workspace.factor);
    benchmark::DoNotOptimize(SolveCurrents(*s, progress));
  }
}

// The integrand samples of one fill, evaluated alone in the fill's order.
void Integrand(benchmark::State& state, Builder build) {
  SolverWorkspace workspace;
  auto s = NewState();
  build(*s);
  SilentProgress progress;
  KernelProbe probe;
  probe.record = true;
  FillOptions recorded;
  recorded.probe = &probe;
  FillImpedanceMatrix(*s, progress, workspace.fill, recorded);
  for (auto _ : state) {
    Real sum = 0;
    for (const KernelProbe::RecordedSample& sample : probe.sampleList) {
      const Complex f = KernelIntegrand(probe.geometries[static_cast<std::size_t>(sample.geometry)], sample.s);
      sum = sum + f.re;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["samples"] = static_cast<double>(probe.sampleList.size());
}

// zenithCount zenith angles from 0 degrees a degree apart x 36 azimuths.
void Pattern(benchmark::State& state, Builder build, int zenithCount) {
  PatternWorkspace pattern;
  SolverWorkspace workspace;
  auto s = NewState();
  build(*s);
  SilentProgress progress;
  FillImpedanceMatrix(*s, progress, workspace.fill);
  FactorMatrix(*s, progress, workspace.factor);
  SolveCurrents(*s, progress);
  s->normalisingPower = NormalisingPowerOf(*s);
  for (auto _ : state) {
    for (int a = 0; a < 36; ++a) {
      const AzimuthTrig trig = AzimuthTrigOf(Real(10 * a));
      for (int n = 1; n <= zenithCount; ++n) {
        const FarFieldValue v = FarFieldAt(*s, Real(n - 1), trig, n, pattern);
        benchmark::DoNotOptimize(v.vertical);
      }
    }
  }
  state.counters["directions"] = 36.0 * zenithCount;
  // The elementary functions of the pattern: a sine and cosine of the phase
  // of every pulse on every pass, and at most one sine of each wire's shape
  // factor a pass (none broadside to the wire).
  state.counters["sincos"] = 36.0 * zenithCount * s->pulseCount * s->groundPlane;
  state.counters["sin"] = 36.0 * zenithCount * s->wireCount * s->groundPlane;
}

// The cost of one elementary function of the build's real type, on arguments
// of the ranges the fill meets.
template <class F>
void Function(benchmark::State& state, F f, double low, double high) {
  std::vector<Real> args(4096);
  for (std::size_t i = 0; i < args.size(); ++i)
    args[i] = Real(low + (high - low) * static_cast<double>(i) / static_cast<double>(args.size()));
  for (auto _ : state) {
    for (const Real x : args) benchmark::DoNotOptimize(f(x));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(args.size())));
}

struct SqrtOf {
  Real operator()(Real x) const { return Sqrt(x); }
};
struct SinOf {
  Real operator()(Real x) const { return Sin(x); }
};
struct CosOf {
  Real operator()(Real x) const { return Cos(x); }
};
struct LnOf {
  Real operator()(Real x) const { return Ln(x); }
};
struct ArcTanOf {
  Real operator()(Real x) const { return ArcTan(x); }
};
// The sine and the cosine of one argument (one call of sincos).
struct SinCosOf {
  Real operator()(Real x) const { return Sin(x) + Cos(x); }
};
struct DivisionOf {
  Real operator()(Real x) const { return Real(1.2345) / x; }
};

BENCHMARK_CAPTURE(Fill, a_wire, StraightWire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fill, b_monopoles, GroundedMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fill, c_irregular, IrregularMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Factor, a_wire, StraightWire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Factor, b_monopoles, GroundedMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, a_wire, StraightWire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Solve, b_monopoles, GroundedMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Analysis, a_wire, StraightWire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Analysis, b_monopoles, GroundedMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Analysis, c_irregular, IrregularMonopoles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Integrand, a_wire, StraightWire)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Integrand, b_monopoles, GroundedMonopoles)->Unit(benchmark::kMillisecond);
// The whole circle (double build 361 x 36, compact build 181 x 36), and
// the upper half space 0-90 degrees, the directions NEC-2 computes over ground.
BENCHMARK_CAPTURE(Pattern, a_wire, StraightWire, kBuild.zenithLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pattern, b_monopoles, GroundedMonopoles, kBuild.zenithLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pattern, b_monopoles_upper, GroundedMonopoles, 91)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Function, sqrt, SqrtOf{}, 1e-6, 10.0);
BENCHMARK_CAPTURE(Function, sin, SinOf{}, 0.0, 30.0);
BENCHMARK_CAPTURE(Function, cos, CosOf{}, 0.0, 30.0);
BENCHMARK_CAPTURE(Function, ln, LnOf{}, 1e-6, 2.0);
BENCHMARK_CAPTURE(Function, atan, ArcTanOf{}, -50.0, 50.0);
BENCHMARK_CAPTURE(Function, sincos, SinCosOf{}, 0.0, 30.0);
BENCHMARK_CAPTURE(Function, div, DivisionOf{}, 1e-3, 10.0);

}  // namespace
}  // namespace kov::bench

BENCHMARK_MAIN();
