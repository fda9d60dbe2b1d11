#pragma once
// The antenna geometry: its dialogues and the derivation of pulses and points.

#include "model/context.h"

namespace kov {

// The read dialogue of a problem data file, handed in by the caller (the G
// command passes the files' one) so that the geometry entry needs nothing
// above the model.
using DataFileDialogue = void (*)(Context& ctx);

// The geometry entry: the opening question (I or F: `readDataFile`, when
// given, runs on F), the wire count, then every wire's screen, connection
// codes, direction cosines, segment lengths, pulse numbering and geometry
// points.
void GeometryEntry(Context& ctx, DataFileDialogue readDataFile = nullptr);
// Entry and listing until the user accepts the geometry; clears both solve flags.
void GeometryLoop(Context& ctx, DataFileDialogue readDataFile = nullptr);
// The listing of every pulse; sets lastListedPoint.
void GeometryListing(Context& ctx);
// The connection column of one half of a pulse (code a, other half's code b).
int ListCode(int a, int b);

// The stored connection code of end `end` (1 or 2) of wire i for the typed
// user code c: 0 grounded (-i), i free (i), another wire c: -c when this end
// coincides exactly with the same-numbered end of wire c, else +c.
int StoredConnectionCode(const ProblemState& s, int i, int end, int userCode);

// Why a wire cannot be taken into the geometry; kNone when it can.
enum class WireFault { kNone, kNoSegments, kZeroLength, kTooManyPulses, kTooManyPoints, kBadConnection };

// Derives the constants, pulses and points of wire i from its ends, segments
// and stored codes, continuing the numbering from pulseCount (which it
// advances): direction cosines, segment length, pulse wire codes and the
// geometry points from first(i) + 2i - 2 to last(i) + 2i. Nothing is stored
// and pulseCount is unchanged when the wire has a fault; pulses are limited by
// maxPulses (the compact build: 50) and points by the point capacity.
WireFault DeriveWire(ProblemState& s, int i);
// The whole geometry from pulseCount 0: wires 1..wireCount in order. Returns
// the number of the first faulty wire, or 0 when every wire was derived.
int DeriveGeometry(ProblemState& s);

}  // namespace kov
