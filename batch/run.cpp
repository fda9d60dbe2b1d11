#include "batch/run.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "batch/engine.h"
#include "batch/near_table.h"
#include "batch/output.h"
#include "batch/plot_library.h"
#include "batch/plots.h"
#include "batch/plots3d.h"
#include "batch/progress_bar.h"
#include "batch/sweep.h"
#include "batch/tables.h"
#include "batch/view_model.h"
#include "batch/view_page.h"
#include "files/data_file.h"
#include "files/directory_listing.h"
#include "files/nec/deck.h"
#include "files/staged_file.h"
#include "kovalen_version.h"
#include "model/constants.h"
#include "model/geometry_check.h"
#include "platform/format.h"
#include "platform/heap.h"
#include "solver/kernel.h"
#include "solver/networks.h"
#include "solver/solve.h"

namespace kov::batch {
namespace {

constexpr const char* kProgram = "kovalen-batch";
// A run whose impedance matrices take this much memory says how much the
// whole run takes on standard error.
constexpr long long kAnnouncedBytes = 256LL << 20;

void Say(std::FILE* err, const std::string& text) {
  std::fputs((text + "\n").c_str(), err);
  std::fflush(err);
}

// The memory and the number of solved points a sweep may hold while earlier
// ones are still being solved (never fewer than two a thread).
constexpr std::size_t kWindowBytes = std::size_t{4} << 20;
constexpr std::size_t kWindowPoints = 4096;

// Thrown to end a run whose output takes no more text (a full disk, a file
// size limit): the rest would be lost.
struct OutputFailed {};

// What makes the problem's results doubtful, as the interactive program
// tells it when the geometry and the frequency are accepted: the geometry's
// own doubts, and those of the frequency and environment at the highest
// frequency of the run (where segments are longest against the wavelength).
// The problem is solved all the same.
// The highest frequency is set in `s` for the environment's findings and
// its own put back: a copy of the whole state (its matrix included) would
// cost a small run more than its solve.
void SayDoubts(std::FILE* err, const std::string& path, ProblemState& s, double highestMHz) {
  std::vector<GeometryFinding> doubts = GeometryFindings(s);
  const Real own = s.frequencyMHz;
  s.frequencyMHz = Real(highestMHz);
  for (const GeometryFinding& f : EnvironmentFindings(s)) doubts.push_back(f);
  s.frequencyMHz = own;
  for (const GeometryFinding& f : doubts) Say(err, path + ": warning: " + GeometryFindingText(f));
  const std::string shortSegments = ShortSegmentWarning(s);
  if (!shortSegments.empty()) Say(err, path + ": warning: " + shortSegments);
}

NecImportOptions ImportOptions(const Options& o) {
  NecImportOptions import;
  import.segmentsEven = o.segmentsEven;
  if (o.ground) import.ground = o.ground->kind;
  return import;
}

// --ground on the problem: free space (refused for grounded wire ends), the
// perfect ground, or a real one (refused for a wire below the ground
// surface, which neither method can take); the fault, or empty.
std::string ApplyGround(const Ground& g, ProblemState& s) {
  for (int i = 1; i <= s.wireCount; ++i) {
    const bool grounded = s.wireEnd1Connection[i] == -i || s.wireEnd2Connection[i] == -i;
    if (g.kind == GroundKind::kFree && grounded)
      return "wire " + std::to_string(i) + " has an end on the ground: free space cannot take it";
    if (g.Real() && (s.wireZ1[i] < Real(0) || s.wireZ2[i] < Real(0)))
      return "wire " + std::to_string(i) + " lies below the ground surface, which a real ground cannot take";
  }
  s.groundPlane = g.kind == GroundKind::kFree ? 1 : 2;
  s.ground = g;
  MarkSolutionStale(s);
  return {};
}

// The doubt of the reflection-coefficient ground about wires on it: the
// approximation fails there (the guide of NEC-2 excludes such wires).
void TellGroundDoubts(const ProblemState& s, const std::string& path, std::FILE* err) {
  if (!RealGround(s) || s.ground.kind != GroundKind::kReflection || s.ground.screen.Present()) return;
  for (int i = 1; i <= s.wireCount; ++i) {
    if (s.wireZ1[i] == Real(0) || s.wireZ2[i] == Real(0)) {
      Say(err, path + ": warning: wire " + std::to_string(i) +
                   " touches the ground, where the reflection-coefficient ground is outside its method (its image is "
                   "not that of a current into the ground): take the Sommerfeld ground or a radial screen");
      return;
    }
  }
}

// The networks of --line and --network put on the problem (after a deck's
// own); an empty text, or "PATH: OPTION: what" for the first that does not
// fit it (an end on a pulse it does not have, a line of length 0 between two
// pulses at one point).
std::string AddNetworkOptions(const Options& o, const std::string& path, ProblemState& s) {
  for (const NetworkOption& n : o.networks) {
    const std::string fault = NetworkRefusal(s, {n.network});
    // The refusal names "network 1: "; the option names itself instead.
    if (!fault.empty()) return path + ": " + n.text + ": " + fault.substr(fault.find(": ") + 2);
    s.networks.push_back(n.network);
  }
  const std::string fault = NetworkRefusal(s, s.networks);
  return fault.empty() ? std::string() : path + ": " + fault;
}

// The problem of `path`, read as a deck or a data file by its name into a
// fresh state, with the deck's notes told and the command line's networks
// added; null (the fault told) when it cannot be read or is refused.
std::unique_ptr<ProblemState> ReadInput(const Options& o, const std::string& path, NecDeck& deck, std::FILE* err) {
  auto s = std::make_unique<ProblemState>();
  InitialiseProblem(*s, TablePulsesFor(FreeHeapBytes()));
  std::string fault = IsNecDeck(o, path) ? ReadDeckProblem(path, ImportOptions(o), *s, deck) : ReadProblem(path, *s);
  if (fault.empty()) fault = AddNetworkOptions(o, path, *s);
  if (!fault.empty()) {
    Say(err, fault);
    return nullptr;
  }
  for (const std::string& note : deck.notes) Say(err, note);
  // A deck's joints of unequal radii are observed on each wire's surface; a
  // data file is solved as the interactive programs solve it, to the digit.
  s->surfaceRadiiAtJoints = IsNecDeck(o, path);
  s->finerRuleAtShortSegments = IsNecDeck(o, path);
  // The matrix needs the problem's rows only: every point's copy of the
  // state copies no more than those.
  s->matrixRow.Allocate(s->pulseCount);
  if (o.ground || o.screen) {
    Ground g = o.ground ? *o.ground : s->ground;
    if (o.screen) {
      if (g.kind != GroundKind::kReflection) {
        Say(err, path + ": --screen needs the reflection-coefficient ground (--ground rc:...)");
        return nullptr;
      }
      g.screen = *o.screen;
    }
    const std::string groundFault = ApplyGround(g, *s);
    if (!groundFault.empty()) {
      Say(err, path + ": " + groundFault);
      return nullptr;
    }
  }
  TellGroundDoubts(*s, path, err);
  return s;
}

// What a data file written from the deck cannot hold, one sentence each.
std::vector<std::string> DataFileLosses(const NecDeck& deck, const ProblemState& s) {
  std::vector<std::string> lost;
  const std::string f = ShortestText(ToDouble(s.frequencyMHz));
  if (deck.frequencyCount > 1) {
    lost.push_back("the data file holds one frequency, " + f + " MHz: the other " +
                   std::to_string(deck.frequencyCount - 1) + " of the FR sweep are not kept");
  }
  if (!deck.patterns.empty()) {
    lost.push_back("the data file holds no pattern request: the RP card's angles are not kept");
  }
  bool changing = false;
  for (const NecLoad& load : deck.loads) {
    for (const LoadTerm& term : load.terms) {
      changing = changing || term.kind == LoadTerm::kWireConductivity ||
                 (term.circuit.kind != LoadCircuit::kFixed &&
                  (term.circuit.inductance != 0 || term.circuit.capacitance != 0));
    }
  }
  if (changing) {
    lost.push_back("the data file holds each load as its impedance at " + f +
                   " MHz: the inductances, capacitances and wire conductivities are not kept");
  }
  if (deck.referenceImpedance) {
    lost.push_back("the data file holds no reference impedance: ZO's " + ShortestText(*deck.referenceImpedance) +
                   " ohms is not kept");
  }
  if (!s.networks.empty()) {
    lost.push_back("the data file holds no networks: the deck's TL and NT cards (" + std::to_string(s.networks.size()) +
                   " in force) are not kept; give them to its runs with --line and --network");
  }
  if (!deck.nearFields.empty()) {
    lost.push_back("the data file holds no near-field requests: the NE and NH cards are not kept");
  }
  const Real waveNumber = Real(2) * Pi() / (Real(kLightSpeed) / s.frequencyMHz);
  for (int w = 1; w <= s.wireCount; ++w) {
    if (SegmentsShortForTheRule(s, w, waveNumber)) {
      lost.push_back("wire " + std::to_string(w) + "'s segments are shorter than 0.03 / k (" +
                     ShortestText(ToDouble(s.wireSegmentLength[w])) + " m at " + f +
                     " MHz): a data file is solved as the interactive programs solve it, with integrals that lose "
                     "accuracy on such segments, so its results differ from the deck's");
      break;
    }
  }
  for (int p = 1; p <= s.pulseCount; ++p) {
    const int wm = WireOfCode(s.pulseWireMinus[p]);
    const int wp = WireOfCode(s.pulseWirePlus[p]);
    if (wm != wp && s.wireRadius[wm] != s.wireRadius[wp]) {
      lost.push_back("wires " + std::to_string(wm) + " and " + std::to_string(wp) +
                     " of different radii meet at pulse " + std::to_string(p) +
                     ": a data file is solved as the interactive programs solve it, on the mean radius at such "
                     "joints, so its results differ from the deck's");
      break;
    }
  }
  return lost;
}

// The input file that `target` would replace, or an empty text: a file is
// never written over one of the files the run reads.
std::string InputNamedBy(const Options& o, const std::string& target) {
  struct stat out {};
  if (target.empty() || stat(target.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return {};
  for (const std::string& path : o.files) {
    struct stat in {};
    if (stat(path.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return path;
  }
  return {};
}

// --to-dat and --to-nec: the one file read (a deck or a data file) and
// written in the other form through a staged file, so that nothing partial
// is left on failure; nothing is solved.
int Convert(const Options& o, std::FILE* err) {
  const std::string& path = o.files.front();
  NecDeck deck;
  const std::unique_ptr<ProblemState> s = ReadInput(o, path, deck, err);
  if (!s) return kExitFailure;
  if (o.pattern) ApplyPattern(*o.pattern, *s);
  const std::string& target = o.toDat.empty() ? o.toNec : o.toDat;
  std::string text;
  if (!o.toDat.empty()) {
    if (RealGround(*s)) {
      Say(err, path +
                   ": a data file holds free space or the perfect ground only, not this real ground: nothing "
                   "written");
      return kExitFailure;
    }
    for (const std::string& lost : DataFileLosses(deck, *s)) Say(err, path + ": " + lost);
    text = DataFileText(*s);
  } else {
    const std::string why = WriteNecDeck(*s, path, text, IsNecDeck(o, path) ? &deck : nullptr);
    if (!why.empty()) {
      Say(err, path + ": " + why);
      return kExitFailure;
    }
  }
  const std::string error = StoreFile(target, text);
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + target + ": " + error);
    return kExitFailure;
  }
  return kExitSuccess;
}

PointRequest RequestFor(const Options& o, TableKind table) {
  PointRequest r;
  const bool json = o.format == Format::kJson;
  r.currents = json || (o.format == Format::kCsv && table == TableKind::kCurrents) || o.view ||
               o.plot == PlotKind::kGeometry;
  r.pattern = json || (o.format == Format::kCsv && table == TableKind::kPattern) || o.plot == PlotKind::kPattern ||
              o.plot == PlotKind::kPolar || o.view || o.plot == PlotKind::kPattern3d;
  r.profile = o.plot == PlotKind::kCurrent;
  if (o.format == Format::kText && o.plot == PlotKind::kNone && !o.view) {
    if (o.table == TableKind::kDefault && !o.sweep) r.text = TextPart::kReport;
    else if (table == TableKind::kSource) r.text = TextPart::kSource;
    else if (table == TableKind::kCurrents) r.text = TextPart::kCurrents;
    else if (table == TableKind::kPattern) r.text = TextPart::kPattern;
    // The pattern's rows too, for the warning of a pattern that radiates
    // more than its sources give (the text tells it in its own words).
    r.pattern = r.text == TextPart::kReport || r.text == TextPart::kPattern;
  }
  return r;
}

// What a plot run keeps of its points: the one point of a current, pattern
// or polar plot; the SWR chart's points of a sweep; every point of a 3-D
// picture or page, which shows them all.
struct PlotPoints {
  std::unique_ptr<PointResult> point;
  std::unique_ptr<SwrSeries> swr;
  std::vector<PointResult> all;
};

// A deck's comment cards as one name, a line each, blank ones left out.
std::string JoinedComments(const std::vector<std::string>& comments) {
  std::string name;
  for (const std::string& c : comments) {
    if (c.find_first_not_of(" \t") == std::string::npos) continue;
    if (!name.empty()) name += "\n";
    name += c;
  }
  return name;
}

// One data file's run: its points solved on the pool and written in order.
class FileRun {
 public:
  FileRun(const Options& o, std::string path, Output& out, TableWriter* tables, std::FILE* err, bool& wroteHeader,
          PlotPoints& plot)
      : o_(o),
        path_(std::move(path)),
        out_(out),
        tables_(tables),
        err_(err),
        wroteHeader_(wroteHeader),
        plot_(plot),
        table_(ChosenTable(o)) {}

  // False when the file could not be read (nothing is written for it).
  // `numericalFault` tells whether a point failed.
  bool Run(bool& numericalFault) {
    NecDeck deck;
    const std::unique_ptr<ProblemState> base = ReadInput(o_, path_, deck, err_);
    if (!base) return false;
    const bool fromDeck = IsNecDeck(o_, path_);
    // A deck's ZO card gives the reference impedance unless --z0 does.
    if (fromDeck && !o_.z0Given && deck.referenceImpedance) o_.z0 = *deck.referenceImpedance;
    if (o_.pattern) {
      ApplyPattern(*o_.pattern, *base);
    } else if (DrawsIn3d(o_)) {
      ApplyPattern(SurfacePattern(base->groundPlane == 2), *base);
    } else if (deck.patterns.size() > 1) {
      Say(err_,
          path_ + ": the pattern is that of the first of its " + std::to_string(deck.patterns.size()) + " RP cards");
    }
    if ((o_.plot == PlotKind::kPattern || o_.plot == PlotKind::kPolar) && base->pattern.azimuthCount > kPlotCuts) {
      Say(err_, path_ + ": a pattern plot draws at most " + std::to_string(kPlotCuts) + " azimuth cuts, not " +
                    std::to_string(base->pattern.azimuthCount));
      return false;
    }

    // The points of the whole run, made one at a time: the --sweep range, or
    // a deck's FR card of several frequencies (unless --sweep is given or a
    // plot of one frequency is asked for: it takes the first), or the
    // problem's own frequency.
    std::size_t all = 1;
    std::function<double(std::size_t)> frequencyOf = [f = ToDouble(base->frequencyMHz)](std::size_t) { return f; };
    if (o_.sweep) {
      all = static_cast<std::size_t>(o_.sweep->count);
      frequencyOf = [range = *o_.sweep](std::size_t i) { return SweepFrequency(range, i); };
    } else if (fromDeck && deck.frequencyCount > 1 && (o_.plot == PlotKind::kNone || o_.plot == PlotKind::kSwr)) {
      all = static_cast<std::size_t>(deck.frequencyCount);
      frequencyOf = [&deck](std::size_t i) { return ToDouble(NecSweepFrequency(deck, static_cast<int>(i))); };
      o_.sweep = SweepRange{frequencyOf(0), frequencyOf(all - 1), deck.frequencyCount};
      table_ = ChosenTable(o_);
    }
    if (o_.plot == PlotKind::kSwr && !o_.sweep) {
      Say(err_, path_ + ": --plot swr needs --sweep or an FR card of more than one frequency");
      return false;
    }
    // A --sweep runs one way, so its highest frequency is at an end; a
    // deck's FR cards may run any way, one after another.
    double highest = std::max(frequencyOf(0), frequencyOf(all - 1));
    if (!o_.sweep || fromDeck) {
      for (std::size_t i = 0; i < all; ++i) highest = std::max(highest, frequencyOf(i));
    }
    const std::size_t count = ShardSize(all, o_.shardIndex, o_.shardCount);
    auto frequency = [&](std::size_t j) { return frequencyOf(ShardPoint(j, o_.shardIndex, o_.shardCount)); };
    if (table_ == TableKind::kNear) return RunNear(*base, deck, count, frequency, numericalFault);
    if (!deck.nearFields.empty()) {
      Say(err_, path_ + ": the deck's NE and NH cards ask for near fields, which --table near writes");
    }

    // The cores shared out among points and within them, as many points at
    // a time as the memory holds; a problem whose one solve does not fit is
    // refused before anything is allocated for it.
    const int cores = ThreadCount(o_.jobs, std::numeric_limits<std::size_t>::max());
    RunShape shape;
    if (!ShapeInMemory(*base, count, cores, shape)) return false;
    SayDoubts(err_, path_, *base, highest);

    request_ = RequestFor(o_, table_);
    request_.dataName = ShownName(path_);
    request_.deckLoads = deck.loads;
    // A pattern made as it is written shares out its cuts among the cores.
    threads_ = cores;
    if (o_.plot == PlotKind::kSwr) plot_.swr = std::make_unique<SwrSeries>(count, o_.z0);
    if (tables_ != nullptr) tables_->BeginProblem({path_, o_.z0, base->sourceKind});

    const int poolThreads = shape.workers;
    // Each worker's state, which SolvePoint copies the problem into at every
    // point, its solver workspace and its crew.
    std::vector<Worker> workers(static_cast<std::size_t>(poolThreads));
    for (int w = 0; w < poolThreads; ++w)
      workers[static_cast<std::size_t>(w)].SetThreads(shape.threads[static_cast<std::size_t>(w)]);

    try {
      ProgressBar bar(path_, count, ProgressBar::StandardErrorIsTerminal());
      std::function<void(std::size_t, PointResult&)> emit = [&](std::size_t, PointResult& point) {
        if (!point.error.empty()) {
          numericalFault = true;
          bar.Finish();
        }
        Emit(point);
      };
      if (count == 1) {
        // One frequency: its solve and its pattern share every core, and a
        // long solve shows its steps.
        PointRequest solveOnly = request_;
        solveOnly.pattern = false;
        SolveProgress steps(path_, base->pulseCount, ProgressBar::StandardErrorIsTerminal());
        PointResult point = SolvePoint(*base, workers.front(), frequency(0), solveOnly, &steps);
        steps.Finish();
        if (point.error.empty() && request_.pattern && !point.solved) {
          if (PatternRows(*base) > kHeldPatternRows) {
            DeferPattern(*workers.front().state, point);
          } else {
            ProgressBar cuts(path_ + " pattern", static_cast<std::size_t>(base->pattern.azimuthCount),
                             ProgressBar::StandardErrorIsTerminal());
            AddPattern(
                *workers.front().state, point, cores, [&](std::size_t done) { cuts.Update(done); },
                workers.front().crew.get());
          }
        }
        emit(0, point);
      } else {
        std::function<PointResult(std::size_t, int)> work = [&](std::size_t j, int worker) {
          return SolvePoint(*base, workers[static_cast<std::size_t>(worker)], frequency(j), request_);
        };
        // As many points held as fit in kWindowBytes, up to kWindowPoints.
        const std::size_t window = std::min(kWindowPoints, kWindowBytes / PointBytes(*base, request_));
        RunInOrder<PointResult>(
            count, poolThreads, work, emit, [&](std::size_t done) { bar.Update(done); }, window);
      }
      bar.Finish();
    } catch (const OutputFailed&) {
      // The output's own failure is told when it is committed.
    }
    if (tables_ != nullptr) tables_->EndProblem();
    if (DrawsIn3d(o_)) {
      problem_ = std::make_unique<ProblemState>(*base);
      name_ = fromDeck && !deck.comments.empty() ? JoinedComments(deck.comments) : path_;
    }
    return true;
  }

  // The problem as read (for the 3-D pictures) and its name; null before Run.
  const ProblemState* Problem() const { return problem_.get(); }
  const std::string& Name() const { return name_; }
  // The reference impedance of the run's SWR, once Run has read the file.
  double Z0() const { return o_.z0; }

 private:
  // The near-field table of the problem: frequency after frequency solved
  // on every core (a large problem's fill and factorisation shared among the
  // worker's crew), the points of each shared among the threads and written
  // in order. The
  // JSON form writes this problem's object into the document RunBatch
  // opened, after a comma when one came before (wroteHeader_).
  bool RunNear(const ProblemState& base, const NecDeck& deck, std::size_t count,
               const std::function<double(std::size_t)>& frequency, bool& numericalFault) {
    const NearPlan plan = PlanNearFields(deck.nearFields, o_);
    if (plan.grids.empty()) {
      Say(err_, path_ + ": --table near: the problem asks for no near fields (NE or NH cards, --near-e or --near-h)");
      return false;
    }
    if (plan.exposureWatts > 0 && base.sourceKind != 'A') {
      Say(err_,
          path_ + ": --exposure scales the fields to the power of voltage sources; this problem has a plane wave");
      return false;
    }
    // One frequency at a time, every core on its solve.
    const int cores = ThreadCount(o_.jobs, std::numeric_limits<std::size_t>::max());
    RunShape shape;
    if (!ShapeInMemory(base, 1, cores, shape)) return false;
    PointRequest request;
    request.deckLoads = deck.loads;
    Worker worker;
    worker.SetThreads(shape.threads.front());
    NearWriter writer(plan, o_.format, [&](std::string_view text) { out_.Write(text); });
    if (o_.format == Format::kCsv && o_.header && !wroteHeader_) out_.Write(writer.Heading());
    if (o_.format == Format::kJson) {
      nlohmann::ordered_json head = nlohmann::ordered_json::object();
      head["file"] = path_;
      head["z0_ohm"] = o_.z0;
      head["source_kind"] = base.sourceKind == 'A' ? "voltage" : "plane_wave";
      std::string text = head.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      text.pop_back();  // the closing brace: the table follows
      out_.Write(std::string(wroteHeader_ ? ",\n" : "\n") + "    " + text + ", \"near\": [\n");
    }
    wroteHeader_ = true;
    const int threads = ThreadCount(o_.jobs, static_cast<std::size_t>(NearPointCount(plan)));
    for (std::size_t j = 0; j < count; ++j) {
      const double f = frequency(j);
      SolveProgress steps(path_ + " " + ShortestText(f) + " MHz", base.pulseCount,
                          ProgressBar::StandardErrorIsTerminal());
      const PointResult point = SolvePoint(base, worker, f, request, &steps);
      steps.Finish();
      if (!point.error.empty()) {
        numericalFault = true;
        Say(err_, path_ + ": " + ShortestText(f) + " MHz: " + point.error);
      }
      ProgressBar bar(path_ + " " + ShortestText(f) + " MHz", static_cast<std::size_t>(NearPointCount(plan)),
                      ProgressBar::StandardErrorIsTerminal());
      writer.WritePoint(*worker.state, point, threads, [&](std::size_t done, std::size_t) { bar.Update(done); });
      bar.Finish();
    }
    if (o_.format == Format::kJson) out_.Write("\n    ]}");
    return true;
  }

  // The run's shape for `points` points of `base` on `cores` cores, its
  // memory told when it is large; false (the refusal told) when not even one
  // solve fits in the memory.
  bool ShapeInMemory(const ProblemState& base, std::size_t points, int cores, RunShape& shape) {
    const long long available = AvailableBytes();
    shape = ShapeOfRun(base.pulseCount, points, cores, available);
    if (shape.workers == 0) {
      Say(err_, path_ + ": " + std::to_string(base.pulseCount) + " pulses need " + std::to_string(shape.bytes) +
                    " bytes of memory (" + std::to_string(MatrixBytes(base.pulseCount)) +
                    " for the impedance matrix); " + std::to_string(available) + " bytes are available");
      return false;
    }
    if (shape.workers * MatrixBytes(base.pulseCount) >= kAnnouncedBytes) {
      Say(err_, path_ + ": " + std::to_string(base.pulseCount) + " pulses, " + std::to_string(shape.workers) +
                    (shape.workers == 1 ? " point" : " points") + " at a time: " + std::to_string(shape.bytes) +
                    " bytes of memory");
    }
    return true;
  }

  // The point's place in the messages: its frequency in a sweep.
  std::string Where(const PointResult& point) const {
    return o_.sweep ? path_ + ": " + ShortestText(point.frequencyMHz) + " MHz: " : path_ + ": ";
  }

  void Tell(const PointResult& point) {
    if (!point.error.empty()) {
      Say(err_, Where(point) + point.error);
      return;
    }
    if (!point.warning.empty()) Say(err_, Where(point) + "warning: " + point.warning);
    if (request_.pattern && !point.patternWarning.empty() && point.patternWarning != point.warning) {
      Say(err_, Where(point) + "warning: " + point.patternWarning);
    }
  }

  void CheckOutput() {
    if (out_.Failed()) throw OutputFailed{};
  }

  void Emit(PointResult& point) {
    if (point.solved && o_.format != Format::kText) SetStreamedPatternWarning(point, threads_);
    Tell(point);
    if (o_.plot != PlotKind::kNone || o_.view) {
      if (DrawsIn3d(o_)) plot_.all.push_back(std::move(point));
      else if (plot_.swr) plot_.swr->Add(point);
      else if (!plot_.point) plot_.point = std::make_unique<PointResult>(std::move(point));
      return;
    }
    switch (o_.format) {
      case Format::kCsv:
      case Format::kJson:
        for (TableKind t : kJsonTables) {
          // A CSV stream holds one table: the others are not even made.
          if (o_.format == Format::kCsv && t != table_) continue;
          if (t == TableKind::kPattern && point.solved) {
            StreamPatternRows(point);
          } else {
            tables_->Rows(t, RowsOf(t, point, o_.z0));
          }
          CheckOutput();
        }
        break;
      case Format::kText:
        if (table_ == TableKind::kSweep) {
          out_.Write(SweepText(point, o_.z0, !wroteHeader_));
          wroteHeader_ = true;
        } else if (!point.error.empty()) {
          out_.Write(FrequencyLine(point) + point.error + "\n\n");
        } else {
          // A table after the frequency it is for; the whole report alone.
          if (request_.text != TextPart::kReport) out_.Write(FrequencyLine(point));
          if (point.solved) {
            StreamPointText(point, request_, [&](std::string_view piece) {
              out_.Write(piece);
              CheckOutput();
            });
          } else {
            out_.Write(point.text);
          }
        }
        CheckOutput();
        break;
    }
  }

  // A pattern too large to hold, written cut by cut as it is computed.
  void StreamPatternRows(const PointResult& point) {
    ProgressBar cuts(path_ + " pattern", static_cast<std::size_t>(point.solved->pattern.azimuthCount),
                     ProgressBar::StandardErrorIsTerminal() && !o_.sweep);
    StreamPattern(
        *point.solved, threads_,
        [&](const PatternCut& cut) {
          tables_->Rows(TableKind::kPattern, PatternRowsOf(point, PatternRowsOfCut(*point.solved, cut)));
          CheckOutput();
        },
        [&](std::size_t done) { cuts.Update(done); });
  }

  Options o_;  // a deck's FR sweep makes the run a sweep, its ZO card sets z0
  std::string path_;
  Output& out_;
  TableWriter* tables_;
  std::FILE* err_;
  bool& wroteHeader_;
  PlotPoints& plot_;
  TableKind table_;
  PointRequest request_;
  int threads_ = 1;
  std::unique_ptr<ProblemState> problem_;
  std::string name_;
};

// `text` to standard output whole; false (the reason told) when it cannot be.
bool WriteStandardOutput(const std::string& text, std::FILE* out, std::FILE* err) {
  Output o(std::string(), out);
  o.Write(text);
  const std::string error = o.Commit();
  if (error.empty()) return true;
  Say(err, std::string(kProgram) + ": standard output: " + error);
  return false;
}

}  // namespace

std::string VersionText() { return std::string(kProgram) + " (KOVALEN) " + kReleaseVersion + "\n"; }

int RunBatch(const std::vector<std::string_view>& arguments, std::FILE* out, std::FILE* err) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    Say(err, std::string(kProgram) + ": " + parsed.error);
    Say(err, UsageHint());
    return kExitUsage;
  }
  const Options& o = parsed.options;
  if (o.help) return WriteStandardOutput(HelpText(), out, err) ? kExitSuccess : kExitFailure;
  if (o.version) return WriteStandardOutput(VersionText(), out, err) ? kExitSuccess : kExitFailure;

  for (const std::string* target : {&o.out, &o.toDat, &o.toNec}) {
    const std::string input = InputNamedBy(o, *target);
    if (!input.empty()) {
      Say(err, std::string(kProgram) + ": " + *target + " is the input file " + input +
                   ": it would be replaced; write to another name");
      return kExitUsage;
    }
  }
  if (o.jobs > kThreadsPerCore * Cores()) {
    Say(err, std::string(kProgram) + ": --jobs " + std::to_string(o.jobs) + ": solving on at most " +
                 std::to_string(kThreadsPerCore * Cores()) + " threads (" + std::to_string(kThreadsPerCore) +
                 " for each of the " + std::to_string(Cores()) + " cores)");
  }

  if (!o.toDat.empty() || !o.toNec.empty()) return Convert(o, err);

  // A plot or a page goes to --out and nothing to standard output; tables
  // go to --out or standard output. What a picture needs is found before
  // anything is solved.
  const bool plot = o.plot != PlotKind::kNone || o.view;
  std::string error;
  ViewLibraries libraries;
  if (o.view) {
    error = ReadViewLibraries(kThreeDirectory, libraries);
  } else if (o.plot != PlotKind::kNone) {
    LoadPlotLibrary(error);
  }
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + error);
    return kExitFailure;
  }
  Output output(o.out, out);
  error = output.Open();
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + o.out + ": " + error);
    return kExitFailure;
  }
  // The near-field table writes its own rows, its JSON document as it goes
  // (it may hold millions of rows).
  const bool near = o.table == TableKind::kNear;
  std::unique_ptr<TableWriter> tables;
  if (!plot && !near && o.format == Format::kCsv) tables = NewCsvWriter(output, o.header);
  if (!plot && !near && o.format == Format::kJson) tables = NewJsonWriter(output, kProgram, kReleaseVersion);
  if (near && o.format == Format::kJson) {
    output.Write(std::string("{\n  \"program\": \"") + kProgram + "\",\n  \"version\": \"" + kReleaseVersion +
                 "\",\n  \"problems\": [");
  }

  bool unreadable = false;
  bool numericalFault = false;
  bool wroteHeader = false;
  PlotPoints kept;
  double plotZ0 = o.z0;
  std::unique_ptr<ProblemState> problem;
  std::string name;
  for (const std::string& path : o.files) {
    FileRun run(o, path, output, tables.get(), err, wroteHeader, kept);
    if (!run.Run(numericalFault)) unreadable = true;
    if (path == o.files.front()) plotZ0 = run.Z0();
    if (run.Problem() != nullptr) {
      problem = std::make_unique<ProblemState>(*run.Problem());
      name = run.Name();
    }
    if (output.Failed()) break;
  }
  if (tables) tables->Finish();
  if (near && o.format == Format::kJson) output.Write(wroteHeader ? "\n  ]\n}\n" : "]\n}\n");

  // A file given by --out is put in place only when every data file was read.
  if (unreadable && output.ToFile()) {
    output.Discard();
    return kExitFailure;
  }
  if (plot) {
    if (unreadable) return kExitFailure;
    std::string why;
    std::string bytes;
    if (DrawsIn3d(o)) {
      const ViewModel model = ViewModelOf(*problem, name, o.files.front(), kept.all, plotZ0);
      bytes = o.view ? ViewPageText(model, libraries) : DrawPicture3d(o.plot, PictureKindOf(o.out), model, why);
    } else {
      const std::vector<SwrPoint> none;
      bytes = DrawPlot(o.plot, PictureKindOf(o.out), kept.point.get(), kept.swr ? kept.swr->Points() : none,
                       o.files.front(), plotZ0, why);
    }
    if (bytes.empty()) {
      // A point's own failure was told as it came.
      const bool told = kept.point && !kept.point->error.empty();
      if (!told) Say(err, o.files.front() + ": " + (why.empty() ? std::string("THE PLOT COULD NOT BE DRAWN") : why));
      output.Discard();
      return kExitFailure;
    }
    output.Write(bytes);
  }
  error = output.Commit();
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + (o.out.empty() ? std::string("standard output") : o.out) + ": " + error);
    return kExitFailure;
  }
  return unreadable || numericalFault ? kExitFailure : kExitSuccess;
}

}  // namespace kov::batch
