#pragma once
// The engine as the batch program uses it: a data file read into a problem
// as the geometry command would take it with every default accepted, and one
// solve of a copy of that problem at one frequency, with the results the
// tables and plots need.

#include <functional>
#include <memory>
#include <string>

#include "batch/options.h"
#include "batch/point.h"
#include "files/nec/deck.h"
#include "model/problem_state.h"
#include "platform/work_crew.h"
#include "solver/solver.h"

namespace kov::batch {

// Reads the data file at `path` into `s` (a state fresh from
// InitialiseProblem) and derives its geometry. Returns an empty text, or the
// fault as "PATH:LINE: what" (or "PATH: what" when no line is to blame).
std::string ReadProblem(const std::string& path, ProblemState& s);
// Reads the NEC-2 card deck at `path` into `s` the same way, and what the
// data file cannot hold (its name, FR sweep, RP ranges, loads of L and C,
// and the import's notes) into `deck`.
std::string ReadDeckProblem(const std::string& path, const NecImportOptions& options, ProblemState& s, NecDeck& deck);

// The pattern angles of a run: --pattern over the problem's own values.
void ApplyPattern(const PatternOption& option, ProblemState& s);

// What a text run writes for a solved point.
enum class TextPart { kNone, kReport, kSource, kCurrents, kPattern };

struct PointRequest {
  bool currents = false;
  bool pattern = false;
  bool profile = false;
  TextPart text = TextPart::kNone;
  std::string dataName;  // the report's DATA NAME
  // The loads of a deck, whose inductances and capacitances are taken at
  // each point's frequency; empty for a data file, whose loads are fixed.
  std::vector<NecLoad> deckLoads;
};

// What one thread of a run solves in, kept from point to point: the state
// each point copies the problem into, the solver's workspace, and the crew of
// threads that shares its fill, factorisation and pattern (none: the worker's
// thread alone).
struct Worker {
  std::unique_ptr<ProblemState> state = std::make_unique<ProblemState>();
  SolverWorkspace workspace;
  std::unique_ptr<WorkCrew> crew;
  int threads = 1;
  // A crew of `count` threads (1: none).
  void SetThreads(int count);
};

// How a run shares out its cores: `workers` points solved at a time, worker
// w on threads[w] of them, so that neither many small points nor one large
// one leaves a core idle, and as many at a time as the memory holds.
struct RunShape {
  int workers = 0;           // 0: not even one solve fits in the memory
  std::vector<int> threads;  // of each worker
  long long bytes = 0;       // the memory of the solves at a time (of one, when none fits)
};
RunShape ShapeOfRun(int pulses, std::size_t points, int cores, long long available);

// Solves the worker's state, first made a copy of `base`, at `frequencyMHz`
// and gathers what `request` asks for. A failure comes back as the point's
// error, in the interactive program's words.
// The solve's steps are told on `progress` (none: nothing is told).
PointResult SolvePoint(const ProblemState& base, Worker& worker, double frequencyMHz, const PointRequest& request,
                       ProgressLine* progress = nullptr);

// The pattern of the solved state `solved` into `r`, cut after cut, the cuts
// shared among `threads` threads (they only read the state); fewer cuts than
// threads share each cut's directions among the crew's threads instead, when
// a crew is given. tick(done) counts the cuts finished.
void AddPattern(const ProblemState& solved, PointResult& r, int threads,
                const std::function<void(std::size_t)>& tick = {}, WorkCrew* crew = nullptr);

}  // namespace kov::batch
