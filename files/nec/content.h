#pragma once
// What the cards of a deck say, before it becomes a problem: the wires, the
// ground, the sources and loads by tag and segment, the frequencies and the
// patterns, and the notes gathered on the way.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/ground.h"

#include "files/nec/card.h"
#include "files/nec/deck.h"
#include "results/near_field.h"

namespace kov::nec {

// NEC-2's frequency when a deck has no FR card, MHz.
constexpr double kNecDefaultFrequency = 299.8;

struct WireIn {
  int line = 0;
  long tag = 0;
  int segments = 0;
  double end[2][3]{};  // end 1 and end 2: x, y, z
  double radius = 0;
  bool doubled = false;
  bool foot = false;  // a grounded wire's end segment cut off to carry a source or load at its centre
  double SegmentLength() const {
    const double dx = end[1][0] - end[0][0], dy = end[1][1] - end[0][1], dz = end[1][2] - end[0][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) / segments;
  }
};

// A source or load named by tag and segment.
struct PlaceIn {
  int line = 0;
  const char* what = "source";
  long tag = 0, segment = 0;
  // Found on the deck's wires:
  int wire = 0;          // index into the wires, from 0
  int seg = 0;           // segment of that wire, from 1 (before any cut)
  int junction = 0;      // the junction of the wire (after any cut) that carries it
  bool atEnd = false;    // that junction is a wire end
  bool atStart = false;  // on the junction before the segment (EX 5), not at its centre
  bool percent = false;  // the segment was written "P%": at that fraction of the tag's segments
  double percentage = 0;
};

struct SourceIn {
  PlaceIn at;
  double re = 0, im = 0;
};

// An LD card: a lumped load on one segment (on the pulse nearest its
// centre), or a load spread over a range of segments, each segment's part
// shared by the pulses on its two halves.
struct LoadIn {
  enum Spread { kLumped, kPerMetre, kConductivity };
  int line = 0;
  int type = 4;  // the card's LD type
  Spread spread = kLumped;
  LoadCircuit circuit;                          // kLumped: of one segment; kPerMetre: per metre
  double conductivity = 0;                      // kConductivity, S/m
  double values[3]{};                           // F1 to F3 as the card gives them
  bool single = false;                          // a lumped load on one segment
  PlaceIn at;                                   // single: that segment
  long tag = 0, from = 0, to = 0;               // a range: segments from..to of the tag (0: absolute), 0..0: all
  bool fromPercent = false, toPercent = false;  // from or to written "P%"
  double fromPercentage = 0, toPercentage = 0;
  // Found on the deck's pieces: (piece index, segment from 1 before any cut).
  std::vector<std::pair<int, int>> segments;
};

// A TL or NT card: its two ends by tag and segment, and its numbers as the
// card gives them.
struct NetworkIn {
  int line = 0;
  bool transmissionLine = true;  // TL; else NT
  PlaceIn end[2];
  // TL: Z0 (negative: crossed), the length (0: the distance between the
  // centres of the two segments) and the shunt admittances of end 1 and end
  // 2; NT: Y11, Y12 and Y22 (real, imaginary).
  double value[6]{};
  double length = 0;
};

struct PlaneIn {
  int line = 0;
  double theta = 0, phi = 0, eta = 0;
};

struct SweepIn {
  int line = 0;
  NecFrequencySweep sweep;
};

struct DeckContent {
  std::vector<std::string> comments;
  // The structure's straight pieces in NEC-2's segment order (structure.h).
  std::vector<WireIn> wires;
  // A GW card of radius 0, which the GC card after it tapers.
  std::optional<WireIn> taper;
  int geFlag = 0;
  int geLine = 0;
  bool groundCard = false;  // GN 0, 1 or 2 in force
  int groundLine = 0;
  Ground ground;       // what that card says (the perfect ground for GN 1)
  int mediumLine = 0;  // a second medium's GD card, or its GN fields
  int farField = 0;    // the first RP card's I1: how the pattern takes the ground
  int farFieldLine = 0;
  std::vector<SourceIn> sources;
  std::optional<PlaneIn> plane;
  std::vector<LoadIn> loads;
  std::vector<SweepIn> sweeps;  // the FR cards in order
  std::vector<PatternRange> patterns;
  std::optional<double> referenceImpedance;
  int executionLine = 0;  // the first RP or XQ card
  std::vector<NetworkIn> networks;
  std::vector<NearFieldRequest> nearFields;
  std::vector<std::string> notes;
  int lastLine = 0;

  double FirstFrequency() const { return sweeps.empty() ? kNecDefaultFrequency : sweeps.front().sweep.start; }
  int FrequencyCount() const {
    int count = 0;
    for (const SweepIn& s : sweeps) count += s.sweep.count;
    return sweeps.empty() ? 1 : count;
  }
};

inline std::string Tag(const WireIn& w) { return "tag " + std::to_string(w.tag); }

}  // namespace kov::nec
