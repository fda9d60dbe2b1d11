// The blocked elimination and why it gives the written elimination's bits.
//
// The written elimination, step k = 1 .. n-1: find the pivot row l of column
// k, exchange rows l and k over columns k..n, store the multiplier t of every
// row i > k in A[i][k], and, unless t is skipped (|t| = 0), give every A[i][j],
// j > k, the update A[i][j] := A[i][j] + t x A[k][j], rounded as written.
//
// What each element sees. Follow one element's content through the steps: it
// is changed only by the updates it receives, one per step k before its row
// becomes the pivot row, each A := A + t_k x u_k with t_k the multiplier of
// the row it stood in at step k and u_k the pivot row's element of its column
// at step k. Both operands are final when they are used: t_k is never changed
// after it is stored, and the pivot row's element is never changed after its
// step. Exchanges move the content but do not change it. So an element's
// value depends only on (a) its starting value, (b) the sequence of (t_k, u_k)
// in increasing k, and (c) the rounding of each update; any schedule that
// gives every element that sequence with the same rounding gives its bits,
// whatever it does to other elements in between.
//
// The schedule here. Columns are taken in panels; within a panel the columns
// split in halves down to a leaf of a few columns, which is eliminated
// exactly as written but over its own columns only (its exchanges too). A
// range of columns right of finished steps s0 .. s1-1 then receives them
// all at once ("Apply"): first the exchanges of those steps, in order (each
// is an exchange of whole rows over columns beyond its step, so the columns
// right of the range see them exactly as the written elimination does, only
// earlier); then the pivot rows s0 .. s1-1 in order, each receiving the
// updates of the steps before it; then every row below, each element
// receiving the updates of steps s0 .. s1-1 in increasing k, held in a vector
// register between them. The updates of earlier steps all came before, those
// of later steps come after: (b) holds.
//
// The multipliers stay where they were computed: an exchange of step k moves
// only columns k and beyond, so t of step k' < k stays in the row where the
// content stood at step k', and the content moves on. The deferred update
// therefore gathers, for the content that now stands in row i, the multiplier
// of the row it stood in at step k: undoing the later exchanges of the range
// one by one, from the last back to k + 1, finds that row. The skip goes with
// the multiplier.
//
// Each update is the kernel's lane-wise re + (t.re x.re - t.im x.im), im +
// (t.im x.re + t.re x.im) in doubles, no product fused into a sum (c holds).
// The threads share out strips of columns and tiles of rows that no other
// task of the same job reads or writes, so the thread count changes nothing.
//
// A singular step k stops the written elimination after its exchange. Every
// range of columns still waiting for the steps of its panel then receives the
// exchanges up to k and the updates of the steps before k, so the matrix is
// left as the written elimination leaves it. (In doubles that exchange is
// always none: a candidate of positive squared sum would have won the search
// and has a positive squared magnitude; the code does not rely on it.)

#include "solver/blocked_factor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/complex.h"
#include "solver/elimination_step.h"
#include "solver/solver.h"

namespace kov {
namespace {

// Panels of 64 columns, 32 for a small matrix: measured on AMD Zen 5 at 160
// to 2,560 pulses, narrower panels leave less of the work to the pivot rows'
// one-row kernel and lose nothing in the trailing update.
constexpr int kDefaultPanel = 64;
constexpr int kSmallPanel = 32;
constexpr int kSmallMatrix = 400;
constexpr int kDefaultLeaf = 8;
// A tile of the trailing update: rows (a multiple of the group's two) x
// strips. One strip of pivot rows stays in the first-level cache while the
// tile's multipliers stream from the second.
constexpr int kTileRows = 64;
constexpr int kTileStrips = 16;
// Groups of multiplier rows packed by one task.
constexpr int kPackGroups = 64;
// A job of fewer multiply-adds runs on the calling thread alone: waking the
// crew would cost more.
constexpr double kSmallJob = 1 << 16;

double RootOf(double x) { return Sqrt(x); }

int RoundUp(int x, int to) { return (x + to - 1) / to * to; }

// The row that content standing in row `pos` after the exchange of step k
// stood in before it.
inline int BeforeExchange(int pos, int k, int l) { return pos == k ? l : (pos == l ? k : pos); }

}  // namespace

struct FactorWorkspace::Space {
  std::vector<int> pivot;                    // from 0
  std::vector<unsigned char> moved;          // rows an exchange of the present range moves
  std::vector<double> rowMultipliers;        // the pivot rows: K x K (re, im), row r the steps before it
  std::vector<unsigned char> rowSkips;       // K x K
  std::vector<double> groups;                // the rows below in pairs: K x 4 a pair
  std::vector<unsigned char> groupSkips;     // K a pair
  std::vector<unsigned char> groupSkipped;   // a pair: some multiplier skipped
  std::vector<double> strips;                // K slots a strip
  std::vector<double> leafRe, leafIm, sums;  // a leaf
  std::vector<std::uint64_t> keep;
  std::vector<double> re, im;  // the substitution's solution
};

FactorWorkspace::FactorWorkspace() : space_(std::make_unique<Space>()) {}
FactorWorkspace::~FactorWorkspace() = default;
FactorWorkspace::FactorWorkspace(FactorWorkspace&&) noexcept = default;
FactorWorkspace& FactorWorkspace::operator=(FactorWorkspace&&) noexcept = default;

namespace {

class Blocked {
 public:
  Blocked(double* base, std::ptrdiff_t stride, int n, ProgressLine& progress, const FactorSettings& settings,
          FactorWorkspace::Space& workspace)
      : base_(base),
        stride_(stride),
        n_(n),
        progress_(progress),
        kernels_(settings.kernels != nullptr ? *settings.kernels : lu::ChosenFactorKernels()),
        crew_(settings.crew),
        leaf_(std::max(1, settings.leaf > 0 ? settings.leaf : kDefaultLeaf)),
        panel_(RoundUp(std::max(settings.panel > 0 ? settings.panel
                                : n < kSmallMatrix ? kSmallPanel
                                                   : kDefaultPanel,
                                2),
                       leaf_)),
        pivot_(workspace.pivot),
        w_(workspace) {
    if (pivot_.size() < static_cast<std::size_t>(n)) pivot_.resize(static_cast<std::size_t>(n));
  }

  // The step that met a zero pivot, or -1.
  int Factor() { return FactorColumns(0, n_); }
  int Pivot(int k) const { return pivot_[static_cast<std::size_t>(k)]; }
  void SetPivot(int k, int l) { pivot_[static_cast<std::size_t>(k)] = l; }

 private:
  double* At(int i, int j) const { return base_ + i * stride_ + 2 * j; }

  int FactorColumns(int c0, int c1);
  int Leaf(int c0, int c1);
  void Apply(int s0, int s1, int se, int a, int b);
  void GatherPivotRowMultipliers(int s0, int s1, int se);
  void PackGroups(int first, int last, int s0, int s1, int se);
  void SolveStrip(int q, int s0, int s1, int se, int a, int b);
  void UpdateTiles(int rowTile, int stripTile, int s0, int s1, int a, int b);

  template <class Task>
  void RunJob(int count, double work, Task&& task) {
    if (crew_ == nullptr || work < kSmallJob) {
      for (int i = 0; i < count; ++i) task(i);
    } else {
      crew_->Run(count, task);
    }
  }

  double* const base_;
  const std::ptrdiff_t stride_;  // doubles
  const int n_;
  ProgressLine& progress_;
  const lu::FactorKernels& kernels_;
  WorkCrew* const crew_;
  const int leaf_;
  const int panel_;
  std::vector<int>& pivot_;  // row exchanged with row k at step k, from 0

  FactorWorkspace::Space& w_;
};

// Steps c0 .. min(c1, n-1)-1 on columns [c0, c1) of rows c0 .. n-1; the
// columns right of c1 are left for the caller.
int Blocked::FactorColumns(int c0, int c1) {
  for (;;) {
    const int width = c1 - c0;
    if (width <= leaf_) return Leaf(c0, c1);
    const int cm = width > panel_ ? c0 + panel_ : c0 + RoundUp((width + 1) / 2, leaf_);
    const int failed = FactorColumns(c0, cm);
    if (failed >= 0) {
      Apply(c0, failed, failed + 1, cm, c1);
      return failed;
    }
    Apply(c0, cm, cm, cm, c1);
    c0 = cm;
  }
}

// The written elimination over columns [c0, c1) alone, on a copy of them
// held apart (column by column, real and imaginary parts in arrays of their
// own), so that the searches, the multipliers and the updates of a step run
// down the rows in vector lanes. Each element gets the operations of the
// written step; the copy goes back into the rows on every way out.
int Blocked::Leaf(int c0, int c1) {
  using namespace elimination;
  const int last = std::min(c1, n_ - 1);
  if (c0 >= last) return -1;
  const int rows = n_ - c0;
  const int width = c1 - c0;
  const std::size_t ld = static_cast<std::size_t>(RoundUp(rows, 4));
  if (w_.leafRe.size() < static_cast<std::size_t>(width) * ld) {
    w_.leafRe.resize(static_cast<std::size_t>(width) * ld);
    w_.leafIm.resize(static_cast<std::size_t>(width) * ld);
  }
  if (w_.sums.size() < ld) {
    w_.sums.resize(ld);
    w_.keep.resize(ld);
  }
  double* re = w_.leafRe.data();
  double* im = w_.leafIm.data();
  double* sums = w_.sums.data();
  std::uint64_t* keep = w_.keep.data();
  auto column = [&](double* part, int j) { return part + static_cast<std::size_t>(j) * ld; };
  for (int r = 0; r < rows; ++r) {
    const double* e = At(c0 + r, c0);
    for (int j = 0; j < width; ++j) {
      column(re, j)[r] = e[2 * j];
      column(im, j)[r] = e[2 * j + 1];
    }
  }
  int failed = -1;
  for (int k = c0; k < last; ++k) {
    progress_.Number(23, k + 1, 4);
    const int p = k - c0;  // the step's column and pivot row in the copy
    double* pr = column(re, p);
    double* pi = column(im, p);
    kernels_.squaredSums(pr + p, pi + p, sums + p, rows - p);
    const int l = PivotRow<double>(
        p, rows - 1, [&](int r) { return sums[r]; }, RootOf);
    pivot_[static_cast<std::size_t>(k)] = c0 + l;
    if (l != p) {
      for (int j = p; j < width; ++j) {
        std::swap(column(re, j)[l], column(re, j)[p]);
        std::swap(column(im, j)[l], column(im, j)[p]);
      }
    }
    const double pRe = pr[p];
    const double pIm = pi[p];
    const double m = Sqrt(SquaredSum(pRe, pIm));
    if (m == 0.0 || m * m == 0.0) {
      failed = k;
      break;
    }
    const double d = m * m;
    const int below = rows - p - 1;
    kernels_.multipliers(pr + p + 1, pi + p + 1, keep + p + 1, below, pRe, pIm, d);
    for (int j = p + 1; j < width; ++j) {
      kernels_.updateColumn(column(re, j) + p + 1, column(im, j) + p + 1, pr + p + 1, pi + p + 1, keep + p + 1, below,
                            column(re, j)[p], column(im, j)[p]);
    }
  }
  for (int r = 0; r < rows; ++r) {
    double* e = At(c0 + r, c0);
    for (int j = 0; j < width; ++j) {
      e[2 * j] = column(re, j)[r];
      e[2 * j + 1] = column(im, j)[r];
    }
  }
  return failed;
}

// Columns [a, b) receive the exchanges of steps s0 .. se-1 and the updates of
// steps s0 .. s1-1 (se is s1, or s1 + 1 when step s1 stopped singular after
// its exchange).
void Blocked::Apply(int s0, int s1, int se, int a, int b) {
  if (a >= b) return;
  const int steps = s1 - s0;
  const int columns = kernels_.stripColumns;
  const int strips = (b - a + columns - 1) / columns;
  const int below = n_ - s1;
  const int groups = (below + lu::kGroupRows - 1) / lu::kGroupRows;
  const std::size_t slot = lu::StripSlot(columns);
  const std::size_t k = static_cast<std::size_t>(steps);
  if (w_.rowMultipliers.size() < 2 * k * k) w_.rowMultipliers.resize(2 * k * k);
  if (w_.rowSkips.size() < k * k) w_.rowSkips.resize(k * k);
  if (w_.strips.size() < static_cast<std::size_t>(strips) * k * slot)
    w_.strips.resize(static_cast<std::size_t>(strips) * k * slot);
  if (w_.groups.size() < static_cast<std::size_t>(groups) * 4 * k)
    w_.groups.resize(static_cast<std::size_t>(groups) * 4 * k);
  if (w_.groupSkips.size() < static_cast<std::size_t>(groups) * k)
    w_.groupSkips.resize(static_cast<std::size_t>(groups) * k);
  if (w_.groupSkipped.size() < static_cast<std::size_t>(groups))
    w_.groupSkipped.resize(static_cast<std::size_t>(groups));

  if (w_.moved.size() < static_cast<std::size_t>(n_)) w_.moved.resize(static_cast<std::size_t>(n_), 0);
  for (int step = s0; step < se; ++step) {
    w_.moved[static_cast<std::size_t>(step)] = 1;
    w_.moved[static_cast<std::size_t>(Pivot(step))] = 1;
  }
  GatherPivotRowMultipliers(s0, s1, se);
  // The strips (exchanges, then pivot rows) and the packing of the rows
  // below touch different columns: one job.
  const int packTasks = steps > 0 ? (groups + kPackGroups - 1) / kPackGroups : 0;
  const double solveWork = 0.5 * steps * steps * (b - a) + static_cast<double>(below) * steps;
  RunJob(strips + packTasks, solveWork, [&](int task) {
    if (task < strips) {
      SolveStrip(task, s0, s1, se, a, b);
    } else {
      const int first = (task - strips) * kPackGroups;
      PackGroups(first, std::min(groups, first + kPackGroups), s0, s1, se);
    }
  });
  for (int step = s0; step < se; ++step) {
    w_.moved[static_cast<std::size_t>(step)] = 0;
    w_.moved[static_cast<std::size_t>(Pivot(step))] = 0;
  }
  if (steps == 0 || below <= 0) return;
  const int rowTiles = (below + kTileRows - 1) / kTileRows;
  const int stripTiles = (strips + kTileStrips - 1) / kTileStrips;
  const double updateWork = static_cast<double>(below) * (b - a) * steps;
  RunJob(rowTiles * stripTiles, updateWork,
         [&](int task) { UpdateTiles(task % rowTiles, task / rowTiles, s0, s1, a, b); });
}

// The multipliers that the pivot rows s0+1 .. s1-1 of this range took at the
// steps before them, found where each content stood at that step.
void Blocked::GatherPivotRowMultipliers(int s0, int s1, int se) {
  const int steps = s1 - s0;
  for (int i = s0; i < s1; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - s0);
    double* t = w_.rowMultipliers.data() + 2 * r * static_cast<std::size_t>(steps);
    unsigned char* skip = w_.rowSkips.data() + r * static_cast<std::size_t>(steps);
    int pos = i;
    for (int k = se - 1; k >= s0; --k) {
      if (k < i) {
        const double* e = At(pos, k);
        const std::size_t c = static_cast<std::size_t>(k - s0);
        t[2 * c] = e[0];
        t[2 * c + 1] = e[1];
        skip[c] = elimination::UpdatesRow(e[0], e[1]) ? 0 : 1;
      }
      pos = BeforeExchange(pos, k, Pivot(k));
    }
  }
}

// Pairs first .. last-1 of the rows below s1: their multipliers of steps
// s0 .. s1-1, gathered the same way, in the kernels' pair form.
void Blocked::PackGroups(int first, int last, int s0, int s1, int se) {
  const int steps = s1 - s0;
  const std::size_t k = static_cast<std::size_t>(steps);
  for (int g = first; g < last; ++g) {
    double* group = w_.groups.data() + static_cast<std::size_t>(g) * 4 * k;
    unsigned char* skip = w_.groupSkips.data() + static_cast<std::size_t>(g) * k;
    std::memset(skip, 0, k);
    bool skipped = false;
    for (int r = 0; r < lu::kGroupRows; ++r) {
      const int i = s1 + lu::kGroupRows * g + r;
      const unsigned char bit = static_cast<unsigned char>(1u << r);
      if (i >= n_) {
        // A pair that overhangs the matrix: the missing row takes nothing.
        for (std::size_t c = 0; c < k; ++c) {
          group[4 * c + static_cast<std::size_t>(r)] = 0;
          group[4 * c + 2 + static_cast<std::size_t>(r)] = 0;
          skip[c] = static_cast<unsigned char>(skip[c] | bit);
        }
        skipped = true;
        continue;
      }
      if (w_.moved[static_cast<std::size_t>(i)] == 0) {
        // No exchange of the range moved this row: its multipliers stand in it.
        const double* e = At(i, s0);
        for (std::size_t c = 0; c < k; ++c) {
          const double tRe = e[2 * c];
          const double tIm = e[2 * c + 1];
          group[4 * c + static_cast<std::size_t>(r)] = tRe;
          group[4 * c + 2 + static_cast<std::size_t>(r)] = tIm;
          if (!elimination::UpdatesRow(tRe, tIm)) {
            skip[c] = static_cast<unsigned char>(skip[c] | bit);
            skipped = true;
          }
        }
        continue;
      }
      int pos = i;
      for (int step = se - 1; step >= s0; --step) {
        if (step < s1) {
          const double* e = At(pos, step);
          const std::size_t c = static_cast<std::size_t>(step - s0);
          group[4 * c + static_cast<std::size_t>(r)] = e[0];
          group[4 * c + 2 + static_cast<std::size_t>(r)] = e[1];
          if (!elimination::UpdatesRow(e[0], e[1])) {
            skip[c] = static_cast<unsigned char>(skip[c] | bit);
            skipped = true;
          }
        }
        pos = BeforeExchange(pos, step, Pivot(step));
      }
    }
    w_.groupSkipped[static_cast<std::size_t>(g)] = skipped ? 1 : 0;
  }
}

// Strip q of columns [a, b): the exchanges, then the pivot rows in order,
// each packed into the strip for the rows below.
void Blocked::SolveStrip(int q, int s0, int s1, int se, int a, int b) {
  const int columns = kernels_.stripColumns;
  const int ja = a + q * columns;
  const int width = std::min(b - ja, columns);
  for (int k = s0; k < se; ++k) {
    const int l = Pivot(k);
    if (l == k) continue;
    double* rl = At(l, ja);
    double* rk = At(k, ja);
    for (int j = 0; j < 2 * width; ++j) std::swap(rl[j], rk[j]);
  }
  const int steps = s1 - s0;
  double* strip = w_.strips.data() +
                  static_cast<std::size_t>(q) * static_cast<std::size_t>(steps) * lu::StripSlot(columns);
  double edge[2 * lu::kMaxStripColumns];  // a strip that overhangs column b, padded with zeros
  for (int i = s0; i < s1; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - s0);
    const double* t = w_.rowMultipliers.data() + 2 * r * static_cast<std::size_t>(steps);
    const unsigned char* skip = w_.rowSkips.data() + r * static_cast<std::size_t>(steps);
    double* row = At(i, ja);
    if (width == columns) {
      kernels_.solveRow(row, t, skip, strip, i - s0);
    } else {
      std::fill(edge, edge + 2 * columns, 0.0);
      std::copy(row, row + 2 * width, edge);
      kernels_.solveRow(edge, t, skip, strip, i - s0);
      std::copy(edge, edge + 2 * width, row);
    }
  }
}

// One tile: rows s1 + rowTile * kTileRows .. and strips stripTile * kTileStrips ..
void Blocked::UpdateTiles(int rowTile, int stripTile, int s0, int s1, int a, int b) {
  const int steps = s1 - s0;
  const std::size_t k = static_cast<std::size_t>(steps);
  const int columns = kernels_.stripColumns;
  const int strips = (b - a + columns - 1) / columns;
  const int firstGroup = rowTile * (kTileRows / lu::kGroupRows);
  const int lastGroup = std::min(firstGroup + kTileRows / lu::kGroupRows,
                                 (n_ - s1 + lu::kGroupRows - 1) / lu::kGroupRows);
  const int firstStrip = stripTile * kTileStrips;
  const int lastStrip = std::min(firstStrip + kTileStrips, strips);
  double edge[2 * lu::kGroupRows * lu::kMaxStripColumns];
  for (int q = firstStrip; q < lastStrip; ++q) {
    const double* strip = w_.strips.data() + static_cast<std::size_t>(q) * k * lu::StripSlot(columns);
    const int ja = a + q * columns;
    const int width = std::min(b - ja, columns);
    for (int g = firstGroup; g < lastGroup; ++g) {
      const double* group = w_.groups.data() + static_cast<std::size_t>(g) * 4 * k;
      const unsigned char* skip = w_.groupSkipped[static_cast<std::size_t>(g)] != 0
                                      ? w_.groupSkips.data() + static_cast<std::size_t>(g) * k
                                      : nullptr;
      const int i = s1 + lu::kGroupRows * g;
      const int rows = std::min(lu::kGroupRows, n_ - i);
      if (rows == lu::kGroupRows && width == columns) {
        kernels_.updateTile(At(i, ja), stride_, group, skip, strip, steps);
        continue;
      }
      // A tile that overhangs the matrix: on a copy padded with zeros.
      const std::ptrdiff_t ld = 2 * columns;
      std::fill(edge, edge + 2 * lu::kGroupRows * columns, 0.0);
      for (int r = 0; r < rows; ++r) std::copy(At(i + r, ja), At(i + r, ja) + 2 * width, edge + r * ld);
      kernels_.updateTile(edge, ld, group, skip, strip, steps);
      for (int r = 0; r < rows; ++r) std::copy(edge + r * ld, edge + r * ld + 2 * width, At(i + r, ja));
    }
  }
}

const Real kSingular = 1e31;

}  // namespace

namespace {

// R is Real: a template, so that the compact build compiles only its branch.
template <class R>
Real Factor(const MatrixView& a, int n, int* pivot, ProgressLine& progress, const FactorSettings& settings) {
  if constexpr (!std::is_same_v<R, double>) {
    (void)settings;
    return FactorMatrixAsWritten(a, n, pivot, progress);
  } else {
    if (n < 1) return kSingular;
    pivot[n] = 1;
    if (n == 1) return ComplexMagnitude(a(1, 1)) == Real(0) ? kSingular : Real(1);
    progress.Start(" Elimination on Row = ");
    R* base = &a(1, 1).re;
    FactorWorkspace local;
    FactorWorkspace& workspace = settings.workspace != nullptr ? *settings.workspace : local;
    Blocked blocked(base, 2 * a.stride, n, progress, settings, workspace.space());
    const int failed = blocked.Factor();
    const int recorded = failed >= 0 ? failed + 1 : n - 1;
    for (int k = 0; k < recorded; ++k) pivot[k + 1] = blocked.Pivot(k) + 1;
    return failed >= 0 ? kSingular : Real(1);
  }
}

template <class R>
void Substitute(const MatrixView& a, int n, const int* pivot, const Complex* b, Complex* x, ProgressLine& progress,
                const lu::FactorKernels* kernels, FactorWorkspace* workspace) {
  if constexpr (!std::is_same_v<R, double>) {
    (void)kernels;
    (void)workspace;
    SubstituteAsWritten(a, n, pivot, b, x, progress);
  } else {
    using elimination::Divide;
    if (n < 1) return;
    const lu::FactorKernels& set = kernels != nullptr ? *kernels : lu::ChosenFactorKernels();
    const std::ptrdiff_t stride = 2 * a.stride;
    const R* base = &a(1, 1).re;
    auto at = [&](int i, int j) { return base + i * stride + 2 * j; };  // from 0
    // x in separate real and imaginary parts, from 0.
    FactorWorkspace local;
    FactorWorkspace::Space& space = workspace != nullptr ? workspace->space() : local.space();
    std::vector<double>& re = space.re;
    std::vector<double>& im = space.im;
    if (re.size() < static_cast<std::size_t>(n)) {
      re.resize(static_cast<std::size_t>(n));
      im.resize(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
      re[static_cast<std::size_t>(i)] = ToDouble(b[i + 1].re);
      im[static_cast<std::size_t>(i)] = ToDouble(b[i + 1].im);
    }
    double* xr = re.data();
    double* xi = im.data();
    if (n > 1) {
      progress.Start(" Forward Substitution on Element = ");
      for (int k = 0; k < n - 1; ++k) {
        progress.Number(36, k + 2, 4);
        const int m = pivot[k + 1] - 1;
        const double tRe = xr[m];
        const double tIm = xi[m];
        if (m != k) {
          xr[m] = xr[k];
          xi[m] = xi[k];
          xr[k] = tRe;
          xi[k] = tIm;
        }
        set.addColumn(xr + k + 1, xi + k + 1, at(k + 1, k), stride, n - k - 1, tRe, tIm);
      }
      progress.Start(" Backward Substitution on Element = ");
      for (int kb = 1; kb < n; ++kb) {
        progress.Number(37, kb, 4);
        const int k = n - kb;
        const double* d = at(k, k);
        Divide(xr[k], xi[k], d[0], d[1], RootOf, xr[k], xi[k]);
        set.subtractColumn(xr, xi, at(0, k), stride, k, xr[k], xi[k]);
      }
    }
    Divide(xr[0], xi[0], at(0, 0)[0], at(0, 0)[1], RootOf, xr[0], xi[0]);
    for (int i = 0; i < n; ++i) x[i + 1] = {R(xr[i]), R(xi[i])};
  }
}

}  // namespace

Real FactorBlocked(const MatrixView& a, int n, int* pivot, ProgressLine& progress, const FactorSettings& settings) {
  return Factor<Real>(a, n, pivot, progress, settings);
}

void SubstituteBlocked(const MatrixView& a, int n, const int* pivot, const Complex* b, Complex* x,
                       ProgressLine& progress, const lu::FactorKernels* kernels, FactorWorkspace* workspace) {
  Substitute<Real>(a, n, pivot, b, x, progress, kernels, workspace);
}

}  // namespace kov
