#pragma once
// Transmission lines and two-port networks between pulses (model/network.h),
// solved with the factored impedance matrix and never written into it.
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

#include "model/network.h"
#include "model/problem_state.h"
#include "platform/progress.h"

namespace kov {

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
  // Every pulse that is an end of some network, ascending.
  std::vector<NetworkPort> ports;
  bool Solved() const { return outcome == NetworkOutcome::kSolved; }
  // The port on `pulse`, or nullptr.
  const NetworkPort* PortAt(int pulse) const;
};

// The message of a finding other than kSolved, in the words of the solve's
// other findings (solve.h).
std::string NetworkFindingText(const NetworkSolution& solution);

// Solves the present problem with its networks through the factors of the
// matrix (factored for the present problem), for the present excitation
// (voltage sources or a plane wave) as the solution without networks would:
// on kSolved `current` holds the structure's currents with the networks in
// place and currentsSolved is set; otherwise `current` is left as it was.
// `networks` must have passed NetworkRefusal; with none this is the ordinary
// substitution. The matrix and the excitation are not changed.
NetworkSolution SolveNetworks(ProblemState& s, const std::vector<TwoPortNetwork>& networks, ProgressLine& progress);

}  // namespace kov
