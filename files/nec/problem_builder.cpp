// The deck's sources and loads found on its wires and put on pulses, the
// wires stored with their codes, and the rest of the problem filled in.

#include "files/nec/problem_builder.h"

#include <algorithm>
#include <array>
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
// Ends moved less than this fraction of their segment to join others are
// moved without a note: a difference in the last digits of the numbers.
constexpr double kSilentMove = 1e-9;

}  // namespace

std::vector<PlaceIn*> ProblemBuilder::Places() {
  std::vector<PlaceIn*> all;
  for (SourceIn& v : d_.sources) all.push_back(&v.at);
  for (LoadIn& l : d_.loads) {
    if (l.single) all.push_back(&l.at);
  }
  for (NetworkIn& n : d_.networks) {
    all.push_back(&n.end[0]);
    all.push_back(&n.end[1]);
  }
  return all;
}

// Within the run's pulses and wires: each piece of n segments carries n - 1
// pulses or more, and each becomes a wire.
bool ProblemBuilder::Fits(const ProblemState& t, std::string& error) {
  for (const WireIn& w : d_.wires) {
    if (w.segments - 1 > PulseLimit(t)) {
      return Fail(w.line,
                  "GW has " + std::to_string(w.segments) + " segments, more than the " + std::to_string(PulseLimit(t)) +
                      " pulses KOVALEN holds",
                  error);
    }
  }
  const int limit = WireLimit(t);
  if (WireTotal() > limit) {
    return Fail(WireAt(limit).line,
                "more than " + std::to_string(limit) + " wires; KOVALEN holds at most " + std::to_string(limit), error);
  }
  return true;
}

// The segments of a load over a range: from..to of its tag, every segment of
// the tag (0..0), or absolute segment numbers under tag 0.
// The segments of tag `tag` (of the whole structure for tag 0), and whether
// any piece has the tag.
long ProblemBuilder::SegmentsOfTag(long tag, bool& found) const {
  long total = 0;
  found = false;
  for (const WireIn& w : d_.wires) {
    if (tag != 0 && w.tag != tag) continue;
    found = true;
    total += w.segments;
  }
  return total;
}

// A segment written "P%": the segment of the tag at that fraction of its
// segments, with a note of the rule (4nec2's own is not published).
long ProblemBuilder::SegmentAtPercentOf(long tag, double percentage, int line) {
  bool found = false;
  const long total = SegmentsOfTag(tag, found);
  const long segment = SegmentAtPercent(percentage, total);
  const std::string whose = tag == 0 ? "the structure" : "tag " + std::to_string(tag);
  if (found) {
    Note(line, Number(percentage) + "% of " + whose + " is its segment " + std::to_string(segment) + " of " +
                   std::to_string(total) + " (the segment holding that point, floor(P/100 n) + 1)");
  }
  return segment;
}

bool ProblemBuilder::LocateRange(LoadIn& l, std::string& error) {
  if (l.fromPercent) l.from = SegmentAtPercentOf(l.tag, l.fromPercentage, l.line);
  if (l.toPercent) l.to = SegmentAtPercentOf(l.tag, l.toPercentage, l.line);
  if (l.to < l.from) {
    return Fail(l.line, "LD segments " + std::to_string(l.from) + " to " + std::to_string(l.to) + " run backwards",
                error);
  }
  long seen = 0;
  bool tagFound = false;
  for (int w = 0; w < WireTotal(); ++w) {
    const WireIn& wire = WireAt(w);
    if (l.tag != 0 && wire.tag != l.tag) continue;
    tagFound = true;
    for (int k = 1; k <= wire.segments; ++k) {
      const long number = seen + k;
      if (l.from == 0 || (number >= l.from && number <= l.to)) l.segments.emplace_back(w, k);
    }
    seen += wire.segments;
  }
  if (!tagFound) return Fail(l.line, "the load names tag " + std::to_string(l.tag) + ", which no wire has", error);
  if (l.from != 0 && l.to > seen) {
    const std::string whose = l.tag == 0 ? "the structure" : "tag " + std::to_string(l.tag);
    return Fail(l.line,
                "the load names segments " + std::to_string(l.from) + " to " + std::to_string(l.to) + " of " + whose +
                    ", which has " + std::to_string(seen) + " segments",
                error);
  }
  return true;
}

bool ProblemBuilder::LocateOne(PlaceIn& at, std::string& error) {
  if (at.percent) at.segment = SegmentAtPercentOf(at.tag, at.percentage, at.line);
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
  for (LoadIn& l : d_.loads) {
    if (!l.single && !LocateRange(l, error)) return false;
  }
  return true;
}

namespace {

// The note's ending for a wire cut into halves shorter than its radius: the
// thin-wire model (a current on the axis, the field tested on the surface)
// takes a segment several radii long, and below one radius it fails.
std::string ShortHalvesText(const WireIn& w) {
  const double half = w.SegmentLength() / 2;
  if (!(half < w.radius)) return {};
  return "; its halves, " + Number(half, 6) + " m, are shorter than its radius, " + Number(w.radius, 6) +
         " m, where the thin-wire model does not hold";
}

}  // namespace

// The junction of every source and load. With --segments-even a wire whose
// source or load would sit half a segment from the centre of its segment is
// cut into twice its segments, so that the centre of old segment s becomes
// junction 2s - 1; one at a wire end stays at that end (one at a grounded
// foot was given a piece of its own by CutGroundedFeeds, which is cut here).
bool ProblemBuilder::Junctions(std::string& error) {
  for (PlaceIn* at : Places()) {
    const WireIn& w = WireAt(at->wire);
    const bool end1Pulse = EndPulse(2 * at->wire), end2Pulse = EndPulse(2 * at->wire + 1);
    at->junction = ChooseJunction(w.segments, at->seg, end1Pulse, end2Pulse);
    if (at->atStart) at->junction = at->seg > 1 || end1Pulse ? at->seg - 1 : -1;
    at->atEnd = at->junction == 0 || at->junction == w.segments;
  }
  // A wire of one segment with free ends carries no pulse: one with a
  // source, load or network port on it (a feed wire joined to the antenna
  // by a line) is cut in two, so that the port sits at its centre, where
  // NEC-2 has it.
  bool cut = options_.segmentsEven;
  for (PlaceIn* at : Places()) {
    WireIn& w = WireAt(at->wire);
    if (options_.segmentsEven || at->junction >= 0 || at->atStart || w.doubled) continue;
    w.doubled = cut = true;
    Note(w.line, Tag(w) + " is cut into 2 segments: its one segment with free ends has no pulse, and its " +
                     std::string(at->what) + " sits at the centre of the two, as NEC-2 has it" + ShortHalvesText(w));
  }
  if (options_.segmentsEven) {
    // A wire of one segment joined at both ends (the feed gap of a loop)
    // has pulses only on its joints, half a segment from the centre where
    // NEC-2 has the port: it is cut in two like the others.
    for (PlaceIn* at : Places()) {
      if (at->atStart || WireAt(at->wire).segments != 1) continue;
      at->atEnd = false;
      at->junction = 1;
    }
    for (PlaceIn* at : Places()) {
      WireIn& w = WireAt(at->wire);
      if (at->atEnd || at->atStart || w.doubled) continue;
      w.doubled = true;
      if (w.foot) continue;  // noted when it was cut off
      Note(w.line, Tag(w) + " is cut into " + std::to_string(2 * w.segments) +
                       " segments, so that its sources and loads fall on pulses (--segments-even)" +
                       ShortHalvesText(w));
    }
  }
  if (cut) {
    for (PlaceIn* at : Places()) {
      const WireIn& w = WireAt(at->wire);
      if (!w.doubled) continue;
      if (at->atStart) {
        at->junction = 2 * at->junction;
        continue;
      }
      at->junction = at->junction == 0 ? 0 : at->atEnd ? 2 * w.segments : 2 * at->seg - 1;
    }
    for (WireIn& w : d_.wires) {
      if (w.doubled) w.segments *= 2;
    }
  }
  for (PlaceIn* at : Places()) {
    const WireIn& w = WireAt(at->wire);
    if (at->junction < 0 && at->atStart) {
      return Fail(at->line,
                  "the source on " + Tag(w) +
                      " segment 1 has no pulse to sit on: EX 5 sits at end 1 of the segment, a free end",
                  error);
    }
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
  // Ends that meet are joined at their mean position, as NEC-2 joins them:
  // the first end's position plus the mean of the others' offsets from it,
  // so that ends that coincide stay exactly where they are.
  std::vector<std::array<double, 3>> mean(static_cast<std::size_t>(2 * WireTotal()));
  for (int end = 0; end < 2 * WireTotal(); ++end) {
    const std::vector<int> members = Members(end);
    if (members.size() < 2 || members.front() != end) continue;
    double offset[3] = {0, 0, 0};
    for (int f : members) {
      for (int c = 0; c < 3; ++c) offset[c] += EndOf(f)[c] - EndOf(end)[c];
    }
    for (int c = 0; c < 3; ++c) {
      const double p = ToDouble(Real(EndOf(end)[c] + offset[c] / static_cast<double>(members.size())));
      for (int f : members) mean[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)] = p;
    }
  }
  t.wireCount = WireTotal();
  SetTableCapacity(t, WireTotal());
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
      const std::array<double, 3>& m = mean[static_cast<std::size_t>(end)];
      if (w.end[e][0] != m[0] || w.end[e][1] != m[1] || w.end[e][2] != m[2]) {
        // A move within the rounding of the numbers (of ends computed by
        // rotations, say) is made without a note.
        const double moved = Distance(w.end[e], m.data());
        if (moved > kSilentMove * w.SegmentLength()) {
          Note(w.line, "end " + std::to_string(e + 1) + " of " + Tag(w) + " is moved " + Number(moved, 3) +
                           " m to the mean position of the ends it meets");
        }
        for (int c = 0; c < 3; ++c) w.end[e][c] = m[static_cast<std::size_t>(c)];
      }
      const int hub = HubOf(end);
      if (hub == end) continue;
      const int c = WireNumber(hub / 2);
      code[e] = hub % 2 == e ? -c : c;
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
  MakeRoomForGeometry(t);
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
                  "the wires need more than the " + std::to_string(PointCapacity(t)) + " geometry points KOVALEN holds",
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
  if (at.atStart) return;              // exactly on its junction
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

// The pulses on junction k of a wire: its own pulse there, or on a free end
// the pulses of the wires joined to it (none on an end nothing meets).
std::vector<int> ProblemBuilder::PulsesAt(const PulseMap& map, int wire, int junction) {
  const int own = map.PulseAt(WireNumber(wire), junction);
  if (own != 0) return {own};
  std::vector<int> pulses;
  for (int f : Members(2 * wire + (junction == 0 ? 0 : 1))) {
    if (f / 2 == wire) continue;
    const int j = WireNumber(f / 2);
    pulses.push_back(f % 2 == 0 ? map.First(j) : map.Last(j));
  }
  return pulses;
}

// The loads of every pulse: a lumped load on one segment whole on its pulse;
// a load over a range, each segment's part half on each of its two
// junctions (a quarter, a half and a quarter on a wire cut in two).
bool ProblemBuilder::FillLoads(ProblemState& t, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards,
                               std::string& error) {
  const PulseMap map(t);
  // A data file keeps a load's impedance at the first frequency, and must
  // read it back: not the open circuit of a parallel L and C resonating
  // there, nor a value beyond the numbers a card may give.
  const double first = d_.FirstFrequency();
  auto UnheldCircuit = [&](const LoadCircuit& circuit) -> std::string {
    if (LoadCircuitOpen(circuit, first)) {
      return "the load's parallel L and C resonate at " + Number(first) +
             " MHz: the ideal circuit is open there, which no load can be (give it a resistance)";
    }
    double re = 0, im = 0;
    LoadCircuitValues(circuit, first, re, im);
    if (!(std::fabs(re) <= kLargestNumber) || !(std::fabs(im) <= kLargestNumber)) {
      return "the load's impedance at " + Number(first) + " MHz is beyond the numbers KOVALEN can hold";
    }
    return {};
  };
  std::vector<int> index(static_cast<std::size_t>(t.pulseCount + 1), -1);
  auto add = [&](int pulse, const LoadTerm& term) {
    int& k = index[static_cast<std::size_t>(pulse)];
    if (k < 0) {
      k = static_cast<int>(loads.size());
      loads.push_back(NecLoad{pulse, {}});
    }
    loads[static_cast<std::size_t>(k)].terms.push_back(term);
  };
  for (LoadIn& l : d_.loads) {
    int open = -1;  // the range card of this load that the next segment may continue
    NecLoadCard card;
    card.type = l.type;
    for (int v = 0; v < 3; ++v) card.values[v] = l.values[v];
    if (l.single) {
      const int pulse = PulseOf(map, l.at);
      if (pulse < 1) return Fail(l.at.line, "the load has no pulse to sit on", error);
      const std::string unheld = UnheldCircuit(l.circuit);
      if (!unheld.empty()) return Fail(l.at.line, unheld, error);
      NoteMoved(t, l.at, pulse);
      add(pulse, LoadTerm{LoadTerm::kCircuit, l.circuit, 0, 0, 0, 1});
      card.pulse = pulse;
      cards.push_back(card);
      continue;
    }
    bool lost = false;
    std::vector<int> touched;
    for (const auto& [w, k] : l.segments) {
      const WireIn& wire = WireAt(w);
      const double length = wire.SegmentLength() * (wire.doubled ? 2 : 1);  // the deck's segment
      LoadTerm term;
      if (l.spread == LoadIn::kConductivity) {
        term.kind = LoadTerm::kWireConductivity;
        term.conductivity = l.conductivity;
        term.wireRadius = wire.radius;
        term.length = length;
      } else {
        term.circuit = l.circuit;
        if (l.spread == LoadIn::kPerMetre) {
          term.circuit.resistance *= length;
          term.circuit.inductance *= length;
          term.circuit.capacitance *= length;
        }
        const std::string unheld = UnheldCircuit(term.circuit);
        if (!unheld.empty()) return Fail(l.line, unheld, error);
      }
      const int firstJunction = wire.doubled ? 2 * k - 2 : k - 1;
      const int lastJunction = wire.doubled ? 2 * k : k;
      for (int j = firstJunction; j <= lastJunction; ++j) {
        term.share = !wire.doubled ? 0.5 : j == firstJunction + 1 ? 0.5 : 0.25;
        const std::vector<int> pulses = PulsesAt(map, w, j);
        if (pulses.empty()) lost = true;
        for (int p : pulses) {
          add(p, term);
          if (std::find(touched.begin(), touched.end(), p) == touched.end()) touched.push_back(p);
        }
      }
      // The card as the problem's wires number the segments.
      const int number = WireNumber(w);
      const int segment1 = wire.doubled ? 2 * k - 1 : k, segment2 = wire.doubled ? 2 * k : k;
      NecLoadCard* previous = open < 0 ? nullptr : &cards[static_cast<std::size_t>(open)];
      if (previous != nullptr && previous->wire == number && previous->lastSegment + 1 == segment1) {
        previous->lastSegment = segment2;
      } else {
        NecLoadCard range = card;
        if (wire.doubled && l.spread == LoadIn::kLumped) {
          // Half of the deck's segment on each of the problem's: half the
          // impedance, in R and L, and twice the capacitance.
          range.values[0] /= 2;
          range.values[1] /= 2;
          if (l.type != 4) range.values[2] *= 2;
        }
        range.wire = number;
        range.firstSegment = segment1;
        range.lastSegment = segment2;
        cards.push_back(range);
        open = static_cast<int>(cards.size()) - 1;
      }
    }
    Note(l.line, "the load of LD " + std::to_string(l.type) + " over " + std::to_string(l.segments.size()) +
                     " segments falls on " + std::to_string(touched.size()) +
                     " pulses, half of each segment's on each of its junctions");
    if (lost) {
      Note(l.line, "the half segments at free wire ends carry no pulse in KOVALEN: their part of the load is left out");
    }
  }
  if (static_cast<int>(loads.size()) > EntryLimit(t)) {
    return Fail(d_.loads.back().line,
                "the loads fall on " + std::to_string(loads.size()) + " pulses; KOVALEN holds at most " +
                    std::to_string(EntryLimit(t)) + " loads",
                error);
  }
  SetTableCapacity(t, static_cast<int>(loads.size()));
  t.loadCount = 0;
  const double f = d_.FirstFrequency();
  for (const NecLoad& load : loads) {
    ++t.loadCount;
    t.loadPulse[t.loadCount] = load.pulse;
    t.loadImpedance[t.loadCount] = LoadTermsImpedance(load.terms, f);
  }
  if (d_.FrequencyCount() > 1) {
    for (const LoadIn& l : d_.loads) {
      const bool reactive = l.spread != LoadIn::kConductivity &&
                            (l.circuit.inductance != 0 || l.circuit.capacitance != 0);
      if (reactive || l.spread == LoadIn::kConductivity) {
        Note(l.line, std::string(reactive ? "the load's reactance" : "the wire's loss") +
                         " changes over the FR sweep; the data file keeps its value at " + Number(f) + " MHz");
      }
    }
  }
  return true;
}

// How the pattern takes the real ground, from the first RP card: the screen
// only under RP 4 to 6, a second medium beyond a line under RP 2 and 5 and
// beyond a circle under RP 3 and 6, as NEC-2 does; each choice that leaves
// a given screen or medium out is noted.
void ProblemBuilder::TakeFarField(ProblemState& t) {
  const int mode = d_.farField;
  kov::Ground& g = t.ground;
  g.screenInFarField = mode >= 4;
  if (g.screen.Present() && !g.screenInFarField) {
    Note(d_.farFieldLine != 0 ? d_.farFieldLine : d_.groundLine,
         "the radial screen changes the currents; the pattern leaves it out, as NEC-2 does under RP " +
             std::to_string(mode) + " (RP 4 to 6 put it in)");
  }
  const CliffShape shape = mode == 2 || mode == 5   ? CliffShape::kLinear
                           : mode == 3 || mode == 6 ? CliffShape::kCircular
                                                    : CliffShape::kNone;
  if (d_.mediumLine != 0 && shape == CliffShape::kNone) {
    Note(d_.mediumLine, "the second medium is left out of the pattern: RP " + std::to_string(mode) +
                            " names no cliff (RP 2, 3, 5 and 6 do)");
  }
  if (d_.mediumLine == 0 && shape != CliffShape::kNone) {
    Note(d_.farFieldLine, "RP " + std::to_string(mode) + " names a cliff, but no second medium is given: none");
  }
  g.medium.shape = d_.mediumLine != 0 ? shape : CliffShape::kNone;
}

bool ProblemBuilder::Fill(ProblemState& t, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards,
                          std::string& error) {
  const PulseMap map(t);
  t.frequencyMHz = Real(d_.FirstFrequency());
  t.groundPlane = ground_ ? 2 : 1;
  t.ground = d_.ground;
  if (ground_ && !t.ground.Present()) t.ground.kind = GroundKind::kPerfect;  // GE with no GN card
  if (t.ground.Real()) {
    TakeFarField(t);
  } else if (d_.farField != 0) {
    Note(d_.farFieldLine, "RP " + std::to_string(d_.farField) +
                              " chooses how the pattern takes a real ground; over this one it is RP 0");
  }
  if (d_.sweeps.empty()) Note(d_.lastLine, "no FR card: " + Number(kNecDefaultFrequency) + " MHz, as NEC-2 takes it");
  if (!FillLoads(t, loads, cards, error)) return false;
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
    SetTableCapacity(t, std::min(static_cast<int>(d_.sources.size()), EntryLimit(t)));
    for (const SourceIn& v : d_.sources) {
      const int p = PulseOf(map, v.at);
      if (p < 1) return Fail(v.at.line, "the source has no pulse to sit on", error);
      // A later source on a pulse already fed takes the earlier one's place.
      int k = 1;
      while (k <= t.sourceCount && t.sourcePulse[k] != p) ++k;
      if (k > t.sourceCount && t.sourceCount == EntryLimit(t)) {
        return Fail(v.at.line, "more than " + std::to_string(EntryLimit(t)) + " sources", error);
      }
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

// The centre of the segment `at` names, on its wire's ends as the problem
// keeps them, in the deck's own segments (before any cut).
void ProblemBuilder::SegmentCentre(const PlaceIn& at, double centre[3]) const {
  const WireIn& w = WireAt(at.wire);
  const int segments = w.doubled ? w.segments / 2 : w.segments;
  const double t = (at.seg - 0.5) / segments;
  for (int c = 0; c < 3; ++c) centre[c] = w.end[0][c] + t * (w.end[1][c] - w.end[0][c]);
}

// +1 when the pulse runs the way of the deck's segment (from its wire's end
// 1 to its end 2), -1 when against it: the port's voltage is the segment's.
int ProblemBuilder::Orientation(const ProblemState& t, const PlaceIn& at, int pulse) const {
  const WireIn& w = WireAt(at.wire);
  const int c = CentrePoint(t, pulse);
  double along = 0;
  along += (ToDouble(t.pointX[c + 1]) - ToDouble(t.pointX[c - 1])) * (w.end[1][0] - w.end[0][0]);
  along += (ToDouble(t.pointY[c + 1]) - ToDouble(t.pointY[c - 1])) * (w.end[1][1] - w.end[0][1]);
  along += (ToDouble(t.pointZ[c + 1]) - ToDouble(t.pointZ[c - 1])) * (w.end[1][2] - w.end[0][2]);
  return along < 0 ? -1 : 1;
}

// The TL and NT cards on the pulses their segments were placed on.
bool ProblemBuilder::Networks(const ProblemState& t, std::vector<TwoPortNetwork>& networks, std::string& error) {
  const PulseMap map(t);
  for (const NetworkIn& n : d_.networks) {
    TwoPortNetwork net;
    NetworkEnd* ends[2] = {&net.end1, &net.end2};
    for (int k = 0; k < 2; ++k) {
      const PlaceIn& at = n.end[k];
      const int pulse = PulseOf(map, at);
      if (pulse < 1) return Fail(at.line, "the " + std::string(at.what) + " has no pulse to sit on", error);
      NoteMoved(t, at, pulse);
      ends[k]->pulse = pulse;
      ends[k]->orientation = Orientation(t, at, pulse);
    }
    const char* what = n.transmissionLine ? "line" : "network";
    if (net.end1.pulse == net.end2.pulse) {
      return Fail(n.line,
                  "both ends of the " + std::string(what) + " are on pulse " + std::to_string(net.end1.pulse) +
                      ": a network joins two different pulses",
                  error);
    }
    if (n.transmissionLine) {
      net.kind = TwoPortNetwork::Kind::kLine;
      net.lineImpedance = Real(n.value[0]);
      double length = n.length;
      if (length == 0) {
        double a[3], b[3];
        SegmentCentre(n.end[0], a);
        SegmentCentre(n.end[1], b);
        length = Distance(a, b);
        if (length == 0)
          return Fail(n.line, "the line's length is 0 and its two segments are at the same point", error);
        Note(n.line,
             "the line's length is the distance between the centres of its segments, " + Number(length, 6) + " m");
      }
      net.lineLength = Real(length);
      net.shunt1 = {Real(n.value[2]), Real(n.value[3])};
      net.shunt2 = {Real(n.value[4]), Real(n.value[5])};
    } else {
      net.kind = TwoPortNetwork::Kind::kAdmittances;
      net.y11 = {Real(n.value[0]), Real(n.value[1])};
      net.y12 = {Real(n.value[2]), Real(n.value[3])};
      net.y22 = {Real(n.value[4]), Real(n.value[5])};
    }
    networks.push_back(net);
  }
  return true;
}

}  // namespace kov::nec
