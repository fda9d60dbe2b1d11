// Transmission lines and two-port networks against line theory: a line
// transforms the impedance at its far end by Z0 (ZL + j Z0 tan t) /
// (Z0 + j ZL tan t); a shorted stub across a feed adds j Z0 tan t in
// parallel; parallel lines add their admittances; and a general case against
// the circuit solution of the structure's two-port impedance matrix with the
// line's chain matrix, a method that shares nothing with the admittance form
// the solve uses.

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "results/source_data.h"
#include "solver/excitation.h"
#include "solver/networks.h"
#include "solver/solve.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using cd = std::complex<double>;
using test::ToStd;

constexpr double kPi = test::kPi;
constexpr int kDipoleCentre = 4;  // the centre pulse of the half-wave dipole
constexpr int kSourcePulse = 8;   // the one pulse of the short source wire

// A half-wave dipole along z at the origin (8 segments of 1 mm wire,
// wavelength 1 m) and a short source wire of 2 cm. `decoupled`: the source
// wire lies along x, centred on the dipole's axis 0.35 m above its top. The
// mirror x -> -x maps each wire onto itself with the source wire's current
// reversed, so neither wire's port sees the other: the structure's mutual
// admittance between the two ports vanishes, and line theory holds exactly
// with the source wire's own impedance in parallel. Otherwise a source wire
// of 0.2 m stands parallel to the dipole 0.15 m beside it, coupled.
void TwoWires(ProblemState& s, bool decoupled = true, int groundPlane = 1) {
  if (decoupled) {
    test::SetStoredGeometry(s,
                            {{0, 0, -0.25, 0, 0, 0.25, 8, 0.001, 1, 1}, {-0.01, 0, 0.6, 0.01, 0, 0.6, 2, 0.001, 2, 2}},
                            groundPlane);
  } else {
    test::SetStoredGeometry(s,
                            {{0, 0, -0.25, 0, 0, 0.25, 8, 0.001, 1, 1}, {0.15, 0, -0.1, 0.15, 0, 0.1, 2, 0.001, 2, 2}},
                            groundPlane);
  }
  ASSERT_EQ(s.pulseCount, 8);
}

// Voltage sources of the given volts (phase 0) at the given pulses.
void Sources(ProblemState& s, std::initializer_list<std::pair<int, double>> sources) {
  s.sourceKind = 'A';
  s.sourceCount = 0;
  for (const auto& [pulse, volts] : sources) {
    ++s.sourceCount;
    s.sourcePulse[s.sourceCount] = pulse;
    s.sourceMagnitude[s.sourceCount] = volts;
    s.sourcePhase[s.sourceCount] = 0;
  }
  VoltageExcitation(s);
  s.currentsSolved = false;
}

void FillAndFactor(ProblemState& s) {
  SolverWorkspace workspace;
  SilentProgress progress;
  FillImpedanceMatrix(s, progress, workspace.fill);
  FactorMatrix(s, progress, workspace.factor);
}

NetworkSolution SolveWith(ProblemState& s, const std::vector<TwoPortNetwork>& networks) {
  if (!s.matrixFactored) FillAndFactor(s);
  EXPECT_EQ(NetworkRefusal(s, networks), "");
  SilentProgress progress;
  return SolveNetworks(s, networks, progress);
}

// The current a source at `pulse` delivers: into the structure and into the
// networks there.
cd SourceCurrent(const ProblemState& s, const NetworkSolution& solution, int pulse) {
  const NetworkPort* port = solution.PortAt(pulse);
  return ToStd(s.current[pulse]) + (port ? ToStd(port->networkCurrent) : cd{});
}

// The structure's short-circuit admittances between pulses `from` and `to`
// (1 V at `from` alone, the current at `to`) by the plain solve.
cd StructureAdmittance(ProblemState& s, int from, int to) {
  test::OneVoltAt(s, from);
  SilentProgress progress;
  EXPECT_TRUE(SolveCurrents(s, progress));
  return ToStd(s.current[to]);
}

TwoPortNetwork Line(int from, int to, double z0, double length, Complex shunt1 = {}, Complex shunt2 = {}) {
  TwoPortNetwork n;
  n.kind = TwoPortNetwork::Kind::kLine;
  n.end1.pulse = from;
  n.end2.pulse = to;
  n.lineImpedance = z0;
  n.lineLength = length;
  n.shunt1 = shunt1;
  n.shunt2 = shunt2;
  return n;
}

cd Parallel(cd a, cd b) { return a * b / (a + b); }

// Line theory: the input impedance of a lossless line of Z0 and electrical
// length t ending in zl.
cd LineInput(double z0, double t, cd zl) {
  const cd j{0, 1};
  return z0 * (zl + j * z0 * std::tan(t)) / (z0 + j * zl * std::tan(t));
}

// Relative agreement; the tolerance grows with the real type's epsilon.
::testing::AssertionResult Near(cd got, cd expected, double relative) {
  if (std::abs(got - expected) <= relative * std::abs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " against " << expected << " (relative "
                                       << std::abs(got - expected) / std::abs(expected) << ")";
}

TEST(Networks, LineBetweenTheSourceWireAndALoadedDipoleFollowsLineTheory) {
  // The dipole's port is loaded so that the structure shows exactly 100 ohms
  // there (its own impedance with the source wire's gap shorted, plus a
  // series load): a load known to the line. The source wire's own impedance
  // comes from the plain solve. Cases: the quarter wave of Z0 = 50 ohms
  // turns 100 ohms into 25; a half wave repeats the load (a thousandth of a
  // radian off the exact half wave, where the admittance form has no value
  // and which NetworkSolution reports as singular instead); other lengths
  // and impedances, and the crossed line, which in this decoupled structure
  // leaves the impedance as it is.
  struct Case {
    const char* name;
    double z0;
    double electricalLength;  // radians at the wavelength of 1 m
    double textbook;          // the impedance line theory gives for 100 ohms, or 0
    double textbookTolerance;
  };
  const double quarter = kPi / 2;
  const Case cases[] = {
      {"quarter wave, 50 ohms", 50, quarter, 25, 1e-12},
      // A thousandth of a radian short of the half wave moves the impedance
      // by about 1e-3 (ZL^2 - Z0^2) / Z0 = 0.15 ohms.
      {"near half wave, 50 ohms", 50, kPi - 1e-3, 100, 2e-3},
      {"0.3 wavelength, 300 ohms", 300, 0.6 * kPi, 0, 0},
      {"0.7 wavelength, 75 ohms", 75, 1.4 * kPi, 0, 0},
      {"crossed quarter wave, 50 ohms", -50, quarter, 25, 1e-12},
  };
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s);
  FillAndFactor(s);
  const cd self = 1.0 / StructureAdmittance(s, kDipoleCentre, kDipoleCentre);
  const cd sourceWire = 1.0 / StructureAdmittance(s, kSourcePulse, kSourcePulse);
  ASSERT_LT(std::abs(StructureAdmittance(s, kSourcePulse, kDipoleCentre)), 1e-12);
  s.loadCount = 1;
  s.loadPulse[1] = kDipoleCentre;
  s.loadImpedance[1] = {100 - self.real(), -self.imag()};
  FillAndFactor(s);
  ASSERT_TRUE(Near(1.0 / StructureAdmittance(s, kDipoleCentre, kDipoleCentre), 100, test::RealTolerance(1e4)));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The length in metres for the electrical length at the program's wave number.
    const double length = c.electricalLength / ToDouble(s.waveNumber);
    Sources(s, {{kSourcePulse, 1}});
    const NetworkSolution solution = SolveWith(s, {Line(kSourcePulse, kDipoleCentre, c.z0, length)});
    ASSERT_TRUE(solution.Solved());
    const cd z = 1.0 / SourceCurrent(s, solution, kSourcePulse);
    const cd expected = Parallel(LineInput(std::abs(c.z0), c.electricalLength, 100), sourceWire);
    // Near the half wave the port system cancels terms of order 1 / sin t.
    EXPECT_TRUE(Near(z, expected, test::RealTolerance(1e7)));
    if (c.textbook != 0) {
      EXPECT_TRUE(Near(z, Parallel(c.textbook, sourceWire), c.textbookTolerance + test::RealTolerance(1e7)));
    }
  }
}

TEST(Networks, CrossedLineSwapsTheSignOfTheTransfer) {
  // In the decoupled structure a crossed line delivers the opposite voltage
  // and current to the dipole and leaves the source's impedance; reversing
  // the dipole end's orientation is the same crossing.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s);
  Sources(s, {{kSourcePulse, 1}});
  const NetworkSolution straight = SolveWith(s, {Line(kSourcePulse, kDipoleCentre, 300, 0.3)});
  ASSERT_TRUE(straight.Solved());
  const cd straightZ = 1.0 / SourceCurrent(s, straight, kSourcePulse);
  const cd straightCurrent = ToStd(s.current[kDipoleCentre]);
  const NetworkSolution crossed = SolveWith(s, {Line(kSourcePulse, kDipoleCentre, -300, 0.3)});
  ASSERT_TRUE(crossed.Solved());
  EXPECT_TRUE(Near(1.0 / SourceCurrent(s, crossed, kSourcePulse), straightZ, test::RealTolerance(1e3)));
  EXPECT_TRUE(Near(ToStd(s.current[kDipoleCentre]), -straightCurrent, test::RealTolerance(1e3)));
  EXPECT_TRUE(Near(ToStd(crossed.PortAt(kDipoleCentre)->voltage), -ToStd(straight.PortAt(kDipoleCentre)->voltage),
                   test::RealTolerance(1e3)));

  TwoPortNetwork reversed = Line(kSourcePulse, kDipoleCentre, 300, 0.3);
  reversed.end2.orientation = -1;
  SolveWith(s, {reversed});
  const std::vector<Complex> reversedCurrents(&s.current[1], &s.current[1] + s.pulseCount);
  SolveWith(s, {Line(kSourcePulse, kDipoleCentre, -300, 0.3)});
  for (int p = 1; p <= s.pulseCount; ++p) EXPECT_TRUE(test::SameBits(s.current[p], reversedCurrents[p - 1])) << p;
}

TEST(Networks, CoupledLineAgreesWithTheChainMatrixCircuitSolution) {
  // The source wire 0.15 m beside the dipole: the ports are coupled. The
  // circuit: V = Zs I at the two ports (Zs the inverse of the admittances of
  // the plain solves), and the line's chain matrix between them,
  // [V1; J1] = [cos t, j Z0 sin t; j sin t / Z0, cos t] [c V2; c I2] with
  // c = -1 for a crossed line, I2 the current into the structure at port 2.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s, false);
  FillAndFactor(s);
  const cd y11 = StructureAdmittance(s, kSourcePulse, kSourcePulse);
  const cd y21 = StructureAdmittance(s, kSourcePulse, kDipoleCentre);
  const cd y12 = StructureAdmittance(s, kDipoleCentre, kSourcePulse);
  const cd y22 = StructureAdmittance(s, kDipoleCentre, kDipoleCentre);
  ASSERT_GT(std::norm(y21), 1e-3 * std::abs(y11 * y22));  // coupled indeed
  const cd det = y11 * y22 - y12 * y21;
  const cd z11 = y22 / det, z12 = -y12 / det, z21 = -y21 / det, z22 = y11 / det;
  const cd j{0, 1};
  for (const double z0 : {450.0, -450.0}) {
    for (const double length : {0.21, 0.6}) {
      SCOPED_TRACE(z0);
      SCOPED_TRACE(length);
      const double theta = ToDouble(s.waveNumber) * length;
      const double c = z0 < 0 ? -1 : 1;
      const double zc = std::abs(z0);
      // With V1 = 1: I1 = (1 - z12 I2) / z11, V2 = z21 I1 + z22 I2, and
      // 1 = c cos t V2 + c j Z0 sin t I2, linear in I2.
      const cd v2PerI2 = z22 - z21 * z12 / z11;
      const cd v2Fixed = z21 / z11;
      const cd i2 = (1.0 - c * std::cos(theta) * v2Fixed) /
                    (c * std::cos(theta) * v2PerI2 + c * j * zc * std::sin(theta));
      const cd v2 = v2Fixed + v2PerI2 * i2;
      const cd i1 = (1.0 - z12 * i2) / z11;
      const cd j1 = c * (j * std::sin(theta) / zc * v2 + std::cos(theta) * i2);
      Sources(s, {{kSourcePulse, 1}});
      const NetworkSolution solution = SolveWith(s, {Line(kSourcePulse, kDipoleCentre, z0, length)});
      ASSERT_TRUE(solution.Solved());
      EXPECT_TRUE(Near(SourceCurrent(s, solution, kSourcePulse), i1 + j1, test::RealTolerance(1e4)));
      EXPECT_TRUE(Near(ToStd(s.current[kDipoleCentre]), i2, test::RealTolerance(1e4)));
      EXPECT_TRUE(Near(ToStd(solution.PortAt(kDipoleCentre)->voltage), v2, test::RealTolerance(1e4)));
    }
  }
}

TEST(Networks, ShortedStubsAcrossTheFeedActAsTheirReactance) {
  // The dipole fed at its centre; a stub from the feed to the source wire's
  // pulse, shorted there by a shunt of 1e10 S. A shorted stub of electrical
  // length t shows j Z0 tan t: a quarter wave is open and leaves the
  // dipole's impedance as it was; an eighth wave is an inductance of Z0
  // ohms in parallel. Two stubs of 100 ohms at one feed are one of 50.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s);
  FillAndFactor(s);
  const cd dipole = 1.0 / StructureAdmittance(s, kDipoleCentre, kDipoleCentre);
  const double metres = 1 / ToDouble(s.waveNumber);  // one radian
  const Complex shorted{1e10, 0};
  struct Case {
    const char* name;
    std::vector<TwoPortNetwork> stubs;
    cd expected;
  };
  const cd j{0, 1};
  const Case cases[] = {
      {"quarter wave", {Line(kDipoleCentre, kSourcePulse, 50, kPi / 2 * metres, {}, shorted)}, dipole},
      {"eighth wave",
       {Line(kDipoleCentre, kSourcePulse, 50, kPi / 4 * metres, {}, shorted)},
       Parallel(dipole, j * 50.0)},
      {"two eighth waves of 100 ohms",
       {Line(kDipoleCentre, kSourcePulse, 100, kPi / 4 * metres, {}, shorted),
        Line(kDipoleCentre, kSourcePulse, 100, kPi / 4 * metres, {}, shorted)},
       Parallel(dipole, j * 50.0)},
      {"three-eighths wave",
       {Line(kDipoleCentre, kSourcePulse, 50, 3 * kPi / 4 * metres, {}, shorted)},
       Parallel(dipole, -j * 50.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sources(s, {{kDipoleCentre, 1}});
    const NetworkSolution solution = SolveWith(s, c.stubs);
    ASSERT_TRUE(solution.Solved());
    // The short is 1e10 S, not infinite: about 1e-9 of the stub's admittance.
    EXPECT_TRUE(Near(1.0 / SourceCurrent(s, solution, kDipoleCentre), c.expected, 1e-8 + test::RealTolerance(1e4)));
  }
}

TEST(Networks, MonopoleOnTheGroundFedThroughAQuarterWaveLine) {
  // A port on a ground pulse takes its unit voltage twice, as a source
  // there does: the quarter wave of 50 ohms turns the monopole's impedance
  // Zm into 2500 / Zm (with the source wire's in parallel; the structure is
  // decoupled by the same mirror as above, its image included).
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0.001, -1, 1}, {-0.01, 0, 0.6, 0.01, 0, 0.6, 2, 0.001, 2, 2}},
                          2);
  ASSERT_TRUE(IsGroundPulse(s, 1));
  const int source = s.pulseCount;
  FillAndFactor(s);
  const cd monopole = 1.0 / StructureAdmittance(s, 1, 1);
  const cd sourceWire = 1.0 / StructureAdmittance(s, source, source);
  ASSERT_GT(monopole.real(), 30);
  ASSERT_LT(monopole.real(), 50);
  Sources(s, {{source, 1}});
  const NetworkSolution solution = SolveWith(s, {Line(source, 1, 50, kPi / 2 / ToDouble(s.waveNumber))});
  ASSERT_TRUE(solution.Solved());
  EXPECT_TRUE(Near(1.0 / SourceCurrent(s, solution, source), Parallel(2500.0 / monopole, sourceWire),
                   test::RealTolerance(1e5)));
}

TEST(Networks, SolutionIsTheStructureDrivenByThePortVoltages) {
  // What the ports' voltages do to the structure, taken the other way: the
  // port voltages put on the right-hand side with the sources and substituted
  // once give the same currents as the superposition; every port without a
  // source passes the networks' current on to the structure (x = -J); and
  // the matrix is left as it was.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s, false);
  Sources(s, {{kSourcePulse, 1}, {2, 0.5}});
  FillAndFactor(s);
  std::vector<Complex> matrix;
  for (int p = 1; p <= s.pulseCount; ++p) matrix.insert(matrix.end(), s.matrixRow.Row(p) + 1, s.matrixRow.Row(p) + 9);
  TwoPortNetwork nt;
  nt.kind = TwoPortNetwork::Kind::kAdmittances;
  nt.end1.pulse = 6;
  nt.end2.pulse = 2;
  nt.y11 = {0.002, -0.01};
  nt.y12 = {0, 0.004};
  nt.y22 = {0.001, 0.003};
  const std::vector<TwoPortNetwork> networks = {Line(kSourcePulse, kDipoleCentre, 300, 0), nt,
                                                Line(kDipoleCentre, 1, 75, 0.4, {0.01, 0}, {0, -0.02})};
  const NetworkSolution solution = SolveWith(s, networks);
  ASSERT_TRUE(solution.Solved());
  ASSERT_EQ(solution.ports.size(), 5u);

  const EntryTable<Complex> sources = s.excitation;
  for (const NetworkPort& port : solution.ports) {
    if (port.source) continue;
    EXPECT_TRUE(Near(ToStd(port.structureCurrent), -ToStd(port.networkCurrent), test::RealTolerance(1e4)))
        << port.pulse;
    s.excitation[port.pulse] = port.voltage;
  }
  const std::vector<Complex> superposed(&s.current[1], &s.current[1] + s.pulseCount);
  s.currentsSolved = false;
  SilentProgress progress;
  ASSERT_TRUE(SolveCurrents(s, progress));
  for (int p = 1; p <= s.pulseCount; ++p) {
    EXPECT_TRUE(Near(ToStd(s.current[p]), ToStd(superposed[p - 1]), test::RealTolerance(1e4))) << p;
  }
  std::size_t k = 0;
  for (int p = 1; p <= s.pulseCount; ++p) {
    for (int q = 1; q <= 8; ++q) EXPECT_TRUE(test::SameBits(s.matrixRow(p, q), matrix[k++])) << p << " " << q;
  }
  s.excitation = sources;
}

TEST(Networks, TwoPortWithTheAdmittancesOfALineGivesTheLinesCurrentsBitForBit) {
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s, false);
  Sources(s, {{kSourcePulse, 1}});
  const TwoPortNetwork line = Line(kSourcePulse, kDipoleCentre, -300, 0.37, {0.001, 0.002}, {0, -0.004});
  const NetworkSolution viaLine = SolveWith(s, {line});
  ASSERT_TRUE(viaLine.Solved());
  const std::vector<Complex> lineCurrents(&s.current[1], &s.current[1] + s.pulseCount);
  TwoPortAdmittance y;
  ASSERT_TRUE(AdmittanceOf(s, line, y));
  TwoPortNetwork nt;
  nt.kind = TwoPortNetwork::Kind::kAdmittances;
  nt.end1 = line.end1;
  nt.end2 = line.end2;
  nt.y11 = y.y11;
  nt.y12 = y.y12;
  nt.y22 = y.y22;
  const NetworkSolution viaAdmittances = SolveWith(s, {nt});
  ASSERT_TRUE(viaAdmittances.Solved());
  for (int p = 1; p <= s.pulseCount; ++p) EXPECT_TRUE(test::SameBits(s.current[p], lineCurrents[p - 1])) << p;
  for (std::size_t i = 0; i < viaLine.ports.size(); ++i) {
    EXPECT_TRUE(test::SameBits(viaLine.ports[i].voltage, viaAdmittances.ports[i].voltage));
    EXPECT_TRUE(test::SameBits(viaLine.ports[i].networkCurrent, viaAdmittances.ports[i].networkCurrent));
  }
}

TEST(Networks, SingularNetworksAreFoundAndLeaveTheCurrents) {
  // A line of exactly half a wavelength has no admittances; a two-port that
  // cancels the structure's own admittances at its ports leaves the port
  // system without a solution. Either is a finding, and the currents stay
  // as they were.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s, false);
  Sources(s, {{1, 1}});
  FillAndFactor(s);
  const cd y44 = StructureAdmittance(s, kDipoleCentre, kDipoleCentre);
  const cd y48 = StructureAdmittance(s, kDipoleCentre, kSourcePulse);
  const cd y88 = StructureAdmittance(s, kSourcePulse, kSourcePulse);
  Sources(s, {{1, 1}});
  SilentProgress progress;
  ASSERT_TRUE(SolveCurrents(s, progress));
  const std::vector<Complex> before(&s.current[1], &s.current[1] + s.pulseCount);

  const NetworkSolution halfWave = SolveWith(s, {Line(kDipoleCentre, 6, 50, 0.2),
                                                 Line(kSourcePulse, kDipoleCentre, 50, ToDouble(s.wavelength) / 2)});
  EXPECT_EQ(halfWave.outcome, NetworkOutcome::kInfiniteAdmittance);
  EXPECT_EQ(halfWave.network, 2);
  EXPECT_EQ(NetworkFindingText(halfWave),
            "NETWORK 2 IS A LINE A WHOLE NUMBER OF HALF WAVES LONG: ITS ADMITTANCES ARE INFINITE - NO CURRENTS.");

  TwoPortNetwork cancelling;
  cancelling.kind = TwoPortNetwork::Kind::kAdmittances;
  cancelling.end1.pulse = kDipoleCentre;
  cancelling.end2.pulse = kSourcePulse;
  cancelling.y11 = {Real(-y44.real()), Real(-y44.imag())};
  cancelling.y12 = {Real(-y48.real()), Real(-y48.imag())};
  cancelling.y22 = {Real(-y88.real()), Real(-y88.imag())};
  const NetworkSolution singular = SolveWith(s, {cancelling});
  EXPECT_EQ(singular.outcome, NetworkOutcome::kSingular);
  EXPECT_EQ(NetworkFindingText(singular), "THE NETWORK EQUATIONS ARE SINGULAR - NO CURRENTS.");
  for (int p = 1; p <= s.pulseCount; ++p) EXPECT_TRUE(test::SameBits(s.current[p], before[p - 1])) << p;
}

TEST(Networks, TheSolveCarriesTheNetworksIntoTheSourceData) {
  // The problem's own networks through SolveProblem: the source data show the
  // impedance at the end of the line (here the quarter wave of 50 ohms
  // turns the dipole's Zd into 2500 / Zd, the source wire's impedance in
  // parallel), the power is that of the source's whole current, and a line
  // of exactly half a wave is the point's finding.
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s);
  FillAndFactor(s);
  const cd dipole = 1.0 / StructureAdmittance(s, kDipoleCentre, kDipoleCentre);
  const cd sourceWire = 1.0 / StructureAdmittance(s, kSourcePulse, kSourcePulse);
  Sources(s, {{kSourcePulse, 2}});
  s.networks = {Line(kSourcePulse, kDipoleCentre, 50, kPi / 2 / ToDouble(s.waveNumber))};
  SolverWorkspace workspace;
  SilentProgress progress;
  ASSERT_TRUE(SolveProblem(s, progress, workspace).Solved());
  ASSERT_EQ(s.networkPorts.size(), 2u);
  const SourceData data = ComputeSourceData(s);
  ASSERT_EQ(data.lines.size(), 1u);
  const cd z = ToStd(data.lines[0].impedance);
  EXPECT_TRUE(Near(z, Parallel(2500.0 / dipole, sourceWire), test::RealTolerance(1e5)));
  // 1/2 Re(V I*) with I = V / Z for V = 2 V.
  EXPECT_NEAR(ToDouble(data.totalPower), 0.5 * std::norm(2.0) * (1.0 / z).real(), test::RealTolerance(1e5));
  EXPECT_EQ(ToDouble(s.normalisingPower), ToDouble(data.totalPower));

  s.networks = {Line(kSourcePulse, kDipoleCentre, 50, ToDouble(s.wavelength) / 2)};
  MarkCurrentsStale(s);
  const SolveFinding finding = SolveProblem(s, progress, workspace);
  EXPECT_EQ(finding.outcome, SolveOutcome::kNetwork);
  EXPECT_EQ(FindingText(finding),
            "NETWORK 1 IS A LINE A WHOLE NUMBER OF HALF WAVES LONG: ITS ADMITTANCES ARE INFINITE - NO CURRENTS.");
  EXPECT_TRUE(s.networkPorts.empty());
}

TEST(Networks, RefusalsNameTheNetworkAndTheFault) {
  test::TestContext t;
  ProblemState& s = t.s();
  TwoWires(s);
  TwoPortNetwork flipped = Line(1, 2, 50, 1);
  flipped.end2.orientation = 0;
  struct Case {
    std::vector<TwoPortNetwork> networks;
    std::string expected;
  };
  std::vector<Case> cases = {
      {{Line(1, 2, 50, 1)}, ""},
      {{Line(1, 2, 50, 0)}, ""},
      {{Line(3, 3, 50, 1)}, "network 1: both ends are on pulse 3: a network joins two different pulses"},
      {{Line(1, 2, 50, 1), Line(0, 2, 50, 1)}, "network 2: end 1 is on pulse 0, but the pulses are 1 to 8"},
      {{Line(1, 9, 50, 1)}, "network 1: end 2 is on pulse 9, but the pulses are 1 to 8"},
      {{Line(1, 2, 0, 1)}, "network 1: the line's impedance Z0 is 0 ohms; it must not be 0"},
      {{Line(1, 2, 50, -0.5)},
       "network 1: the line's length is -0.5 m; it must be 0 (the distance between its ends) or more"},
      {{flipped}, "network 1: end 2 has orientation 0, not +1 or -1"},
  };
  // Only a double holds values that are not numbers; the compact build's
  // real stops where one would arise.
  if constexpr (std::is_same_v<Real, double>) {
    const double nan = std::nan("");
    TwoPortNetwork nt;
    nt.kind = TwoPortNetwork::Kind::kAdmittances;
    nt.end1.pulse = 1;
    nt.end2.pulse = 2;
    nt.y12 = {std::numeric_limits<double>::infinity(), 0};
    cases.push_back({{Line(1, 2, 50, nan)}, "network 1: the line's length is not a finite number"});
    cases.push_back({{Line(1, 2, nan, 1)}, "network 1: the line's impedance is not a finite number"});
    cases.push_back({{Line(1, 2, 50, 1, {nan, 0})}, "network 1: a shunt admittance is not a finite number"});
    cases.push_back({{nt}, "network 1: an admittance is not a finite number"});
  }
  for (const Case& c : cases) EXPECT_EQ(NetworkRefusal(s, c.networks), c.expected);
}

}  // namespace
}  // namespace kov
