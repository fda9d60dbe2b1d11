#pragma once
// The antenna geometry: the rule of which wires it takes, the words for a
// refused wire, and the derivation of pulses and points.

#include <string>

#include "model/problem_state.h"

namespace kov {

// The geometry entry without a screen, every wire's screen accepted as it
// stands (a problem read from a data file, say): each wire's codes are taken
// back to the typed form the screen shows and through the wire rule, its
// pulses and points derived, and a grounded end sets the ground plane.
// Returns an empty text, or the first refused wire as "WIRE i: " and the
// words its screen would show; the wires before it are then derived.
std::string AcceptGeometry(ProblemState& s);
// The connection column of one half of a pulse (code a, other half's code b).
int ListCode(int a, int b);

// The stored connection code of end `end` (1 or 2) of wire i for the typed
// user code c: 0 grounded (-i), i free (i), another wire c: -c when this end
// coincides exactly with the same-numbered end of wire c, else +c.
int StoredConnectionCode(const ProblemState& s, int i, int end, int userCode);

// Why a wire cannot be taken into the geometry; kNone when it can.
enum class WireFault {
  kNone,
  kBadConnection,  // a code names neither this wire nor an earlier one
  kNoSegments,
  kTooManyPulses,  // past the pulse limit of the run
  kTooManyPoints,  // past the geometry point capacity
  kZeroLength,     // the ends coincide (or lie so close that the length vanishes)
  kTooLong,        // the length is beyond the real type
  kOnEarlierWire,  // both ends are those of an earlier wire
};

// The one rule of which wires the geometry takes: wire i with the stored
// connection codes code1 and code2 for its ends, its ends and segments from
// the state, its pulses numbered on from pulseCount. The checks run in this
// order and the first fault is returned: each code names wire i or an earlier
// one (|code| within 1..i); one segment at least; the pulses within the pulse
// limit and the points within the point capacity; ends that differ at a
// distance the real type holds; not both ends those of one earlier wire (the
// two would carry the same currents, and the solution be noise).
WireFault CheckWire(const ProblemState& s, int i, int code1, int code2);
// The parts of that rule that a single field of the wire screen decides.
bool ConnectionAllowed(int i, int storedCode);
WireFault SegmentFault(const ProblemState& s, int i, int code1, int code2, int segments);
// The earlier wire whose two ends wire i has, or 0.
int WireUnder(const ProblemState& s, int i);

// The wire rule for wire i as its screen holds it: the connection codes of
// its ends in the typed form (0 ground, i free, c < i joined to wire c).
WireFault CheckTypedWire(const ProblemState& s, int i, int typedCode1, int typedCode2);
// The words the wire screen (and a refused data file or deck) gives a fault
// of wire i; empty for kNone.
std::string WireFaultText(const ProblemState& s, int i, WireFault fault);
// Takes wire i, which CheckTypedWire has passed, into the geometry: its
// stored codes from the typed ones, its pulses and points (numbered on from
// pulseCount), and the ground plane when an end is grounded.
void TakeWire(ProblemState& s, int i, int typedCode1, int typedCode2);

// Derives the constants, pulses and points of wire i from its ends, segments
// and stored codes, continuing the numbering from pulseCount (which it
// advances): direction cosines, segment length, pulse wire codes and the
// geometry points from first(i) + 2i - 2 to last(i) + 2i. Nothing is stored
// and pulseCount is unchanged when CheckWire finds a fault.
WireFault DeriveWire(ProblemState& s, int i);
// The whole geometry from pulseCount 0: wires 1..wireCount in order, without a
// screen. Returns the number of the first faulty wire, or 0 when every wire
// was derived.
int DeriveGeometry(ProblemState& s);
// Sizes the pulse and point tables for the pulses of the present wires, as
// many as the pulse limit allows (DeriveGeometry does it first; a caller that
// derives wire by wire calls it before).
void MakeRoomForGeometry(ProblemState& s);

}  // namespace kov
