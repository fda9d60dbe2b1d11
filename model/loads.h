#pragma once
#include <string>

#include "model/problem_state.h"

namespace kov {

// The loads dialogue's words for a load count it refuses (above the pulses
// of the geometry or the load table), and for a load pulse that names no
// pulse of the geometry; empty when the value is taken. A count of 0 or
// below means no loads.
std::string LoadCountFault(const ProblemState& s, int count);
std::string LoadPulseFault(const ProblemState& s, int pulse);
// What the loads dialogue refuses of the loads as they stand (a problem read
// from a data file, accepted without a screen): an empty text, or its words
// for the count, or "LOAD k: " and its words for load k's pulse.
std::string LoadsRefusal(const ProblemState& s);

}  // namespace kov
