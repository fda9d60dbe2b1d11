// The factorisation and the substitution on hand-made systems.

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "solver_fixture.h"

namespace kov {
namespace {

using test::ToStd;
using C = std::complex<double>;

void SetMatrix(ImpedanceMatrix& a, const std::vector<std::vector<C>>& m) {
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = 0; j < m.size(); ++j)
      a(static_cast<int>(i + 1), static_cast<int>(j + 1)) = {m[i][j].real(), m[i][j].imag()};
}

using test::RecordingProgress;

TEST(SolverFactor, RealTwoByTwoByHand) {
  SolverWorkspace workspace;
  // [[1, 2], [3, 4]]: |3| > |1|, so rows 1 and 2 change places; the
  // multiplier is 1/3, stored negated; U = [[3, 4], [0, 2 - 4/3]].
  test::TestContext t;
  ProblemState& s = t.s();
  SetMatrix(s.matrixRow, {{1, 2}, {3, 4}});
  s.pulseCount = 2;
  s.currentsSolved = true;
  RecordingProgress progress;
  FactorMatrix(s, progress, workspace.factor);
  EXPECT_TRUE(s.matrixFactored);
  EXPECT_FALSE(s.currentsSolved);
  EXPECT_EQ(ToDouble(s.factorStatus), 1.0);
  EXPECT_EQ(s.pivot[1], 2);
  EXPECT_EQ(s.pivot[2], 1);
  EXPECT_EQ(ToStd(s.matrixRow(1, 1)), C(3, 0));
  EXPECT_EQ(ToStd(s.matrixRow(1, 2)), C(4, 0));
  const double tol = test::RealTolerance(4);
  EXPECT_NEAR(ToStd(s.matrixRow(2, 1)).real(), -1.0 / 3.0, tol);
  EXPECT_NEAR(ToStd(s.matrixRow(2, 2)).real(), 2.0 - 4.0 / 3.0, tol);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"start: Elimination on Row = ", "23:1/4"}));
}

TEST(SolverFactor, ComplexPivotAndMultiplierByHand) {
  SolverWorkspace workspace;
  // [[1, j], [2j, 1]]: |2j| = 2 beats 1; t = -1 / (2j) = j/2; the new
  // A22 = j + (j/2) x 1 = 1.5j.
  test::TestContext t;
  ImpedanceMatrix& a = t.s().matrixRow;
  SetMatrix(a, {{1, C(0, 1)}, {C(0, 2), 1}});
  PivotArray pivot;
  SilentProgress progress;
  EXPECT_EQ(ToDouble(FactorMatrix(a, 2, pivot, progress, workspace.factor)), 1.0);
  EXPECT_EQ(pivot[1], 2);
  EXPECT_EQ(ToStd(a(1, 1)), C(0, 2));
  EXPECT_EQ(ToStd(a(2, 1)), C(0, 0.5));
  EXPECT_EQ(ToStd(a(2, 2)), C(0, 1.5));
}

TEST(SolverFactor, EqualMagnitudesKeepTheUpperRow) {
  SolverWorkspace workspace;
  // Column 1 holds 1, j and -1 below one another, all of magnitude 1: only a
  // strictly larger magnitude replaces the candidate, so row 1 stays. In
  // column 2 the two candidates left are again equal in magnitude (3 - 1 = 2
  // and 2j): row 2 stays.
  test::TestContext t;
  ImpedanceMatrix& a = t.s().matrixRow;
  SetMatrix(a, {{1, 1, 0}, {C(0, 1), C(0, 1) + 2.0, 1}, {-1, 1.0 + C(0, 2), 2}});
  PivotArray pivot;
  SilentProgress progress;
  EXPECT_EQ(ToDouble(FactorMatrix(a, 3, pivot, progress, workspace.factor)), 1.0);
  EXPECT_EQ(pivot[1], 1);
  // After step 1: row 2 = row 2 - j row 1 -> column 2: 2 + j - j = 2;
  // row 3 = row 3 + row 1 -> column 2: 1 + 2j + 1 = 2 + 2j. |2 + 2j| > 2.
  EXPECT_EQ(pivot[2], 3);
  EXPECT_EQ(pivot[3], 1);
  EXPECT_EQ(ToStd(a(2, 1)), C(0, -1));  // -(j / 1)
  EXPECT_EQ(ToStd(a(3, 1)), C(1, 0));   // -(-1 / 1)
}

TEST(SolverFactor, ExactlyEqualCandidatesBelowTheDiagonal) {
  SolverWorkspace workspace;
  // 2 and 2j below a diagonal element 1: the upper of the two wins.
  test::TestContext t;
  ImpedanceMatrix& a = t.s().matrixRow;
  SetMatrix(a, {{1, 5, 0}, {2, 1, 0}, {C(0, 2), 0, 1}});
  PivotArray pivot;
  SilentProgress progress;
  FactorMatrix(a, 3, pivot, progress, workspace.factor);
  EXPECT_EQ(pivot[1], 2);
  EXPECT_EQ(ToStd(a(1, 1)), C(2, 0));
  EXPECT_EQ(ToStd(a(2, 2)), C(5, 0) - C(0.5, 0));  // old row 1 - (1/2) old row 2
}

// The streamed elimination against the one written element by element:
// the same factors, pivots and status to the last bit. The sizes are odd
// and even (rows handled two at a time and one left over; columns left over
// after the widest vectors); some rows have a zero multiplier at some step,
// and one matrix stops singular at step 3 with its rows partly reduced.
struct EliminationCase {
  const char* name;
  int n;
  int zeroMultiplierColumn;  // rows 2, 5, 8, ... hold 0 in this column below the diagonal
  int singularAt;            // a column of zeros, or 0
};

class SolverFactorTwins : public testing::TestWithParam<EliminationCase> {};

TEST_P(SolverFactorTwins, StreamedRowsGiveTheWrittenFactorsBitForBit) {
  SolverWorkspace workspace;
  const EliminationCase& c = GetParam();
  test::TestContext fast, written;
  ImpedanceMatrix& a = fast.s().matrixRow;
  ImpedanceMatrix& b = written.s().matrixRow;
  std::mt19937_64 random(20261224u + static_cast<unsigned>(c.n));
  std::uniform_real_distribution<double> value(-3, 3);
  for (int i = 1; i <= c.n; ++i) {
    for (int j = 1; j <= c.n; ++j) {
      Complex z{Real(value(random)), Real(value(random))};
      if (i == j) z.re = z.re + Real(4);  // well away from singular
      if (j == c.zeroMultiplierColumn && i > j && i % 3 == 2) z = Complex{};
      // A column of zeros stays zero under the updates of the steps before it.
      if (j == c.singularAt) z = Complex{};
      a(i, j) = z;
      b(i, j) = z;
    }
  }
  PivotArray pa, pb;
  SilentProgress progress;
  const Real statusA = FactorMatrix(a, c.n, pa, progress, workspace.factor);
  const Real statusB = FactorMatrixAsWritten(b, c.n, pb, progress);
  EXPECT_EQ(statusA, statusB);
  EXPECT_EQ(statusA, c.singularAt > 0 ? Real(1e31) : Real(1));
  int differ = 0;
  for (int i = 1; i <= c.n; ++i) {
    for (int j = 1; j <= c.n; ++j) {
      if (!test::SameBits(a(i, j), b(i, j))) ++differ;
    }
  }
  EXPECT_EQ(differ, 0);
  for (int k = 1; k <= c.n; ++k) EXPECT_EQ(pa[k], pb[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Matrices, SolverFactorTwins,
                         testing::Values(EliminationCase{"Odd", 37, 0, 0}, EliminationCase{"Even", 24, 0, 0},
                                         EliminationCase{"ZeroMultipliers", 23, 4, 0},
                                         EliminationCase{"SingularAtStep3", 17, 0, 3},
                                         EliminationCase{"Largest", kBuild.compact ? 50 : 160, 7, 0}),
                         [](const testing::TestParamInfo<EliminationCase>& p) { return p.param.name; });

TEST(SolverFactor, ZeroColumnStopsWithTheSingularStatus) {
  SolverWorkspace workspace;
  // Column 1 is zero on and below the diagonal: status 1e+31 at once, and
  // nothing of the matrix is changed.
  test::TestContext t;
  ProblemState& s = t.s();
  const std::vector<std::vector<C>> m = {{0, 1, 2}, {0, 3, C(4, 1)}, {0, 5, 6}};
  SetMatrix(s.matrixRow, m);
  s.pulseCount = 3;
  SilentProgress progress;
  FactorMatrix(s, progress, workspace.factor);
  EXPECT_TRUE(FactorisationFailed(s));
  EXPECT_EQ(s.factorStatus, Real(1e31));
  EXPECT_TRUE(s.matrixFactored);
  EXPECT_EQ(s.pivot[1], 1);
  EXPECT_EQ(s.pivot[3], 1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(ToStd(s.matrixRow(i, j)), m[i - 1][j - 1]) << i << j;
  EXPECT_FALSE(SolveCurrents(s, progress));
  EXPECT_FALSE(s.currentsSolved);
}

TEST(SolverFactor, SecondColumnZeroLeavesTheThirdAsStepOneLeftIt) {
  SolverWorkspace workspace;
  // [[1, 1, 1], [1, 1, 2], [2, 2, 3]]: step 1 pivots on row 3 and leaves
  // column 2 zero below row 1; step 2 stops and column 3 keeps the values of
  // step 1: rows 2 and 3 hold 2 - 3/2 = 1/2 and 1 - 3/2 = -1/2.
  test::TestContext t;
  ImpedanceMatrix& a = t.s().matrixRow;
  SetMatrix(a, {{1, 1, 1}, {1, 1, 2}, {2, 2, 3}});
  PivotArray pivot;
  SilentProgress progress;
  EXPECT_EQ(FactorMatrix(a, 3, pivot, progress, workspace.factor), Real(1e31));
  EXPECT_EQ(pivot[1], 3);
  EXPECT_EQ(pivot[2], 2);
  EXPECT_EQ(ToStd(a(2, 3)), C(0.5, 0));
  EXPECT_EQ(ToStd(a(3, 3)), C(-0.5, 0));
}

TEST(SolverFactor, OneByOne) {
  SolverWorkspace workspace;
  struct Case {
    C value;
    double status;
  };
  for (const Case c : {Case{0, 1e31}, Case{C(0, 2), 1.0}, Case{C(-3, 0), 1.0}}) {
    test::TestContext t;
    ImpedanceMatrix& a = t.s().matrixRow;
    SetMatrix(a, {{c.value}});
    PivotArray pivot;
    pivot[1] = 7;
    RecordingProgress progress;
    EXPECT_EQ(FactorMatrix(a, 1, pivot, progress, workspace.factor), Real(c.status)) << c.value;
    EXPECT_EQ(pivot[1], 1);
    EXPECT_TRUE(progress.events.empty());  // no progress line for n = 1
  }
}

// A 3 x 3 complex system that needs interchanges, with a chosen solution x;
// b = A x is formed here, independently of the solver.
struct Manufactured {
  std::vector<std::vector<C>> a = {{C(1, 1), C(2, 0), C(0, -1)},
                                   {C(4, 0), C(1, -2), C(3, 1)},
                                   {C(-2, 3), C(0, 1), C(1, 0)}};
  std::vector<C> x = {C(1, -1), C(0.5, 2), C(-3, 0.25)};
  std::vector<C> B() const {
    std::vector<C> b(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[i] += a[i][j] * x[j];
    return b;
  }
};

TEST(SolverSubstitute, ManufacturedThreeByThreeSolution) {
  SolverWorkspace workspace;
  test::TestContext t;
  ProblemState& s = t.s();
  const Manufactured m;
  SetMatrix(s.matrixRow, m.a);
  s.pulseCount = 3;
  const std::vector<C> b = m.B();
  for (int i = 1; i <= 3; ++i) s.excitation[i] = {b[i - 1].real(), b[i - 1].imag()};
  RecordingProgress progress;
  FactorMatrix(s, progress, workspace.factor);
  ASSERT_FALSE(FactorisationFailed(s));
  progress.events.clear();
  ComplexArray x;
  Substitute(s.matrixRow, 3, s.pivot, s.excitation, x, progress);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(std::abs(ToStd(x[i]) - m.x[i - 1]), 0.0, test::RealTolerance(64) * 4) << i;
    EXPECT_EQ(ToStd(s.excitation[i]), b[i - 1]);  // b is only read
  }
  // Forward numbers k + 1 at column 36; backward counts 1..n-1 at column 37.
  EXPECT_EQ(progress.events,
            (std::vector<std::string>{"start: Forward Substitution on Element = ", "36:2/4", "36:3/4",
                                      "start: Backward Substitution on Element = ", "37:1/4", "37:2/4"}));

  // SolveCurrents adds the change of units: current = -j x / impedanceScale.
  ASSERT_TRUE(SolveCurrents(s, progress));
  EXPECT_TRUE(s.currentsSolved);
  EXPECT_EQ(progress.events.back(), "end");
  const double scale = ToDouble(s.impedanceScale);
  for (int i = 1; i <= 3; ++i) {
    const C amperes = C(0, -1) * m.x[i - 1] / scale;
    EXPECT_NEAR(std::abs(ToStd(s.current[i]) - amperes), 0.0, test::RealTolerance(64)) << i;
  }
  // A second call returns at once and keeps the currents.
  const Complex kept = s.current[2];
  s.excitation[2] = {99, 99};
  progress.events.clear();
  ASSERT_TRUE(SolveCurrents(s, progress));
  EXPECT_EQ(s.current[2], kept);
  EXPECT_TRUE(progress.events.empty());
}

TEST(SolverSubstitute, OneByOneDividesAndChangesUnits) {
  SolverWorkspace workspace;
  // x = b / a = (3 + 4j) / (1 + 2j) = 2.2 - 0.4j; then -j x / scale.
  test::TestContext t;
  ProblemState& s = t.s();
  SetMatrix(s.matrixRow, {{C(1, 2)}});
  s.pulseCount = 1;
  s.excitation[1] = {3, 4};
  RecordingProgress progress;
  FactorMatrix(s, progress, workspace.factor);
  ASSERT_TRUE(SolveCurrents(s, progress));
  EXPECT_EQ(progress.events, (std::vector<std::string>{"end"}));
  const C expected = C(0, -1) * C(2.2, -0.4) / ToDouble(s.impedanceScale);
  EXPECT_NEAR(std::abs(ToStd(s.current[1]) - expected), 0.0, test::RealTolerance(16));
}

TEST(SolverSubstitute, ZeroLastDiagonalIsNeverDividedBy) {
  SolverWorkspace workspace;
  // [[1, 1], [1, 1]] factors with status 1.0 (the last diagonal element is
  // not tested there) and leaves U22 = 0: the solve is refused, the currents
  // stay as they were and unsolved.
  test::TestContext t;
  ProblemState& s = t.s();
  SetMatrix(s.matrixRow, {{1, 1}, {1, 1}});
  s.pulseCount = 2;
  s.excitation[1] = {1, 0};
  s.current[1] = {5, 5};
  SilentProgress progress;
  FactorMatrix(s, progress, workspace.factor);
  EXPECT_FALSE(FactorisationFailed(s));
  EXPECT_FALSE(SolveCurrents(s, progress));
  EXPECT_FALSE(s.currentsSolved);
  EXPECT_EQ(s.current[1], (Complex{5, 5}));
}

}  // namespace
}  // namespace kov
