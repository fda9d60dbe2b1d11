#pragma once
// Transmission lines and two-port networks between pulses, solved with the
// factored impedance matrix and never written into it.
//
// A network port sits across the gap of a pulse, in parallel with it. Its
// voltage U is the voltage the gap applies to the structure, positive along
// the pulse (the sense of a voltage source); the current J flows into the
// network, so the structure's current at a port without a source is -J. A
// two-port is given by its short-circuit admittances, J = Y U:
//
//   J1 = Y11 U1 + Y12 U2,   J2 = Y12 U1 + Y22 U2.
//
// The solve: the currents x0 of the sources with every port gap shorted (the
// ordinary solution), one substitution per port without a source for the
// structure's admittance matrix Ys at those ports, the networks' admittances
// added, a small system in the voltages of those ports solved with the
// sources' voltages on the right, and the currents as x0 plus each port's
// column times its voltage. The cost is one substitution per such port and
// the small system: a sweep with networks stays about as fast as one without.

#include <string>
#include <vector>

#include "model/problem_state.h"
#include "platform/progress.h"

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

// The admittances of one two-port at the present frequency, in siemens, in
// the orientation of its ends' pulses.
struct TwoPortAdmittance {
  Complex y11, y12, y22;
};

// The first fault of `networks` on the present geometry, as "network K: ..."
// (K from 1), or an empty text: an end outside 1..pulseCount, both ends on one
// pulse, an orientation other than +1 or -1, a line of impedance 0, a length
// that is negative or not a number, a line of length 0 between two pulses at
// the same point, and any value that is not a finite number.
std::string NetworkRefusal(const ProblemState& s, const std::vector<TwoPortNetwork>& networks);

// The length of a line in metres: its lineLength, or for 0 the distance
// between the centres of its two pulses.
Real LineLength(const ProblemState& s, const TwoPortNetwork& network);

// The admittances of `network` at the present waveNumber. For a line of
// electrical length t = k l: Y11 = -j cot(t) / Z0 + shunt1,
// Y22 = -j cot(t) / Z0 + shunt2, Y12 = j / (Z0 sin t), negated when crossed.
// False when they have no value to working precision: a line a whole number
// of half wavelengths long, whose sin t vanishes.
bool AdmittanceOf(const ProblemState& s, const TwoPortNetwork& network, TwoPortAdmittance& y);

enum class NetworkOutcome {
  kSolved,
  kInfiniteAdmittance,  // `network` is a line a whole number of half waves long
  kSingular,            // the system in the port voltages has no solution
  kStructureSingular,   // the matrix is not factored, or its factors cannot be divided by
  kOverflow,            // a value left the real type
};

// What the network solve found, and the values at its ports.
struct NetworkSolution {
  NetworkOutcome outcome = NetworkOutcome::kSolved;
  int network = 0;  // kInfiniteAdmittance: the network (from 1)
  // Every pulse that is an end of some network, ascending, with its voltage U
  // (the source's voltage at a port with a source), the structure's current
  // there, and the current J into the networks (the sum over the networks at
  // that port).
  struct Port {
    int pulse = 0;
    bool source = false;  // the pulse carries a voltage source
    Complex voltage;
    Complex structureCurrent;
    Complex networkCurrent;
  };
  std::vector<Port> ports;
  bool Solved() const { return outcome == NetworkOutcome::kSolved; }
  // The port on `pulse`, or nullptr.
  const Port* PortAt(int pulse) const;
};

// The text of a finding other than kSolved, at `frequencyMHz`.
std::string NetworkFindingText(const NetworkSolution& solution, Real frequencyMHz);

// Solves the present problem with its networks through the factors of the
// matrix (factored for the present problem), for the present excitation
// (voltage sources or a plane wave) as the solution without networks would:
// on kSolved `current` holds the structure's currents with the networks in
// place and currentsSolved is set; otherwise `current` is left as it was.
// `networks` must have passed NetworkRefusal; with none this is the ordinary
// substitution. The matrix and the excitation are not changed.
NetworkSolution SolveNetworks(ProblemState& s, const std::vector<TwoPortNetwork>& networks, ProgressLine& progress);

}  // namespace kov
