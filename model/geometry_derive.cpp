// The pure part of the geometry entry: from the typed wires to the
// moment-method geometry of connection codes, pulses and points.

#include <algorithm>
#include <cmath>

#include "model/geometry.h"
#include "model/pulse_map.h"

namespace kov {

// Only like-numbered ends are compared. End 1 of wire 3 joined to wire 2 is stored as -2 when it
// lies on end 1 of wire 2, and otherwise as 2, which DeriveWire takes as lying on end 2.
int StoredConnectionCode(const ProblemState& s, int i, int end, int userCode) {
  if (userCode == 0) return -i;
  if (userCode == i) return i;
  const int c = userCode;
  if (c < 1 || c > TableCapacity(s)) return c;  // refused by the dialogue before it gets here
  return SamePoint(WireEnd(s, i, end), WireEnd(s, c, end)) ? -c : c;
}

// No later wire may be named, because DeriveWire reads the joined wire's direction and segment
// length, which must be set by then.
bool ConnectionAllowed(int i, int storedCode) {
  const int c = WireOfCode(storedCode);
  return c >= 1 && c <= i;
}

WireFault SegmentFault(const ProblemState& s, int i, int code1, int code2, int segments) {
  if (segments < 1) return WireFault::kNoSegments;
  const long last = static_cast<long>(s.pulseCount) + PulsesOfWire(i, segments, code1, code2);
  if (last > PulseLimit(s)) return WireFault::kTooManyPulses;
  if (last + 2L * i > PointCapacity(s)) return WireFault::kTooManyPoints;
  return WireFault::kNone;
}

// Only the ends are compared, in either direction, so a wire covering part of another is not
// found. 0 can mean none because wires count from 1.
int WireUnder(const ProblemState& s, int i) {
  const Point3 a = WireEnd(s, i, 1);
  const Point3 b = WireEnd(s, i, 2);
  for (int j = 1; j < i; ++j) {
    const Point3 c = WireEnd(s, j, 1);
    const Point3 d = WireEnd(s, j, 2);
    if ((SamePoint(a, c) && SamePoint(b, d)) || (SamePoint(a, d) && SamePoint(b, c))) return j;
  }
  return 0;
}

namespace {

// The length as the derivation computes it: zero when the ends coincide or
// lie so close that the squares vanish, and refused too when the squares
// exceed the real type (the compact build would stop with a run-time error).
WireFault LengthFault(const ProblemState& s, int i) {
  double squared = 0;
  try {
    // The same Real arithmetic as in DeriveWire, so that a length passed here is not a zero
    // divisor there.
    const Real dx = s.wireX2[i] - s.wireX1[i];
    const Real dy = s.wireY2[i] - s.wireY1[i];
    const Real dz = s.wireZ2[i] - s.wireZ1[i];
    squared = ToDouble(dx * dx + dy * dy + dz * dz);
  } catch (const RealOverflowError&) {
    return WireFault::kTooLong;
  }
  if (squared == 0) return WireFault::kZeroLength;
  if (!std::isfinite(squared)) return WireFault::kTooLong;
  return WireFault::kNone;
}

}  // namespace

WireFault CheckWire(const ProblemState& s, int i, int code1, int code2) {
  if (!ConnectionAllowed(i, code1) || !ConnectionAllowed(i, code2)) return WireFault::kBadConnection;
  WireFault fault = SegmentFault(s, i, code1, code2, s.wireSegments[i]);
  if (fault == WireFault::kNone) fault = LengthFault(s, i);
  if (fault == WireFault::kNone && WireUnder(s, i) != 0) fault = WireFault::kOnEarlierWire;
  return fault;
}

WireFault DeriveWire(ProblemState& s, int i) {
  const int k1 = s.wireEnd1Connection[i];
  const int k2 = s.wireEnd2Connection[i];
  // Checked before the first write, so a refused wire leaves the state untouched.
  const WireFault fault = CheckWire(s, i, k1, k2);
  if (fault != WireFault::kNone) return fault;
  const int n = s.wireSegments[i];
  const Real dx = s.wireX2[i] - s.wireX1[i];
  const Real dy = s.wireY2[i] - s.wireY1[i];
  const Real dz = s.wireZ2[i] - s.wireZ1[i];
  const Real length = Sqrt(dx * dx + dy * dy + dz * dz);
  const int first = s.pulseCount + 1;
  const int last = first + PulsesOfWire(i, n, k1, k2) - 1;
  // Each wire takes two points more than pulses, without gaps: wire 1 with 3 pulses fills points 1
  // to 5, and wire 2 starts at 4 + 4 - 2 = 6.
  const int J = first + 2 * i - 2;
  const int L = last + 2 * i;

  // Set before the end points, because a code of -i reads this wire's own values below.
  s.wireCosX[i] = dx / length;
  s.wireCosY[i] = dy / length;
  s.wireCosZ[i] = dz / length;
  s.wireSegmentLength[i] = length / Real(n);

  s.pulseCount = last;
  for (int p = first; p <= last; ++p) {
    s.pulseWireMinus[p] = i;
    s.pulseWirePlus[p] = i;
  }
  // Without pulses last is first - 1, and the writes would spoil the last entry of the wire
  // before.
  if (last >= first) {
    s.pulseWireMinus[first] = k1;
    s.pulseWirePlus[last] = k2;
  }

  s.pointX[J] = s.wireX1[i];
  s.pointY[J] = s.wireY1[i];
  s.pointZ[J] = s.wireZ1[i];
  int offset = 0;
  if (k1 != i) {
    const int c = WireOfCode(k1);
    const Real t = Real(k1 < 0 ? -1 : 1) * s.wireSegmentLength[c];
    // For -i only z turns round, which mirrors the first segment in the ground: a wire rising
    // straight up from z = 0 with segments of 0.5 gets its outer point at z = -0.5.
    const Real tz = k1 == -i ? -t : t;
    s.pointX[J] = s.wireX1[i] - t * s.wireCosX[c];
    s.pointY[J] = s.wireY1[i] - t * s.wireCosY[c];
    s.pointZ[J] = s.wireZ1[i] - tz * s.wireCosZ[c];
    offset = 1;
  }
  // The offset puts end 1 at J + 1 when J holds an outer point.
  for (int m = J + 1; m <= L; ++m) {
    const Real k = Real(m - J - offset);
    s.pointX[m] = s.wireX1[i] + (k * dx) / Real(n);
    s.pointY[m] = s.wireY1[i] + (k * dy) / Real(n);
    s.pointZ[m] = s.wireZ1[i] + (k * dz) / Real(n);
  }
  if (k2 != i) {
    const int c = WireOfCode(k2);
    const Real t = Real(k2 < 0 ? -1 : 1) * s.wireSegmentLength[c];
    const Real tz = k2 == -i ? -t : t;
    s.pointX[L] = s.pointX[L - 1] + t * s.wireCosX[c];
    s.pointY[L] = s.pointY[L - 1] + t * s.wireCosY[c];
    s.pointZ[L] = s.pointZ[L - 1] + tz * s.wireCosZ[c];
  }
  return WireFault::kNone;
}

void MakeRoomForGeometry(ProblemState& s) {
  const int wires = std::min(s.wireCount, TableCapacity(s));
  long pulses = 0;
  for (int i = 1; i <= wires; ++i) {
    if (s.wireSegments[i] >= 1)
      pulses += PulsesOfWire(i, s.wireSegments[i], s.wireEnd1Connection[i], s.wireEnd2Connection[i]);
  }
  // Only as far as the limit: a wire beyond it is refused before it writes.
  const long room = std::min(pulses, static_cast<long>(PulseLimit(s)));
  // One capacity serves wires and pulses, so the larger need decides: 10 wires with 4 pulses still
  // need 10.
  SetTableCapacity(s, std::max(wires, static_cast<int>(room)));
}

// Returns the number of the first refused wire, with those before it derived and counted in
// pulseCount, or 0 when none is refused.
int DeriveGeometry(ProblemState& s) {
  MakeRoomForGeometry(s);
  s.pulseCount = 0;
  for (int i = 1; i <= s.wireCount && i <= TableCapacity(s); ++i) {
    if (DeriveWire(s, i) != WireFault::kNone) return i;
  }
  return 0;
}

}  // namespace kov
