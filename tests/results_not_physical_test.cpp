// Results that no antenna could give, named beside them: a passive problem
// whose sources take in no power, and a full-sphere pattern that radiates
// more than they give. The rules rest on the conservation of energy: what
// the sources put in, the antenna radiates or its loads dissipate.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "files/report.h"
#include "files_fixture.h"
#include "fixture.h"
#include "front/main_menu.h"
#include "geometry_fixture.h"
#include "results/pattern.h"
#include "results/source_data.h"
#include "screens/pattern_screen.h"
#include "screens/source_data_screen.h"
#include "solver/solve.h"

namespace kov {
namespace {

using test::SetStoredGeometry;
using test::SetTypedGeometry;

double D(Real x) { return ToDouble(x); }

// The default dipole (8 segments over 0.5 m, 1 V at pulse 4) changed by
// `change`, then solved from its sources.
struct Solved {
  SolverWorkspace workspace;
  explicit Solved(void (*change)(ProblemState&)) {
    ProblemState& s = t.s();
    SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}});
    s.sourcePulse[1] = 4;
    change(s);
    DeriveElectricalConstants(s);
    const SolveFinding finding = SolveProblem(s, t.progress, workspace, {ExcitationSource::kFromSources});
    EXPECT_TRUE(finding.Solved()) << FindingText(finding);
  }
  test::TestContext t;
};

// Zenith 0 to 180 by 10 in 12 cuts of 30 degrees: the whole sphere.
void AskFullSphere(ProblemState& s) {
  s.pattern.zenithStart = 0;
  s.pattern.zenithStep = 10;
  s.pattern.zenithCount = 19;
  s.pattern.azimuthStart = 0;
  s.pattern.azimuthStep = 30;
  s.pattern.azimuthCount = 12;
}

void Unchanged(ProblemState&) {}
void OnTheGround(ProblemState& s) {
  SetTypedGeometry(s, {{0, 0, 0, 0.5, 0, 0, 8}});
  s.groundPlane = 2;
}
void At300GHz(ProblemState& s) { s.frequencyMHz = 299792.4574; }
void RadiusOfOneMetre(ProblemState& s) { s.wireRadius[1] = 1; }

TEST(NotPhysical, APassiveProblemWhoseSourcesTakeInNoPowerIsNamed) {
  struct Case {
    const char* name;
    void (*change)(ProblemState&);
    bool named;
  } cases[] = {
      {"DefaultDipole", Unchanged, false},
      // A horizontal wire lying on the ground plane, and a frequency at which
      // the wire is 500 wavelengths long in 8 segments: the computed power
      // comes out negative.
      {"WireOnTheGroundPlane", OnTheGround, true},
      {"300GHz", At300GHz, true},
      // A load of negative resistance gives power: a negative input is then
      // no contradiction.
      {"ActiveLoad",
       [](ProblemState& s) {
         s.loadCount = 1;
         s.loadPulse[1] = 4;
         s.loadImpedance[1] = {Real(-79.860536), 0};
       },
       false},
      // A source of 0 V puts in nothing.
      {"NoVoltage", [](ProblemState& s) { s.sourceMagnitude[1] = 0; }, false},
      // A plane wave: the power of its loads is no input.
      {"PlaneWave",
       [](ProblemState& s) {
         s.sourceKind = 'P';
         s.waveTheta = 90;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solved solved(c.change);
    const ProblemState& s = solved.t.s();
    const SourceData data = ComputeSourceData(s);
    if (c.named) {
      EXPECT_LE(D(data.totalPower), 0);
    }
    EXPECT_EQ(InputPowerNotPhysical(s, data), c.named);
  }
}

// The sphere average of the pattern is the radiated power over the input:
// 1 for a lossless dipole or a monopole over ground (whose pattern below the
// plane mirrors the one above, and whose normalising power is doubled); for
// a dipole with a 50 ohm load on pulse 2, 1 less the share the load takes,
// |I2|^2 x 50 / 2 over the source's power. The trapezoid rule on 10 degree
// steps integrates these smooth patterns to better than 1 %.
TEST(NotPhysical, AFullSpherePatternRadiatesWhatTheSourcesGive) {
  {
    Solved solved(Unchanged);
    AskFullSphere(solved.t.s());
    EXPECT_TRUE(FullSpherePattern(solved.t.s()));
    const Pattern pattern = PatternOf(solved.t.s());
    EXPECT_NEAR(RadiatedFraction(pattern), 1, 0.01);
    EXPECT_FALSE(PatternNotPhysical(solved.t.s(), pattern));
  }
  {
    Solved solved([](ProblemState& s) {
      SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0}});
      s.sourcePulse[1] = 1;
    });
    AskFullSphere(solved.t.s());
    EXPECT_NEAR(RadiatedFraction(PatternOf(solved.t.s())), 1, 0.01);
  }
  {
    Solved solved([](ProblemState& s) {
      s.loadCount = 1;
      s.loadPulse[1] = 2;
      s.loadImpedance[1] = {50, 0};
    });
    ProblemState& s = solved.t.s();
    AskFullSphere(s);
    const Complex i2 = s.current[2];
    const double load = (D(i2.re) * D(i2.re) + D(i2.im) * D(i2.im)) * 50 / 2;
    const double input = D(ComputeSourceData(s).totalPower);
    EXPECT_NEAR(RadiatedFraction(PatternOf(s)), 1 - load / input, 0.01);
  }
  {
    // A radius of 1 m on a wire of 0.5 m: far outside the thin-wire model,
    // it radiates nearly fifteen times what it takes in.
    Solved solved(RadiusOfOneMetre);
    AskFullSphere(solved.t.s());
    const Pattern pattern = PatternOf(solved.t.s());
    EXPECT_GT(RadiatedFraction(pattern), 10);
    EXPECT_TRUE(PatternNotPhysical(solved.t.s(), pattern));
  }
}

TEST(NotPhysical, OnlyAPatternOfTheWholeSphereIsWeighed) {
  struct Case {
    const char* name;
    double zenithStart, zenithStep;
    int zenithCount;
    double azimuthStep;
    int azimuthCount;
    bool full;
  } cases[] = {
      {"InitialSettings", 0, 10, 37, 0, 1, false},     // one cut: a circle, not the sphere
      {"HalfAndTwelveCuts", 0, 10, 19, 30, 12, true},  // 0..180 x 0..330
      {"ZenithShortOf180", 0, 10, 18, 30, 12, false},     {"AzimuthShortOfATurn", 0, 10, 19, 30, 11, false},
      {"ZenithFromBelowZero", -10, 10, 21, 30, 12, true}, {"ZenithFrom10", 10, 10, 19, 30, 12, false},
      {"NegativeSteps", 180, -10, 19, -30, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    ProblemState& s = t.s();
    s.pattern.zenithStart = c.zenithStart;
    s.pattern.zenithStep = c.zenithStep;
    s.pattern.zenithCount = c.zenithCount;
    s.pattern.azimuthStep = c.azimuthStep;
    s.pattern.azimuthCount = c.azimuthCount;
    EXPECT_EQ(FullSpherePattern(s), c.full);
  }
}

// P with the currents to be solved first: the solve's progress lines scroll
// the menu up a row, so the note is told on the choice of the angles' own
// screen, while its question waits, and the key answers that question. Pins
// a fault: the note stood over the scrolled menu and took a key of its own.
TEST(NotPhysical, ThePatternCommandsNoteStandsOnTheChoiceOfTheAnglesWhileItsQuestionWaits) {
  Solved solved(At300GHz);
  test::TestContext& t = solved.t;
  MarkSolutionStale(t.s());
  t.console.Type("P");
  ASSERT_EQ(MainMenu(t.ctx), 'P');
  t.console.Type("\r").Type("n");  // the angles as they stand; no plot
  RunCommand(t.ctx, 'P');
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const std::string note(kNotPhysicalText);
  int told = 0;
  for (const std::string& screen : t.console.Snapshots()) {
    if (screen.find(note) == std::string::npos) continue;
    ++told;
    EXPECT_EQ(screen.find("KOVALEN MENU"), std::string::npos);
    EXPECT_NE(screen.find("**** Choose Pattern ****"), std::string::npos);
    EXPECT_EQ(test::SnapshotRow(screen, 12).substr(0, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
    EXPECT_EQ(test::SnapshotRow(screen, 24), test::Row80(note));
  }
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(t.s().currentsSolved);
}

// What a person sees: the note under the power of the source data, the
// message after a full-sphere pattern, and both in the report.
TEST(NotPhysical, TheNoteStandsOnTheScreenAndInTheReport) {
  const std::string note(kNotPhysicalText);
  {
    Solved solved(At300GHz);
    test::TestContext& t = solved.t;
    t.console.Type("nn");
    ShowSourceData(t.ctx);
    const std::string screen = t.console.Snapshots().front();
    const std::size_t power = screen.find(" POWER     = ");
    ASSERT_NE(power, std::string::npos);
    EXPECT_EQ(screen.substr(screen.find('\n', power) + 1, note.size()), note);
    ReportWriter r;
    ASSERT_TRUE(WriteReportText(t.s(), {"R.TXT"}, r));
    EXPECT_NE(r.Text().find(" Watts\r\n" + note + "\r\n"), std::string::npos);
  }
  {
    Solved solved(RadiusOfOneMetre);
    test::TestContext& t = solved.t;
    AskFullSphere(t.s());
    t.console.Type("\r").Type(std::string(12, 'n')).Type("k");
    ShowPattern(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(test::EverShown(t.console, note + "  PRESS ANY KEY"));
    ReportWriter r;
    ReportAnswers answers{"R.TXT"};
    answers.patternTable = true;
    ASSERT_TRUE(WriteReportText(t.s(), answers, r));
    EXPECT_EQ(r.Text().substr(r.Text().rfind(note)), note + "\r\n\f\r\n");
  }
  {
    // A sound problem gets no note.
    Solved solved(Unchanged);
    test::TestContext& t = solved.t;
    AskFullSphere(t.s());
    ReportAnswers answers{"R.TXT"};
    answers.patternTable = true;
    ReportWriter r;
    ASSERT_TRUE(WriteReportText(t.s(), answers, r));
    EXPECT_EQ(r.Text().find(note), std::string::npos);
  }
}

}  // namespace
}  // namespace kov
