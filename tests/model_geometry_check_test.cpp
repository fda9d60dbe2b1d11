// The doubts of a geometry the thin-wire method computes but cannot model
// well: found where they lie and nowhere else, told on row 24 over the
// screen without losing it, and the bound of each build's arithmetic
// measured on the solver itself.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "geometry_fixture.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "model/geometry_check.h"
#include "model_dialogue_fixture.h"
#include "screens/environment_dialogue.h"
#include "screens/geometry_dialogue.h"
#include "solver/solve.h"

namespace kov {
namespace {

using test::SetStoredGeometry;
using test::SetTypedGeometry;
using D = GeometryDoubt;

struct DoubtCase {
  const char* name;
  void (*build)(ProblemState&);
  std::vector<GeometryFinding> geometry;     // GeometryFindings
  std::vector<GeometryFinding> environment;  // EnvironmentFindings
};

// A vertical wire of 8 segments over 0.5 m (segments of 62.5 mm) and the
// given radius, ends free.
void DipoleOfRadius(ProblemState& s, double radius) { SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8, radius, 1, 1}}); }

// Every expected finding is worked from the geometry by hand: segment
// length over radius against 2 and the build's bound; the least distance
// between two wires' segments against the sum of the radii (1 mm each);
// heights against z = 0; segment length against a tenth of the wavelength.
std::vector<DoubtCase> DoubtCases() {
  return {
      {"DefaultDipole", [](ProblemState& s) { DipoleOfRadius(s, 0.001); }, {}, {}},
      // 62.5 mm segments: 1.5 and 2.5 radii about the bound of 2.
      {"RadiusOfTwoThirdsOfASegment",
       [](ProblemState& s) { DipoleOfRadius(s, 0.0625 / 1.5); },
       {{D::kThickWire, 1}},
       {}},
      {"RadiusOfTwoFifthsOfASegment", [](ProblemState& s) { DipoleOfRadius(s, 0.0625 / 2.5); }, {}, {}},
      {"RadiusOfOneMetre", [](ProblemState& s) { DipoleOfRadius(s, 1); }, {{D::kThickWire, 1}}, {}},
      // Half and twice the build's bound; 1e-11 m is 6.25e9 radii, past both builds'.
      {"HalfTheArithmeticsBound",
       [](ProblemState& s) { DipoleOfRadius(s, 0.0625 / (kBuild.thinWireRatio / 2)); },
       {},
       {}},
      {"TwiceTheArithmeticsBound",
       [](ProblemState& s) { DipoleOfRadius(s, 0.0625 / (kBuild.thinWireRatio * 2)); },
       {{D::kThinWire, 1}},
       {}},
      {"RadiusOf1e-11", [](ProblemState& s) { DipoleOfRadius(s, 1e-11); }, {{D::kThinWire, 1}}, {}},
      // Parallel wires: segment distance = the offset; the radii sum to 2 mm.
      {"ParallelWires1e-7Apart",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {1e-7, 0, 0, 1e-7, 0, 0.5, 8}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      {"ParallelWires1nmApart",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {1e-9, 0, 0, 1e-9, 0, 0.5, 8}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      {"ParallelWires1.9mmApart",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0.0019, 0, 0, 0.0019, 0, 0.5, 8}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      {"ParallelWires3mmApart",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0.003, 0, 0, 0.003, 0, 0.5, 8}});
       },
       {},
       {}},
      // A horizontal wire beginning beside a vertical one, off by the same
      // amount in x and in y: the least distance is sqrt(2) times the
      // offset, 1.70 mm for 1.2 mm (closer than the radii though each
      // offset alone is less than them) and 2.12 mm for 1.5 mm.
      {"DiagonalOffset1.2mm",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0.0012, 0.0012, 0.25, 0.3, 0.3, 0.25, 8}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      {"DiagonalOffset1.5mm",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0.0015, 0.0015, 0.25, 0.3, 0.3, 0.25, 8}});
       },
       {},
       {}},
      // Two wires crossing at their middles without a junction: distance 0.
      {"CrossingWires",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{-0.25, 0, 0.5, 0.25, 0, 0.5, 8}, {0, -0.25, 0.5, 0, 0.25, 0.5, 8}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      // Joined end to end, in line or at a right angle: they meet only at
      // the junction, which does not count.
      {"CollinearJoinedWires",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0, 0, 0.5, 0, 0, 1, 8, 1}});
       },
       {},
       {}},
      {"RightAngleJunction",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0, 0, 0.5, 0.5, 0, 0.5, 8, 1}});
       },
       {},
       {}},
      // Folded back from the junction 10 mm over 0.5 m: the second wire's
      // first junction lies 1.25 mm from the first wire, within 2 mm, past
      // the segments that share the junction.
      {"AcuteJunction",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8}, {0, 0, 0.5, 0.01, 0, 0, 8, 1}});
       },
       {{D::kWiresTouch, 1, 2}},
       {}},
      // Over a ground plane: a wire on it, one reaching below it, one raised
      // 0.5 m, a grounded monopole (its grounded end does not count), and a
      // wire whose free end stands on it.
      {"HorizontalWireOnTheGround",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0.5, 0, 0, 8}});
         s.groundPlane = 2;
       },
       {},
       {{D::kOnGround, 1}}},
      {"HorizontalWireOnZ0InFreeSpace",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0.5, 0, 0, 8}});
       },
       {},
       {}},
      {"WireReachingBelowTheGround",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0.1, 0.5, 0, -0.1, 8}});
         s.groundPlane = 2;
       },
       {},
       {{D::kBelowGround, 1}}},
      {"HorizontalWireRaised",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0.5, 0.5, 0, 0.5, 8}});
         s.groundPlane = 2;
       },
       {},
       {}},
      {"GroundedMonopole",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0}});
       },
       {},
       {}},
      {"FreeEndOnTheGround",
       [](ProblemState& s) {
         SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4}});
         s.groundPlane = 2;
       },
       {},
       {{D::kOnGround, 1}}},
      // 62.5 mm segments are a tenth of a wavelength at 479.67 MHz.
      {"470MHz",
       [](ProblemState& s) {
         s.frequencyMHz = 470;
         DipoleOfRadius(s, 0.001);
       },
       {},
       {}},
      {"490MHz",
       [](ProblemState& s) {
         s.frequencyMHz = 490;
         DipoleOfRadius(s, 0.001);
       },
       {},
       {{D::kLongSegments, 1}}},
      {"300GHz",
       [](ProblemState& s) {
         s.frequencyMHz = 300000;
         DipoleOfRadius(s, 0.001);
       },
       {},
       {{D::kLongSegments, 1}}},
  };
}

TEST(GeometryDoubts, EachDoubtIsFoundWhereItLiesAndNowhereElse) {
  for (const DoubtCase& c : DoubtCases()) {
    SCOPED_TRACE(c.name);
    auto s = std::make_unique<ProblemState>();
    InitialiseProblem(*s, MaxPulses(160));
    c.build(*s);
    EXPECT_EQ(GeometryFindings(*s), c.geometry);
    EXPECT_EQ(EnvironmentFindings(*s), c.environment);
  }
}

TEST(GeometryDoubts, TheirTextsFitBesidePressAnyKey) {
  for (D doubt : {D::kThickWire, D::kThinWire, D::kWiresTouch, D::kBelowGround, D::kOnGround, D::kLongSegments}) {
    const std::string text = GeometryFindingText({doubt, 160, 161});
    EXPECT_LE(text.size(), 65u) << text;
    EXPECT_NE(text.find("WIRE"), std::string::npos) << text;
  }
  EXPECT_EQ(GeometryFindingText({D::kWiresTouch, 1, 2}),
            "WIRES 1 AND 2 ARE CLOSER THAN THEIR RADII - RESULTS DOUBTFUL");
  EXPECT_EQ(GeometryFindingText({D::kThinWire, 3}),
            std::string("WIRE 3: SEGMENTS OVER ") + (kBuild.compact ? "1E+06" : "1E+08") + " RADII - RESULTS DOUBTFUL");
}

// The bound of the build's arithmetic, measured: the default dipole's input
// reactance as its wire grows thinner. While the radius counts it follows a
// smooth course in ln(segment/radius) (about 2.9 ohms a decade here); its
// course from the ratios 1e3, 1e4 and 1e5, computed where both types hold
// every digit that matters, extrapolated as a parabola in the logarithm,
// is the reference. At the bound the build's reactance is still within 3 %
// of it; ten times beyond, the radius is lost and the reactance is more
// than 20 % off (it turns negative).
TEST(GeometryDoubts, TheArithmeticLosesTheRadiusWhereTheBoundSays) {
  auto reactance = [](double ratio) {
    test::TestContext t;
    ProblemState& s = t.s();
    DipoleOfRadius(s, 0.0625 / ratio);
    const SolveFinding finding = SolveProblem(s, t.progress, t.workspace, {ExcitationSource::kFromSources});
    EXPECT_TRUE(finding.Solved()) << ratio;
    const double re = ToDouble(s.current[4].re), im = ToDouble(s.current[4].im);
    return -im / (re * re + im * im);  // the imaginary part of 1 V / I
  };
  const double x3 = reactance(1e3), x4 = reactance(1e4), x5 = reactance(1e5);
  auto course = [&](double ratio) {
    const double u = std::log10(ratio) - 4;  // decades from 1e4
    return x4 + u * (x5 - x3) / 2 + u * u * (x5 - 2 * x4 + x3) / 2;
  };
  const double bound = kBuild.thinWireRatio;
  EXPECT_NEAR(reactance(bound), course(bound), 0.03 * course(bound));
  EXPECT_GT(std::fabs(reactance(10 * bound) - course(10 * bound)), 0.2 * course(10 * bound));
}

// The default dipole made thick: while "THIS GEOMETRY OK?" waits below the
// listing, the doubt stands on row 24; the key answers the question (the
// notice takes none), and the row is put back. A listing of 16 pulses puts
// the question itself on row 24: the doubt stands on row 23 then, over the
// empty line above it, which comes back after the key. Pins a fault: the notice took
// the next key, so an N typed at the question was lost and the Enter after
// it accepted the geometry.
TEST(GeometryDoubts, StandWhileTheQuestionWaitsAndTheKeyAnswersTheQuestion) {
  const std::string notice = "WIRE 1: SEGMENTS SHORTER THAN 2 RADII - RESULTS DOUBTFUL";
  const struct {
    int segments;  // 0.5 m of wire: 1.47 radii a segment at 17 (20 mm), 1.67 at 6 (50 mm)
    int questionRow, noticeRow;
  } cases[] = {{6, 13, 24}, {17, 24, 23}};  // 5 pulses on rows 7 to 11; 16 on rows 7 to 22
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments);
    test::DialogueContext t;
    ProblemState& s = t.s();
    s.wireSegments[1] = c.segments;
    s.wireRadius[1] = c.segments == 17 ? 0.02 : 0.05;
    // N at the question runs the entry again; Enter then accepts.
    t.console.Type("I\r\r").Type("N").Type("I\r\r").Type("\r");
    GeometryLoop(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    int entries = 0;
    for (const std::string& shot : t.console.Snapshots())
      entries += shot.find("Input Data or File") != std::string::npos;
    EXPECT_GE(entries, 2);
    // The screen as the question waited: the question, the notice, and the
    // listing around them; then the screen after the key.
    const std::vector<std::string>& shots = t.console.Snapshots();
    const std::string& waiting = shots.back();
    EXPECT_EQ(test::SnapshotRow(waiting, c.questionRow), test::Row80("THIS GEOMETRY OK?  (Y/N) > Y"));
    EXPECT_EQ(test::SnapshotRow(waiting, c.noticeRow), test::Row80(notice));
    EXPECT_EQ(t.console.RowText(c.questionRow), test::Row80("THIS GEOMETRY OK?  (Y/N) > Y"));
    EXPECT_EQ(t.console.RowText(c.noticeRow).find("DOUBTFUL"), std::string::npos);
    if (c.noticeRow == 23) {
      EXPECT_EQ(t.console.RowText(23), test::Row80(""));      // the line before the question
      EXPECT_EQ(t.console.RowText(22).substr(63, 3), " 16");  // the last pulse's line
    }
    EXPECT_EQ(t.console.WhereY(), c.questionRow);
    EXPECT_EQ(t.console.WhereX(), 29);
  }
}

// The frequency's doubt stands while the question, already written, waits;
// the key answers the question (N: the fields are edited), and it is told
// once a dialogue: an edit that keeps the frequency does not tell it again.
// Pins a fault: the notice came before its question was written, and took
// a key of its own.
TEST(GeometryDoubts, TheFrequencysDoubtStandsOnceWhileTheQuestionWaits) {
  test::DialogueContext t;
  t.s().frequencyMHz = 300000;
  t.console.Type("N\rf").Type("\r");
  ProgramControl(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const std::string notice = "WIRE 1: SEGMENTS OVER 0.1 WAVELENGTH - RESULTS DOUBTFUL";
  int told = 0;
  for (const std::string& screen : t.console.Snapshots()) {
    if (screen.find(notice) == std::string::npos) continue;
    ++told;
    EXPECT_EQ(test::SnapshotRow(screen, 13).substr(0, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
    EXPECT_EQ(test::SnapshotRow(screen, 24), test::Row80(notice));
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(t.s().frequencyMHz, Real(300000));
}

}  // namespace
}  // namespace kov
