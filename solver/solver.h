#pragma once
// The steps of the moment-method solver: fill, factorisation, substitution.
// Only the progress line reaches the screen. SolveProblem (solve.h) runs them
// in order and says what happened.

#include <memory>

#include "model/problem_state.h"
#include "platform/matrix_view.h"
#include "platform/progress.h"
#include "platform/work_crew.h"
#include "solver/blocked_factor.h"
#include "solver/kernel.h"

namespace kov {

// The interchanges and a right-hand side or solution: tables like those of
// the problem state (made with the build's capacity).
using PivotArray = EntryTable<int>;
using ComplexArray = EntryTable<Complex>;

// The fill's scratch memory: the source intervals of every column and the
// table of integrals. Its owner keeps it from fill to fill (one for each
// thread that fills), so that a fill does not page in fresh memory for it (a
// fifth of a straight wire's fill); no fill reads what an earlier one left.
class FillWorkspace {
 public:
  FillWorkspace();
  ~FillWorkspace();
  FillWorkspace(FillWorkspace&&) noexcept;
  FillWorkspace& operator=(FillWorkspace&&) noexcept;
  struct Memory;  // the fill's own
  Memory& Parts() { return *memory_; }

 private:
  std::unique_ptr<Memory> memory_;
};

// The scratch memory of a whole solve, one for each thread that solves, and
// the threads it may share its fill and factorisation among (null: the
// calling thread alone; the results are the same to the last bit).
struct SolverWorkspace {
  FillWorkspace fill;
  FactorWorkspace factor;
  WorkCrew* crew = nullptr;
};

struct FillOptions {
  // Tests only: every element is computed directly, without the symmetric
  // and diagonal copies and without taking the equal halves of a self term
  // from each other.
  bool computeEveryElement = false;
  // Tests only: every kernel integral finds its points from the point
  // indices of its KernelContext instead of the points the fill prepares
  // once per row and column; the matrix must come out the same to the digit.
  bool throughKernelContexts = false;
  // Benchmarks: counts the kernel work of the fill (element by element, the
  // same numbers).
  KernelProbe* probe = nullptr;
  // The threads to share a large fill's rows among (null: the calling thread
  // alone); the matrix is the same to the last bit. They share the rows of a
  // fill of sharedFrom pulses or more (tests take smaller ones too).
  WorkCrew* crew = nullptr;
  int sharedFrom = 96;
  // Tests: told whether the rows were shared out (false also when a copy
  // that rows cannot foresee sent the fill back to row after row).
  bool* rowsShared = nullptr;
  // Tests: an element's displacements compared with its model's two lanes
  // at a time even where the processor has four.
  bool twoLanes = false;
};
// The impedance matrix of the present problem (pulseCount >= 1), loads
// included; returns 0. Nothing is done for a geometry without pulses. When a
// wire carrying a pulse has no positive radius the kernel has no finite value:
// the matrix is left cleared and the wire's number returned (see
// FirstWireWithoutRadius). SolveProblem in solve.h is the whole solve.
int FillImpedanceMatrix(ProblemState& s, ProgressLine& progress, FillWorkspace& workspace,
                        const FillOptions& options = {});

// The first wire that carries a pulse half and has no positive radius, or 0.
int FirstWireWithoutRadius(const ProblemState& s);

// Factors matrixRow in place; sets matrixFactored, marks the currents stale, and
// leaves factorStatus 1.0, or 1e+31 when an exactly zero pivot stopped it.
void FactorMatrix(ProblemState& s, ProgressLine& progress, FactorWorkspace& workspace, WorkCrew* crew = nullptr);
// The elimination itself on rows 1..n of `a`: U on and above the diagonal, the
// negated multipliers below it, the interchanges in `pivot` (pivot[n] = 1).
// Returns 1.0, or 1e+31 when a pivot of magnitude 0 stopped it (the matrix is
// then partly reduced and the later columns untouched). A pivot whose squared
// magnitude underflows to 0 counts as zero: it could not be divided by. It is
// the blocked factorisation of blocked_factor.h, on the crew's threads.
Real FactorMatrix(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress, FactorWorkspace& workspace,
                  WorkCrew* crew = nullptr);
// The same elimination with every step plainly as written, one complex
// element at a time: the twin whose factors the blocked factorisation must
// equal to the last bit. pivot[1..n] as above.
Real FactorMatrixAsWritten(const MatrixView& a, int n, int* pivot, ProgressLine& progress);
Real FactorMatrixAsWritten(ImpedanceMatrix& a, int n, PivotArray& pivot, ProgressLine& progress);

// The substitution and change of units (nothing when currentsSolved). Returns
// false, leaving currentsSolved false, when a zero diagonal element of the
// upper factor would be divided by.
bool SolveCurrents(ProblemState& s, ProgressLine& progress);
// The substitution proper: x := b, then the forward and backward passes
// through the factors of `a`, in matrix units. Every diagonal element of U
// must have a squared magnitude above 0 (HasZeroDiagonal tells). It is the
// vector substitution of blocked_factor.h.
void Substitute(const ImpedanceMatrix& a, int n, const PivotArray& pivot, const ComplexArray& b, ComplexArray& x,
                ProgressLine& progress);
// The same substitution plainly as written, one element at a time, on b[1..n]
// and x[1..n].
void SubstituteAsWritten(const MatrixView& a, int n, const int* pivot, const Complex* b, Complex* x,
                         ProgressLine& progress);
bool HasZeroDiagonal(const ImpedanceMatrix& a, int n);

// True when the last factorisation met an exactly zero pivot.
bool FactorisationFailed(const ProblemState& s);

}  // namespace kov
