#pragma once
// What the cards of a deck say, before it becomes a problem: the wires, the
// ground, the sources and loads by tag and segment, the frequencies and the
// patterns, and the notes gathered on the way.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "files/nec/card.h"
#include "files/nec/deck.h"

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
  int wire = 0;        // index into the wires, from 0
  int seg = 0;         // segment of that wire, from 1 (before any cut)
  int junction = 0;    // the junction of the wire (after any cut) that carries it
  bool atEnd = false;  // that junction is a wire end
};

struct SourceIn {
  PlaceIn at;
  double re = 0, im = 0;
};

struct LoadIn {
  PlaceIn at;
  LoadCircuit circuit;
};

struct PlaneIn {
  int line = 0;
  double theta = 0, phi = 0, eta = 0;
};

struct DeckContent {
  std::vector<std::string> comments;
  std::vector<WireIn> wires;
  int geFlag = 0;
  int geLine = 0;
  bool groundCard = false;  // GN 1 in force
  int groundLine = 0;
  std::vector<SourceIn> sources;
  std::optional<PlaneIn> plane;
  std::vector<LoadIn> loads;
  bool haveFrequency = false;
  int frequencyLine = 0;
  double frequencyStart = kNecDefaultFrequency, frequencyStep = 0;
  int frequencyCount = 1;
  std::vector<PatternRange> patterns;
  std::vector<std::string> notes;
  int lastLine = 0;
};

inline std::string Tag(const WireIn& w) { return "tag " + std::to_string(w.tag); }

}  // namespace kov::nec
