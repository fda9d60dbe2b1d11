#pragma once
// A whole program context for the tests: the default problem in a state of
// its own, the scripted console, a silent progress line, headless graphics
// and a printer that keeps what it was given.

#include <memory>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/scripted_console.h"

namespace kov::test {

class RecordingPrinter : public Printer {
 public:
  std::string Print(std::string_view document) override {
    jobs.emplace_back(document);
    return failWith;
  }
  std::vector<std::string> jobs;
  std::string failWith;  // non-empty: every job fails with this message
};

struct TestContext {
  TestContext() { InitialiseProblem(*state, kBuild.compact ? kBuild.fixedMaxPulses : 160); }
  std::unique_ptr<ProblemState> state = std::make_unique<ProblemState>();
  ScriptedConsole console;
  SilentProgress progress;
  Graphics graphics{console};
  RecordingPrinter printer;
  Context ctx{*state, console, progress, graphics, printer};
  ProblemState& s() { return *state; }
};

// Relative tolerance for a value computed in the build's real type.
inline double RealTolerance(double ulps = 64) {
  return ulps * static_cast<double>(std::numeric_limits<Real>::epsilon());
}

}  // namespace kov::test
