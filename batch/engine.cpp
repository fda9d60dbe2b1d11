// The batch program's bridge to the engine: the reader, the acceptance of a
// problem as the dialogues would take it, the solve entry and the results
// as data, with their findings turned into messages.

#include "batch/engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "batch/sweep.h"
#include "files/data_file.h"
#include "files/report.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "model/loads.h"
#include "platform/format.h"
#include "platform/report_writer.h"
#include "results/current.h"
#include "results/far_field.h"
#include "results/pattern.h"
#include "results/source_data.h"
#include "solver/excitation.h"
#include "solver/solve.h"

namespace kov::batch {
namespace {

// Why the reader could not open `path`, in the program's upper-case words.
std::string CannotOpen(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return UpperText(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return "THAT NAME IS A FOLDER";
  if (!S_ISREG(info.st_mode)) return "THAT NAME IS NOT A DISK FILE";
  return "CANNOT BE OPENED AND READ";
}

// The report's text as written to standard output: line feeds for CR LF and
// no form feeds (page ejects).
std::string PlainText(const std::string& report) {
  std::string text;
  text.reserve(report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\f') continue;
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') continue;
    text += report[i];
  }
  return text;
}

// Each source's (or, under a plane wave, each load's) own share of the
// total power: the terms the source data add up, in the same order of
// operations.
void GatherSources(const ProblemState& s, PointResult& r) {
  const SourceData data = ComputeSourceData(s);
  int k = 0;
  for (const SourceDataLine& line : data.lines) {
    SourceRow row;
    row.source = ++k;
    row.pulse = line.pulse;
    row.voltage = line.voltage;
    row.current = line.current;
    row.impedance = line.impedance;
    row.zeroCurrent = line.zeroCurrent;
    row.power = line.power;
    r.sources.push_back(row);
  }
}

// The normalising power over the input power: 2 over a ground, whose
// normalisation counts the image, else 1.
Real GainFactor(const ProblemState& s) { return s.groundPlane == 2 ? Real(2) : Real(1); }

void AddCut(const ProblemState& s, const PatternCut& cut, PointResult& r) {
  const Real f = GainFactor(s);
  for (const PatternPoint& p : cut.points) {
    const FarFieldValue& v = p.value;
    r.pattern.push_back({p.zenithAngle, p.azimuthAngle, v.horizontalDb, v.verticalDb,
                         Decibels(v.horizontal + v.vertical), Decibels(f * v.horizontal), Decibels(f * v.vertical),
                         Decibels(f * (v.horizontal + v.vertical))});
  }
}

void GatherProfile(const ProblemState& s, PointResult& r) {
  if (s.pulseCount <= 1) return;
  const CurrentPlotPoints plot = CollectCurrentPlot(s);
  // The plot walks from end 2 of the last wire to end 1 of the first; the
  // distance of each of its points along the wires laid end to end.
  std::vector<Real> start(static_cast<std::size_t>(s.wireCount) + 1);
  Real length = 0;
  for (int i = 1; i <= s.wireCount; ++i) {
    start[static_cast<std::size_t>(i)] = length;
    length += s.wireSegments[i] * s.wireSegmentLength[i];
    if (i < s.wireCount) r.profile.wireEnds.push_back(length);
  }
  std::size_t k = 0;
  for (int i = s.wireCount; i >= 1; --i) {
    for (int j = s.wireSegments[i] + 1; j >= 1 && k < plot.magnitude.size(); --j, ++k) {
      r.profile.distance.push_back(start[static_cast<std::size_t>(i)] + (j - 1) * s.wireSegmentLength[i]);
      r.profile.magnitude.push_back(plot.magnitude[k]);
    }
  }
}

// The text a text run writes for a solved point: the whole report, or one
// of its tables.
std::string PointText(ProblemState& s, const PointRequest& request) {
  ReportWriter r;
  switch (request.text) {
    case TextPart::kReport: {
      ReportAnswers answers;
      answers.dataName = request.dataName;
      answers.currentTable = true;
      answers.patternTable = true;
      WriteReportText(s, answers, r);
      break;
    }
    case TextPart::kSource: WriteSourceData(s, r); break;
    case TextPart::kCurrents: WriteCurrentTable(s, r); break;
    case TextPart::kPattern: WriteRadiationPattern(s, r); break;
    case TextPart::kNone: return {};
  }
  return PlainText(r.Text());
}

// What the geometry, loads and excitation dialogues refuse when their
// screens are accepted as they stand.
std::string Acceptance(const std::string& path, ProblemState& s) {
  std::string refusal = AcceptGeometry(s);
  if (refusal.empty()) refusal = LoadsRefusal(s);
  if (refusal.empty()) refusal = ExcitationRefusal(s);
  return refusal.empty() ? std::string() : path + ": " + refusal;
}

}  // namespace

std::string ReadProblem(const std::string& path, ProblemState& s) {
  const DataFileFinding finding = ReadDataFileAt(path, s);
  switch (finding.outcome) {
    case DataFileOutcome::kRead: break;
    case DataFileOutcome::kCannotOpen: return path + ": " + CannotOpen(path);
    case DataFileOutcome::kTooLarge: return path + ": FAR TOO LARGE FOR A DATA FILE";
    case DataFileOutcome::kFault: return path + ":" + std::to_string(finding.line) + ": " + finding.message;
  }
  return Acceptance(path, s);
}

std::string ReadDeckProblem(const std::string& path, const NecImportOptions& options, ProblemState& s, NecDeck& deck) {
  std::string text;
  switch (LoadTextFile(path, text)) {
    case DataFileOutcome::kCannotOpen: return path + ": " + CannotOpen(path);
    case DataFileOutcome::kTooLarge: return path + ": FAR TOO LARGE FOR A DECK";
    default: break;
  }
  const std::string fault = ReadNecDeck(text, path, options, s, deck);
  return fault.empty() ? Acceptance(path, s) : fault;
}

void ApplyPattern(const PatternOption& option, ProblemState& s) {
  const PatternRange& range = option.range;
  if (option.hasAzimuth) {
    s.pattern = range;
    return;
  }
  s.pattern.zenithStart = range.zenithStart;
  s.pattern.zenithStep = range.zenithStep;
  s.pattern.zenithCount = range.zenithCount;
}

void AddPattern(const ProblemState& solved, PointResult& r, int threads, const std::function<void(std::size_t)>& tick,
                WorkCrew* crew) {
  if (!PatternDefined(solved)) {
    r.patternError = std::string(kNoPatternMessage);
    return;
  }
  r.patternCutSize = solved.pattern.zenithCount;
  const std::vector<Real> azimuths = CutAzimuths(solved);
  if (threads <= 1) {
    for (Real azimuth : azimuths) AddCut(solved, PatternCutOf(solved, azimuth), r);
    return;
  }
  if (crew != nullptr && crew->Threads() > 1 && azimuths.size() < static_cast<std::size_t>(threads)) {
    for (std::size_t i = 0; i < azimuths.size(); ++i) {
      AddCut(solved, PatternCutOf(solved, azimuths[i], *crew), r);
      if (tick) tick(i + 1);
    }
    return;
  }
  // The cuts read the solved state and change nothing: the threads share it.
  RunInOrder<PatternCut>(
      azimuths.size(), ThreadCount(threads, azimuths.size()),
      [&](std::size_t i, int) { return PatternCutOf(solved, azimuths[i]); },
      [&](std::size_t, PatternCut& cut) { AddCut(solved, cut, r); }, tick);
}

void Worker::SetThreads(int count) {
  threads = count > 1 ? count : 1;
  crew = threads > 1 ? std::make_unique<WorkCrew>(threads) : nullptr;
  workspace.crew = crew.get();
}

// The program itself besides its solves: its code, libraries and the
// problem read.
constexpr long long kProgramBytes = 16LL << 20;

RunShape ShapeOfRun(int pulses, std::size_t points, int cores, long long available) {
  RunShape shape;
  cores = std::max(cores, 1);
  int workers = static_cast<int>(
      std::min<std::size_t>(std::max<std::size_t>(points, 1), static_cast<std::size_t>(cores)));
  for (; workers >= 1; --workers) {
    shape.threads.assign(static_cast<std::size_t>(workers), cores / workers);
    for (int w = 0; w < cores % workers; ++w) ++shape.threads[static_cast<std::size_t>(w)];
    long long bytes = kProgramBytes;
    for (int t : shape.threads) bytes += SolveMemoryBytes(pulses, t);
    shape.bytes = bytes;
    if (bytes <= available) {
      shape.workers = workers;
      return shape;
    }
  }
  shape.threads.clear();
  shape.bytes = kProgramBytes + SolveMemoryBytes(pulses, 1);
  return shape;
}

PointResult SolvePoint(const ProblemState& base, Worker& worker, double frequencyMHz, const PointRequest& request,
                       ProgressLine* told) {
  ProblemState& s = *worker.state;
  // The worker's matrix stays its own (a large one is not copied or made
  // anew at every point): the base's has no rows.
  ImpedanceMatrix matrix = std::move(s.matrixRow);
  s = base;
  s.matrixRow = std::move(matrix);
  PointResult r;
  r.frequencyMHz = frequencyMHz;
  s.frequencyMHz = frequencyMHz;
  DeriveElectricalConstants(s);
  SetNecLoads(request.deckLoads, frequencyMHz, s);
  // The excitation is built at this frequency (a plane wave's depends on it).
  SilentProgress silent;
  ProgressLine& progress = told != nullptr ? *told : silent;
  const SolveFinding finding = SolveProblem(s, progress, worker.workspace,
                                            SolveOptions{ExcitationSource::kFromSources});
  if (!finding.Solved()) {
    r.error = FindingText(finding);
    return r;
  }
  GatherSources(s, r);
  for (int k = 1; k <= s.loadCount; ++k) r.loadImpedance.push_back(s.loadImpedance[k]);
  if (request.currents) {
    for (int p = 1; p <= s.pulseCount; ++p) {
      r.currents.push_back(CurrentTableRowOf(s, p));
    }
  }
  if (request.pattern) AddPattern(s, r, worker.threads, {}, worker.crew.get());
  if (request.profile) GatherProfile(s, r);
  r.text = PointText(s, request);
  return r;
}

}  // namespace kov::batch
