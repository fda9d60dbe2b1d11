#pragma once
// What every dialogue and command works on: the one problem state, the
// solver's workspace for it, and the services of the platform, bundled so
// that each routine's signature shows what it touches and a test can build
// its own.

#include "model/problem_state.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "platform/progress.h"
#include "solver/solver.h"

namespace kov {

struct Context {
  ProblemState& state;
  Console& console;
  ProgressLine& progress;
  Graphics& graphics;
  Printer& printer;
  SolverWorkspace& workspace;
};

}  // namespace kov
