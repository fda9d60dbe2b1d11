#pragma once
// The geometry dialogues: the entry of every wire with its connection codes,
// the listing of the pulses, the loop that repeats both until the user
// accepts the geometry, and the notices of a doubtful geometry.

#include <string>
#include <vector>

#include "model/geometry_check.h"
#include "screens/context.h"

namespace kov {

// The read dialogue of a problem data file, handed in by the caller (the G
// command passes ReadDataFile), so that the entry runs without it in a test.
using DataFileDialogue = void (*)(Context& ctx);

// The geometry entry: the opening question (I or F: `readDataFile`, when
// given, runs on F), the wire count, then every wire's screen, connection
// codes, direction cosines, segment lengths, pulse numbering and geometry
// points.
void GeometryEntry(Context& ctx, DataFileDialogue readDataFile = nullptr);
// Entry and listing until the user accepts the geometry; marks the solution
// stale.
void GeometryLoop(Context& ctx, DataFileDialogue readDataFile = nullptr);
// The listing of every pulse; sets lastListedPoint.
void GeometryListing(Context& ctx);

// The texts of the first finding of each kind, for the notices that stand
// while the question after them waits (ReadAnswerKeyWithNotices): the key
// answers the question, so the user can still go on or change the problem.
std::vector<std::string> GeometryNotices(const std::vector<GeometryFinding>& findings);

}  // namespace kov
