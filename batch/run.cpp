#include "batch/run.h"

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
#include "files/nec/deck.h"
#include "files/staged_file.h"
#include "kovalen_version.h"
#include "model/geometry_check.h"
#include "platform/format.h"
#include "platform/heap.h"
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
}

NecImportOptions ImportOptions(const Options& o) {
  NecImportOptions import;
  import.segmentsEven = o.segmentsEven;
  return import;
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
  return lost;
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
  }
  return r;
}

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
  FileRun(const Options& o, std::string path, Output& out, std::FILE* err, bool& wroteHeader)
      : o_(o), path_(std::move(path)), out_(out), err_(err), wroteHeader_(wroteHeader), table_(ChosenTable(o)) {}

  // False when the file could not be read (nothing is written for it).
  // `numericalFault` tells whether a point failed.
  bool Run(nlohmann::ordered_json& json, std::vector<PointResult>& kept, bool& numericalFault) {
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

    std::vector<double> all = o_.sweep ? SweepFrequencies(*o_.sweep)
                                       : std::vector<double>{ToDouble(base->frequencyMHz)};
    // A deck's FR card of several frequencies is the run's sweep, unless
    // --sweep is given or a plot of one frequency is asked for (it takes the
    // first).
    if (fromDeck && !o_.sweep && deck.frequencyCount > 1 && (o_.plot == PlotKind::kNone || o_.plot == PlotKind::kSwr)) {
      all = NecSweepFrequencies(deck);
      o_.sweep = SweepRange{all.front(), all.back(), deck.frequencyCount};
      table_ = ChosenTable(o_);
    }
    if (o_.plot == PlotKind::kSwr && !o_.sweep) {
      Say(err_, path_ + ": --plot swr needs --sweep or an FR card of more than one frequency");
      return false;
    }
    std::vector<double> frequencies;
    for (std::size_t i : ShardPoints(all.size(), o_.shardIndex, o_.shardCount)) frequencies.push_back(all[i]);
    if (table_ == TableKind::kNear) return RunNear(*base, deck, frequencies, numericalFault);
    if (!deck.nearFields.empty()) {
      Say(err_, path_ + ": the deck's NE and NH cards ask for near fields, which --table near writes");
    }

    PointRequest request = RequestFor(o_, table_);
    request.dataName = path_;
    request.deckLoads = deck.loads;
    // The cores shared out among points and within them, as many points at
    // a time as the memory holds; a problem whose one solve does not fit is
    // refused before anything is allocated for it.
    const int cores = ThreadCount(o_.jobs, std::numeric_limits<std::size_t>::max());
    RunShape shape;
    if (!ShapeInMemory(*base, frequencies.size(), cores, shape)) return false;
    SayDoubts(err_, path_, *base, *std::max_element(all.begin(), all.end()));
    const int threads = shape.workers;
    // Each worker's state, which SolvePoint copies the problem into at every
    // point, its solver workspace and its crew.
    std::vector<Worker> workers(static_cast<std::size_t>(threads));
    for (int w = 0; w < threads; ++w)
      workers[static_cast<std::size_t>(w)].SetThreads(shape.threads[static_cast<std::size_t>(w)]);

    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    for (TableKind t : {TableKind::kSource, TableKind::kCurrents, TableKind::kPattern, TableKind::kSweep}) {
      tables[std::string(TableName(t))] = nlohmann::ordered_json::array();
    }
    ProgressBar bar(path_, frequencies.size(), ProgressBar::StandardErrorIsTerminal());
    std::function<PointResult(std::size_t, int)> work = [&](std::size_t i, int worker) {
      return SolvePoint(*base, workers[static_cast<std::size_t>(worker)], frequencies[i], request);
    };
    std::function<void(std::size_t, PointResult&)> emit = [&](std::size_t, PointResult& point) {
      if (!point.error.empty()) {
        numericalFault = true;
        bar.Finish();
        Say(err_, o_.sweep ? path_ + ": " + ShortestText(point.frequencyMHz) + " MHz: " + point.error
                           : path_ + ": " + point.error);
      }
      Emit(point, request.text, tables);
      if (o_.plot != PlotKind::kNone || o_.view) kept.push_back(std::move(point));
    };
    if (frequencies.size() == 1) {
      // One frequency: its solve and its pattern share every core, and a
      // long solve shows its steps.
      PointRequest solveOnly = request;
      solveOnly.pattern = false;
      SolveProgress steps(path_, base->pulseCount, ProgressBar::StandardErrorIsTerminal());
      PointResult point = SolvePoint(*base, workers.front(), frequencies.front(), solveOnly, &steps);
      steps.Finish();
      if (point.error.empty() && request.pattern) {
        ProgressBar cuts(path_ + " pattern", static_cast<std::size_t>(base->pattern.azimuthCount),
                         ProgressBar::StandardErrorIsTerminal());
        AddPattern(
            *workers.front().state, point, cores, [&](std::size_t done) { cuts.Update(done); },
            workers.front().crew.get());
      }
      emit(0, point);
    } else {
      RunInOrder<PointResult>(frequencies.size(), threads, work, emit, [&](std::size_t done) { bar.Update(done); });
    }
    bar.Finish();

    if (o_.format == Format::kJson) {
      nlohmann::ordered_json problem = nlohmann::ordered_json::object();
      problem["file"] = path_;
      problem["z0_ohm"] = o_.z0;
      problem["source_kind"] = base->sourceKind == 'A' ? "voltage" : "plane_wave";
      for (auto& [name, rows] : tables.items()) problem[name] = std::move(rows);
      json.push_back(std::move(problem));
    }
    if (DrawsIn3d(o_)) {
      problem_ = std::make_unique<ProblemState>(*base);
      name_ = fromDeck && !deck.comments.empty() ? JoinedComments(deck.comments) : path_;
    }
    return true;
  }

  // The reference impedance of the run's SWR, once Run has read the file.
  double Z0() const { return o_.z0; }
  // The problem as read (for the 3-D pictures) and its name; null before Run.
  const ProblemState* Problem() const { return problem_.get(); }
  const std::string& Name() const { return name_; }

 private:
  // The near-field table of the problem: frequency after frequency solved
  // on every core (a large problem's fill and factorisation shared among the
  // worker's crew), the points of each shared among the threads and written
  // in order. The
  // JSON form writes this problem's object into the document RunBatch
  // opened, after a comma when one came before (wroteHeader_).
  bool RunNear(const ProblemState& base, const NecDeck& deck, const std::vector<double>& frequencies,
               bool& numericalFault) {
    const NearPlan plan = PlanNearFields(deck.nearFields, o_);
    if (plan.grids.empty()) {
      Say(err_, path_ + ": --table near: the problem asks for no near fields (NE or NH cards, --near-e or --near-h)");
      return false;
    }
    const std::string refusal = NearFieldRefusal(base);
    if (!refusal.empty()) {
      Say(err_, path_ + ": --table near: " + refusal);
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
      std::string text = head.dump();
      text.pop_back();  // the closing brace: the table follows
      out_.Write(std::string(wroteHeader_ ? ",\n" : "\n") + "    " + text + ", \"near\": [\n");
    }
    wroteHeader_ = true;
    const int threads = ThreadCount(o_.jobs, static_cast<std::size_t>(NearPointCount(plan)));
    for (const double f : frequencies) {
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

  // `text`: what the point's request asked to be written for a text run.
  void Emit(const PointResult& point, TextPart text, nlohmann::ordered_json& tables) {
    switch (o_.format) {
      case Format::kCsv:
        if (o_.header && !wroteHeader_) out_.Write(CsvLine(ColumnsOf(table_)));
        wroteHeader_ = true;
        for (const Row& row : RowsOf(table_, point, o_.z0)) out_.Write(CsvLine(row));
        break;
      case Format::kJson:
        for (TableKind t : {TableKind::kSource, TableKind::kCurrents, TableKind::kPattern, TableKind::kSweep}) {
          for (auto& row : JsonRows(t, RowsOf(t, point, o_.z0))) tables[std::string(TableName(t))].push_back(row);
        }
        break;
      case Format::kText:
        if (o_.plot != PlotKind::kNone || o_.view) break;
        if (table_ == TableKind::kSweep) {
          out_.Write(SweepText(point, o_.z0, !wroteHeader_));
          wroteHeader_ = true;
        } else if (point.error.empty() && text == TextPart::kReport) {
          out_.Write(point.text);
        } else {
          // A table, or a failure, after the frequency it is for.
          out_.Write(FrequencyLine(point) + (point.error.empty() ? point.text : point.error + "\n\n"));
        }
        break;
    }
  }

  Options o_;  // a deck's FR sweep makes the run a sweep, its ZO card sets z0
  std::string path_;
  Output& out_;
  std::FILE* err_;
  bool& wroteHeader_;
  TableKind table_;
  std::unique_ptr<ProblemState> problem_;
  std::string name_;
};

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
  if (o.help) {
    std::fputs(HelpText().c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
  }
  if (o.version) {
    std::fputs(VersionText().c_str(), out);
    return std::fflush(out) == 0 ? kExitSuccess : kExitFailure;
  }

  if (!o.toDat.empty() || !o.toNec.empty()) return Convert(o, err);

  // A plot goes to --out and nothing to standard output; tables go to --out
  // or standard output.
  const bool plot = o.plot != PlotKind::kNone || o.view;
  Output tables(plot ? std::string() : o.out, out);
  std::string error = tables.Open();
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + o.out + ": " + error);
    return kExitFailure;
  }
  StagedFile picture;
  // What the picture needs is found before anything is solved.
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
  if (plot) {
    error = picture.Create(o.out);
    if (!error.empty()) {
      Say(err, std::string(kProgram) + ": " + o.out + ": " + error);
      return kExitFailure;
    }
  }

  bool unreadable = false;
  bool numericalFault = false;
  bool wroteHeader = false;
  nlohmann::ordered_json problems = nlohmann::ordered_json::array();
  std::vector<PointResult> kept;
  // The near-field table's document is written as it goes: it may hold
  // millions of rows.
  const bool streamedJson = o.format == Format::kJson && o.table == TableKind::kNear;
  if (streamedJson) {
    tables.Write(std::string("{\n  \"program\": \"") + kProgram + "\",\n  \"version\": \"" + kReleaseVersion +
                 "\",\n  \"problems\": [");
  }
  double plotZ0 = o.z0;
  std::unique_ptr<ProblemState> problem;
  std::string name;
  for (const std::string& path : o.files) {
    FileRun run(o, path, tables, err, wroteHeader);
    if (!run.Run(problems, kept, numericalFault)) unreadable = true;
    if (path == o.files.front()) plotZ0 = run.Z0();
    if (run.Problem() != nullptr) {
      problem = std::make_unique<ProblemState>(*run.Problem());
      name = run.Name();
    }
  }
  if (streamedJson) {
    tables.Write(wroteHeader ? "\n  ]\n}\n" : "]\n}\n");
  } else if (o.format == Format::kJson && !plot) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["program"] = kProgram;
    document["version"] = kReleaseVersion;
    document["problems"] = std::move(problems);
    tables.Write(document.dump(2) + "\n");
  }

  // A file given by --out is put in place only when every data file was read.
  if (unreadable && tables.ToFile()) {
    tables.Discard();
    return kExitFailure;
  }
  if (plot) {
    if (unreadable) return kExitFailure;
    std::string why;
    std::string bytes;
    if (DrawsIn3d(o)) {
      const ViewModel model = ViewModelOf(*problem, name, o.files.front(), kept, plotZ0);
      bytes = o.view ? ViewPageText(model, libraries) : DrawPicture3d(o.plot, PictureKindOf(o.out), model, why);
    } else {
      bytes = DrawPlot(o.plot, PictureKindOf(o.out), kept, o.files.front(), plotZ0, why);
    }
    if (bytes.empty()) {
      Say(err, o.files.front() + ": " + (why.empty() ? std::string("THE PLOT COULD NOT BE DRAWN") : why));
      return kExitFailure;
    }
    error = picture.Commit(bytes);
  } else {
    error = tables.Commit();
  }
  if (!error.empty()) {
    Say(err, std::string(kProgram) + ": " + (o.out.empty() ? std::string("standard output") : o.out) + ": " + error);
    return kExitFailure;
  }
  return unreadable || numericalFault ? kExitFailure : kExitSuccess;
}

}  // namespace kov::batch
