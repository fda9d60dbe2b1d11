#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "front/main_menu.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "solver/excitation.h"

namespace kov {
namespace {

double D(Real x) { return ToDouble(x); }

// The state the G chain leaves for the default problem: geometry, constants,
// the 1 V source at pulse 4, nothing solved yet.
void DefaultProblemEntered(ProblemState& s) {
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
  s.excitation.Fill(Complex{});
  s.excitation[4] = {1, 0};
}

// The power a 1 V source at pulse 4 delivers: Re(V conj I) / 2 = I.re / 2.
double SourcePower(const ProblemState& s) { return D(s.current[4].re) / 2; }

TEST(ResultsAfterCommands, CTwiceSolvesOnceAndShowsTheSameData) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultProblemEntered(s);
  t.console.Type("\rn");  // no table, no plot
  RunCommand(t.ctx, 'C');
  ASSERT_TRUE(s.currentsSolved);
  ASSERT_TRUE(s.matrixFactored);
  const Complex first = s.current[4];
  EXPECT_GT(SourcePower(s), 0);
  EXPECT_EQ(D(s.normalisingPower), SourcePower(s));
  const std::string shown = t.console.Snapshots().back();

  // A second C finds the currents solved and does not substitute again: a
  // substitution through the altered factor would change the currents.
  s.matrixRow(1, 1) = Complex{12345, 0};
  t.console.Type("\rn");
  RunCommand(t.ctx, 'C');
  EXPECT_EQ(s.current[4], first);
  EXPECT_EQ(t.console.Snapshots().back(), shown);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

TEST(ResultsAfterCommands, PAfterCNormalisesByThePowerCShowed) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultProblemEntered(s);
  t.console.Type("\rn");
  RunCommand(t.ctx, 'C');
  const Real shownPower = s.normalisingPower;
  t.console.Enter().Type("n");  // accept the angles, no plot
  RunCommand(t.ctx, 'P');
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(s.normalisingPower, shownPower);
  EXPECT_EQ(s.pattern.azimuthCount, 1);
  EXPECT_GT(D(s.resultTable[10].second), 1.5);  // broadside of a half-wave dipole, ~1.64
}

// E changes the frequency and clears both flags: P solves anew and
// normalises by the power of the new currents, not by what C showed before.
TEST(ResultsAfterCommands, PAfterENormalisesByTheNewCurrents) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultProblemEntered(s);
  t.console.Type("\rn");
  RunCommand(t.ctx, 'C');
  const double before = D(s.normalisingPower);

  t.console.Type("N").Line("250").Type("F").Enter();  // 250 MHz, free space, accepted
  RunCommand(t.ctx, 'E');
  EXPECT_FALSE(s.currentsSolved);
  EXPECT_FALSE(s.matrixFactored);
  t.console.Enter().Type("n");
  RunCommand(t.ctx, 'P');
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  ASSERT_TRUE(s.currentsSolved);
  EXPECT_NE(D(s.normalisingPower), before);
  EXPECT_DOUBLE_EQ(D(s.normalisingPower), SourcePower(s));
}

// A plane wave's excitation depends on the wave number: after E moves the
// frequency, C solves with the wave at the new frequency, the same currents
// as when the excitation dialogue is gone through again at that frequency.
TEST(ResultsAfterCommands, EMovesAPlaneWaveToTheNewFrequency) {
  auto planeWaveAt250 = [](test::TestContext& t, bool redefine) {
    ProblemState& s = t.s();
    DefaultProblemEntered(s);
    s.sourceKind = 'P';
    s.waveTheta = 90;
    s.wavePolarization = 0;
    s.waveAmplitude = 1;
    PlaneWaveExcitation(s);
    t.console.Type("N").Line("250").Type("F").Enter();
    RunCommand(t.ctx, 'E');
    if (redefine) {
      t.console.Type("\r\r");  // the plane wave kept, its screen accepted
      RunCommand(t.ctx, 'X');
    }
    t.console.Type("\rn");
    RunCommand(t.ctx, 'C');
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(s.currentsSolved);
  };
  test::TestContext moved, redefined;
  planeWaveAt250(moved, false);
  planeWaveAt250(redefined, true);
  for (int p = 1; p <= moved.s().pulseCount; ++p) {
    EXPECT_EQ(moved.s().excitation[p], redefined.s().excitation[p]) << "pulse " << p;
    EXPECT_EQ(moved.s().current[p], redefined.s().current[p]) << "pulse " << p;
  }
}

// P straight after the geometry chain, with no C: the power is computed all
// the same, so the pattern is that of the present currents.
TEST(ResultsAfterCommands, PWithoutCStillHasItsNormalisingPower) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultProblemEntered(s);
  s.normalisingPower = 0;
  t.console.Enter().Type("n");
  RunCommand(t.ctx, 'P');
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_DOUBLE_EQ(D(s.normalisingPower), SourcePower(s));
  EXPECT_GT(D(s.resultTable[10].second), 1.5);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// Keeps the text of every progress line started.
class RecordingProgress : public ProgressLine {
 public:
  void Start(std::string_view text) override { started.emplace_back(text); }
  void Number(int, int, int) override {}
  void EndLine() override {}
  std::vector<std::string> started;
};

// X after C keeps the factored matrix: the next C substitutes only (the
// substitution's two progress lines, neither the fill's nor the
// elimination's), and with the same 1 V source it finds the same currents.
TEST(ResultsAfterCommands, XAfterCOnlySubstitutesAtTheNextC) {
  test::TestContext t;
  RecordingProgress progress;
  Context ctx{t.s(), t.console, progress, t.graphics, t.printer, t.workspace};
  ProblemState& s = t.s();
  DefaultProblemEntered(s);
  t.console.Type("\rn");
  RunCommand(ctx, 'C');
  ASSERT_TRUE(s.currentsSolved);
  EXPECT_EQ(progress.started.front(), " Matrix Computation:  Row =       Column =");
  const Complex first = s.current[4];

  t.console.Type("\r\r\r");  // source menu, count, the source's question
  RunCommand(ctx, 'X');
  EXPECT_TRUE(s.matrixFactored);
  EXPECT_FALSE(s.currentsSolved);
  progress.started.clear();
  t.console.Type("\rn");
  RunCommand(ctx, 'C');
  EXPECT_EQ(progress.started,
            (std::vector<std::string>{" Forward Substitution on Element = ", " Backward Substitution on Element = "}));
  EXPECT_EQ(s.current[4], first);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

}  // namespace
}  // namespace kov
