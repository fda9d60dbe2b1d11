// The two-lane kernels: SSE2 on x86-64 (every such processor has it), the
// same vector code compiled for the processor's own two-lane unit elsewhere;
// and the choice of the widest set at run time.

#include "solver/factor_kernels.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace kov::lu {
namespace {

struct Lanes {
  using V = double __attribute__((vector_size(16)));
  static constexpr int kWidth = 2;
  static V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(double* p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  static V Splat(double x) { return V{x, x}; }
  static V Broadcast(const double* p) { return Splat(*p); }
  static V Lo(V a, V b) { return __builtin_shufflevector(a, b, 0, 2); }
  static V Hi(V a, V b) { return __builtin_shufflevector(a, b, 1, 3); }
  static void Column(const double* p, std::ptrdiff_t s, V& re, V& im) {
    re = V{p[0], p[s]};
    im = V{p[1], p[s + 1]};
  }
};

}  // namespace
}  // namespace kov::lu

#include "solver/factor_kernels_body.h"

namespace kov::lu {

const FactorKernels& Sse2FactorKernels() {
  static constexpr FactorKernels kTable = KernelSet<Lanes>::Table("sse2");
  return kTable;
}

const FactorKernels* Avx2FactorKernels() {
#if defined(__x86_64__) || defined(__i386__)
  // AVX2 in the processor (leaf 7, EBX bit 5) and its 256-bit registers
  // kept by the system (leaf 1: OSXSAVE and AVX; XCR0: the SSE and AVX
  // state), the test the compiler's own __builtin_cpu_supports makes; asked
  // here at the first factorisation, as that one's table is filled by a
  // constructor that asks the processor at every start.
  static const bool supported = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    const bool osxsave = (c & bit_OSXSAVE) != 0, avx = (c & bit_AVX) != 0;
    if (!osxsave || !avx) return false;
    unsigned xcrLow = 0, xcrHigh = 0;
    __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
    if ((xcrLow & 6) != 6) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_AVX2) != 0;
  }();
  return supported ? Avx2TableOfBuild() : nullptr;
#else
  return nullptr;
#endif
}

const FactorKernels& ChosenFactorKernels() {
  static const FactorKernels& chosen = [&]() -> const FactorKernels& {
    const FactorKernels* wide = Avx2FactorKernels();
    return wide != nullptr ? *wide : Sse2FactorKernels();
  }();
  return chosen;
}

}  // namespace kov::lu
