#pragma once
// The vector kernels of the blocked factorisation and of the substitution, on
// complex numbers stored as interleaved (re, im) doubles. There are two sets,
// AVX2 (four doubles a vector) and SSE2 (two); the processor's widest is
// chosen once at run time. Every lane performs, for its element, exactly the
// operations of the written elimination in the same order,
//   re := re + (t.re x.re - t.im x.im),  im := im + (t.im x.re + t.re x.im),
// each product and sum rounded on its own, never fused: the files are built
// with -ffp-contract=off and -mno-fma, and the AVX2 file adds -mavx2 alone.
// So both sets, and the scalar remainders, give the same bits.
//
// Packed forms, produced and read by the kernels of one set only:
// - a strip of pivot rows: kStripSlot(columns) doubles per pivot row, the real
//   parts of the strip's `columns` entries, then the imaginary parts, in the
//   set's own lane order;
// - a pair of multiplier rows ("group"): per step the real parts of the two
//   rows' multipliers, then their imaginary parts: t0.re t1.re t0.im t1.im;
//   with, when some multiplier of the pair is skipped, one byte per step whose
//   bit r says that row r of the pair takes no update at that step.

#include <cstddef>
#include <cstdint>

namespace kov::lu {

inline constexpr int kGroupRows = 2;
// The widest strip of any set.
inline constexpr int kMaxStripColumns = 8;

struct FactorKernels {
  const char* name;
  // Complex columns of a strip and of a tile.
  int stripColumns;

  // One pivot row of a strip: `row` (stripColumns interleaved complex
  // entries) receives, for k = 0 .. count-1 in order, t[k] x (pivot row k of
  // `strip`) unless skip[k]; the result goes back to `row` and into slot
  // `count` of `strip`. t holds count (re, im) pairs.
  void (*solveRow)(double* row, const double* t, const unsigned char* skip, double* strip, int count);

  // A tile of kGroupRows rows (row r at c + r * ldc doubles) x stripColumns
  // columns receives, for k = 0 .. count-1 in order, the update of the
  // group's multipliers of step k times pivot row k of `strip`. skip is null
  // when no multiplier of the group is skipped.
  void (*updateTile)(double* c, std::ptrdiff_t ldc, const double* group, const unsigned char* skip, const double* strip,
                     int count);

  // The plain elimination of a narrow panel ("leaf"), on its columns held
  // apart, each as an array of real and an array of imaginary parts, a row
  // an index:
  // sums[i] := im[i]^2 + re[i]^2;
  void (*squaredSums)(const double* re, const double* im, double* sums, int count);
  // (re, im)[i] := the multiplier -(re, im)[i] / p with d = |p| x |p|, and
  // keep[i] all ones when row i takes the updates of the step (its
  // multiplier's squared sum is above 0), else 0;
  void (*multipliers)(double* re, double* im, std::uint64_t* keep, int count, double pRe, double pIm, double d);
  // (re, im)[i] := (re, im)[i] + t[i] x x where keep[i], with x the pivot
  // row's element of the column.
  void (*updateColumn)(double* re, double* im, const double* tRe, const double* tIm, const std::uint64_t* keep,
                       int count, double xRe, double xIm);

  // x[i] := x[i] + a_i x t for i = 0 .. count-1, a_i the complex number at
  // column + i * stride (doubles); x in separate real and imaginary arrays.
  void (*addColumn)(double* xRe, double* xIm, const double* column, std::ptrdiff_t stride, int count, double tRe,
                    double tIm);
  // x[i] := x[i] - a_i x t, the same way.
  void (*subtractColumn)(double* xRe, double* xIm, const double* column, std::ptrdiff_t stride, int count, double tRe,
                         double tIm);
};

// Doubles of one strip slot.
inline constexpr std::size_t StripSlot(int columns) { return 2 * static_cast<std::size_t>(columns); }

// The SSE2 set (every x86-64 processor; portable vector code elsewhere).
const FactorKernels& Sse2FactorKernels();
// The AVX2 set, or null when the processor or the build has none.
const FactorKernels* Avx2FactorKernels();
// The AVX2 file's table, or null when the build has none; for the choice
// above only, which first asks the processor.
const FactorKernels* Avx2TableOfBuild();
// The widest set this processor runs.
const FactorKernels& ChosenFactorKernels();

}  // namespace kov::lu
