#include "front/commands.h"

#include <string>

#include "front/prompts.h"
#include "results/source_data.h"
#include "solver/solver.h"

namespace kov {
namespace {

constexpr const char* kNoPulses = "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE.";
constexpr const char* kSingular = "MATRIX IS SINGULAR - NO CURRENTS.";

}  // namespace

bool FillAndFactor(Context& ctx) {
  ProblemState& s = ctx.state;
  if (s.pulseCount < 1) {
    ShowMessage(ctx.console, 24, kNoPulses);
    return false;
  }
  FillImpedanceMatrix(s, ctx.progress);
  FactorMatrix(s, ctx.progress);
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
  if (!SolveCurrents(s, ctx.progress)) {
    ShowMessage(ctx.console, 24, kSingular);
    return false;
  }
  s.normalisingPower = NormalisingPowerOf(s);
  return true;
}

}  // namespace kov
