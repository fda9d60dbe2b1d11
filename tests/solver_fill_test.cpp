// The matrix fill: its structure on the default problem, the reuse
// shortcuts against a direct computation of every element, the prepared
// fill against the reference path bit for bit, the image terms and the
// loads.

#include <cmath>
#include <iterator>
#include <vector>

#include "bench/bit_structures.h"
#include "platform/console_progress.h"
#include "results/far_field.h"
#include "solver/excitation.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::SameBits;
using test::ToStd;

double Abs(const Complex& c) { return std::abs(ToStd(c)); }

TEST(SolverFill, DefaultWireMatrixIsSymmetricAndConstantAlongDiagonals) {
  SolverWorkspace workspace;
  // One straight, uniformly segmented wire in free space: the direct term
  // depends only on the distance between two pulses, and the fill copies
  // every element from the first row, so the equalities hold exactly.
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  SilentProgress progress;
  FillImpedanceMatrix(s, progress, workspace.fill);
  const int n = s.pulseCount;
  ASSERT_EQ(n, 7);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(s.matrixRow(i, j), s.matrixRow(j, i)) << i << "," << j;
      if (i > 1 && j > 1) {
        EXPECT_EQ(s.matrixRow(i, j), s.matrixRow(i - 1, j - 1)) << i << "," << j;
      }
      EXPECT_GT(Abs(s.matrixRow(i, j)), 0.0);
    }
  }
  // Columns above N are not touched.
  EXPECT_EQ(s.matrixRow(1, n + 1), Complex{});
}

TEST(SolverFill, ProgressLineShowsTheLastRowAndColumn) {
  SolverWorkspace workspace;
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  ConsoleProgress progress(t.console);
  FillImpedanceMatrix(s, progress, workspace.fill);
  // The numbers stand at columns 29 and 44, width 4, over the blanks of the text.
  EXPECT_EQ(t.console.RowText(25), " Matrix Computation:  Row =    7  Column =    7" + std::string(33, ' '));
}

// Relative difference of two fills, element by element, measured against the
// largest element of the direct one.
double LargestRelativeDifference(const ProblemState& a, const ProblemState& b) {
  double largest = 0;
  for (int i = 1; i <= a.pulseCount; ++i)
    for (int j = 1; j <= a.pulseCount; ++j) largest = std::max(largest, Abs(b.matrixRow(i, j)));
  double worst = 0;
  for (int i = 1; i <= a.pulseCount; ++i) {
    for (int j = 1; j <= a.pulseCount; ++j) {
      const double d = std::abs(ToStd(a.matrixRow(i, j)) - ToStd(b.matrixRow(i, j)));
      worst = std::max(worst, d / largest);
    }
  }
  return worst;
}

using Geometry = bench::BitStructure;
using bench::TwoMonopoles;
using bench::WireAboveGround;

class SolverFillShortcuts : public testing::TestWithParam<Geometry> {};

TEST_P(SolverFillShortcuts, AgreeWithDirectComputationOfEveryElement) {
  SolverWorkspace workspace;
  // A copied element differs from its own computation only because each
  // midpoint rule starts at its own interval's start: a fraction of a per
  // cent of the largest element.
  test::TestContext shortcut, direct;
  GetParam().build(shortcut.s());
  GetParam().build(direct.s());
  SilentProgress progress;
  FillImpedanceMatrix(shortcut.s(), progress, workspace.fill);
  FillImpedanceMatrix(direct.s(), progress, workspace.fill, FillOptions{true});
  EXPECT_LT(LargestRelativeDifference(shortcut.s(), direct.s()), 0.01);
}

int DifferingElements(const ProblemState& a, const ProblemState& b) {
  int differ = 0;
  for (int i = 1; i <= a.pulseCount; ++i) {
    for (int j = 1; j <= a.pulseCount; ++j) {
      const ::testing::AssertionResult same = SameBits(a.matrixRow(i, j), b.matrixRow(i, j));
      if (!same) ++differ;
      EXPECT_TRUE(same) << i << "," << j;
    }
  }
  return differ;
}

TEST_P(SolverFillShortcuts, PreparedPointsAreThePointsTheIndicesName) {
  PatternWorkspace pattern;
  SolverWorkspace workspace;
  // The fill finds each kernel call's points once per row and per column and
  // runs its own arrangement of the kernel arithmetic; the reference path
  // finds the points from the point indices of every call and evaluates each
  // step plainly as written. The matrix, its factors, the pivots and the
  // currents must be the same to the last bit.
  test::TestContext prepared, indexed;
  GetParam().build(prepared.s());
  GetParam().build(indexed.s());
  ProblemState& a = prepared.s();
  ProblemState& b = indexed.s();
  SilentProgress progress;
  FillImpedanceMatrix(a, progress, workspace.fill);
  FillOptions reference;
  reference.throughKernelContexts = true;
  FillImpedanceMatrix(b, progress, workspace.fill, reference);
  ASSERT_EQ(DifferingElements(a, b), 0) << "filled matrix";

  // The reference factorisation is the one written element by element.
  FactorMatrix(a, progress, workspace.factor);
  b.matrixFactored = true;
  b.currentsSolved = false;
  b.factorStatus = FactorMatrixAsWritten(b.matrixRow, b.pulseCount, b.pivot, progress);
  ASSERT_FALSE(FactorisationFailed(a));
  EXPECT_EQ(DifferingElements(a, b), 0) << "factored matrix";
  for (int i = 1; i <= a.pulseCount; ++i) EXPECT_EQ(a.pivot[i], b.pivot[i]) << i;

  if (a.sourceKind != 'P') test::OneVoltAt(a, a.sourcePulse[1] > 0 ? a.sourcePulse[1] : 1);
  if (b.sourceKind != 'P') test::OneVoltAt(b, b.sourcePulse[1] > 0 ? b.sourcePulse[1] : 1);
  ASSERT_TRUE(SolveCurrents(a, progress));
  ASSERT_TRUE(SolveCurrents(b, progress));
  for (int p = 1; p <= a.pulseCount; ++p) EXPECT_TRUE(SameBits(a.current[p], b.current[p])) << p;

  // And the radiation sums of the pattern against AddPulseRadiation pulse by
  // pulse, every 7.5 degrees of zenith over the whole circle (broadside to
  // the vertical and the horizontal wires included) at azimuths 0 to 330.
  int sums = 0;
  for (int azimuth = 0; azimuth < 360; azimuth += 30) {
    const AzimuthTrig trig = AzimuthTrigOf(Real(azimuth));
    for (int n = 0; n < 49; ++n) {
      const Direction d = DirectionOf(Real(7.5 * n), trig);
      const RadiationSum fast = RadiationSumAt(a, d, pattern);
      const RadiationSum written = RadiationSumAsWritten(a, d);
      const bool same = SameBits(fast.x, written.x) && SameBits(fast.y, written.y) && SameBits(fast.z, written.z);
      EXPECT_TRUE(same) << "zenith " << 7.5 * n << " azimuth " << azimuth;
      sums += same;
    }
  }
  EXPECT_EQ(sums, 12 * 49);
}

TEST_P(SolverFillShortcuts, SharedOutByRowsTheMatrixIsTheSameToTheLastBit) {
  // The rows taken by two, three and seven threads against the fill row
  // after row: every element the same, the copies of straight wires and the
  // image terms over ground included.
  SolverWorkspace workspace;
  test::TestContext one;
  GetParam().build(one.s());
  SilentProgress progress;
  FillImpedanceMatrix(one.s(), progress, workspace.fill);
  for (const int threads : {2, 3, 7}) {
    WorkCrew crew(threads);
    test::TestContext shared;
    GetParam().build(shared.s());
    FillOptions options;
    options.crew = &crew;
    options.sharedFrom = 1;
    bool byRows = false;
    options.rowsShared = &byRows;
    FillImpedanceMatrix(shared.s(), progress, workspace.fill, options);
    EXPECT_TRUE(byRows) << "the fill went back to row after row";
    EXPECT_EQ(DifferingElements(one.s(), shared.s()), 0) << threads << " threads";
  }
}

TEST_P(SolverFillShortcuts, TwoLanesAndFourFillTheSameMatrix) {
  // Which lanes compare an element's displacements with its model's
  // changes nothing (where the processor has only two, both fills take two).
  SolverWorkspace workspace;
  test::TestContext four, two;
  GetParam().build(four.s());
  GetParam().build(two.s());
  SilentProgress progress;
  FillImpedanceMatrix(four.s(), progress, workspace.fill);
  FillOptions options;
  options.twoLanes = true;
  FillImpedanceMatrix(two.s(), progress, workspace.fill, options);
  EXPECT_EQ(DifferingElements(four.s(), two.s()), 0);
}

// A long wire at an angle over ground, its ends at coordinates that binary
// fractions do not hold: every image term is computed, and few
// displacements between its points and the image's interval ends repeat bit
// for bit, which is where the fill gives up its table of integrals.
void IrregularTiltedWire(ProblemState& s) {
  bench::SetWires(s, {{0.0131, 0.0207, 0.0373, 1.371, 0.593, 2.213, kBuild.compact ? 51 : 161, 0.0013, 1, 1}}, 2);
  bench::Drive(s, 20);
}

// Three equal parallel dipoles in free space at a spacing and with points
// that binary fractions hold: the elements between two wires repeat along
// the diagonals to the bit, which the fill takes over from row to row.
void EqualDipoles(ProblemState& s) {
  const int n = kBuild.compact ? 8 : 16;
  bench::SetWires(s,
                  {{0, 0, -0.25, 0, 0, 0.25, n, 0.001, 1, 1},
                   {0.25, 0, -0.25, 0.25, 0, 0.25, n, 0.001, 2, 2},
                   {0.5, 0, -0.25, 0.5, 0, 0.25, n, 0.001, 3, 3}},
                  1);
  bench::Drive(s, n + n / 2);
}

std::vector<Geometry> FillGeometries() {
  std::vector<Geometry> all(std::begin(bench::kBitStructures), std::end(bench::kBitStructures));
  all.push_back({"IrregularTiltedWire", IrregularTiltedWire});
  all.push_back({"EqualDipoles", EqualDipoles});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Geometries, SolverFillShortcuts, testing::ValuesIn(FillGeometries()),
                         [](const testing::TestParamInfo<Geometry>& p) { return p.param.name; });

TEST(SolverFill, CopiedElementsStillReceiveTheirOwnImageTerm) {
  SolverWorkspace workspace;
  // The ground matrix is the free-space matrix plus the image terms. The
  // direct fills give the image term of every element; the shortcut fills
  // must show the same difference, copied elements included (their direct
  // part is copied, their image part is computed on pass 2).
  auto fill = [&workspace](ProblemState& s, int ground, bool direct) {
    WireAboveGround(s);
    s.groundPlane = ground;
    SilentProgress progress;
    FillImpedanceMatrix(s, progress, workspace.fill, FillOptions{direct});
  };
  test::TestContext groundShort, freeShort, groundDirect, freeDirect;
  fill(groundShort.s(), 2, false);
  fill(freeShort.s(), 1, false);
  fill(groundDirect.s(), 2, true);
  fill(freeDirect.s(), 1, true);
  const int n = groundShort.s().pulseCount;
  int copied = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const auto image = ToStd(groundDirect.s().matrixRow(i, j)) - ToStd(freeDirect.s().matrixRow(i, j));
      const auto imageShort = ToStd(groundShort.s().matrixRow(i, j)) - ToStd(freeShort.s().matrixRow(i, j));
      const double scale = Abs(groundShort.s().matrixRow(i, j)) + Abs(freeShort.s().matrixRow(i, j));
      EXPECT_NEAR(std::abs(imageShort - image), 0.0, test::RealTolerance(64) * scale) << i << "," << j;
      EXPECT_GT(std::abs(image), 0.0);
      if (groundShort.s().matrixRow(i, j) != groundDirect.s().matrixRow(i, j)) ++copied;
    }
  }
  EXPECT_GT(copied, n);  // the geometry does exercise the copies
}

TEST(SolverFill, DiagonalCopyStaysInsideTheWire) {
  SolverWorkspace workspace;
  // Regression: wire 2 has one segment, end 1 free and end 2 joined to end 1
  // of wire 1, so its only pulse (8) has codes (2, +1), right after the last
  // pulse (7) of wire 1. Copying down the diagonal from (7, 7) would write a
  // self term of wire 1 onto (8, 8); the pulse is bent and half on a thicker
  // wire, so its own terms are different.
  auto build = [](ProblemState& s) {
    test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.5, 8, 0.001, 1, 1}, {0.0625, 0, 0, 0, 0, 0, 1, 0.004, 2, 1}});
  };
  test::TestContext shortcut, direct;
  build(shortcut.s());
  build(direct.s());
  ProblemState& s = shortcut.s();
  ASSERT_EQ(s.pulseCount, 8);
  ASSERT_EQ(s.pulseWireMinus[8], 2);
  ASSERT_EQ(s.pulseWirePlus[8], 1);
  SilentProgress progress;
  FillImpedanceMatrix(s, progress, workspace.fill);
  FillImpedanceMatrix(direct.s(), progress, workspace.fill, FillOptions{true});
  // The fixture shows the fault: the junction pulse's self term is far from
  // wire 1's.
  EXPECT_GT(std::abs(ToStd(direct.s().matrixRow(8, 8)) - ToStd(direct.s().matrixRow(7, 7))),
            0.1 * Abs(direct.s().matrixRow(7, 7)));
  for (auto [i, j] : {std::pair{8, 8}, {7, 8}, {8, 7}}) {
    const double d = std::abs(ToStd(s.matrixRow(i, j)) - ToStd(direct.s().matrixRow(i, j)));
    EXPECT_LT(d, 0.01 * Abs(direct.s().matrixRow(i, j))) << i << "," << j;
  }
  // And the input impedance at the junction pulse agrees with the direct fill.
  const auto z = test::InputImpedance(s, 8);
  const auto zDirect = test::InputImpedance(direct.s(), 8, true);
  EXPECT_LT(std::abs(z - zDirect), 0.01 * std::abs(zDirect)) << z << " " << zDirect;
}

struct LoadCase {
  const char* name;
  bool grounded;
  int pulse;
  double factor;  // a ground pulse carries its image half: the load counts twice
};

class SolverFillLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(SolverFillLoads, AddMinusJTimesTheImpedanceOnTheDiagonal) {
  SolverWorkspace workspace;
  const LoadCase& c = GetParam();
  auto build = [&](ProblemState& s) {
    if (c.grounded) {
      TwoMonopoles(s);
    } else {
      test::DefaultProblem(s);
    }
  };
  test::TestContext bare, loaded;
  build(bare.s());
  build(loaded.s());
  ProblemState& s = loaded.s();
  s.loadCount = 2;
  s.loadPulse[1] = c.pulse;
  s.loadImpedance[1] = {50, 25};
  s.loadPulse[2] = c.pulse;  // loads on one pulse add up
  s.loadImpedance[2] = {10, -5};
  SilentProgress progress;
  FillImpedanceMatrix(bare.s(), progress, workspace.fill);
  FillImpedanceMatrix(s, progress, workspace.fill);
  // -j f Z / impedanceScale with Z = 60 + j20 ohms in all.
  const double scale = ToDouble(s.impedanceScale);
  const std::complex<double> expected = -std::complex<double>(0, 1) * c.factor * std::complex<double>(60, 20) / scale;
  for (int i = 1; i <= s.pulseCount; ++i) {
    for (int j = 1; j <= s.pulseCount; ++j) {
      const auto added = ToStd(s.matrixRow(i, j)) - ToStd(bare.s().matrixRow(i, j));
      const auto want = i == c.pulse && j == c.pulse ? expected : std::complex<double>{};
      EXPECT_NEAR(std::abs(added - want), 0.0, test::RealTolerance(64) * (Abs(s.matrixRow(i, j)) + std::abs(want)))
          << i << "," << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pulses, SolverFillLoads,
                         testing::Values(LoadCase{"InteriorPulse", false, 4, 1.0},
                                         LoadCase{"GroundPulse", true, 1, 2.0},
                                         LoadCase{"InteriorPulseOverGround", true, 3, 1.0}),
                         [](const testing::TestParamInfo<LoadCase>& p) { return p.param.name; });

TEST(SolverFill, WireWithoutRadiusLeavesTheMatrixClearedAndSingular) {
  SolverWorkspace workspace;
  // A wire of radius 0 has no finite self term (the stepped rule would not
  // even advance); the fill leaves zeros and the factorisation says singular.
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireRadius[1] = 0;
  test::DefaultProblem(s);
  s.matrixRow(1, 1) = {1, 1};
  EXPECT_EQ(FirstWireWithoutRadius(s), 1);
  SilentProgress progress;
  FillImpedanceMatrix(s, progress, workspace.fill);
  EXPECT_EQ(s.matrixRow(1, 1), Complex{});
  FactorMatrix(s, progress, workspace.factor);
  EXPECT_TRUE(FactorisationFailed(s));
  EXPECT_FALSE(SolveCurrents(s, progress));
  EXPECT_FALSE(s.currentsSolved);
}

}  // namespace
}  // namespace kov
