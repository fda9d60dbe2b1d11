// Complex Gaussian elimination with partial pivoting, and the substitution
// through its factors. Complex operations are written out as this program
// spells them: magnitudes as sqrt(im^2 + re^2), a quotient through the
// product of two such magnitudes. The program runs the blocked forms of
// blocked_factor.h, which give the bits of the plain forms here.

#include "solver/solver.h"

#include "platform/complex.h"
#include "solver/blocked_factor.h"
#include "solver/elimination_step.h"
#include "solver/ground_elements.h"

namespace kov {
namespace {

const Real kSingular = 1e31;

Real RootOf(Real x) { return Sqrt(x); }

Real SquaredSum(const Complex& c) { return elimination::SquaredSum(c.re, c.im); }

Complex Divide(const Complex& t, const Complex& a) {
  Complex q;
  elimination::Divide(t.re, t.im, a.re, a.im, RootOf, q.re, q.im);
  return q;
}

}  // namespace

Real FactorMatrix(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress, FactorWorkspace& workspace,
                  WorkCrew* crew) {
  FactorSettings settings;
  settings.workspace = &workspace;
  settings.crew = crew;
  return FactorBlocked(a.View(), n, &pivot[0], progress, settings);
}

Real FactorMatrixAsWritten(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress) {
  return FactorMatrixAsWritten(a.View(), n, &pivot[0], progress);
}

// Row k is eliminated from the rows below it one column at a time. For rows (1, 2) and (4, 4) the
// second row is the pivot, so pivot[1] = 2 and the rows change places; the multiplier is stored as
// -0.25 and the last element becomes 2 - 0.25 * 4 = 1.
Real FactorMatrixAsWritten(const MatrixView& a, int n, int* pivot, ProgressLine& progress) {
  if (n < 1) return kSingular;
  pivot[n] = 1;
  if (n == 1) return ComplexMagnitude(a(1, 1)) == Real(0) ? kSingular : Real(1);
  progress.Start(" Elimination on Row = ");
  for (int k = 1; k < n; ++k) {
    progress.Number(23, k, 4);
    const int l = elimination::PivotRow<Real>(
        k, n, [&](int i) { return SquaredSum(a(i, k)); }, RootOf);
    pivot[k] = l;
    if (l != k) {
      Complex* rl = a.Row(l);
      Complex* rk = a.Row(k);
      // The exchange starts at column k, so multipliers of earlier columns stay in the rows where
      // they were made. The substitution must therefore make each interchange just before it uses
      // column k, not all of them beforehand.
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
      Complex t;
      elimination::Multiplier(ri[k].re, ri[k].im, akk.re, akk.im, d, t.re, t.im);
      // Stored before the test below, because the substitution reads this element even for a row
      // whose update is skipped.
      ri[k] = t;
      if (!elimination::UpdatesRow(t.re, t.im)) continue;
      for (int j = k + 1; j <= n; ++j) {
        const Complex x = rk[j];
        ri[j].re = ri[j].re + (t.re * x.re - t.im * x.im);
        ri[j].im = ri[j].im + (t.im * x.re + t.re * x.im);
      }
    }
  }
  return 1;
}

// matrixFactored becomes true even when the elimination stops at a zero pivot, so a reader of the
// factors must also ask FactorisationFailed. A repeated solve then reports the singular matrix
// again without refilling it.
void FactorMatrix(ProblemState& s, ProgressLine& progress, FactorWorkspace& workspace, WorkCrew* crew) {
  s.matrixFactored = true;
  MarkCurrentsStale(s);
  s.factorStatus = FactorMatrix(s.matrixRow, s.pulseCount, s.pivot, progress, workspace, crew);
}

// The elimination loop ends at row n - 1 and does not test the last pivot, so a factorisation that
// returned 1 can still have a zero there. Squaring also catches a magnitude that underflows when
// squared.
bool HasZeroDiagonal(const ImpedanceMatrix& a, int n) {
  for (int k = 1; k <= n; ++k) {
    const Real m = ComplexMagnitude(a(k, k));
    if (m * m == Real(0)) return true;
  }
  return false;
}

void Substitute(const ImpedanceMatrix& a, int n, const PivotArray& pivot, const ComplexArray& b, ComplexArray& x,
                ProgressLine& progress) {
  SubstituteBlocked(a.View(), n, &pivot[0], &b[0], &x[0], progress);
}

// With the factors of (1, 2), (4, 4) and b = (5, 12), the interchange gives (12, 5), the forward
// pass 5 - 0.25 * 12 = 2, and the backward pass x[2] = 2 / 1 = 2, then x[1] = (12 - 4 * 2) / 4 =
// 1.
void SubstituteAsWritten(const MatrixView& a, int n, const int* pivot, const Complex* b, Complex* x,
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
      // k runs from n down to 2; each finished unknown is taken out of the rows above it at once.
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
  // Outside the block because a single equation needs this division too.
  x[1] = Divide(x[1], a(1, 1));
}

bool SolveCurrents(ProblemState& s, ProgressLine& progress) {
  if (s.currentsSolved) return true;
  const int n = s.pulseCount;
  // A singular or unfactored matrix is never divided by.
  if (n < 1 || !s.matrixFactored || FactorisationFailed(s) || HasZeroDiagonal(s.matrixRow, n)) return false;
  ComplexArray folded;
  Substitute(s.matrixRow, n, s.pivot, groundfill::FoldTiedExcitation(s, s.excitation, folded), s.current, progress);
  progress.EndLine();
  // Back from matrix units to amperes: x := -j x / impedanceScale.
  for (int i = 1; i <= n; ++i) {
    // The real part is kept because the next line overwrites it: with a scale of 2, 3 + 4j becomes
    // 2 - 1.5j.
    const Real t = s.current[i].re;
    s.current[i].re = s.current[i].im / s.impedanceScale;
    s.current[i].im = -t / s.impedanceScale;
  }
  // Set last, so that an overflow thrown on the way leaves the currents unsolved; once set, the
  // early return keeps them from being scaled twice.
  s.currentsSolved = true;
  return true;
}

bool FactorisationFailed(const ProblemState& s) { return s.factorStatus == kSingular; }

}  // namespace kov
