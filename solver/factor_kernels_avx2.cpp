// The four-lane kernels, for processors with AVX2. This file alone is built
// with -mavx2 (and, like every file, -mno-fma: AVX2 does not bring fused
// multiply-adds, and none may appear). Nothing here runs before the processor
// has been asked for AVX2: the table is constant data, and the question is
// asked in the two-lane file, which is built for every processor.

#include "solver/factor_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kov::lu {
namespace {

struct Lanes {
  using V = double __attribute__((vector_size(32)));
  static constexpr int kWidth = 4;
  static V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(double* p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  static V Splat(double x) { return V{x, x, x, x}; }
  // A broadcast from memory, which the load unit does on its own.
  static V Broadcast(const double* p) { return (V)_mm256_broadcast_sd(p); }
  static V Lo(V a, V b) { return __builtin_shufflevector(a, b, 0, 4, 2, 6); }
  static V Hi(V a, V b) { return __builtin_shufflevector(a, b, 1, 5, 3, 7); }
  static void Column(const double* p, std::ptrdiff_t s, V& re, V& im) {
    re = V{p[0], p[s], p[2 * s], p[3 * s]};
    im = V{p[1], p[s + 1], p[2 * s + 1], p[3 * s + 1]};
  }
};

}  // namespace
}  // namespace kov::lu

#include "solver/factor_kernels_body.h"

namespace kov::lu {

namespace {
constexpr FactorKernels kAvx2Table = KernelSet<Lanes>::Table("avx2");
}  // namespace

const FactorKernels* Avx2TableOfBuild() { return &kAvx2Table; }

}  // namespace kov::lu

#else

namespace kov::lu {

const FactorKernels* Avx2TableOfBuild() { return nullptr; }

}  // namespace kov::lu

#endif
