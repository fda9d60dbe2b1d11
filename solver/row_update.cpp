// The vector forms of the elimination's row update. Every lane does what the
// scalar loop does for its element, in the same order; the columns left over
// at the end go through the scalar loop. A multiply and an add are never
// fused: the build passes -mno-fma, and the AVX2 function's target names
// avx2 alone.

#include "solver/row_update.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KOV_X86 1
#endif

namespace kov::rows {
namespace {

// With t = 2 + 1j and x = 3 + 4j, re grows by 2 x 3 - 1 x 4 = 2 and im by 1 x 3 + 2 x 4 = 11. The
// row must not overlap the pivot row: re[j] is stored before xr[j] is read again for im.
inline void Scalar(double* re, double* im, Multiplier t, const double* xr, const double* xi, std::size_t j) {
  re[j] = re[j] + (t.re * xr[j] - t.im * xi[j]);
  im[j] = im[j] + (t.im * xr[j] + t.re * xi[j]);
}

#if KOV_X86
// The attribute lets this one function use AVX2 in a build that does not assume it. It must be
// reached only through Chosen, since a processor without AVX2 cannot execute it.
__attribute__((target("avx2"))) void UpdateAvx2(double* re1, double* im1, Multiplier t1, double* re2, double* im2,
                                                Multiplier t2, bool two, const double* xr, const double* xi,
                                                std::size_t from, std::size_t to) {
  const __m256d r1 = _mm256_set1_pd(t1.re), i1 = _mm256_set1_pd(t1.im);
  const __m256d r2 = _mm256_set1_pd(t2.re), i2 = _mm256_set1_pd(t2.im);
  std::size_t j = from;
  // The test adds to j rather than subtracting from `to`, which is unsigned and would wrap for to
  // < 4. For columns 1 to 7 (to = 8) one block takes 1 to 4 and the scalar loop takes 5, 6 and 7.
  for (; j + 4 <= to; j += 4) {
    const __m256d a = _mm256_loadu_pd(xr + j);
    // Unaligned loads, because `from` can be any column.
    const __m256d b = _mm256_loadu_pd(xi + j);
    _mm256_storeu_pd(re1 + j, _mm256_add_pd(_mm256_loadu_pd(re1 + j),
                                            _mm256_sub_pd(_mm256_mul_pd(r1, a), _mm256_mul_pd(i1, b))));
    _mm256_storeu_pd(im1 + j, _mm256_add_pd(_mm256_loadu_pd(im1 + j),
                                            _mm256_add_pd(_mm256_mul_pd(i1, a), _mm256_mul_pd(r1, b))));
    // For a single row re2 and im2 are null, so nothing may touch them unless `two` is set.
    if (two) {
      _mm256_storeu_pd(re2 + j, _mm256_add_pd(_mm256_loadu_pd(re2 + j),
                                              _mm256_sub_pd(_mm256_mul_pd(r2, a), _mm256_mul_pd(i2, b))));
      _mm256_storeu_pd(im2 + j, _mm256_add_pd(_mm256_loadu_pd(im2 + j),
                                              _mm256_add_pd(_mm256_mul_pd(i2, a), _mm256_mul_pd(r2, b))));
    }
  }
  for (; j < to; ++j) {
    Scalar(re1, im1, t1, xr, xi, j);
    if (two) Scalar(re2, im2, t2, xr, xi, j);
  }
}

// The same steps two columns at a time. Since each lane rounds as the scalar loop does, the choice
// of kernel changes the speed and not the result.
void UpdateSse2(double* re1, double* im1, Multiplier t1, double* re2, double* im2, Multiplier t2, bool two,
                const double* xr, const double* xi, std::size_t from, std::size_t to) {
  const __m128d r1 = _mm_set1_pd(t1.re), i1 = _mm_set1_pd(t1.im);
  const __m128d r2 = _mm_set1_pd(t2.re), i2 = _mm_set1_pd(t2.im);
  std::size_t j = from;
  for (; j + 2 <= to; j += 2) {
    const __m128d a = _mm_loadu_pd(xr + j);
    const __m128d b = _mm_loadu_pd(xi + j);
    _mm_storeu_pd(re1 + j, _mm_add_pd(_mm_loadu_pd(re1 + j), _mm_sub_pd(_mm_mul_pd(r1, a), _mm_mul_pd(i1, b))));
    _mm_storeu_pd(im1 + j, _mm_add_pd(_mm_loadu_pd(im1 + j), _mm_add_pd(_mm_mul_pd(i1, a), _mm_mul_pd(r1, b))));
    if (two) {
      _mm_storeu_pd(re2 + j, _mm_add_pd(_mm_loadu_pd(re2 + j), _mm_sub_pd(_mm_mul_pd(r2, a), _mm_mul_pd(i2, b))));
      _mm_storeu_pd(im2 + j, _mm_add_pd(_mm_loadu_pd(im2 + j), _mm_add_pd(_mm_mul_pd(i2, a), _mm_mul_pd(r2, b))));
    }
  }
  for (; j < to; ++j) {
    Scalar(re1, im1, t1, xr, xi, j);
    if (two) Scalar(re2, im2, t2, xr, xi, j);
  }
}

using Kernel = void (*)(double*, double*, Multiplier, double*, double*, Multiplier, bool, const double*, const double*,
                        std::size_t, std::size_t);

Kernel Chosen() {
  // A function-local static is initialised once, even with several threads calling, so the
  // processor is queried on the first update only.
  static const Kernel kernel = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 ? UpdateAvx2 : UpdateSse2;
  }();
  return kernel;
}

#else
void UpdateScalar(double* re1, double* im1, Multiplier t1, double* re2, double* im2, Multiplier t2, bool two,
                  const double* xr, const double* xi, std::size_t from, std::size_t to) {
  for (std::size_t j = from; j < to; ++j) {
    Scalar(re1, im1, t1, xr, xi, j);
    if (two) Scalar(re2, im2, t2, xr, xi, j);
  }
}
#endif

}  // namespace

void Update(double* re, double* im, Multiplier t, const double* pivotRe, const double* pivotIm, std::size_t from,
            std::size_t to) {
#if KOV_X86
  // The second row is switched off by `false`; its null pointers and the repeated t only fill the
  // argument list.
  Chosen()(re, im, t, nullptr, nullptr, t, false, pivotRe, pivotIm, from, to);
#else
  UpdateScalar(re, im, t, nullptr, nullptr, t, false, pivotRe, pivotIm, from, to);
#endif
}

// Gives what two calls of Update would, provided that neither row overlaps the pivot row, which is
// loaded once per block and used for both.
void Update2(double* re1, double* im1, Multiplier t1, double* re2, double* im2, Multiplier t2, const double* pivotRe,
             const double* pivotIm, std::size_t from, std::size_t to) {
#if KOV_X86
  Chosen()(re1, im1, t1, re2, im2, t2, true, pivotRe, pivotIm, from, to);
#else
  UpdateScalar(re1, im1, t1, re2, im2, t2, true, pivotRe, pivotIm, from, to);
#endif
}

}  // namespace kov::rows
