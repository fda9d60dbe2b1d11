// The words for a refused wire, the taking of a checked wire into the
// geometry, and the acceptance of a whole geometry without a screen. The
// derivation of pulses and points is in geometry_derive.cpp, the wire screens
// in screens/geometry_dialogue.cpp.

#include "model/geometry.h"

#include <string>

#include "platform/format.h"

namespace kov {

WireFault CheckTypedWire(const ProblemState& s, int i, int typedCode1, int typedCode2) {
  return CheckWire(s, i, StoredConnectionCode(s, i, 1, typedCode1), StoredConnectionCode(s, i, 2, typedCode2));
}

std::string WireFaultText(const ProblemState& s, int i, WireFault fault) {
  switch (fault) {
    case WireFault::kNone: return {};
    case WireFault::kBadConnection: return "CONNECTION MUST BE 0 TO " + FormatInt(i);
    case WireFault::kNoSegments: return "NO. OF SEGMENTS MUST BE 1 OR MORE";
    case WireFault::kTooManyPulses: return "TOO MANY PULSES - AT MOST " + FormatInt(PulseLimit(s)) + " IN ALL";
    case WireFault::kTooManyPoints:
      return "TOO MANY GEOMETRY POINTS - AT MOST " + FormatInt(kPointCapacity) + " IN ALL";
    case WireFault::kZeroLength: return "WIRE HAS ZERO LENGTH - ENDS MUST DIFFER";
    case WireFault::kTooLong: return "WIRE IS TOO LONG";
    case WireFault::kOnEarlierWire: return "WIRE " + FormatInt(i) + " LIES ON WIRE " + FormatInt(WireUnder(s, i));
  }
  return {};
}

void TakeWire(ProblemState& s, int i, int typedCode1, int typedCode2) {
  s.wireEnd1Connection[i] = StoredConnectionCode(s, i, 1, typedCode1);
  s.wireEnd2Connection[i] = StoredConnectionCode(s, i, 2, typedCode2);
  DeriveWire(s, i);  // the rule just checked is the derivation's own: it cannot refuse
  if (s.wireEnd1Connection[i] == -i || s.wireEnd2Connection[i] == -i) s.groundPlane = 2;
}

std::string AcceptGeometry(ProblemState& s) {
  MakeRoomForGeometry(s);  // a data file read by kovalen-batch may hold more pulses than the tables
  s.pulseCount = 0;
  for (int i = 1; i <= s.wireCount; ++i) {
    const int code1 = TypedCode(s.wireEnd1Connection[i], i);
    const int code2 = TypedCode(s.wireEnd2Connection[i], i);
    const std::string fault = WireFaultText(s, i, CheckTypedWire(s, i, code1, code2));
    if (!fault.empty()) return "WIRE " + FormatInt(i) + ": " + fault;
    TakeWire(s, i, code1, code2);
  }
  return {};
}

int ListCode(int a, int b) { return (a < 0 && a == -b) ? 0 : (a < 0 ? -a : a); }

}  // namespace kov
