#pragma once
// Transmission lines and two-port networks between pulses, as a problem
// states them (solver/networks.h solves them), and the values the solution
// leaves at their ports.
//
// A network port sits across the gap of a pulse, in parallel with it. Its
// voltage U is the voltage the gap applies to the structure, positive along
// the pulse (the sense of a voltage source); the current J flows into the
// network, so the structure's current at a port without a source is -J. A
// two-port is given by its short-circuit admittances, J = Y U:
//
//   J1 = Y11 U1 + Y12 U2,   J2 = Y12 U1 + Y22 U2.

#include "platform/complex.h"

namespace kov {

// One end of a network: the pulse it is connected across, and +1 when the
// end's positive voltage points along the pulse, -1 when against it (a deck's
// segment may run against the pulse it is placed on).
struct NetworkEnd {
  int pulse = 0;
  int orientation = 1;
};

struct TwoPortNetwork {
  enum class Kind { kLine, kAdmittances };
  Kind kind = Kind::kLine;
  NetworkEnd end1, end2;
  // kLine: a lossless line of characteristic impedance |lineImpedance| ohms
  // (crossed when negative: the terminals at one end swapped), lineLength
  // metres long at the speed of light (0: the straight distance between the
  // centres of the two pulses), with shunt admittances (siemens) across each
  // end.
  Real lineImpedance{};
  Real lineLength{};
  Complex shunt1, shunt2;
  // kAdmittances: Y11, Y12 = Y21 and Y22 in siemens, the same at every
  // frequency.
  Complex y11, y12, y22;
};

// A pulse that is an end of some network, with the solution's values there:
// its voltage U (the source's voltage at a port with a source), the
// structure's current, and the current J into the networks (the sum over
// the networks at that port). A source at a port delivers the sum of the two
// currents.
struct NetworkPort {
  int pulse = 0;
  bool source = false;  // the pulse carries a voltage source
  Complex voltage;
  Complex structureCurrent;
  Complex networkCurrent;
};

}  // namespace kov
