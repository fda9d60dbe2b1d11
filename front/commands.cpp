#include "front/commands.h"

#include <cmath>
#include <string>

#include "front/prompts.h"
#include "results/source_data.h"
#include "solver/solver.h"

namespace kov {
namespace {

constexpr const char* kNoPulses = "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE.";
constexpr const char* kSingular = "MATRIX IS SINGULAR - NO CURRENTS.";
constexpr const char* kNoCurrents = " - NO CURRENTS.";

// True when every current of the solution is a number: the coprocessor build
// carries an overflow on as infinities and NaN instead of stopping.
bool CurrentsFinite(const ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    if (!std::isfinite(ToDouble(s.current[p].re)) || !std::isfinite(ToDouble(s.current[p].im))) return false;
  }
  return true;
}

// A problem whose numbers leave the real type (a huge load, a radius so small
// that its square vanishes, a wire far longer than its radius allows) has no
// solution to show: the matrix and the currents are both marked invalid so
// that nothing half computed is taken for a result.
void NoSolution(Context& ctx, const std::string& what) {
  ctx.state.matrixFactored = false;
  ctx.state.currentsSolved = false;
  ShowMessage(ctx.console, 24, what + kNoCurrents);
}

}  // namespace

bool FillAndFactor(Context& ctx) {
  ProblemState& s = ctx.state;
  if (s.pulseCount < 1) {
    ShowMessage(ctx.console, 24, kNoPulses);
    return false;
  }
  try {
    FillImpedanceMatrix(s, ctx.progress);
    FactorMatrix(s, ctx.progress);
  } catch (const RealOverflowError& e) {
    NoSolution(ctx, e.what());
    return false;
  }
  if (FactorisationFailed(s)) {
    // A wire without radius leaves the matrix cleared; say which one.
    const int bare = FirstWireWithoutRadius(s);
    ShowMessage(ctx.console, 24,
                bare > 0 ? "WIRE " + std::to_string(bare) + " HAS NO RADIUS - NO CURRENTS." : kSingular);
    return false;
  }
  return true;
}

bool EnsureCurrents(Context& ctx) {
  ProblemState& s = ctx.state;
  if (s.currentsSolved) return true;
  if (!s.matrixFactored) {
    if (!FillAndFactor(ctx)) return false;
  } else if (s.pulseCount < 1) {
    ShowMessage(ctx.console, 24, kNoPulses);
    return false;
  } else if (FactorisationFailed(s)) {
    ShowMessage(ctx.console, 24, kSingular);
    return false;
  }
  try {
    if (!SolveCurrents(s, ctx.progress)) {
      ShowMessage(ctx.console, 24, kSingular);
      return false;
    }
    if (!CurrentsFinite(s)) {
      NoSolution(ctx, "FLOATING POINT OVERFLOW");
      return false;
    }
    s.normalisingPower = NormalisingPowerOf(s);
  } catch (const RealOverflowError& e) {
    NoSolution(ctx, e.what());
    return false;
  }
  return true;
}

}  // namespace kov
