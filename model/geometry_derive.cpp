// The pure part of the geometry entry: from the typed wires to the
// moment-method geometry of connection codes, pulses and points.

#include "model/geometry.h"

namespace kov {
namespace {

bool SamePoint(Real ax, Real ay, Real az, Real bx, Real by, Real bz) {
  return ax == bx && ay == by && az == bz;
}

}  // namespace

int StoredConnectionCode(const ProblemState& s, int i, int end, int userCode) {
  if (userCode == 0) return -i;
  if (userCode == i) return i;
  const int c = userCode;
  if (c < 1 || c > kCapacity) return c;  // refused by the dialogue before it gets here
  const bool same = end == 1 ? SamePoint(s.wireX1[i], s.wireY1[i], s.wireZ1[i], s.wireX1[c], s.wireY1[c], s.wireZ1[c])
                             : SamePoint(s.wireX2[i], s.wireY2[i], s.wireZ2[i], s.wireX2[c], s.wireY2[c], s.wireZ2[c]);
  return same ? -c : c;
}

WireFault DeriveWire(ProblemState& s, int i) {
  const int n = s.wireSegments[i];
  if (n < 1) return WireFault::kNoSegments;
  const Real dx = s.wireX2[i] - s.wireX1[i];
  const Real dy = s.wireY2[i] - s.wireY1[i];
  const Real dz = s.wireZ2[i] - s.wireZ1[i];
  const Real length = Sqrt(dx * dx + dy * dy + dz * dz);
  if (length == Real(0)) return WireFault::kZeroLength;

  const int k1 = s.wireEnd1Connection[i];
  const int k2 = s.wireEnd2Connection[i];
  const int first = s.pulseCount + 1;
  const int last = first + n - (k1 == i ? 1 : 0) - (k2 == i ? 1 : 0);
  const int pulseLimit = kBuild.compact ? kBuild.fixedMaxPulses : s.maxPulses;
  if (last > pulseLimit) return WireFault::kTooManyPulses;
  const int J = first + 2 * i - 2;
  const int L = last + 2 * i;
  if (L > kPointCapacity) return WireFault::kTooManyPoints;
  // A connection to a wire that is not (yet) part of the geometry has no
  // constants to take a point from; the dialogue refuses such codes.
  for (int code : {k1, k2}) {
    const int c = code < 0 ? -code : code;
    if (c < 1 || c > i) return WireFault::kBadConnection;
  }

  s.wireCosX[i] = dx / length;
  s.wireCosY[i] = dy / length;
  s.wireCosZ[i] = dz / length;
  s.wireSegmentLength[i] = length / Real(n);

  s.pulseCount = last;
  for (int p = first; p <= last; ++p) {
    s.pulseWireMinus[p] = i;
    s.pulseWirePlus[p] = i;
  }
  if (last >= first) {
    s.pulseWireMinus[first] = k1;
    s.pulseWirePlus[last] = k2;
  }

  s.pointX[J] = s.wireX1[i];
  s.pointY[J] = s.wireY1[i];
  s.pointZ[J] = s.wireZ1[i];
  int offset = 0;
  if (k1 != i) {
    const int c = k1 < 0 ? -k1 : k1;
    const Real t = Real(k1 < 0 ? -1 : 1) * s.wireSegmentLength[c];
    const Real tz = k1 == -i ? -t : t;
    s.pointX[J] = s.wireX1[i] - t * s.wireCosX[c];
    s.pointY[J] = s.wireY1[i] - t * s.wireCosY[c];
    s.pointZ[J] = s.wireZ1[i] - tz * s.wireCosZ[c];
    offset = 1;
  }
  for (int m = J + 1; m <= L; ++m) {
    const Real k = Real(m - J - offset);
    s.pointX[m] = s.wireX1[i] + (k * dx) / Real(n);
    s.pointY[m] = s.wireY1[i] + (k * dy) / Real(n);
    s.pointZ[m] = s.wireZ1[i] + (k * dz) / Real(n);
  }
  if (k2 != i) {
    const int c = k2 < 0 ? -k2 : k2;
    const Real t = Real(k2 < 0 ? -1 : 1) * s.wireSegmentLength[c];
    const Real tz = k2 == -i ? -t : t;
    s.pointX[L] = s.pointX[L - 1] + t * s.wireCosX[c];
    s.pointY[L] = s.pointY[L - 1] + t * s.wireCosY[c];
    s.pointZ[L] = s.pointZ[L - 1] + tz * s.wireCosZ[c];
  }
  return WireFault::kNone;
}

int DeriveGeometry(ProblemState& s) {
  s.pulseCount = 0;
  for (int i = 1; i <= s.wireCount && i <= kCapacity; ++i) {
    if (DeriveWire(s, i) != WireFault::kNone) return i;
  }
  return 0;
}

}  // namespace kov
