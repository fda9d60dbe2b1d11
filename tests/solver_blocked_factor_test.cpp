// The blocked factorisation and the vector substitution against the plain
// elimination and substitution, bit for bit: sizes on both sides of every
// edge of the blocking (the leaf, the panel, a strip and a tile of the
// trailing update, 1 to 3 panels and one more or less), on matrices that need
// interchanges, that have exact zero multipliers, multipliers whose squares
// underflow, and a column that stops the elimination, at several thread
// counts and with both kernel sets. A residual check shows that the two agree
// on the right answer, not only with each other.

#include <algorithm>
#include <complex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/work_crew.h"
#include "solver/blocked_factor.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::SameBits;

enum class Kind {
  kRandom,    // no structure: interchanges at nearly every step
  kBand,      // a band of width `detail`: rows below it have exact zero multipliers
  kTiny,      // every third row i is 0 before column i - 1, 1e-170 times smaller than the
              // rest in column i - 1 and after column i, and 1e3 in column i: its
              // multiplier of step i - 1 is so small that its square underflows and
              // the row takes no update, which shows in its small entries; then it is
              // the pivot row of step i
  kSingular,  // column `detail` is zero: the elimination stops there, without exchange
  kFaint,     // column `detail` is 1e-170 times smaller: every squared magnitude in it
              // underflows, so the elimination stops there as at a zero column, and
              // the column keeps the small values the steps before left in it
};

struct BlockedCase {
  const char* name;
  int n;
  int panel;  // 0: the program's own
  int leaf;
  int threads;
  Kind kind;
  int detail;
  bool twoLanes;  // the SSE2 kernels instead of the processor's widest
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name << " (n = " << c.n << ")"; }

// A square matrix of its own storage, the row stride deliberately odd.
struct TestMatrix {
  explicit TestMatrix(int n) : stride(n + 3), data(static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(n + 3)) {}
  MatrixView View() { return {data.data(), stride}; }
  std::ptrdiff_t stride;
  std::vector<Complex> data;
};

void Fill(TestMatrix& m, const BlockedCase& c) {
  MatrixView a = m.View();
  std::mt19937_64 random(977u * static_cast<unsigned>(c.n) + static_cast<unsigned>(c.kind));
  std::uniform_real_distribution<double> value(-1, 1);
  for (int i = 1; i <= c.n; ++i) {
    for (int j = 1; j <= c.n; ++j) {
      Complex z{value(random), value(random)};
      if (c.kind == Kind::kBand && (i - j > c.detail || j - i > c.detail)) z = Complex{};
      if (c.kind == Kind::kTiny && i % 3 == 0) {
        if (j < i - 1) z = Complex{};
        if (j == i - 1 || j > i) z = Complex{z.re * 1e-170, z.im * 1e-170};
        if (j == i) z = Complex{1e3, 0};
      }
      if (c.kind == Kind::kSingular && j == c.detail) z = Complex{};
      if (c.kind == Kind::kFaint && j == c.detail) z = Complex{z.re * 1e-170, z.im * 1e-170};
      a(i, j) = z;
    }
  }
}

const lu::FactorKernels* KernelsOf(const BlockedCase& c) { return c.twoLanes ? &lu::Sse2FactorKernels() : nullptr; }

class BlockedFactor : public testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedFactor, GivesTheWrittenFactorsAndSolutionBitForBit) {
  if (kBuild.compact) GTEST_SKIP() << "the compact build eliminates as written";
  const BlockedCase& c = GetParam();
  TestMatrix blockedMatrix(c.n), writtenMatrix(c.n);
  Fill(blockedMatrix, c);
  Fill(writtenMatrix, c);
  const TestMatrix original = writtenMatrix;
  const MatrixView blocked = blockedMatrix.View();
  const MatrixView written = writtenMatrix.View();

  // Pivots start as a pattern that an unwritten entry keeps.
  std::vector<int> blockedPivot(static_cast<std::size_t>(c.n) + 1, -7), writtenPivot = blockedPivot;
  test::RecordingProgress blockedProgress, writtenProgress;
  WorkCrew crew(c.threads);
  FactorSettings settings;
  settings.crew = &crew;
  settings.panel = c.panel;
  settings.leaf = c.leaf;
  settings.kernels = KernelsOf(c);
  const Real blockedStatus = FactorBlocked(blocked, c.n, blockedPivot.data(), blockedProgress, settings);
  const Real writtenStatus = FactorMatrixAsWritten(written, c.n, writtenPivot.data(), writtenProgress);

  const bool stops = (c.kind == Kind::kSingular || c.kind == Kind::kFaint) && c.detail < c.n;
  EXPECT_EQ(writtenStatus, stops ? Real(1e31) : Real(1));
  EXPECT_EQ(blockedStatus, writtenStatus);
  EXPECT_EQ(blockedPivot, writtenPivot);
  EXPECT_EQ(blockedProgress.events, writtenProgress.events);
  int differ = 0;
  for (int i = 1; i <= c.n; ++i) {
    for (int j = 1; j <= c.n; ++j) {
      if (!SameBits(blocked(i, j), written(i, j)) && differ++ < 5)
        ADD_FAILURE() << "element " << i << ", " << j << ": " << SameBits(blocked(i, j), written(i, j)).message();
    }
  }
  EXPECT_EQ(differ, 0);
  // A zero column leaves a zero on the diagonal of U: nothing to divide by.
  if (c.kind == Kind::kSingular || c.kind == Kind::kFaint) return;

  // The substitution of a right-hand side with a known solution.
  std::vector<std::complex<double>> solution(static_cast<std::size_t>(c.n) + 1);
  std::mt19937_64 random(31u * static_cast<unsigned>(c.n));
  std::uniform_real_distribution<double> value(-2, 2);
  for (int j = 1; j <= c.n; ++j) solution[static_cast<std::size_t>(j)] = {value(random), value(random)};
  std::vector<Complex> b(static_cast<std::size_t>(c.n) + 1);
  TestMatrix source = original;
  const MatrixView a = source.View();
  for (int i = 1; i <= c.n; ++i) {
    std::complex<long double> sum = 0;
    for (int j = 1; j <= c.n; ++j)
      sum += std::complex<long double>(test::ToStd(a(i, j))) *
             std::complex<long double>(solution[static_cast<std::size_t>(j)]);
    b[static_cast<std::size_t>(i)] = {static_cast<double>(sum.real()), static_cast<double>(sum.imag())};
  }
  std::vector<Complex> xBlocked(b.size()), xWritten(b.size());
  blockedProgress.events.clear();
  writtenProgress.events.clear();
  SubstituteBlocked(blocked, c.n, blockedPivot.data(), b.data(), xBlocked.data(), blockedProgress, KernelsOf(c));
  SubstituteAsWritten(written, c.n, writtenPivot.data(), b.data(), xWritten.data(), writtenProgress);
  EXPECT_EQ(blockedProgress.events, writtenProgress.events);
  for (int i = 1; i <= c.n; ++i) {
    ASSERT_TRUE(SameBits(xBlocked[static_cast<std::size_t>(i)], xWritten[static_cast<std::size_t>(i)])) << "x " << i;
  }
  // The partly scaled rows make the system ill conditioned; the solution is
  // checked on the other kinds.
  if (c.kind == Kind::kTiny) return;
  double worst = 0;
  for (int i = 1; i <= c.n; ++i)
    worst = std::max(worst, std::abs(test::ToStd(xBlocked[static_cast<std::size_t>(i)]) -
                                     solution[static_cast<std::size_t>(i)]));
  EXPECT_LT(worst, 1e-9) << "the solution is wrong, not only different";
}

// Panel 16 with a leaf of 4: steps at every edge of the leaf, the panel, a
// two-row group and a strip (4 or 8 columns) within the first sizes. Panel
// 64 with a leaf of 8 (the program's own above 400 pulses): 1 to 3 panels and
// one more or less. The program's own choice (panels of 32 below 400 pulses,
// of 64 from there) at multiples of 128 and one more or less, across the
// change of panel, the 64-row tiles of the trailing update met on the way.
INSTANTIATE_TEST_SUITE_P(Sizes, BlockedFactor,
                         testing::Values(BlockedCase{"One", 1, 16, 4, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"Two", 2, 16, 4, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"LeafLess1", 3, 16, 4, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Leaf", 4, 16, 4, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"LeafPlus1", 5, 16, 4, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"StripPlus1", 9, 16, 4, 2, Kind::kRandom, 0, true},
                                         BlockedCase{"PanelLess1", 15, 16, 4, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Panel", 16, 16, 4, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"PanelPlus1", 17, 16, 4, 1, Kind::kRandom, 0, true},
                                         BlockedCase{"TwoPanelsLess1", 31, 16, 4, 7, Kind::kRandom, 0, false},
                                         BlockedCase{"TwoPanels", 32, 16, 4, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"TwoPanelsPlus1", 33, 16, 4, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"ThreePanelsLess1", 47, 16, 4, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"ThreePanels", 48, 16, 4, 7, Kind::kRandom, 0, true},
                                         BlockedCase{"ThreePanelsPlus1", 49, 16, 4, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Panel64Less1", 63, 64, 8, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Panel64", 64, 64, 8, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"Panel64Plus1", 65, 64, 8, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"TwoPanels64Less1", 127, 64, 8, 7, Kind::kRandom, 0, true},
                                         BlockedCase{"TwoPanels64Plus1", 129, 64, 8, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"ThreePanels64Less1", 191, 64, 8, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"ThreePanels64", 192, 64, 8, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"ThreePanels64Plus1", 193, 64, 8, 7, Kind::kRandom, 0, false},
                                         BlockedCase{"Own127", 127, 0, 0, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"Own128", 128, 0, 0, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Own129", 129, 0, 0, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"Own160", 160, 0, 0, 1, Kind::kRandom, 0, true},
                                         BlockedCase{"Own255", 255, 0, 0, 7, Kind::kRandom, 0, false},
                                         BlockedCase{"Own257", 257, 0, 0, 2, Kind::kRandom, 0, false},
                                         BlockedCase{"Own383", 383, 0, 0, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"Own384", 384, 0, 0, 1, Kind::kRandom, 0, false},
                                         BlockedCase{"Own385", 385, 0, 0, 7, Kind::kRandom, 0, false},
                                         BlockedCase{"Own399", 399, 0, 0, 3, Kind::kRandom, 0, false},
                                         BlockedCase{"Own401", 401, 0, 0, 2, Kind::kRandom, 0, false}),
                         [](const testing::TestParamInfo<BlockedCase>& p) { return p.param.name; });

// Skipped multipliers, exact and by underflow, and a stop at a zero column:
// in the first step, inside a leaf, on the first column of a panel, in the
// last step, and in the column the elimination never tests (status 1); and
// stops at columns of small numbers.
INSTANTIATE_TEST_SUITE_P(Structures, BlockedFactor,
                         testing::Values(BlockedCase{"BandNarrow", 45, 16, 4, 3, Kind::kBand, 2, false},
                                         BlockedCase{"BandWide", 300, 0, 0, 7, Kind::kBand, 37, false},
                                         BlockedCase{"BandTwoLanes", 70, 16, 4, 2, Kind::kBand, 5, true},
                                         BlockedCase{"Tiny", 41, 16, 4, 2, Kind::kTiny, 0, false},
                                         BlockedCase{"TinyOwn", 270, 0, 0, 3, Kind::kTiny, 0, false},
                                         BlockedCase{"SingularFirst", 20, 16, 4, 2, Kind::kSingular, 1, false},
                                         BlockedCase{"SingularInLeaf", 40, 16, 4, 3, Kind::kSingular, 7, false},
                                         BlockedCase{"SingularPanelStart", 40, 16, 4, 1, Kind::kSingular, 17, true},
                                         BlockedCase{"SingularLastStep", 40, 16, 4, 2, Kind::kSingular, 39, false},
                                         BlockedCase{"SingularNeverTested", 40, 16, 4, 2, Kind::kSingular, 40, false},
                                         BlockedCase{"SingularOwn", 300, 0, 0, 7, Kind::kSingular, 150, false},
                                         BlockedCase{"SingularOwnPanelEdge", 300, 0, 0, 3, Kind::kSingular, 129, false},
                                         BlockedCase{"FaintInLeaf", 40, 16, 4, 2, Kind::kFaint, 6, false},
                                         BlockedCase{"FaintPanelStart", 40, 16, 4, 3, Kind::kFaint, 33, true},
                                         BlockedCase{"FaintOwn", 300, 0, 0, 7, Kind::kFaint, 200, false}),
                         [](const testing::TestParamInfo<BlockedCase>& p) { return p.param.name; });

}  // namespace
}  // namespace kov
