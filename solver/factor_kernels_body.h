// The kernels of factor_kernels.h written once for any vector width. A file
// that includes this defines first, in namespace kov::lu::{anonymous}, a
// struct Lanes with
//   V             a vector of kWidth doubles (GCC vector extension),
//   Load, Store   unaligned loads and stores of V,
//   Broadcast(p)  the double at p in every lane, Splat(x) x in every lane,
//   Lo(a, b), Hi(a, b)  the even and the odd lanes of each pair of a and b
//                 (the unpack instructions: over a 128-bit half each),
//   Column(p, s, re, im)  the kWidth complex numbers at p, p + s, ... apart,
// and then includes this file, after <cstdint>. It includes nothing itself, so that a
// file built for a wider instruction set compiles no shared inline function
// in that form.
//
// Lane order: two vectors a, b of interleaved complex numbers split into
// re = Lo(a, b) and im = Hi(a, b); for four lanes the order of the columns is
// then 0 2 1 3 within each group of four. Pivot-row strips are packed in
// exactly that order, so no lane is ever moved between the load of a row and
// its store, and Lo(re, im), Hi(re, im) give the interleaved numbers back.

namespace kov::lu {
namespace {

#if defined(__clang__)
#define KOV_UNROLL _Pragma("unroll")
#else
#define KOV_UNROLL _Pragma("GCC unroll 8")
#endif

template <class L>
struct KernelSet {
  using V = typename L::V;
  static constexpr int kWidth = L::kWidth;
  static constexpr int kVectors = 2;                  // vectors of one part of a strip row
  static constexpr int kColumns = kWidth * kVectors;  // complex columns of a strip
  static constexpr int kSlot = 2 * kColumns;          // doubles of one strip slot

  // The kColumns interleaved numbers at p as real and imaginary vectors.
  static void LoadRow(const double* p, V (&re)[kVectors], V (&im)[kVectors]) {
    KOV_UNROLL
    for (int v = 0; v < kVectors; ++v) {
      const V a = L::Load(p + 2 * kWidth * v);
      const V b = L::Load(p + 2 * kWidth * v + kWidth);
      re[v] = L::Lo(a, b);
      im[v] = L::Hi(a, b);
    }
  }

  static void StoreRow(double* p, const V (&re)[kVectors], const V (&im)[kVectors]) {
    KOV_UNROLL
    for (int v = 0; v < kVectors; ++v) {
      L::Store(p + 2 * kWidth * v, L::Lo(re[v], im[v]));
      L::Store(p + 2 * kWidth * v + kWidth, L::Hi(re[v], im[v]));
    }
  }

  // re + (tr x xr - ti x xi) and im + (ti x xr + tr x xi): the written update.
  static void Update(V& re, V& im, const V& tr, const V& ti, const V& xr, const V& xi) {
    re = re + (tr * xr - ti * xi);
    im = im + (ti * xr + tr * xi);
  }

  static void SolveRow(double* row, const double* t, const unsigned char* skip, double* strip, int count) {
    V re[kVectors], im[kVectors];
    LoadRow(row, re, im);
    for (int k = 0; k < count; ++k) {
      if (skip[k] != 0) continue;
      const V tr = L::Broadcast(t + 2 * k);
      const V ti = L::Broadcast(t + 2 * k + 1);
      const double* u = strip + kSlot * k;
      KOV_UNROLL
      for (int v = 0; v < kVectors; ++v)
        Update(re[v], im[v], tr, ti, L::Load(u + kWidth * v), L::Load(u + kColumns + kWidth * v));
    }
    double* slot = strip + kSlot * count;
    KOV_UNROLL
    for (int v = 0; v < kVectors; ++v) {
      L::Store(slot + kWidth * v, re[v]);
      L::Store(slot + kColumns + kWidth * v, im[v]);
    }
    StoreRow(row, re, im);
  }

  // Two rows: the multipliers of step k are group[4k .. 4k+3] = t0.re t1.re
  // t0.im t1.im.
  static void UpdateTile(double* c, std::ptrdiff_t ldc, const double* group, const unsigned char* skip,
                         const double* strip, int count) {
    V re[2][kVectors], im[2][kVectors];
    LoadRow(c, re[0], im[0]);
    LoadRow(c + ldc, re[1], im[1]);
    if (skip == nullptr) {
      for (int k = 0; k < count; ++k) {
        const double* u = strip + kSlot * k;
        V xr[kVectors], xi[kVectors];
        KOV_UNROLL
        for (int v = 0; v < kVectors; ++v) {
          xr[v] = L::Load(u + kWidth * v);
          xi[v] = L::Load(u + kColumns + kWidth * v);
        }
        const double* g = group + 4 * k;
        KOV_UNROLL
        for (int r = 0; r < 2; ++r) {
          const V tr = L::Broadcast(g + r);
          const V ti = L::Broadcast(g + 2 + r);
          KOV_UNROLL
          for (int v = 0; v < kVectors; ++v) Update(re[r][v], im[r][v], tr, ti, xr[v], xi[v]);
        }
      }
    } else {
      for (int k = 0; k < count; ++k) {
        const unsigned m = skip[k];
        if (m == 3u) continue;
        const double* u = strip + kSlot * k;
        V xr[kVectors], xi[kVectors];
        KOV_UNROLL
        for (int v = 0; v < kVectors; ++v) {
          xr[v] = L::Load(u + kWidth * v);
          xi[v] = L::Load(u + kColumns + kWidth * v);
        }
        const double* g = group + 4 * k;
        KOV_UNROLL
        for (int r = 0; r < 2; ++r) {
          if ((m & (1u << r)) != 0) continue;
          const V tr = L::Broadcast(g + r);
          const V ti = L::Broadcast(g + 2 + r);
          KOV_UNROLL
          for (int v = 0; v < kVectors; ++v) Update(re[r][v], im[r][v], tr, ti, xr[v], xi[v]);
        }
      }
    }
    StoreRow(c, re[0], im[0]);
    StoreRow(c + ldc, re[1], im[1]);
  }

  static void SquaredSums(const double* re, const double* im, double* sums, int count) {
    int i = 0;
    for (; i + kWidth <= count; i += kWidth) {
      const V r = L::Load(re + i);
      const V m = L::Load(im + i);
      L::Store(sums + i, m * m + r * r);
    }
    for (; i < count; ++i) sums[i] = im[i] * im[i] + re[i] * re[i];
  }

  static void Multipliers(double* re, double* im, std::uint64_t* keep, int count, double pRe, double pIm, double d) {
    const V pr = L::Splat(pRe);
    const V pi = L::Splat(pIm);
    const V dd = L::Splat(d);
    const V zero = L::Splat(0.0);
    int i = 0;
    for (; i + kWidth <= count; i += kWidth) {
      const V ar = L::Load(re + i);
      const V ai = L::Load(im + i);
      const V tr = -(ar * pr + ai * pi) / dd;
      const V ti = (ar * pi - ai * pr) / dd;
      L::Store(re + i, tr);
      L::Store(im + i, ti);
      const auto takes = ti * ti + tr * tr > zero;  // lanes of all ones or 0
      __builtin_memcpy(keep + i, &takes, sizeof takes);
    }
    for (; i < count; ++i) {
      const double ar = re[i];
      const double ai = im[i];
      const double tr = -(ar * pRe + ai * pIm) / d;
      const double ti = (ar * pIm - ai * pRe) / d;
      re[i] = tr;
      im[i] = ti;
      keep[i] = ti * ti + tr * tr > 0.0 ? ~std::uint64_t{0} : std::uint64_t{0};
    }
  }

  static void UpdateColumn(double* re, double* im, const double* tRe, const double* tIm, const std::uint64_t* keep,
                           int count, double xRe, double xIm) {
    using Bits = decltype(L::Splat(0.0) > L::Splat(0.0));
    const V xr = L::Splat(xRe);
    const V xi = L::Splat(xIm);
    int i = 0;
    for (; i + kWidth <= count; i += kWidth) {
      Bits k;
      __builtin_memcpy(&k, keep + i, sizeof k);
      const V tr = L::Load(tRe + i);
      const V ti = L::Load(tIm + i);
      const V r = L::Load(re + i);
      const V m = L::Load(im + i);
      const V newRe = r + (tr * xr - ti * xi);
      const V newIm = m + (ti * xr + tr * xi);
      // A row that takes no update keeps its bits.
      L::Store(re + i, (V)(((Bits)newRe & k) | ((Bits)r & ~k)));
      L::Store(im + i, (V)(((Bits)newIm & k) | ((Bits)m & ~k)));
    }
    for (; i < count; ++i) {
      if (keep[i] == 0) continue;
      re[i] = re[i] + (tRe[i] * xRe - tIm[i] * xIm);
      im[i] = im[i] + (tIm[i] * xRe + tRe[i] * xIm);
    }
  }

  static void AddColumn(double* xRe, double* xIm, const double* column, std::ptrdiff_t stride, int count, double tRe,
                        double tIm) {
    const V tr = L::Splat(tRe);
    const V ti = L::Splat(tIm);
    int i = 0;
    for (; i + kWidth <= count; i += kWidth) {
      V fr, fi;
      L::Column(column + i * stride, stride, fr, fi);
      L::Store(xRe + i, L::Load(xRe + i) + (fr * tr - fi * ti));
      L::Store(xIm + i, L::Load(xIm + i) + (fi * tr + fr * ti));
    }
    for (; i < count; ++i) {
      const double* f = column + i * stride;
      xRe[i] = xRe[i] + (f[0] * tRe - f[1] * tIm);
      xIm[i] = xIm[i] + (f[1] * tRe + f[0] * tIm);
    }
  }

  static void SubtractColumn(double* xRe, double* xIm, const double* column, std::ptrdiff_t stride, int count,
                             double tRe, double tIm) {
    const V tr = L::Splat(tRe);
    const V ti = L::Splat(tIm);
    int i = 0;
    for (; i + kWidth <= count; i += kWidth) {
      V ur, ui;
      L::Column(column + i * stride, stride, ur, ui);
      L::Store(xRe + i, L::Load(xRe + i) - (ur * tr - ui * ti));
      L::Store(xIm + i, L::Load(xIm + i) - (ui * tr + ur * ti));
    }
    for (; i < count; ++i) {
      const double* u = column + i * stride;
      xRe[i] = xRe[i] - (u[0] * tRe - u[1] * tIm);
      xIm[i] = xIm[i] - (u[1] * tRe + u[0] * tIm);
    }
  }

  static constexpr FactorKernels Table(const char* name) {
    return {name,         kColumns,      &SolveRow,  &UpdateTile,    &SquaredSums,
            &Multipliers, &UpdateColumn, &AddColumn, &SubtractColumn};
  }
};

#undef KOV_UNROLL

}  // namespace
}  // namespace kov::lu
