// The excitation dialogue as a person meets it, and the right-hand side it
// builds for voltage sources and the plane wave.

#include <cmath>
#include <complex>
#include <string>

#include "platform/format.h"
#include "screens/excitation_dialogue.h"
#include "solver/excitation.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::ToStd;
using C = std::complex<double>;

// True when some screen shown while waiting for a key held `text` at
// (column, row).
bool Shown(const ScriptedConsole& console, int column, int row, const std::string& text) {
  for (const std::string& snapshot : console.Snapshots()) {
    if (test::SnapshotRow(snapshot, row).substr(static_cast<std::size_t>(column - 1), text.size()) == text) return true;
  }
  return false;
}

struct Dialogue : testing::Test {
  test::TestContext t;
  ProblemState& s = t.s();
  void SetUp() override { test::DefaultProblem(s); }
  void Run() {
    DefineExcitation(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
  }
};

using SolverExcitation = Dialogue;

TEST_F(SolverExcitation, SourceMenuScreen) {
  t.console.Type("a\r\r");
  Run();
  EXPECT_TRUE(Shown(t.console, 32, 8, "SOURCE MENU"));
  EXPECT_TRUE(Shown(t.console, 26, 11, "Source at antenna nodes:   A"));
  EXPECT_TRUE(Shown(t.console, 26, 13, "Source is a plane wave:    P"));
  EXPECT_TRUE(Shown(t.console, 26, 16, "Your Choice:  A"));
  EXPECT_EQ(s.dialogue.lastKey, 'A');
}

TEST_F(SolverExcitation, MenuKeyChoosesTheKindOrKeepsIt) {
  struct Case {
    char before;
    const char* keys;  // the menu key, then what the chosen screens need
    char after;
  };
  for (const Case c : {Case{'A', "x\r\r", 'A'}, Case{'A', "p\r", 'P'}, Case{'P', "q\r", 'P'}, Case{'P', "A\r\r", 'A'},
                       Case{'P', "\r\r", 'P'}}) {
    test::TestContext u;
    test::DefaultProblem(u.s());
    u.s().sourceKind = c.before;
    u.console.Type(c.keys);
    DefineExcitation(u.ctx);
    EXPECT_EQ(u.s().sourceKind, c.after) << c.keys;
    EXPECT_EQ(u.console.KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(SolverExcitation, DefaultSourceIsOneVoltAtTheCentrePulse) {
  s.excitation[2] = {7, 7};  // stale values are cleared
  s.currentsSolved = true;
  s.matrixFactored = true;
  t.console.Type("a\r\r");
  Run();
  EXPECT_TRUE(Shown(t.console, 30, 5, "**** Excitations ****"));
  EXPECT_TRUE(Shown(t.console, 1, 7, "NO. OF EXCITATIONS > 1"));
  EXPECT_TRUE(Shown(t.console, 24, 5, "**** Excitation No. 1 Set ****"));
  const std::string fields = FormatInt(4, 3) + " " + FormatReal(1.0, 12) + " " + FormatReal(0.0, 12);
  EXPECT_TRUE(Shown(t.console, 1, 7, "PULSE # - VOLTAGE MAGNITUDE - PHASE (DEGREES) > " + fields));
  EXPECT_TRUE(Shown(t.console, 1, 9, "IS THIS DATA CORRECT?  (Y/N) > Y"));
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(ToStd(s.excitation[p]), p == 4 ? C(1, 0) : C(0, 0)) << p;
  EXPECT_FALSE(s.currentsSolved);
  EXPECT_TRUE(s.matrixFactored);  // a new excitation needs only a substitution
}

TEST_F(SolverExcitation, EditedSourceSetsMagnitudeAndPhase) {
  // Pulse 2, 2 V at 90 degrees: 2 (cos + j sin) of 90 x 0.01745329252, whose
  // cosine is a few 1e-11 off zero.
  t.console.Type("a\r").Type("n").Line("2").Line("2").Line("90").Enter();
  Run();
  EXPECT_EQ(s.sourcePulse[1], 2);
  EXPECT_NEAR(ToStd(s.excitation[2]).real(), 0.0, 1e-9);
  EXPECT_NEAR(ToStd(s.excitation[2]).imag(), 2.0, test::RealTolerance(4) * 2);
  EXPECT_EQ(ToStd(s.excitation[4]), C(0, 0));
  // The fields are rewritten in place.
  EXPECT_EQ(t.console.Text(49, 7, 3), "  2");
  EXPECT_EQ(t.console.Text(53, 7, 12), FormatReal(2.0, 12));
  EXPECT_EQ(t.console.Text(66, 7, 12), FormatReal(90.0, 12));
}

TEST_F(SolverExcitation, LaterSourceOnTheSamePulseReplacesTheEarlier) {
  s.sourceCount = 2;
  s.sourcePulse[2] = 4;
  s.sourceMagnitude[2] = 3;
  t.console.Type("a\r\r\r");
  Run();
  EXPECT_EQ(ToStd(s.excitation[4]), C(3, 0));
}

TEST_F(SolverExcitation, NoSourcesLeaveEveryPulseAtZero) {
  s.excitation[4] = {1, 0};
  t.console.Type("a").Line("0");
  Run();
  EXPECT_EQ(s.sourceCount, 0);
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(ToStd(s.excitation[p]), C(0, 0));
  EXPECT_EQ(s.sourcePulse[1], 4);  // entries above the count keep their values
}

TEST_F(SolverExcitation, SourceOnAGroundPulseCountsTwice) {
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0.001, -1, 1}}, 2);
  s.sourcePulse[1] = 1;
  s.sourceMagnitude[1] = 1.5;
  t.console.Type("a\r\r");
  Run();
  EXPECT_EQ(ToStd(s.excitation[1]), C(3, 0));
}

TEST_F(SolverExcitation, CountsOutsideTheCapacityAreRefusedAndAskedAgain) {
  const std::string message = "NO. OF EXCITATIONS MUST BE 0 TO " + FormatInt(kCapacity) + ".";
  t.console.Type("a").Line(FormatInt(kCapacity + 1)).Type(" ").Line("-1").Type(" ").Line("2").Type("\r\r");
  Run();
  EXPECT_TRUE(Shown(t.console, 1, 9, message));
  EXPECT_EQ(s.sourceCount, 2);
}

TEST_F(SolverExcitation, GeometryWithoutPulsesTakesNoSources) {
  s.pulseCount = 0;
  t.console.Type("a\r").Type(" ").Line("0");
  Run();
  EXPECT_TRUE(Shown(t.console, 1, 9, "THIS GEOMETRY HAS NO PULSES - NO. OF EXCITATIONS MUST BE 0."));
  EXPECT_EQ(s.sourceCount, 0);
}

TEST_F(SolverExcitation, TypedPulseOutsideTheGeometryIsRefused) {
  t.console.Type("a\r").Type("n").Line("8").Type(" ").Line("3").Type("\r\r").Enter();
  Run();
  EXPECT_TRUE(Shown(t.console, 1, 11, "PULSE MUST BE 1 TO 7."));
  EXPECT_EQ(s.sourcePulse[1], 3);
  EXPECT_EQ(ToStd(s.excitation[3]), C(1, 0));
}

TEST_F(SolverExcitation, KeptPulseFromALargerGeometryIsRefusedOnAcceptance) {
  // A source at pulse 12 kept from an earlier geometry of more pulses: the
  // screen shows it; accepting it as it stands is refused, not ignored.
  s.sourcePulse[1] = 12;
  t.console.Type("a\r").Enter().Type(" ").Line("5").Enter();
  Run();
  EXPECT_TRUE(Shown(t.console, 49, 7, " 12"));
  EXPECT_TRUE(Shown(t.console, 1, 11, "PULSE MUST BE 1 TO 7."));
  EXPECT_EQ(s.sourcePulse[1], 5);
  EXPECT_EQ(ToStd(s.excitation[5]), C(1, 0));
}

TEST_F(SolverExcitation, PlaneWaveScreenAndEdits) {
  t.console.Type("p\r");
  Run();
  EXPECT_EQ(s.sourceKind, 'P');
  EXPECT_EQ(s.sourceCount, 0);
  EXPECT_TRUE(Shown(t.console, 30, 8, "PLANE WAVE INCIDENCE"));
  EXPECT_TRUE(Shown(t.console, 10, 11, "Incidence from:  Theta, Phi:        0.00000      0.00000"));
  EXPECT_TRUE(Shown(t.console, 10, 13, "Polarization Angle (From Theta Direction):        0.00000"));
  EXPECT_TRUE(Shown(t.console, 10, 15, "Poynting Amplitude, Electric Field Phase:        1.00000      0.00000"));
  EXPECT_TRUE(Shown(t.console, 1, 20, "IS THIS DATA CORRECT?  (Y/N) > Y"));

  test::TestContext u;
  test::DefaultProblem(u.s());
  u.console.Type("p").Type("n").Line("90").Line("45").Line("30").Line("2").Line("10").Enter();
  DefineExcitation(u.ctx);
  EXPECT_EQ(ToDouble(u.s().waveTheta), 90.0);
  EXPECT_EQ(ToDouble(u.s().wavePhi), 45.0);
  EXPECT_EQ(ToDouble(u.s().wavePolarization), 30.0);
  EXPECT_EQ(ToDouble(u.s().waveAmplitude), 2.0);
  EXPECT_EQ(ToDouble(u.s().wavePhase), 10.0);
  EXPECT_EQ(u.console.Text(40, 11, 26), "     90.00000     45.00000");
  EXPECT_EQ(u.console.Text(54, 13, 13), "     30.00000");
  EXPECT_EQ(u.console.Text(53, 15, 26), "      2.00000     10.00000");
}

TEST_F(SolverExcitation, NegativePoyntingAmplitudeIsRefused) {
  // The field amplitude is sqrt(240 pi x amplitude): a negative one has none.
  s.sourceKind = 'P';
  s.waveAmplitude = -1;
  t.console.Type("\r").Enter().Type(" ").Line("4").Enter();
  Run();
  EXPECT_TRUE(Shown(t.console, 1, 22, "POYNTING AMPLITUDE MUST NOT BE NEGATIVE."));
  EXPECT_EQ(ToDouble(s.waveAmplitude), 4.0);
}

// The right-hand side of a plane wave, against closed forms.
struct Wave {
  double theta, phi, polarization, amplitude, phase;
};

void SetWave(ProblemState& s, const Wave& w) {
  s.waveTheta = w.theta;
  s.wavePhi = w.phi;
  s.wavePolarization = w.polarization;
  s.waveAmplitude = w.amplitude;
  s.wavePhase = w.phase;
  PlaneWaveExcitation(s);
}

TEST(SolverPlaneWave, FromTheZenithAlongThetaDoesNotExciteAVerticalWire) {
  // The field of a wave from the zenith is horizontal. In free space the
  // vertical component is -sin 0 x cos 0 = 0 exactly; over ground the
  // reflected pass uses 180 x 0.01745329252, which is 1e-11 off pi.
  for (int ground : {1, 2}) {
    test::TestContext t;
    ProblemState& s = t.s();
    test::DefaultProblem(s);
    s.groundPlane = ground;
    SetWave(s, {0, 0, 0, 1, 0});
    for (int p = 1; p <= 7; ++p) {
      const double e = std::abs(ToStd(s.excitation[p]));
      if (ground == 1) {
        EXPECT_EQ(e, 0.0) << p;
      } else {
        EXPECT_LT(e, 1e-9) << p;
      }
    }
  }
}

TEST(SolverPlaneWave, FromTheHorizonAlongThetaOnAVerticalWire) {
  // From theta = 90 the field is -z with E0 = sqrt(240 pi) for a Poynting
  // amplitude of 1; each pulse of the vertical wire has l = (0, 0, 0.0625),
  // and the phase k (cos 90 z + sin 90 x) is 0 on the z axis. Over ground the
  // reflected wave of a vertical field at grazing incidence has the same
  // vertical field: the excitation doubles (image theory).
  const double e0 = std::sqrt(240 * M_PI);
  for (int ground : {1, 2}) {
    test::TestContext t;
    ProblemState& s = t.s();
    test::DefaultProblem(s);
    s.groundPlane = ground;
    SetWave(s, {90, 0, 0, 1, 0});
    EXPECT_EQ(s.sourceCount, 0);
    for (int p = 1; p <= 7; ++p) {
      const C expected = -e0 * 0.0625 * ground;
      EXPECT_NEAR(std::abs(ToStd(s.excitation[p]) - expected), 0.0, 1e-9 * std::abs(expected)) << p;
    }
  }
}

TEST(SolverPlaneWave, HorizontalWireOverGroundSeesAStandingWave) {
  // A wire along x at height h under a wave from the zenith polarised along
  // the wire: the incident field e^(jkh) and the reflected one, reversed by
  // the conducting ground, -e^(-jkh) add to 2j sin(kh). Free space: e^(jkh).
  // Phase 30 degrees and amplitude 2 scale both.
  const double h = 0.1;
  const double k = 2 * M_PI;
  const double e0 = std::sqrt(240 * M_PI * 2);
  const C phase = std::polar(1.0, 30 * M_PI / 180);
  for (int ground : {1, 2}) {
    test::TestContext t;
    ProblemState& s = t.s();
    test::SetStoredGeometry(s, {{0, 0, h, 0.5, 0, h, 8, 0.001, 1, 1}}, ground);
    SetWave(s, {0, 0, 0, 2, 30});
    const C field = ground == 1 ? std::polar(1.0, k * h) : C(0, 2 * std::sin(k * h));
    for (int p = 1; p <= 7; ++p) {
      const C expected = e0 * 0.0625 * field * phase;
      EXPECT_NEAR(std::abs(ToStd(s.excitation[p]) - expected), 0.0, 1e-9 * std::abs(expected)) << p;
    }
  }
}

}  // namespace
}  // namespace kov
