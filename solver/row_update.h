#pragma once
// The inner loop of the elimination on rows kept as separate arrays of real
// and imaginary parts: row += t x pivot row over columns [from, to), for one
// row or two at a time (two rows read the pivot row once). Each element
// gets exactly the operations of the complex product and sum as written,
//   re := re + (t.re x.re - t.im x.im),  im := im + (t.im x.re + t.re x.im),
// whatever the vector width: the processor's widest among AVX2 and SSE2
// (chosen once at run time), never a fused multiply-add.

#include <cstddef>

namespace kov::rows {

struct Multiplier {
  double re, im;
};

// One row: (re, im) += t x (pivotRe, pivotIm) over [from, to).
void Update(double* re, double* im, Multiplier t, const double* pivotRe, const double* pivotIm, std::size_t from,
            std::size_t to);
// Two rows with their own multipliers over the same columns.
void Update2(double* re1, double* im1, Multiplier t1, double* re2, double* im2, Multiplier t2, const double* pivotRe,
             const double* pivotIm, std::size_t from, std::size_t to);

}  // namespace kov::rows
