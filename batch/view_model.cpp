#include "batch/view_model.h"

#include <cmath>

#include "batch/tables.h"
#include "model/pulse_map.h"
#include "platform/format.h"
#include "results/far_field.h"

namespace kov::batch {
namespace {

double D(Real x) { return ToDouble(x); }

// The piece of wire `wire` (pieces of wire w start at firstPiece[w]) at
// its end `end`: its first half segment or its last.
std::size_t EndPiece(const std::vector<std::size_t>& firstPiece, const ProblemState& s, int wire, int end) {
  const std::size_t first = firstPiece[static_cast<std::size_t>(wire)];
  return end == 1 ? first : first + 2 * static_cast<std::size_t>(s.wireSegments[wire]) - 1;
}

std::string Degrees(double x) { return ShortestText(x) + "\u00b0"; }

}  // namespace

void SetStructure(const ProblemState& s, ViewModel& model) {
  model.ground = s.groundPlane == 2;
  model.groundText = "a perfect ground";
  if (RealGround(s)) {
    const Ground& g = s.ground;
    const std::string soil = "relative permittivity " + ShortestText(g.permittivity) +
                             (g.lossFixed ? ", loss " + ShortestText(g.conductivity)
                                          : ", " + ShortestText(g.conductivity) + " S/m");
    model.groundText = "a real ground (" + soil +
                       (g.kind == GroundKind::kSommerfeld ? ", Sommerfeld-Norton)" : ", reflection coefficients)");
  }
  model.pulseCount = s.pulseCount;
  model.wires.clear();
  model.pieces.clear();
  model.markers.clear();
  const PulseMap pulses(s);
  std::vector<std::size_t> firstPiece(static_cast<std::size_t>(s.wireCount) + 1, 0);
  for (int i = 1; i <= s.wireCount; ++i) {
    ViewWire w;
    w.x1 = D(s.wireX1[i]), w.y1 = D(s.wireY1[i]), w.z1 = D(s.wireZ1[i]);
    w.x2 = D(s.wireX2[i]), w.y2 = D(s.wireY2[i]), w.z2 = D(s.wireZ2[i]);
    w.radius = D(s.wireRadius[i]);
    w.segments = s.wireSegments[i];
    model.wires.push_back(w);

    const int n = s.wireSegments[i];
    firstPiece[static_cast<std::size_t>(i)] = model.pieces.size();
    const double dx = w.x2 - w.x1, dy = w.y2 - w.y1, dz = w.z2 - w.z1;
    const double halves = 2.0 * n;
    for (int h = 0; h < 2 * n; ++h) {
      ViewPiece piece;
      piece.wire = i;
      piece.x1 = w.x1 + (h * dx) / halves, piece.y1 = w.y1 + (h * dy) / halves, piece.z1 = w.z1 + (h * dz) / halves;
      piece.x2 = w.x1 + ((h + 1) * dx) / halves, piece.y2 = w.y1 + ((h + 1) * dy) / halves,
      piece.z2 = w.z1 + ((h + 1) * dz) / halves;
      // Each half segment touches one junction: that at its start for an
      // even h, at its end for an odd one. A free end carries no pulse.
      const int pulse = pulses.PulseAt(i, (h + 1) / 2);
      if (pulse != 0) piece.terms.push_back({pulse, 1});
      model.pieces.push_back(std::move(piece));
    }
  }
  // A pulse at a joined end spans half a segment of the wire it is joined
  // to: the last of that wire (code +c at end 1, -c at end 2) or its first
  // (-c at end 1, +c at end 2). Its current runs from the first point of
  // the pulse to the last: into the joint at end 1, out of it at end 2.
  for (int i = 1; i <= s.wireCount; ++i) {
    for (int end : {1, 2}) {
      const int code = EndCode(s, i, end);
      if (IsFreeEnd(i, code) || code == -i) continue;  // a free end, or the ground's image
      const int other = WireOfCode(code);
      if (other < 1 || other > s.wireCount) continue;
      const bool atOtherEnd2 = (end == 1) == (code > 0);
      const int pulse = pulses.PulseAt(i, end == 1 ? 0 : s.wireSegments[i]);
      // Along the other wire's own direction: towards its end 2 at its end 2
      // when the current flows into the joint.
      const bool intoJoint = end == 1;
      const int sign = (atOtherEnd2 == intoJoint) ? 1 : -1;
      model.pieces[EndPiece(firstPiece, s, other, atOtherEnd2 ? 2 : 1)].terms.push_back({pulse, sign});
    }
  }

  auto place = [&](ViewMarker& m) {
    const int c = CentrePoint(s, m.pulse);
    m.x = D(s.pointX[c]), m.y = D(s.pointY[c]), m.z = D(s.pointZ[c]);
  };
  if (s.sourceKind == 'A') {
    model.excitation = "voltage sources";
    for (int k = 1; k <= s.sourceCount; ++k) {
      ViewMarker m;
      m.kind = MarkerKind::kSource;
      m.index = k;
      m.pulse = s.sourcePulse[k];
      m.label = "source " + std::to_string(k);
      m.value = ShortestText(D(s.sourceMagnitude[k])) + " V at " + Degrees(D(s.sourcePhase[k]));
      place(m);
      model.markers.push_back(m);
    }
  } else {
    model.planeWave = true;
    model.excitation = "plane wave from zenith " + Degrees(D(s.waveTheta)) + ", azimuth " + Degrees(D(s.wavePhi)) +
                       ", " + ShortestText(D(s.waveAmplitude)) + " V/m";
  }
  for (int k = 1; k <= s.loadCount; ++k) {
    ViewMarker m;
    m.kind = MarkerKind::kLoad;
    m.index = k;
    m.pulse = s.loadPulse[k];
    m.label = "load " + std::to_string(k);
    place(m);
    model.markers.push_back(m);
  }
  // Both ends of every line and two-port.
  for (std::size_t k = 0; k < s.networks.size(); ++k) {
    const TwoPortNetwork& n = s.networks[k];
    const bool line = n.kind == TwoPortNetwork::Kind::kLine;
    std::string value;
    if (line) {
      value = ShortestText(std::fabs(D(n.lineImpedance))) + " ohms, " +
              (n.lineLength == Real(0) ? std::string("as long as the ends are apart")
                                       : ShortestText(D(n.lineLength)) + " m") +
              (n.lineImpedance < Real(0) ? ", crossed" : "");
    } else {
      value = "Y11 " + ShortestText(D(n.y11.re)) + " + j" + ShortestText(D(n.y11.im)) + " S";
    }
    for (int end = 1; end <= 2; ++end) {
      ViewMarker m;
      m.kind = MarkerKind::kPort;
      m.index = static_cast<int>(k) + 1;
      m.pulse = end == 1 ? n.end1.pulse : n.end2.pulse;
      m.label = std::string(line ? "line " : "two-port ") + std::to_string(k + 1) + " end " + std::to_string(end);
      m.value = value;
      place(m);
      model.markers.push_back(m);
    }
  }
}

ViewPoint ViewPointOf(const PointResult& point, bool overGround, double z0) {
  ViewPoint v;
  v.frequencyMHz = D(point.frequencyMHz);
  v.error = point.error;
  if (!point.error.empty()) return v;
  for (const CurrentRow& c : point.currents) {
    v.currentRe.push_back(D(c.current.re));
    v.currentIm.push_back(D(c.current.im));
  }
  for (const SourceRow& row : point.sources) {
    ViewSource source;
    source.source = row.source;
    source.pulse = row.pulse;
    source.zeroCurrent = row.zeroCurrent;
    source.powerW = D(row.power);
    if (!row.zeroCurrent) {
      source.r = D(row.impedance.re);
      source.x = D(row.impedance.im);
      source.swr = MatchOf(row.impedance, z0).swr;
    }
    v.inputPowerW += source.powerW;
    v.sources.push_back(source);
  }
  for (const Complex& z : point.loadImpedance) {
    v.loadR.push_back(D(z.re));
    v.loadX.push_back(D(z.im));
  }
  v.patternError = point.patternError;
  if (!point.patternError.empty() || point.pattern.empty()) return v;
  const std::size_t cut = point.patternCutSize > 0 ? static_cast<std::size_t>(point.patternCutSize) : 1;
  // Over the ground plane the field below it is the image's, not the
  // antenna's: those directions are left out.
  std::vector<std::size_t> kept;
  for (std::size_t z = 0; z < cut && z < point.pattern.size(); ++z) {
    const double zenith = D(point.pattern[z].zenith);
    if (overGround && zenith > 90 + 1e-9) continue;
    kept.push_back(z);
    v.zenith.push_back(zenith);
  }
  for (std::size_t first = 0; first + cut <= point.pattern.size(); first += cut) {
    v.azimuth.push_back(D(point.pattern[first].azimuth));
    for (std::size_t z : kept) {
      const PatternRow& row = point.pattern[first + z];
      // The gain in dBi as NEC-2 gives it: over a ground, of the power into
      // the upper half space (the table's gain_dbi).
      const double gain = D(row.totalDb) <= kNoPatternDb ? kNoPatternDb : D(row.gainDbi);
      v.gainDbi.push_back(gain);
      if (gain > kNoPatternDb && (!v.hasLargest || gain > v.largestGainDbi)) {
        v.hasLargest = true;
        v.largestGainDbi = gain;
        v.largestZenith = D(row.zenith);
        v.largestAzimuth = D(row.azimuth);
      }
    }
  }
  return v;
}

ViewModel ViewModelOf(const ProblemState& s, const std::string& name, const std::string& file,
                      const std::vector<PointResult>& points, double z0) {
  ViewModel model;
  model.name = name;
  model.file = file;
  model.z0 = z0;
  SetStructure(s, model);
  for (const PointResult& p : points) model.points.push_back(ViewPointOf(p, model.ground, z0));
  return model;
}

Complex PieceCurrent(const ViewPiece& piece, const ViewPoint& point) {
  Complex sum{};
  for (const ViewPiece::Term& t : piece.terms) {
    const auto k = static_cast<std::size_t>(t.pulse - 1);
    if (k >= point.currentRe.size()) continue;
    sum.re = sum.re + Real(t.sign) * Real(point.currentRe[k]);
    sum.im = sum.im + Real(t.sign) * Real(point.currentIm[k]);
  }
  return sum;
}

}  // namespace kov::batch
