// The solve entry without a console: what it finds, as data, and the
// excitation it builds from the sources.

#include "solver/solve.h"
#include "results/source_data.h"
#include "solver_fixture.h"

namespace kov {
namespace {

// From the sources: the default 1 V at pulse 4 gives the currents of the
// fixture's plain fill, factor and substitution to the bit, and the source
// data's normalising power.
TEST(SolveEntry, FromTheSourcesItBuildsTheExcitationAndSolves) {
  SolverWorkspace workspace;
  test::TestContext entry, steps;
  test::DefaultProblem(entry.s());
  test::DefaultProblem(steps.s());
  ProblemState& s = entry.s();
  s.excitation[2] = Complex{7, 7};  // a stale value the built excitation replaces
  SilentProgress progress;
  const SolveFinding f = SolveProblem(s, progress, workspace, {ExcitationSource::kFromSources});
  ASSERT_TRUE(f.Solved()) << FindingText(f);
  EXPECT_EQ(s.excitation[4], (Complex{1, 0}));
  EXPECT_EQ(s.excitation[2], Complex{});
  test::OneVoltAt(steps.s(), 4);
  ASSERT_TRUE(test::Solve(steps.s()));
  for (int p = 1; p <= s.pulseCount; ++p) {
    EXPECT_TRUE(test::SameBits(s.current[p], steps.s().current[p])) << p;
  }
  EXPECT_EQ(s.normalisingPower, NormalisingPowerOf(s));
  EXPECT_GT(ToDouble(s.normalisingPower), 0);
  EXPECT_TRUE(s.currentsSolved);
}

TEST(SolveEntry, EachFindingComesBackAsDataWithItsMessage) {
  SolverWorkspace workspace;
  struct Case {
    const char* name;
    void (*setup)(ProblemState&);
    SolveOutcome outcome;
    int wire;
    std::string text;
  } cases[] = {
      {"NoPulses",
       [](ProblemState& s) {
         test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 1, 1, 0.001, 1, 1}});
       },
       SolveOutcome::kNoPulses, 0, "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE."},
      {"SecondWireWithoutRadius",
       [](ProblemState& s) {
         test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8, 0.001, 1, 1}, {1, 0, 0, 1, 0, 0.5, 4, 0, 2, 2}});
       },
       SolveOutcome::kWireWithoutRadius, 2, "WIRE 2 HAS NO RADIUS - NO CURRENTS."},
      {"CurrentsBeyondTheRealType",
       [](ProblemState& s) {
         test::DefaultProblem(s);
         s.sourceMagnitude[1] = Real(kBuild.compact ? 1e37 : 1e307);
       },
       SolveOutcome::kOverflow, 0, "FLOATING POINT OVERFLOW - NO CURRENTS."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    c.setup(t.s());
    SilentProgress progress;
    const SolveFinding f = SolveProblem(t.s(), progress, workspace, {ExcitationSource::kFromSources});
    EXPECT_EQ(f.outcome, c.outcome);
    EXPECT_EQ(f.wire, c.wire);
    EXPECT_EQ(FindingText(f), c.text);
    EXPECT_FALSE(t.s().currentsSolved);
    // Asked again, the same problem gives the same finding: nothing half
    // solved is left behind to be taken for another one.
    EXPECT_EQ(FindingText(SolveProblem(t.s(), progress, workspace)), c.text);
  }
}

}  // namespace
}  // namespace kov
