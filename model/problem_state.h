#pragma once
// The one record of the whole antenna problem: inputs, derived geometry,
// the impedance matrix with its factorisation, results, and the few values the
// menu and dialogues need. main creates exactly one and passes it by reference.

#include <string>
#include <vector>

#include "model/constants.h"
#include "model/ground.h"
#include "model/network.h"
#include "model/pattern_range.h"
#include "platform/array1.h"
#include "platform/complex.h"
#include "platform/matrix_view.h"
#include "platform/settings.h"
#include "platform/zeroed_memory.h"

namespace kov {

// Row p of the matrix is contiguous: Columns() + 1 Complex entries, columns
// 1..Columns() (column 0 unused). The interactive programs allocate it once at
// start-up: kovalen87 maxPulses rows of kBuild.matrixStride columns sized from
// free memory, the compact build 50 x 50. kovalen-batch sizes it to each
// problem before its fill (Reserve).
class ImpedanceMatrix {
 public:
  ImpedanceMatrix() = default;
  ImpedanceMatrix(const ImpedanceMatrix& other);
  ImpedanceMatrix& operator=(const ImpedanceMatrix& other);
  ImpedanceMatrix(ImpedanceMatrix&&) noexcept = default;
  ImpedanceMatrix& operator=(ImpedanceMatrix&&) noexcept = default;

  // `rows` rows of kBuild.matrixStride columns, cleared.
  void Allocate(int rows);
  // At least `pulses` rows and columns: nothing is done when the matrix holds
  // them already; otherwise it is made anew, pulses x pulses, cleared, its rows
  // a multiple of 64 bytes apart. Throws std::bad_alloc when the memory is
  // refused.
  void Reserve(int pulses);
  int Rows() const { return rows_; }
  int Columns() const { return rowLength_ > 0 ? static_cast<int>(rowLength_) - 1 : 0; }
  Complex* Row(int p) {
    KOV_CHECK_INDEX(p, rows_);
    return Data() + static_cast<std::size_t>(p - 1) * rowLength_;
  }
  const Complex* Row(int p) const {
    KOV_CHECK_INDEX(p, rows_);
    return Data() + static_cast<std::size_t>(p - 1) * rowLength_;
  }
  Complex& operator()(int p, int q) {
    KOV_CHECK_INDEX(q, Columns());
    return Row(p)[q];
  }
  const Complex& operator()(int p, int q) const {
    KOV_CHECK_INDEX(q, Columns());
    return Row(p)[q];
  }
  // The rows as a matrix view; the const form is for reading only.
  MatrixView View() { return {Data(), static_cast<std::ptrdiff_t>(rowLength_)}; }
  MatrixView View() const { return {const_cast<Complex*>(Data()), static_cast<std::ptrdiff_t>(rowLength_)}; }

 private:
  void Make(int rows, std::size_t rowLength);
  Complex* Data() { return static_cast<Complex*>(block_.Data()); }
  const Complex* Data() const { return static_cast<const Complex*>(block_.Data()); }
  ZeroedBlock block_;
  std::size_t rowLength_ = 0;  // Complex entries from one row to the next
  int rows_ = 0;
};

// A table of the problem's wires, pulses, loads or sources, and one of its
// geometry points: made with the build's capacity (kCapacity, kPointCapacity),
// sized to a larger problem by SetTableCapacity.
template <class T>
class EntryTable : public Table1<T> {
 public:
  EntryTable() : Table1<T>(kCapacity) {}
};
template <class T>
class PointTable : public Table1<T> {
 public:
  PointTable() : Table1<T>(kPointCapacity) {}
};

struct ResultPair {
  Real first{};
  Real second{};
};

struct ProblemState {
  template <class T>
  using PerWire = EntryTable<T>;
  template <class T>
  using PerPulse = EntryTable<T>;
  template <class T>
  using PerPoint = PointTable<T>;

  // Wires.
  int wireCount = 1;
  PerWire<Real> wireX1, wireY1, wireZ1, wireX2, wireY2, wireZ2;
  PerWire<int> wireSegments;
  PerWire<Real> wireRadius;
  PerWire<int> wireEnd1Connection, wireEnd2Connection;
  PerWire<Real> wireCosX, wireCosY, wireCosZ;
  PerWire<Real> wireSegmentLength;

  // Pulses and geometry points.
  int pulseCount = 0;
  PerPulse<int> pulseWireMinus, pulseWirePlus;
  PerPoint<Real> pointX, pointY, pointZ;
  // Where a pulse at a joint of two wires of different radii is observed:
  // false (the interactive programs) on the mean of the two radii at all
  // three of its points; true (kovalen-batch on a deck) the points half a segment
  // either side of the joint, where the scalar potential is taken, on the
  // surface of the wire each lies on, and only the joint itself on the mean.
  // A thin wire's charge seen from a fat wire's mean radius lost most of its
  // self potential (a 5 mm whip on a roof of 48 mm wires, fed at the joint,
  // came out at half the resistance of the same whip fed one segment up).
  bool surfaceRadiiAtJoints = false;
  // The rule of the kernel integrals over segments short against the
  // wavelength: false (the interactive programs, data files) sub-intervals a
  // fifth of their distance wide throughout; true (kovalen-batch on a deck)
  // finer ones where k x segment falls below a threshold (see
  // kernel::ShortSegmentDivisor).
  bool finerRuleAtShortSegments = false;

  // Frequency and environment.
  Real frequencyMHz = kLightSpeed;
  Real wavelength = 1.0;
  Real waveNumber{};
  Real halfWaveNumberSquared{};
  Real impedanceScale = kImpedanceScalePerWavelength;
  int groundPlane = 1;
  // The ground when groundPlane is 2: the perfect ground of the interactive
  // programs, or (the batch program) a real one, whose image is weakened.
  Ground ground;

  // Loads.
  int loadCount = 0;
  EntryTable<int> loadPulse;
  EntryTable<Complex> loadImpedance;

  // Excitation.
  char sourceKind = 'A';
  int sourceCount = 1;
  EntryTable<int> sourcePulse;
  EntryTable<Real> sourceMagnitude;
  EntryTable<Real> sourcePhase;
  Real waveTheta{}, wavePhi{};
  Real waveAmplitude = 1.0;
  Real wavePhase{};
  Real wavePolarization{};

  // Transmission lines and two-port networks between pulses. A data file
  // cannot hold them (decks and kovalen-batch's command line give them), so
  // they stand outside the input-field list of problem_inputs.h; the
  // interactive programs have none.
  std::vector<TwoPortNetwork> networks;

  // Pattern request.
  PatternRange pattern;
  // The running angles of a pattern table; after a cut zenithAngle stands one
  // increment beyond the last zenith angle tabulated.
  Real zenithAngle{}, azimuthAngle{};

  // Linear system and results.
  ImpedanceMatrix matrixRow;
  EntryTable<Complex> excitation;
  EntryTable<Complex> current;
  EntryTable<int> pivot;
  Real factorStatus{};
  Real normalisingPower{};
  Array1<ResultPair, kResultTableSize> resultTable;
  // The values at the networks' ports for the present currents (empty
  // without networks); a source at a port delivers its network current too.
  std::vector<NetworkPort> networkPorts;

  // What the solve has done: the matrix factored for the present geometry,
  // frequency, environment and loads; the currents solved for the present
  // excitation as well.
  bool matrixFactored = false;
  bool currentsSolved = false;
  int maxPulses = 0;

  // The menu's and dialogues' own state: the pending command, the keys that
  // answered the last questions, the last geometry point listed.
  struct DialogueState {
    char menuChoice = 'G';
    char lastKey = 0;
    char answerKey = 0;
    int lastListedPoint = 0;
  };
  DialogueState dialogue;

  // Files.
  std::string directoryPrefix;
};

// A change of the geometry, the frequency, the environment or the loads
// makes the solution stale: the matrix must be filled and factored again and
// the currents solved again. A change of the excitation leaves the factored
// matrix as it is and makes only the currents stale.
inline void MarkSolutionStale(ProblemState& s) {
  s.matrixFactored = false;
  s.currentsSolved = false;
}
inline void MarkCurrentsStale(ProblemState& s) { s.currentsSolved = false; }

// Start-up: maxPulses (the run's count as the build allows it, MaxPulses), the
// matrix rows, the cleared wires and the default problem (one vertical
// half-wave wire of 8 segments driven by 1 V at pulse 4). The matrix rows are
// allocated for a maxPulses the build's tables hold (the interactive
// programs); a larger one (kovalen-batch) leaves the matrix to be sized to
// each problem before its fill.
void InitialiseProblem(ProblemState& s, int maxPulses);

// The largest pulse count of this run (the pulse limit of every rule), and of
// wires: one pulse at least each (the interactive programs' maxPulses lies
// within their wire table; kovalen-batch's tables grow with the problem).
inline int PulseLimit(const ProblemState& s) { return s.maxPulses; }
inline int WireLimit(const ProblemState& s) { return PulseLimit(s); }
// The largest count of loads or of sources: the tables of the interactive
// programs, or as many as the pulses in kovalen-batch.
inline int EntryLimit(const ProblemState& s) { return PulseLimit(s) > kCapacity ? PulseLimit(s) : kCapacity; }

// The entries of the wire, pulse, load and source tables (1..TableCapacity)
// and of the geometry point tables (1..PointCapacity: three for each entry,
// enough for the points of as many wires and pulses).
inline int TableCapacity(const ProblemState& s) { return s.wireX1.Capacity(); }
inline int PointCapacity(const ProblemState& s) { return s.pointX.Capacity(); }
// Sizes every table for at least `entries` wires, pulses, loads and sources
// (and three times as many points); a table already large enough is kept as
// it is, and the entries of a grown table are kept.
void SetTableCapacity(ProblemState& s, int entries);

// A point of space: a wire end or a geometry point.
struct Point3 {
  Real x, y, z;
};
inline bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// End `end` (1 or 2) of wire i.
inline Point3 WireEnd(const ProblemState& s, int i, int end) {
  return end == 1 ? Point3{s.wireX1[i], s.wireY1[i], s.wireZ1[i]} : Point3{s.wireX2[i], s.wireY2[i], s.wireZ2[i]};
}
inline Point3 GeometryPoint(const ProblemState& s, int n) { return {s.pointX[n], s.pointY[n], s.pointZ[n]}; }

// The wire a signed connection or pulse code names.
inline int WireOfCode(int code) { return code < 0 ? -code : code; }
// A stored connection code of wire i in the form a person types: 0 for a
// grounded end (-i), the wire's number otherwise.
inline int TypedCode(int stored, int i) { return stored == -i ? 0 : WireOfCode(stored); }

// The pulse functions of the state. A pulse's own wire is the larger of its
// two codes; its centre is geometry point p + 2w - 1.
inline int OwnWire(const ProblemState& s, int p) {
  return s.pulseWireMinus[p] > s.pulseWirePlus[p] ? s.pulseWireMinus[p] : s.pulseWirePlus[p];
}
inline int CentrePoint(const ProblemState& s, int p) { return p + 2 * OwnWire(s, p) - 1; }
inline bool IsGroundPulse(const ProblemState& s, int p) { return s.pulseWireMinus[p] == -s.pulseWirePlus[p]; }
// A real ground: groundPlane 2 with a finite conductivity.
inline bool RealGround(const ProblemState& s) { return s.groundPlane == 2 && s.ground.Real(); }
// A load or a voltage source on a ground pulse counts twice over the
// perfect ground: the pulse's second half is the image of its first, and the
// pulse is tested along both. Over a real ground only its real half is
// tested, and they count once.
inline Real GroundFactor(const ProblemState& s, int p) {
  return IsGroundPulse(s, p) && !RealGround(s) ? Real(2) : Real(1);
}

}  // namespace kov
