#include "model/pulse_map.h"

namespace kov {

PulseMap::PulseMap(const ProblemState& s)
    : s_(s),
      first_(static_cast<std::size_t>(s.wireCount + 2)),
      endPulse1_(static_cast<std::size_t>(s.wireCount + 1)),
      endPulse2_(static_cast<std::size_t>(s.wireCount + 1)) {
  int next = 1;
  for (int i = 1; i <= s.wireCount; ++i) {
    const auto w = static_cast<std::size_t>(i);
    first_[w] = next;
    next += PulsesOfWire(s, i);
    for (int e = 1; e <= 2; ++e) {
      const int code = EndCode(s, i, e);
      if (IsFreeEnd(i, code)) continue;
      (e == 1 ? endPulse1_ : endPulse2_)[w] = true;
      // A wire joined to an earlier wire c puts its pulse on c's end too: the
      // same-numbered end for a negative code, the other end for a positive one.
      const int c = WireOfCode(code);
      if (c == i || c < 1 || c > i) continue;
      const int cEnd = code < 0 ? e : 3 - e;
      (cEnd == 1 ? endPulse1_ : endPulse2_)[static_cast<std::size_t>(c)] = true;
    }
  }
  first_[static_cast<std::size_t>(s.wireCount + 1)] = next;
}

int PulseMap::PulseAt(int i, int k) const {
  const int n = s_.wireSegments[i];
  const bool free1 = IsFreeEnd(i, s_.wireEnd1Connection[i]);
  const bool free2 = IsFreeEnd(i, s_.wireEnd2Connection[i]);
  if (k >= 1 && k <= n - 1) return First(i) + k - (free1 ? 1 : 0);
  if (k == 0) return free1 ? 0 : First(i);
  if (k == n) return free2 ? 0 : Last(i);
  return 0;
}

PulseMap::Junction PulseMap::JunctionOf(int p) const {
  Junction j;
  for (int i = 1; i <= s_.wireCount; ++i) {
    if (p >= First(i) && p <= Last(i)) {
      j.wire = i;
      j.k = p - First(i) + (IsFreeEnd(i, s_.wireEnd1Connection[i]) ? 1 : 0);
      return j;
    }
  }
  return j;
}

}  // namespace kov
