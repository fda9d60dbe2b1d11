#pragma once
// The engine as the batch program uses it: a data file read into a problem
// as the geometry command would take it with every default accepted, and one
// solve of a copy of that problem at one frequency, with the results the
// tables and plots need.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "batch/point.h"
#include "files/nec/deck.h"
#include "model/problem_state.h"
#include "platform/work_crew.h"
#include "results/pattern.h"
#include "solver/solver.h"

namespace kov::batch {

// Reads the data file at `path` into `s` (a state fresh from
// InitialiseProblem) and derives its geometry. Returns an empty text, or the
// fault as "PATH:LINE: what" (or "PATH: what" when no line is to blame).
std::string ReadProblem(const std::string& path, ProblemState& s);
// A deck's text as the deck reader takes it: a UTF-8 byte-order mark at its
// start left out, and a CR not followed by LF (the line end of old Macs)
// read as a line end.
std::string DeckLines(std::string text);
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

// A pattern of more rows than this (zenith count x azimuth count) is not held
// in a PointResult: the point keeps its solved problem instead, and the
// pattern is made cut by cut as it is written (StreamPattern,
// StreamPointText), so that memory does not grow with the rows.
inline constexpr std::size_t kHeldPatternRows = std::size_t{1} << 16;
std::size_t PatternRows(const ProblemState& s);
// About the bytes a solved point of `s` holds for `request` (its rows and
// its text), for the number of points a run may hold at once.
std::size_t PointBytes(const ProblemState& s, const PointRequest& request);

// Shown in the pattern rows of a point whose normalising power is negative
// (a load of negative resistance gives out more than the sources put in):
// every pattern value divides by it, and none is then a field in dB.
inline constexpr std::string_view kNegativePowerWarning = "PATTERN UNDEFINED - THE NORMALISING POWER IS NEGATIVE";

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
// and gathers what `request` asks for, with the point's warnings. A failure
// comes back as the point's error, in the interactive program's words.
// The solve's steps are told on `progress` (none: nothing is told).
PointResult SolvePoint(const ProblemState& base, Worker& worker, double frequencyMHz, const PointRequest& request,
                       ProgressLine* progress = nullptr);

// The pattern of the solved state `solved` into `r` (held, with its
// warning), cut after cut, the cuts shared among `threads` threads (they
// only read the state); fewer cuts than threads share each cut's directions
// among the crew's threads instead, when a crew is given. tick(done) counts
// the cuts finished.
void AddPattern(const ProblemState& solved, PointResult& r, int threads,
                const std::function<void(std::size_t)>& tick = {}, WorkCrew* crew = nullptr);
// Leaves the pattern of `r` to be made as it is written: `r.solved` keeps a
// copy of `solved` made without its matrix (which `solved` keeps).
void DeferPattern(ProblemState& solved, PointResult& r);

// The cuts of the pattern of `solved` handed to onCut in order, computed on
// `threads` threads with only a few cuts held at a time (or, fewer cuts than
// threads, each cut's directions shared among the crew's threads).
void StreamPattern(const ProblemState& solved, int threads, const std::function<void(const PatternCut&)>& onCut,
                   const std::function<void(std::size_t)>& tick = {}, WorkCrew* crew = nullptr);
// The rows of one cut of the solved state's pattern as the pattern table
// holds them.
std::vector<PatternRow> PatternRowsOfCut(const ProblemState& solved, const PatternCut& cut);
// The pattern rows' warning of a point whose pattern is made as it is
// written (r.solved): the whole pattern is computed once more beforehand
// when only its sum can tell (a whole sphere of voltage sources on passive
// loads), on `threads` threads.
void SetStreamedPatternWarning(PointResult& r, int threads);
// What a text run writes for a point whose pattern is made as it is
// written, handed to `sink` in pieces.
void StreamPointText(const PointResult& r, const PointRequest& request,
                     const std::function<void(std::string_view)>& sink);

}  // namespace kov::batch
