// The batch program's bridge to the engine.

#include "batch/engine.h"

#include <memory>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/sweep.h"
#include "files/data_file.h"
#include "front/prompts.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "platform/progress.h"
#include "results/current.h"
#include "results/far_field.h"
#include "results/source_data.h"
#include "solver/excitation.h"
#include "solver/solver.h"

namespace kov::batch {
namespace {

constexpr double kDegree = 0.01745329252;
constexpr double kDecibel = 4.343;

Real Decibels(Real value) { return value > Real(kPatternFloor) ? kDecibel * Ln(value) : Real(kNoPatternDb); }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// "LINE n: what" of the reader as "PATH:n: what".
std::string ReaderFault(const std::string& path, const std::string& message) {
  const std::string prefix = "LINE ";
  const std::size_t colon = message.find(": ");
  if (message.rfind(prefix, 0) == 0 && colon != std::string::npos) {
    return path + ":" + message.substr(prefix.size(), colon - prefix.size()) + ": " + message.substr(colon + 2);
  }
  return path + ": " + message;
}

bool CurrentsFinite(const ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    if (!std::isfinite(ToDouble(s.current[p].re)) || !std::isfinite(ToDouble(s.current[p].im))) return false;
  }
  return true;
}

void VoltageExcitation(ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) s.excitation[p] = Complex{};
  for (int k = 1; k <= s.sourceCount; ++k) {
    const int p = s.sourcePulse[k];
    const Real f = IsGroundPulse(s, p) ? Real(2) : Real(1);
    const Real phi = Real(kDegree) * s.sourcePhase[k];
    s.excitation[p].re = f * s.sourceMagnitude[k] * Cos(phi);
    s.excitation[p].im = f * s.sourceMagnitude[k] * Sin(phi);
  }
}

// The fill, factorisation and substitution; the failure's message or empty.
std::string Solve(ProblemState& s) {
  SilentProgress progress;
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE.";
  try {
    FillImpedanceMatrix(s, progress);
    FactorMatrix(s, progress);
    if (FactorisationFailed(s)) {
      const int bare = FirstWireWithoutRadius(s);
      return bare > 0 ? "WIRE " + std::to_string(bare) + " HAS NO RADIUS - NO CURRENTS." : "MATRIX IS SINGULAR - NO CURRENTS.";
    }
    if (!SolveCurrents(s, progress)) return "MATRIX IS SINGULAR - NO CURRENTS.";
    if (!CurrentsFinite(s)) return "FLOATING POINT OVERFLOW - NO CURRENTS.";
  } catch (const RealOverflowError& e) {
    return std::string(e.what()) + " - NO CURRENTS.";
  }
  s.normalisingPower = NormalisingPowerOf(s);
  return {};
}

void GatherSources(const ProblemState& s, PointResult& r) {
  const SourceData data = ComputeSourceData(s);
  r.planeWave = s.sourceKind != 'A';
  r.totalPower = data.totalPower;
  int k = 0;
  for (const SourceDataLine& line : data.lines) {
    ++k;
    SourceRow row;
    row.source = k;
    row.pulse = line.pulse;
    row.voltage = line.voltage;
    row.current = line.current;
    row.impedance = line.impedance;
    row.zeroCurrent = line.zeroCurrent;
    const Complex& i = line.current;
    if (r.planeWave) {
      row.power = (line.voltage.im * i.im + line.voltage.re * i.re) / 2;
    } else {
      const Complex& v = s.excitation[line.pulse];
      const Real f = IsGroundPulse(s, line.pulse) ? Real(2) : Real(1);
      row.power = ((v.im * i.im + v.re * i.re) / 2) / f;
    }
    r.sources.push_back(row);
  }
}

// The azimuth of every cut, advanced by repeated addition as the pattern
// table advances it.
std::vector<Real> CutAzimuths(const ProblemState& s) {
  std::vector<Real> azimuths;
  Real azimuth = s.azimuthStart;
  for (int cut = 1; cut <= s.azimuthCount; ++cut) {
    azimuths.push_back(azimuth);
    azimuth += s.azimuthStep;
  }
  return azimuths;
}

// The rows of one cut, the zenith angle advanced by repeated addition; the
// linear values are left in resultTable as the table leaves them.
std::vector<PatternRow> PatternCut(ProblemState& s, Real azimuthAngle) {
  std::vector<PatternRow> rows;
  s.azimuthAngle = azimuthAngle;
  s.zenithAngle = s.zenithStart;
  const AzimuthTrig azimuth = AzimuthTrigOf(s.azimuthAngle);
  for (int n = 1; n <= s.zenithCount; ++n) {
    const FarFieldValue v = FarFieldAt(s, s.zenithAngle, azimuth, n);
    rows.push_back({s.zenithAngle, s.azimuthAngle, v.horizontal, v.vertical, v.horizontalDb, v.verticalDb,
                    Decibels(v.horizontal + v.vertical)});
    s.zenithAngle += s.zenithStep;
  }
  return rows;
}

void GatherProfile(const ProblemState& s, PointResult& r) {
  if (s.pulseCount <= 1) return;
  const CurrentPlotPoints plot = CollectCurrentPlot(s);
  // The plot walks from end 2 of the last wire to end 1 of the first.
  std::vector<Real> start(static_cast<std::size_t>(s.wireCount) + 1);
  Real length = 0;
  for (int i = 1; i <= s.wireCount; ++i) {
    start[static_cast<std::size_t>(i - 1)] = length;
    length += s.wireSegments[i] * s.wireSegmentLength[i];
    if (i < s.wireCount) r.profile.wireEnds.push_back(length);
  }
  std::size_t k = 0;
  for (int i = s.wireCount; i >= 1; --i) {
    for (int j = s.wireSegments[i] + 1; j >= 1 && k < plot.magnitude.size(); --j, ++k) {
      r.profile.distance.push_back(start[static_cast<std::size_t>(i - 1)] + (j - 1) * s.wireSegmentLength[i]);
      r.profile.magnitude.push_back(plot.magnitude[k]);
    }
  }
}

}  // namespace

std::string ReadProblem(const std::string& path, ProblemState& s) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": " + Upper(std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  const std::string fault = ReadDataText(text.str(), s);
  if (!fault.empty()) return ReaderFault(path, fault);
  s.pulseCount = 0;
  for (int i = 1; i <= s.wireCount; ++i) {
    auto user = [&](int code) { return code == -i ? 0 : (code < 0 ? -code : code); };
    s.wireEnd1Connection[i] = StoredConnectionCode(s, i, 1, user(s.wireEnd1Connection[i]));
    s.wireEnd2Connection[i] = StoredConnectionCode(s, i, 2, user(s.wireEnd2Connection[i]));
    if (DeriveWire(s, i) != WireFault::kNone) return path + ": WIRE " + std::to_string(i) + " CANNOT BE TAKEN";
    if (s.wireEnd1Connection[i] == -i || s.wireEnd2Connection[i] == -i) s.groundPlane = 2;
  }
  if (s.sourceKind == 'A') {
    for (int k = 1; k <= s.sourceCount; ++k) {
      if (s.sourcePulse[k] < 1 || s.sourcePulse[k] > s.pulseCount) {
        return path + ": SOURCE " + std::to_string(k) + ": PULSE MUST BE 1 TO " + std::to_string(s.pulseCount) + ".";
      }
    }
  }
  return {};
}

void ApplyPattern(const PatternRange& range, ProblemState& s) {
  s.zenithStart = range.zenithStart;
  s.zenithStep = range.zenithStep;
  s.zenithCount = range.zenithCount;
  if (!range.hasAzimuth) return;
  s.azimuthStart = range.azimuthStart;
  s.azimuthStep = range.azimuthStep;
  s.azimuthCount = range.azimuthCount;
}

void AddPattern(ProblemState& solved, PointResult& r, int threads, const std::function<void(std::size_t)>& tick) {
  if (!PatternDefined(solved)) {
    r.patternError = "NO PATTERN - THE NORMALISING POWER IS ZERO.";
    return;
  }
  r.patternCutSize = solved.zenithCount;
  const std::vector<Real> azimuths = CutAzimuths(solved);
  if (threads <= 1) {
    for (Real a : azimuths) {
      std::vector<PatternRow> cut = PatternCut(solved, a);
      r.pattern.insert(r.pattern.end(), cut.begin(), cut.end());
    }
    return;
  }
  // Each thread works on its own copy: the far field keeps its values in
  // the state's result table.
  threads = ThreadCount(threads, azimuths.size());
  std::vector<std::unique_ptr<ProblemState>> copies;
  for (int t = 0; t < threads; ++t) copies.push_back(std::make_unique<ProblemState>(solved));
  RunInOrder<std::vector<PatternRow>>(
      azimuths.size(), threads,
      [&](std::size_t i, int worker) { return PatternCut(*copies[static_cast<std::size_t>(worker)], azimuths[i]); },
      [&](std::size_t, std::vector<PatternRow>& cut) { r.pattern.insert(r.pattern.end(), cut.begin(), cut.end()); },
      tick);
}

PointResult SolvePoint(const ProblemState& base, ProblemState& s, double frequencyMHz, const PointRequest& request) {
  s = base;
  PointResult r;
  r.frequencyMHz = frequencyMHz;
  s.frequencyMHz = frequencyMHz;
  DeriveElectricalConstants(s);
  if (s.sourceKind == 'A') VoltageExcitation(s);
  else PlaneWaveExcitation(s);
  r.error = Solve(s);
  if (!r.error.empty()) return r;
  GatherSources(s, r);
  if (request.currents) {
    for (int p = 1; p <= s.pulseCount; ++p) {
      r.currents.push_back({p, s.current[p], ComplexMagnitude(s.current[p]), CurrentPhase(s.current[p])});
    }
  }
  if (request.pattern) AddPattern(s, r, 1);
  if (request.profile) GatherProfile(s, r);
  return r;
}

}  // namespace kov::batch
