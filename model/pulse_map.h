#pragma once
// Where the pulses of the stored wires lie: how many a wire carries, which of
// its ends carry one, the pulse on each junction of a wire and the junction of
// each pulse. The geometry's numbering, the deck import and the deck export
// all follow this one rule.
//
// A wire of n segments has the junctions 0 (end 1) to n (end 2). Each
// junction between two of its segments carries a pulse of the wire; an end
// carries one when it is not free (grounded, or joined to an earlier wire).
// The pulses of wire 1 come first, numbered from end 1 towards end 2, then
// those of wire 2, and so on.

#include <vector>

#include "model/problem_state.h"

namespace kov {

// The stored connection code of end `end` (1 or 2) of wire i.
inline int EndCode(const ProblemState& s, int i, int end) {
  return end == 1 ? s.wireEnd1Connection[i] : s.wireEnd2Connection[i];
}
// Whether an end of wire i with the stored code `code` is free: the code
// names its own wire.
inline bool IsFreeEnd(int i, int code) { return code == i; }

// The pulses of wire i of `segments` segments whose ends have the stored
// codes code1 and code2.
inline int PulsesOfWire(int i, int segments, int code1, int code2) {
  return segments + 1 - (IsFreeEnd(i, code1) ? 1 : 0) - (IsFreeEnd(i, code2) ? 1 : 0);
}
inline int PulsesOfWire(const ProblemState& s, int i) {
  return PulsesOfWire(i, s.wireSegments[i], s.wireEnd1Connection[i], s.wireEnd2Connection[i]);
}

// The pulses of wires 1 to wireCount of a state as their stored segments and
// codes number them (the derived geometry is not needed).
class PulseMap {
 public:
  explicit PulseMap(const ProblemState& s);

  // The first and last pulse of wire i; Last(i) = First(i) - 1 when it has none.
  int First(int i) const { return first_[static_cast<std::size_t>(i)]; }
  int Last(int i) const { return First(i) + PulsesOfWire(s_, i) - 1; }
  // Whether end `end` of wire i is where a pulse sits: it is not free, or a
  // later wire is joined to it (that wire's pulse then sits there).
  bool EndCarriesPulse(int i, int end) const {
    return (end == 1 ? endPulse1_ : endPulse2_)[static_cast<std::size_t>(i)];
  }
  // The pulse of wire i on its junction k (0 to its segments): on a junction
  // between two segments and on an end that is not free; 0 on a free end.
  int PulseAt(int i, int k) const;

  // A junction of a wire: the wire, and k from 0 (end 1) to its segments.
  struct Junction {
    int wire = 0;
    int k = 0;
  };
  // The junction pulse p sits on, on the wire it belongs to.
  Junction JunctionOf(int p) const;

 private:
  const ProblemState& s_;
  std::vector<int> first_;
  std::vector<bool> endPulse1_, endPulse2_;
};

}  // namespace kov
