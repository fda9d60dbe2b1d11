// Complex Gaussian elimination with partial pivoting, and the substitution
// through its factors. Complex operations are written out as this program
// spells them: magnitudes as sqrt(im^2 + re^2), a quotient through the
// product of two such magnitudes.

#include "solver/solver.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "platform/complex.h"
#include "solver/row_update.h"

namespace kov {
namespace {

const Real kSingular = 1e31;

Real SquaredSum(const Complex& c) { return c.im * c.im + c.re * c.re; }

// The quotient t / a, with d = |a| x |a|.
Complex Divide(const Complex& t, const Complex& a) {
  const Real m = ComplexMagnitude(a);
  const Real d = m * m;
  return {(t.im * a.im + t.re * a.re) / d, (t.im * a.re - t.re * a.im) / d};
}

// The pivot search of step k over the candidates' squared sums: only a
// strictly larger magnitude replaces the candidate. The square root is
// monotone, so a row whose squared sum is not larger cannot win and its root
// is not needed.
template <class SquaredSumOf>
int PivotRow(int k, int n, SquaredSumOf squaredSum) {
  int l = k;
  Real bestSum = squaredSum(k);
  Real best = -1;  // the candidate's magnitude, taken when first needed
  for (int i = k + 1; i <= n; ++i) {
    const Real sum = squaredSum(i);
    if (!(sum > bestSum)) continue;
    if (best < Real(0)) best = Sqrt(bestSum);
    const Real magnitude = Sqrt(sum);
    if (magnitude > best) {
      l = i;
      bestSum = sum;
      best = magnitude;
    }
  }
  return l;
}

// The multiplier t = -A[i][k] / A[k][k] with d = |A[k][k]|^2, as written.
Complex Multiplier(const Complex& aik, const Complex& akk, Real d) {
  Complex t;
  t.re = -(aik.re * akk.re + aik.im * akk.im) / d;
  t.im = (aik.re * akk.im - aik.im * akk.re) / d;
  return t;
}

// The elimination of the double build on a copy of the rows with their
// real and imaginary parts in separate arrays, so that the update of a row
// streams through the vector unit (rows::Update; two rows per pass over the
// pivot row). Every element gets the operations of FactorMatrixAsWritten in
// the same order, so the factors are the same to the last bit. The rows
// return to the matrix on every way out, a singular stop included.
class SplitRows {
 public:
  SplitRows(ImpedanceMatrix& a, int n, std::vector<double>& workspace)
      : a_(a), n_(n), width_(static_cast<std::size_t>(n)) {
    workspace.resize(2 * width_ * width_);
    data_ = workspace.data();
    for (int i = 1; i <= n; ++i) {
      const Complex* row = a.Row(i);
      double* re = Re(i);
      double* im = Im(i);
      for (int j = 1; j <= n; ++j) {
        re[j - 1] = ToDouble(row[j].re);
        im[j - 1] = ToDouble(row[j].im);
      }
    }
  }
  ~SplitRows() {
    for (int i = 1; i <= n_; ++i) {
      Complex* row = a_.Row(i);
      const double* re = Re(i);
      const double* im = Im(i);
      for (int j = 1; j <= n_; ++j) row[j] = {Real(re[j - 1]), Real(im[j - 1])};
    }
  }
  SplitRows(const SplitRows&) = delete;
  SplitRows& operator=(const SplitRows&) = delete;

  // Row i's parts; column j at [j - 1].
  double* Re(int i) { return data_ + static_cast<std::size_t>(i - 1) * 2 * width_; }
  double* Im(int i) { return Re(i) + width_; }
  Complex At(int i, int j) { return {Real(Re(i)[j - 1]), Real(Im(i)[j - 1])}; }
  void Set(int i, int j, const Complex& c) {
    Re(i)[j - 1] = ToDouble(c.re);
    Im(i)[j - 1] = ToDouble(c.im);
  }

 private:
  ImpedanceMatrix& a_;
  const int n_;
  const std::size_t width_;
  double* data_;
};

// n >= 2. Only the double build calls it.
[[maybe_unused]] Real FactorSplit(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress,
                                  FactorWorkspace& workspace) {
  pivot[n] = 1;
  progress.Start(" Elimination on Row = ");
  SplitRows rows(a, n, workspace.splitRows);
  std::vector<int> updated;
  updated.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k < n; ++k) {
    progress.Number(23, k, 4);
    const int l = PivotRow(k, n, [&](int i) { return SquaredSum(rows.At(i, k)); });
    pivot[k] = l;
    if (l != k) {
      for (int j = k; j <= n; ++j) {
        std::swap(rows.Re(l)[j - 1], rows.Re(k)[j - 1]);
        std::swap(rows.Im(l)[j - 1], rows.Im(k)[j - 1]);
      }
    }
    const Complex akk = rows.At(k, k);
    const Real m = ComplexMagnitude(akk);
    if (m == Real(0)) return kSingular;
    const Real d = m * m;
    if (d == Real(0)) return kSingular;
    updated.clear();
    for (int i = k + 1; i <= n; ++i) {
      const Complex t = Multiplier(rows.At(i, k), akk, d);
      rows.Set(i, k, t);
      // |t| > 0 exactly when its squared sum is; a zero multiplier leaves the row.
      if (SquaredSum(t) > Real(0)) updated.push_back(i);
    }
    // Columns k + 1 .. n, at [k, n).
    const double* xr = rows.Re(k);
    const double* xi = rows.Im(k);
    const std::size_t from = static_cast<std::size_t>(k);
    const std::size_t to = static_cast<std::size_t>(n);
    std::size_t u = 0;
    for (; u + 2 <= updated.size(); u += 2) {
      const int i1 = updated[u];
      const int i2 = updated[u + 1];
      rows::Update2(rows.Re(i1), rows.Im(i1), {rows.Re(i1)[k - 1], rows.Im(i1)[k - 1]}, rows.Re(i2), rows.Im(i2),
                    {rows.Re(i2)[k - 1], rows.Im(i2)[k - 1]}, xr, xi, from, to);
    }
    if (u < updated.size()) {
      const int i = updated[u];
      rows::Update(rows.Re(i), rows.Im(i), {rows.Re(i)[k - 1], rows.Im(i)[k - 1]}, xr, xi, from, to);
    }
  }
  return 1;
}

}  // namespace

Real FactorMatrix(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress,
                  [[maybe_unused]] FactorWorkspace& workspace) {
  // The rows stream through the vector unit in the double build; one
  // row has nothing to eliminate.
  if constexpr (std::is_same_v<Real, double>) {
    if (n >= 2) return FactorSplit(a, n, pivot, progress, workspace);
  }
  return FactorMatrixAsWritten(a, n, pivot, progress);
}

Real FactorMatrixAsWritten(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress) {
  if (n < 1) return kSingular;
  pivot[n] = 1;
  if (n == 1) return ComplexMagnitude(a(1, 1)) == Real(0) ? kSingular : Real(1);
  progress.Start(" Elimination on Row = ");
  for (int k = 1; k < n; ++k) {
    progress.Number(23, k, 4);
    const int l = PivotRow(k, n, [&](int i) { return SquaredSum(a(i, k)); });
    pivot[k] = l;
    if (l != k) {
      Complex* rl = a.Row(l);
      Complex* rk = a.Row(k);
      for (int j = k; j <= n; ++j) {
        const Complex t = rl[j];
        rl[j] = rk[j];
        rk[j] = t;
      }
    }
    const Complex* rk = a.Row(k);
    const Complex akk = rk[k];
    const Real m = ComplexMagnitude(akk);
    if (m == Real(0)) return kSingular;
    const Real d = m * m;
    if (d == Real(0)) return kSingular;
    for (int i = k + 1; i <= n; ++i) {
      Complex* ri = a.Row(i);
      const Complex t = Multiplier(ri[k], akk, d);
      ri[k] = t;
      // |t| > 0 exactly when its squared sum is; a zero multiplier leaves the row.
      if (!(SquaredSum(t) > Real(0))) continue;
      for (int j = k + 1; j <= n; ++j) {
        const Complex x = rk[j];
        ri[j].re = ri[j].re + (t.re * x.re - t.im * x.im);
        ri[j].im = ri[j].im + (t.im * x.re + t.re * x.im);
      }
    }
  }
  return 1;
}

void FactorMatrix(ProblemState& s, ProgressLine& progress, FactorWorkspace& workspace) {
  s.matrixFactored = true;
  MarkCurrentsStale(s);
  s.factorStatus = FactorMatrix(s.matrixRow, s.pulseCount, s.pivot, progress, workspace);
}

bool HasZeroDiagonal(const ImpedanceMatrix& a, int n) {
  for (int k = 1; k <= n; ++k) {
    const Real m = ComplexMagnitude(a(k, k));
    if (m * m == Real(0)) return true;
  }
  return false;
}

void Substitute(const ImpedanceMatrix& a, int n, const PivotArray& pivot, const ComplexArray& b, ComplexArray& x,
                ProgressLine& progress) {
  for (int i = 1; i <= n; ++i) x[i] = b[i];
  if (n > 1) {
    progress.Start(" Forward Substitution on Element = ");
    for (int k = 1; k < n; ++k) {
      progress.Number(36, k + 1, 4);
      const int m = pivot[k];
      const Complex t = x[m];
      if (m != k) {
        x[m] = x[k];
        x[k] = t;
      }
      for (int i = k + 1; i <= n; ++i) {
        const Complex& f = a(i, k);  // the negated multiplier
        x[i].re = x[i].re + (f.re * t.re - f.im * t.im);
        x[i].im = x[i].im + (f.im * t.re + f.re * t.im);
      }
    }
    progress.Start(" Backward Substitution on Element = ");
    for (int kb = 1; kb < n; ++kb) {
      progress.Number(37, kb, 4);
      const int k = n + 1 - kb;
      x[k] = Divide(x[k], a(k, k));
      const Complex xk = x[k];
      for (int i = 1; i < k; ++i) {
        const Complex& u = a(i, k);
        x[i].re = x[i].re - (u.re * xk.re - u.im * xk.im);
        x[i].im = x[i].im - (u.im * xk.re + u.re * xk.im);
      }
    }
  }
  x[1] = Divide(x[1], a(1, 1));
}

bool SolveCurrents(ProblemState& s, ProgressLine& progress) {
  if (s.currentsSolved) return true;
  const int n = s.pulseCount;
  // A singular or unfactored matrix is never divided by.
  if (n < 1 || !s.matrixFactored || FactorisationFailed(s) || HasZeroDiagonal(s.matrixRow, n)) return false;
  Substitute(s.matrixRow, n, s.pivot, s.excitation, s.current, progress);
  progress.EndLine();
  // Back from matrix units to amperes: x := -j x / impedanceScale.
  for (int i = 1; i <= n; ++i) {
    const Real t = s.current[i].re;
    s.current[i].re = s.current[i].im / s.impedanceScale;
    s.current[i].im = -t / s.impedanceScale;
  }
  s.currentsSolved = true;
  return true;
}

bool FactorisationFailed(const ProblemState& s) { return s.factorStatus == kSingular; }

}  // namespace kov
