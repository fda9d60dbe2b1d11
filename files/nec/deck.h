#pragma once
// NEC-2 card decks: a deck read into the problem state, and the present
// problem written as a deck that NEC-2 programs run.
//
// A deck puts each source and load on a segment (at its centre); KOVALEN
// puts them on pulses, which sit on the junctions of two segments. The import
// places each on the pulse nearest the centre of the named segment, half a
// segment away from it, and says so in a note; with segmentsEven it instead
// cuts every wire that carries a source or a load into twice its segments,
// so that the centre of the named segment becomes a junction with a pulse
// (the segment at a grounded foot is cut off its wire and cut in two alone,
// but over the Sommerfeld ground, whose foot pulse is tied to the next).
//
// Wire ends that lie within NEC-2's own tolerance of each other (a thousandth
// of the shorter of their segments) are joined in the data file's codes: at
// every meeting point the wire with the smallest number is left as it is and
// every other wire there is joined to it, which keeps each connection to a
// wire with a smaller number, as the geometry entry requires. Where a source
// or load sits at a point where three or more wire ends meet, its wire is
// given a later number so that it is not that wire and has a pulse of its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/loads.h"
#include "model/network.h"
#include "model/problem_state.h"
#include "results/near_field.h"

namespace kov {

struct NecImportOptions {
  bool segmentsEven = false;
  // The ground the problem will be solved over when it is not the deck's
  // (--ground): with segmentsEven the import cuts grounded wires by it.
  std::optional<GroundKind> ground;
};

// The impedance of the pulse a deck loads: the terms of every card that
// loads it, evaluated at each frequency of a sweep.
struct NecLoad {
  int pulse = 0;
  std::vector<LoadTerm> terms;
};

// An LD card as a deck written from the problem gives it back: a lumped load
// on the segment that stands for its pulse, or a load over segments of one
// wire (numbered as the problem's wires, after any cut).
struct NecLoadCard {
  int type = 4;        // LD type, 0 to 5
  double values[3]{};  // its F1 to F3
  int pulse = 0;       // a lumped load on one pulse; 0 for a range
  int wire = 0, firstSegment = 0, lastSegment = 0;
};

// One FR card: count frequencies from start (MHz), each the one before plus
// step, or times step when multiplicative.
struct NecFrequencySweep {
  double start = 0, step = 0;
  int count = 1;
  bool multiplicative = false;
};

// What a deck holds beyond the data file.
struct NecDeck {
  std::vector<std::string> comments;  // the CM and CE texts: the problem's name
  // The FR cards, one sweep after the other; the first frequency is the
  // problem's frequencyMHz. frequencyCount counts them all.
  std::vector<NecFrequencySweep> sweeps;
  int frequencyCount = 1;
  // Every RP card in deck order; the first is the problem's pattern request.
  std::vector<PatternRange> patterns;
  // The loads of each loaded pulse, in the order of the problem's loads, and
  // the cards that gave them.
  std::vector<NecLoad> loads;
  std::vector<NecLoadCard> loadCards;
  // ZO or Z0: xnec2c's reference impedance for the SWR, ohms.
  std::optional<double> referenceImpedance;
  // Every NE and NH card in deck order.
  std::vector<NearFieldRequest> nearFields;
  // "DECK:LINE: ..." for every source or load moved, wire cut or renumbered,
  // end moved to join another, and card skipped.
  std::vector<std::string> notes;
};

// Reads the deck `text` (its name `deckName` heads every message) into `s`:
// the wires with their stored connection codes and the derived geometry, the
// frequency and its electrical constants, the environment, the loads, the
// voltage sources or the plane wave, the networks of the TL and NT cards in
// force at its end (on the pulses their segments were placed on, as sources
// are, each end's orientation that of its segment, a line of length 0 given
// the distance between its two segments' centres), and the pattern request
// of the first RP card; the solution is marked stale. Cards are read as nec2c reads them:
// fields separated by blanks, tabs or commas, missing trailing fields zero,
// the card's name case-blind. Returns an empty text when the deck was taken;
// otherwise "DECK:LINE: what", and `s` and `deck` are as they were.
std::string ReadNecDeck(std::string_view text, std::string_view deckName, const NecImportOptions& options,
                        ProblemState& s, NecDeck& deck);

// Frequency i (from 0) of the deck's FR sweeps, MHz: start + i * step, or
// start times step i times over.
Real NecSweepFrequency(const NecDeck& deck, int i);
// Every frequency of the deck's sweeps in order, as NecSweepFrequency gives
// each.
std::vector<double> NecSweepFrequencies(const NecDeck& deck);
// Sets loadImpedance of every load of a deck (its `loads`) for the
// frequency (MHz).
void SetNecLoads(const std::vector<NecLoad>& loads, double frequencyMHz, ProblemState& s);

// The present problem as a deck: CM lines with `fileName` and what the deck
// cannot carry, CE, a GW card per wire (tag = wire number), GE, GN 1 over
// ground, FR, an LD 4 card per load, a TL or NT card per network, an EX card
// per source (or the plane wave), RP from the pattern request, EN. The geometry is derived afresh from
// the stored wires. Returns an empty text and the deck in `deck`, or the
// reason no deck can be written.
// From a deck (`from`, read with the problem), it keeps the deck's FR cards,
// its further RP cards and its LD cards instead of the problem's one
// frequency and its loads at that frequency.
std::string WriteNecDeck(const ProblemState& s, std::string_view fileName, std::string& deck,
                         const NecDeck* from = nullptr);

}  // namespace kov
