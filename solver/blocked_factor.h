#pragma once
// The factorisation and the substitution for matrices of every size: a
// right-looking blocked elimination with partial pivoting, cache-blocked in
// its panels and its trailing update, spread over the threads of a work crew
// by tiles, on the vector kernels of factor_kernels.h; and the substitution
// through its factors with the vector kernels.
//
// Both give exactly the bits of FactorMatrixAsWritten and SubstituteAsWritten
// (solver.h): the same pivots, the same status, and every element of the
// factors and of the solution the same to the last bit, at every thread count,
// panel size and kernel set. blocked_factor.cpp gives the reasoning.
//
// The compact build's real type has no vector form: there both eliminate as
// written, element by element.

#include <memory>

#include "platform/matrix_view.h"
#include "platform/progress.h"
#include "platform/real.h"
#include "platform/work_crew.h"
#include "solver/factor_kernels.h"

namespace kov {

// The factorisation's scratch memory (packed multipliers and pivot rows, a
// leaf's columns) and the substitution's, in the double build; the compact
// build uses none. Kept by its owner from factorisation to factorisation (one
// for each thread that factors), so that a run of many problems does not
// allocate and clear it anew each time. It serves one call at a time.
class FactorWorkspace {
 public:
  FactorWorkspace();
  ~FactorWorkspace();
  FactorWorkspace(FactorWorkspace&&) noexcept;
  FactorWorkspace& operator=(FactorWorkspace&&) noexcept;
  struct Space;
  Space& space() { return *space_; }

 private:
  std::unique_ptr<Space> space_;
};

struct FactorSettings {
  // The threads of the trailing updates; null: the calling thread alone.
  WorkCrew* crew = nullptr;
  // Columns of a panel and columns the plain elimination takes at once
  // within a panel; 0 takes the defaults (64, or 32 below 400 pulses, and
  // 8). The panel is made a
  // multiple of the leaf. Tests choose small ones to meet every edge.
  int panel = 0;
  int leaf = 0;
  // The kernel set; null: the processor's widest.
  const lu::FactorKernels* kernels = nullptr;
  // Scratch space to use; null: the call's own.
  FactorWorkspace* workspace = nullptr;
};

// Rows and columns 1..n of `a`: U on and above the diagonal, the negated
// multipliers below it where each was computed, the interchanges in
// pivot[1..n] (pivot[n] = 1; entries beyond a singular step untouched).
// Returns 1.0, or 1e+31 when a pivot of magnitude 0 (or of a squared
// magnitude that underflows to 0) stopped it; the matrix is then reduced as
// far as the elimination got.
Real FactorBlocked(const MatrixView& a, int n, int* pivot, ProgressLine& progress, const FactorSettings& settings = {});

// x[1..n] := b[1..n], then the forward and backward substitution through the
// factors of FactorBlocked, in matrix units. Every diagonal element of U must
// have a squared magnitude above 0. b and x may not overlap.
void SubstituteBlocked(const MatrixView& a, int n, const int* pivot, const Complex* b, Complex* x,
                       ProgressLine& progress, const lu::FactorKernels* kernels = nullptr,
                       FactorWorkspace* workspace = nullptr);

}  // namespace kov
