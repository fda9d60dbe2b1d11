// The deck's sources and loads found on its wires and put on pulses, the
// wires stored with their codes, and the rest of the problem filled in.

#include "files/nec/problem_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "files/nec/card.h"
#include "model/constants.h"
#include "model/geometry.h"
#include "model/loads.h"

namespace kov::nec {
namespace {

// A plane wave of NEC-2 has an electric field of 1 V/m; KOVALEN's field is
// sqrt(240 pi A) for the Poynting amplitude A.
constexpr double kOneVoltPerMetre = 1 / (kPlaneWaveField * std::numbers::pi);

}  // namespace

std::vector<PlaceIn*> ProblemBuilder::Places() {
  std::vector<PlaceIn*> all;
  for (SourceIn& v : d_.sources) all.push_back(&v.at);
  for (LoadIn& l : d_.loads) all.push_back(&l.at);
  return all;
}

bool ProblemBuilder::LocateOne(PlaceIn& at, std::string& error) {
  long seen = 0;
  bool tagFound = false;
  for (int w = 0; w < WireTotal(); ++w) {
    const WireIn& wire = WireAt(w);
    if (at.tag != 0 && wire.tag != at.tag) continue;
    tagFound = true;
    if (at.segment >= seen + 1 && at.segment <= seen + wire.segments) {
      at.wire = w;
      at.seg = static_cast<int>(at.segment - seen);
      return true;
    }
    seen += wire.segments;
  }
  if (!tagFound) {
    return Fail(at.line,
                "the " + std::string(at.what) + " names tag " + std::to_string(at.tag) + ", which no GW card has",
                error);
  }
  const std::string whose = at.tag == 0 ? "the structure" : "tag " + std::to_string(at.tag);
  return Fail(at.line,
              "the " + std::string(at.what) + " names segment " + std::to_string(at.segment) + " of " + whose +
                  ", which has " + std::to_string(seen) + " segments",
              error);
}

bool ProblemBuilder::Locate(std::string& error) {
  for (PlaceIn* at : Places()) {
    if (!LocateOne(*at, error)) return false;
  }
  return true;
}

// The junction of every source and load. With --segments-even a wire whose
// source or load would sit half a segment from the centre of its segment is
// cut into twice its segments, so that the centre of old segment s becomes
// junction 2s - 1; one at a wire end stays at that end.
bool ProblemBuilder::Junctions(std::string& error) {
  for (PlaceIn* at : Places()) {
    const WireIn& w = WireAt(at->wire);
    at->junction = ChooseJunction(w.segments, at->seg, EndPulse(2 * at->wire), EndPulse(2 * at->wire + 1));
    at->atEnd = at->junction == 0 || at->junction == w.segments;
  }
  if (options_.segmentsEven) {
    for (PlaceIn* at : Places()) {
      WireIn& w = WireAt(at->wire);
      if (at->atEnd || w.doubled) continue;
      w.doubled = true;
      Note(w.line, Tag(w) + " is cut into " + std::to_string(2 * w.segments) +
                       " segments, so that its sources and loads fall on pulses (--segments-even)");
    }
    for (PlaceIn* at : Places()) {
      const WireIn& w = WireAt(at->wire);
      if (!w.doubled) continue;
      at->junction = at->junction == 0 ? 0 : at->atEnd ? 2 * w.segments : 2 * at->seg - 1;
    }
    for (WireIn& w : d_.wires) {
      if (w.doubled) w.segments *= 2;
    }
  }
  for (PlaceIn* at : Places()) {
    const WireIn& w = WireAt(at->wire);
    if (at->junction < 0) {
      return Fail(at->line,
                  "the " + std::string(at->what) + " on " + Tag(w) +
                      " has no pulse to sit on: a wire of one segment with free ends carries no current"
                      " (--segments-even cuts it in two)",
                  error);
    }
    const int e = !at->atEnd ? -1 : at->junction == 0 ? 2 * at->wire : 2 * at->wire + 1;
    if (e >= 0 && Members(e).size() >= 3) fedEnds_.push_back({at, e});
  }
  return true;
}

bool ProblemBuilder::Codes(ProblemState& t) {
  // The ends as the problem will hold them (the compact build's real type
  // keeps 40 bits), so that the checks after the joints see what the written
  // deck will say.
  for (WireIn& w : d_.wires) {
    for (auto& e : w.end) {
      for (double& v : e) v = ToDouble(Real(v));
    }
  }
  t.wireCount = WireTotal();
  for (int k = 0; k < WireTotal(); ++k) {
    const int o = order_[static_cast<std::size_t>(k)];
    const int i = k + 1;
    WireIn& w = WireAt(o);
    int code[2] = {i, i};
    for (int e = 0; e < 2; ++e) {
      const int end = 2 * o + e;
      if (Grounded(end)) {
        code[e] = -i;
        continue;
      }
      if (Members(end).size() < 2) continue;
      const int hub = HubOf(end);
      if (hub == end) continue;
      const int c = WireNumber(hub / 2);
      code[e] = hub % 2 == e ? -c : c;
      const double* h = EndOf(hub);
      if (w.end[e][0] != h[0] || w.end[e][1] != h[1] || w.end[e][2] != h[2]) {
        Note(w.line, "end " + std::to_string(e + 1) + " of " + Tag(w) + " is moved " +
                         Number(Distance(w.end[e], h), 3) + " m onto the end of " + Tag(WireAt(hub / 2)) +
                         " to join them");
        for (int c3 = 0; c3 < 3; ++c3) w.end[e][c3] = h[c3];
      }
    }
    t.wireX1[i] = Real(w.end[0][0]);
    t.wireY1[i] = Real(w.end[0][1]);
    t.wireZ1[i] = Real(w.end[0][2]);
    t.wireX2[i] = Real(w.end[1][0]);
    t.wireY2[i] = Real(w.end[1][1]);
    t.wireZ2[i] = Real(w.end[1][2]);
    t.wireSegments[i] = w.segments;
    t.wireRadius[i] = Real(w.radius);
    t.wireEnd1Connection[i] = code[0];
    t.wireEnd2Connection[i] = code[1];
  }
  return true;
}

bool ProblemBuilder::Derive(ProblemState& t, std::string& error) {
  t.pulseCount = 0;
  long needed = 0;
  for (int i = 1; i <= WireTotal(); ++i) needed += PulsesOfWire(t, i);
  for (int i = 1; i <= WireTotal(); ++i) {
    const WireIn& w = WireAt(order_[static_cast<std::size_t>(i - 1)]);
    const WireFault fault = DeriveWire(t, i);
    if (fault == WireFault::kTooManyPulses) {
      return Fail(w.line,
                  "the wires need " + std::to_string(needed) + " pulses; KOVALEN holds at most " +
                      std::to_string(PulseLimit(t)),
                  error);
    }
    if (fault == WireFault::kTooManyPoints) {
      return Fail(w.line,
                  "the wires need more than the " + std::to_string(kPointCapacity) + " geometry points KOVALEN holds",
                  error);
    }
    if (fault != WireFault::kNone) return Fail(w.line, Tag(w) + " cannot be taken into the geometry", error);
  }
  return true;
}

// The pulse at the junction the placement chose.
int ProblemBuilder::PulseOf(const PulseMap& map, const PlaceIn& at) {
  const int pulse = map.PulseAt(WireNumber(at.wire), at.junction);
  if (pulse != 0) return pulse;
  // A free end: this wire is the one the others at that point are joined to;
  // Order left exactly one other end there.
  for (int f : Members(2 * at.wire + (at.junction == 0 ? 0 : 1))) {
    if (f / 2 == at.wire) continue;
    const int j = WireNumber(f / 2);
    return f % 2 == 0 ? map.First(j) : map.Last(j);
  }
  return 0;
}

void ProblemBuilder::NoteMoved(const ProblemState& t, const PlaceIn& at, int pulse) {
  const WireIn& w = WireAt(at.wire);
  if (w.doubled && !at.atEnd) return;  // exactly at the centre of its segment
  const double half = w.doubled ? w.SegmentLength() : w.SegmentLength() / 2;
  const bool towards1 = at.junction == 0 || (!at.atEnd && at.junction == at.seg - 1);
  std::string where = "its junction " + std::to_string(at.junction);
  if (at.junction == 0 || at.junction == t.wireSegments[WireNumber(at.wire)]) {
    where = "its end " + std::string(at.junction == 0 ? "1" : "2");
  }
  Note(at.line, "the " + std::string(at.what) + " on " + Tag(w) + " segment " + std::to_string(at.seg) +
                    " sits on pulse " + std::to_string(pulse) + ", at " + where + ", half a segment (" +
                    Number(half, 6) + " m) towards end " + (towards1 ? "1" : "2") + " of the wire");
}

bool ProblemBuilder::Fill(ProblemState& t, std::vector<NecLoad>& loads, std::string& error) {
  const PulseMap map(t);
  t.frequencyMHz = Real(d_.frequencyStart);
  t.groundPlane = ground_ ? 2 : 1;
  if (!d_.haveFrequency) Note(d_.lastLine, "no FR card: " + Number(kNecDefaultFrequency) + " MHz, as NEC-2 takes it");
  t.loadCount = 0;
  for (const LoadIn& l : d_.loads) {
    NecLoad load;
    load.pulse = PulseOf(map, l.at);
    if (load.pulse < 1) return Fail(l.at.line, "the load has no pulse to sit on", error);
    load.circuit = l.circuit;
    // A data file keeps the load's impedance at the first frequency, and
    // must read it back.
    if (LoadCircuitOpen(load.circuit, d_.frequencyStart)) {
      return Fail(l.at.line,
                  "the load's parallel L and C resonate at " + Number(d_.frequencyStart) +
                      " MHz: the ideal circuit is open there, which no load can be (give it a resistance)",
                  error);
    }
    const LoadCircuitValues z = LoadCircuitValuesAt(load.circuit, d_.frequencyStart);
    if (!(std::fabs(z.resistance) <= kLargestNumber) || !(std::fabs(z.reactance) <= kLargestNumber)) {
      return Fail(l.at.line,
                  "the load's impedance at " + Number(d_.frequencyStart) +
                      " MHz is beyond the numbers KOVALEN can hold",
                  error);
    }
    NoteMoved(t, l.at, load.pulse);
    loads.push_back(load);
    ++t.loadCount;
    t.loadPulse[t.loadCount] = load.pulse;
    t.loadImpedance[t.loadCount] = LoadCircuitImpedance(load.circuit, d_.frequencyStart);
    if ((l.circuit.inductance != 0 || l.circuit.capacitance != 0) && d_.frequencyCount > 1) {
      Note(l.at.line, "the load's reactance changes over the FR sweep; the data file keeps its value at " +
                          Number(d_.frequencyStart) + " MHz");
    }
  }
  if (d_.plane) {
    t.sourceKind = 'P';
    t.sourceCount = 0;
    t.waveTheta = Real(d_.plane->theta);
    t.wavePhi = Real(d_.plane->phi);
    t.wavePolarization = Real(d_.plane->eta);
    t.waveAmplitude = Real(kOneVoltPerMetre);
    t.wavePhase = Real(0);
  } else {
    t.sourceKind = 'A';
    t.sourceCount = 0;
    for (const SourceIn& v : d_.sources) {
      const int p = PulseOf(map, v.at);
      if (p < 1) return Fail(v.at.line, "the source has no pulse to sit on", error);
      // A later source on a pulse already fed takes the earlier one's place.
      int k = 1;
      while (k <= t.sourceCount && t.sourcePulse[k] != p) ++k;
      if (k <= t.sourceCount) {
        Note(v.at.line, "a second source on pulse " + std::to_string(p) + ": KOVALEN takes the later one");
      } else {
        ++t.sourceCount;
      }
      NoteMoved(t, v.at, p);
      t.sourcePulse[k] = p;
      // The magnitude and phase of re + j im; a real voltage keeps its digits
      // exactly.
      double magnitude = std::sqrt(v.re * v.re + v.im * v.im);
      double phase = std::atan2(v.im, v.re) / kDegree;
      if (v.im == 0) {
        magnitude = std::fabs(v.re);
        phase = v.re < 0 ? 180 : 0;
      } else if (v.re == 0) {
        magnitude = std::fabs(v.im);
        phase = v.im < 0 ? -90 : 90;
      }
      t.sourceMagnitude[k] = Real(magnitude);
      t.sourcePhase[k] = Real(phase);
    }
    if (d_.sources.empty()) Note(d_.lastLine, "the deck has no source: every current will be zero");
  }
  if (!d_.patterns.empty()) {
    t.pattern = d_.patterns.front();
  }
  return true;
}

}  // namespace kov::nec
