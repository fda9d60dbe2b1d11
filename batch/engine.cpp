// The batch program's bridge to the engine: the reader, the acceptance of a
// problem as the dialogues would take it, the solve entry and the results
// as data, with their findings turned into messages.

#include "batch/engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "batch/sweep.h"
#include "files/data_file.h"
#include "files/report.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "model/geometry_check.h"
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
void GatherSources(const SourceData& data, PointResult& r) {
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

void AddRows(const ProblemState& s, const PatternCut& cut, std::vector<PatternRow>& rows) {
  const Real f = GainFactor(s);
  for (const PatternPoint& p : cut.points) {
    const FarFieldValue& v = p.value;
    rows.push_back({p.zenithAngle, p.azimuthAngle, v.horizontalDb, v.verticalDb, Decibels(v.horizontal + v.vertical),
                    Decibels(f * v.horizontal), Decibels(f * v.vertical), Decibels(f * (v.horizontal + v.vertical))});
  }
}

// The pattern rows' warning: the point's own, else a negative normalising
// power, else a whole sphere that radiates more than its sources put in
// (`power`, when the pattern was summed).
std::string PatternWarningOf(const ProblemState& s, const std::string& warning, const RadiatedPower* power) {
  if (!warning.empty()) return warning;
  if (s.normalisingPower < Real(0)) return std::string(kNegativePowerWarning);
  if (power != nullptr && PatternNotPhysical(s, *power)) return std::string(kNotPhysicalText);
  return {};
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

// The text a text run writes for a solved point, the whole report or one of
// its tables, into `r`.
void WritePointText(ProblemState& s, const PointRequest& request, ReportWriter& r) {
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
    case TextPart::kNone: break;
  }
}

std::string PointText(ProblemState& s, const PointRequest& request) {
  if (request.text == TextPart::kNone) return {};
  ReportWriter r;
  WritePointText(s, request, r);
  return PlainText(r.Text());
}

// Whether the point's text holds the pattern tables.
bool TextHasPattern(const PointRequest& request) {
  return request.text == TextPart::kReport || request.text == TextPart::kPattern;
}

// Why a deck's load has no impedance at the frequency, in the words of a
// point's failure; empty when every load has one.
std::string DeckLoadFault(const std::vector<NecLoad>& loads, double frequencyMHz) {
  for (std::size_t k = 0; k < loads.size(); ++k) {
    const std::string load = "LOAD " + std::to_string(k + 1) + ": ";
    if (LoadTermsOpen(loads[k].terms, frequencyMHz)) {
      return load + "OPEN CIRCUIT - ITS PARALLEL L AND C RESONATE AT THIS FREQUENCY";
    }
    const Complex z = LoadTermsImpedance(loads[k].terms, frequencyMHz);
    if (!std::isfinite(ToDouble(z.re)) || !std::isfinite(ToDouble(z.im))) {
      return load + "IMPEDANCE TOO LARGE AT THIS FREQUENCY";
    }
  }
  return {};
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

std::string DeckLines(std::string text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark) text.erase(0, kByteOrderMark.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';
  }
  return text;
}

std::string ReadDeckProblem(const std::string& path, const NecImportOptions& options, ProblemState& s, NecDeck& deck) {
  std::string text;
  switch (LoadTextFile(path, text)) {
    case DataFileOutcome::kCannotOpen: return path + ": " + CannotOpen(path);
    case DataFileOutcome::kTooLarge: return path + ": FAR TOO LARGE FOR A DECK";
    default: break;
  }
  const std::string fault = ReadNecDeck(DeckLines(std::move(text)), path, options, s, deck);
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

std::size_t PatternRows(const ProblemState& s) {
  return static_cast<std::size_t>(std::max(s.pattern.zenithCount, 0)) *
         static_cast<std::size_t>(std::max(s.pattern.azimuthCount, 0));
}

std::size_t PointBytes(const ProblemState& s, const PointRequest& request) {
  const auto pulses = static_cast<std::size_t>(std::max(s.pulseCount, 0));
  std::size_t bytes = sizeof(PointResult) + 64 * pulses;  // sources, and the report's lines of them
  if (request.currents) bytes += sizeof(CurrentRow) * pulses;
  if (request.profile) bytes += 2 * sizeof(Real) * (pulses + 2 * static_cast<std::size_t>(std::max(s.wireCount, 0)));
  const std::size_t rows = std::min(PatternRows(s), kHeldPatternRows);
  if (request.pattern) bytes += sizeof(PatternRow) * rows;
  if (request.text != TextPart::kNone) bytes += 80 * (pulses + rows);  // the text's lines
  return bytes;
}

std::vector<PatternRow> PatternRowsOfCut(const ProblemState& solved, const PatternCut& cut) {
  std::vector<PatternRow> rows;
  rows.reserve(cut.points.size());
  AddRows(solved, cut, rows);
  return rows;
}

void StreamPattern(const ProblemState& solved, int threads, const std::function<void(const PatternCut&)>& onCut,
                   const std::function<void(std::size_t)>& tick, WorkCrew* crew) {
  const std::vector<Real> azimuths = CutAzimuths(solved);
  if (threads <= 1) {
    PatternWorkspace workspace;
    for (std::size_t i = 0; i < azimuths.size(); ++i) {
      onCut(PatternCutOf(solved, azimuths[i], workspace));
      if (tick) tick(i + 1);
    }
    return;
  }
  if (crew != nullptr && crew->Threads() > 1 && azimuths.size() < static_cast<std::size_t>(threads)) {
    for (std::size_t i = 0; i < azimuths.size(); ++i) {
      onCut(PatternCutOf(solved, azimuths[i], *crew));
      if (tick) tick(i + 1);
    }
    return;
  }
  // The cuts read the solved state and change nothing: the threads share it,
  // each with a workspace of its own.
  const int workers = ThreadCount(threads, azimuths.size());
  std::vector<PatternWorkspace> spaces(static_cast<std::size_t>(std::max(workers, 1)));
  RunInOrder<PatternCut>(
      azimuths.size(), workers,
      [&](std::size_t i, int worker) {
        return PatternCutOf(solved, azimuths[i], spaces[static_cast<std::size_t>(worker)]);
      },
      [&](std::size_t, PatternCut& cut) { onCut(cut); }, tick);
}

void AddPattern(const ProblemState& solved, PointResult& r, int threads, const std::function<void(std::size_t)>& tick,
                WorkCrew* crew) {
  if (!PatternDefined(solved)) {
    r.patternError = std::string(kNoPatternMessage);
    return;
  }
  r.patternCutSize = solved.pattern.zenithCount;
  RadiatedPower power;
  StreamPattern(
      solved, threads,
      [&](const PatternCut& cut) {
        power.AddCut(cut);
        AddRows(solved, cut, r.pattern);
      },
      tick, crew);
  r.patternWarning = PatternWarningOf(solved, r.warning, &power);
}

void DeferPattern(ProblemState& solved, PointResult& r) {
  if (!PatternDefined(solved)) {
    r.patternError = std::string(kNoPatternMessage);
    return;
  }
  r.patternCutSize = solved.pattern.zenithCount;
  // The pattern needs the currents only: the copy is made without the
  // matrix, which stays the solver's for its next point.
  ImpedanceMatrix matrix;
  std::swap(matrix, solved.matrixRow);
  r.solved = std::make_shared<ProblemState>(solved);
  std::swap(matrix, solved.matrixRow);
  r.patternWarning = PatternWarningOf(solved, r.warning, nullptr);
}

void SetStreamedPatternWarning(PointResult& r, int threads) {
  if (!r.solved || !r.patternWarning.empty() || !PatternPowerChecked(*r.solved)) return;
  RadiatedPower power;
  StreamPattern(*r.solved, threads, [&](const PatternCut& cut) { power.AddCut(cut); });
  r.patternWarning = PatternWarningOf(*r.solved, r.warning, &power);
}

void StreamPointText(const PointResult& r, const PointRequest& request,
                     const std::function<void(std::string_view)>& sink) {
  // The report's writer changes the running angles: a copy of the state.
  auto s = std::make_unique<ProblemState>(*r.solved);
  ReportWriter report;
  report.StreamTo([&](std::string_view piece) { sink(PlainText(std::string(piece))); });
  WritePointText(*s, request, report);
  report.Flush();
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
  // One solve on every core does not fit: one on fewer threads, whose stacks
  // and tables take less.
  for (int t = cores - 1; t >= 1; --t) {
    shape.bytes = kProgramBytes + SolveMemoryBytes(pulses, t);
    if (shape.bytes <= available) {
      shape.workers = 1;
      shape.threads.assign(1, t);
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
  const std::string loads = DeckLoadFault(request.deckLoads, frequencyMHz);
  if (!loads.empty()) {
    r.error = loads;
    return r;
  }
  // The excitation is built at this frequency (a plane wave's depends on it).
  SilentProgress silent;
  ProgressLine& progress = told != nullptr ? *told : silent;
  const SolveFinding finding = SolveProblem(s, progress, worker.workspace,
                                            SolveOptions{ExcitationSource::kFromSources});
  if (!finding.Solved()) {
    r.error = FindingText(finding);
    return r;
  }
  const SourceData data = ComputeSourceData(s);
  GatherSources(data, r);
  if (InputPowerNotPhysical(s, data)) r.warning = std::string(kNotPhysicalText);
  r.patternWarning = PatternWarningOf(s, r.warning, nullptr);
  r.geometryWarning = ShortSegmentWarning(s);
  for (int k = 1; k <= s.loadCount; ++k) r.loadImpedance.push_back(s.loadImpedance[k]);
  if (request.currents) {
    for (int p = 1; p <= s.pulseCount; ++p) {
      r.currents.push_back(CurrentTableRowOf(s, p));
    }
  }
  const bool deferred = (request.pattern || TextHasPattern(request)) && PatternRows(s) > kHeldPatternRows;
  if (deferred) {
    DeferPattern(s, r);
  } else {
    if (request.pattern) AddPattern(s, r, worker.threads, {}, worker.crew.get());
    r.text = PointText(s, request);
  }
  if (request.profile) GatherProfile(s, r);
  return r;
}

}  // namespace kov::batch
