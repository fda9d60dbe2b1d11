#pragma once
// The solve as one step that any program can call: from the problem state to
// the pulse currents and the normalising power, with what happened returned
// as data. Nothing here touches a console; the interactive commands and the
// report turn a finding into the message of FindingText, a program without a
// screen into words of its own. Each ProblemState is solved on its own, with
// a SolverWorkspace of its caller's, so separate states may be solved on
// separate threads, each with its own workspace.

#include <string>

#include "model/problem_state.h"
#include "platform/progress.h"
#include "solver/solver.h"

namespace kov {

enum class SolveOutcome {
  kSolved,             // current and normalisingPower hold the solution
  kNoPulses,           // the geometry has no pulse: nothing to solve
  kWireWithoutRadius,  // `wire` carries a pulse and has no positive radius
  kSingular,           // the factorisation met an exactly zero pivot
  kOverflow,           // a number left the real type; `overflow` says how
  kNetwork,            // the networks have no solution at this frequency; `network` says why
};

struct SolveFinding {
  SolveOutcome outcome = SolveOutcome::kSolved;
  int wire = 0;          // kWireWithoutRadius: the first such wire
  std::string overflow;  // kOverflow: the run-time error's text
  std::string network;   // kNetwork: the network solve's finding
  bool Solved() const { return outcome == SolveOutcome::kSolved; }
};

// The interactive program's message for a finding other than kSolved, the
// same at every command that solves and in the report.
std::string FindingText(const SolveFinding& finding);

// Fills and factors the matrix of the present problem, loads included. A
// wire without radius leaves the matrix unfactored (so the next solve finds
// the same wire again); an overflow leaves both the matrix and the currents
// invalid. kSolved here means factored.
SolveFinding FillAndFactor(ProblemState& s, ProgressLine& progress, SolverWorkspace& workspace);

// Where the right-hand side of the solve comes from.
enum class ExcitationSource {
  kAsDefined,    // `excitation` as the excitation dialogue (or the caller) left it
  kFromSources,  // built first from the sources or the plane wave of the state
};

struct SolveOptions {
  ExcitationSource excitation = ExcitationSource::kAsDefined;
};

// Makes `current` valid for the present problem: the excitation built when
// asked, fill and factor when the matrix is not factored, the substitution
// when the currents are not solved (through the networks' solve when the
// problem has networks, which also sets networkPorts), and then
// normalisingPower for the new currents. Currents already solved are kept as
// they are.
SolveFinding SolveProblem(ProblemState& s, ProgressLine& progress, SolverWorkspace& workspace,
                          const SolveOptions& options = {});

// The memory one solve of `pulses` pulses takes on `threads` threads, bytes:
// the impedance matrix (16 bytes an element) and, as measured, the fill's and
// the factorisation's work space, the tables and the threads' stacks (the
// program's own code and data not counted).
long long SolveMemoryBytes(int pulses, int threads);
// The impedance matrix's part of it.
long long MatrixBytes(int pulses);

}  // namespace kov
