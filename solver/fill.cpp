// The impedance matrix fill: every element (I, J) is the vector-potential
// and the scalar-potential term of column pulse J seen from row pulse I, once
// for the structure and, over ground, once for its mirror image; then the
// loads on the diagonal. Units: an impedance Z in ohms stands in the matrix as
// -j Z / impedanceScale.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/complex.h"
#include "platform/work_crew.h"
#include "solver/factor_kernels.h"
#include "solver/ground_elements.h"
#include "solver/kernel_core.h"
#include "solver/solver.h"

namespace kov {
namespace {

using kernel::SourceInterval;

bool IsZero(const Complex& c) { return c.im * c.im + c.re * c.re == Real(0); }

// The three observation points of a row pulse: its centre, and half a
// segment before and after it.
enum Side { kCentre, kMinusSide, kPlusSide };
inline constexpr int kSides = 3;

// Row pulse I: what every element of row I shares.
struct RowPulse {
  int pulse;
  bool interior;         // both codes name its own wire
  int wireProduct;       // the product of its two wires, for the copy rule
  Real radius[kSides];   // the observation radius at each point, by Side (see surfaceRadiiAtJoints)
  Real lx, ly, lz;       // the pulse vector: twice the sum of its half-segment vectors
  Point3 point[kSides];  // the observation points, by Side
  Real index[kSides];    // their point indices
};

// Over a real ground a ground pulse is tested along its real half only (the
// one whose code is positive): its vector is that half's, and the scalar
// potential is taken from its centre on the ground to the real half's end.
RowPulse RowPulseOf(const ProblemState& s, int i, const kernel::Constants& k) {
  const int cm = s.pulseWireMinus[i];
  const int cp = s.pulseWirePlus[i];
  const int wm = WireOfCode(cm);
  const int wp = WireOfCode(cp);
  RowPulse r;
  r.pulse = i;
  r.interior = cm == cp;
  r.wireProduct = wm * wp;
  const Real mean = (s.wireRadius[wm] + s.wireRadius[wp]) / k.two;
  r.radius[kCentre] = r.radius[kMinusSide] = r.radius[kPlusSide] = mean;
  if (s.surfaceRadiiAtJoints) {
    r.radius[kMinusSide] = s.wireRadius[wm];
    r.radius[kPlusSide] = s.wireRadius[wp];
  }
  const int centre = CentrePoint(s, i);
  const Real sm = Real(SignOf(Real(cm)));
  const Real sp = Real(SignOf(Real(cp)));
  const bool ground = cm == -cp;
  const Real zm = ground ? k.one : sm;
  const Real zp = ground ? k.one : sp;
  r.lx = sm * s.wireSegmentLength[wm] * s.wireCosX[wm] + sp * s.wireSegmentLength[wp] * s.wireCosX[wp];
  r.ly = sm * s.wireSegmentLength[wm] * s.wireCosY[wm] + sp * s.wireSegmentLength[wp] * s.wireCosY[wp];
  r.lz = zm * s.wireSegmentLength[wm] * s.wireCosZ[wm] + zp * s.wireSegmentLength[wp] * s.wireCosZ[wp];
  const Point3 before = GeometryPoint(s, centre - 1);
  const Point3 at = GeometryPoint(s, centre);
  const Point3 after = GeometryPoint(s, centre + 1);
  r.point[kCentre] = at;
  r.point[kPlusSide] = kernel::Midpoint(after, at, k);
  r.point[kMinusSide] = kernel::Midpoint(at, before, k);
  r.index[kCentre] = Real(centre);
  r.index[kMinusSide] = r.index[kCentre] - k.half;
  r.index[kPlusSide] = r.index[kCentre] + k.half;
  if (ground && RealGround(s)) {
    const bool plusReal = cp > 0;
    const int w = plusReal ? wp : wm;
    r.lx = s.wireSegmentLength[w] * s.wireCosX[w];
    r.ly = s.wireSegmentLength[w] * s.wireCosY[w];
    r.lz = s.wireSegmentLength[w] * s.wireCosZ[w];
    const Side image = plusReal ? kMinusSide : kPlusSide;
    r.point[image] = at;
    r.index[image] = r.index[kCentre];
  }
  return r;
}

// Column pulse J: its codes, wires and their signs, its centre's point
// index, and the direction cosines and segment lengths of its two wires.
struct ColumnPulse {
  int pulse;
  int c1, c2, w1, w2;
  Real s1, s2, centre;
  bool ground;
  Real x1, y1, z1, x2, y2, z2;  // wireCosX, Y, Z of w1 and w2
  Real d1, d2;                  // wireSegmentLength of w1 and w2
};

ColumnPulse ColumnPulseOf(const ProblemState& s, int j) {
  ColumnPulse c;
  c.pulse = j;
  c.c1 = s.pulseWireMinus[j];
  c.c2 = s.pulseWirePlus[j];
  c.w1 = WireOfCode(c.c1);
  c.w2 = WireOfCode(c.c2);
  c.centre = Real(CentrePoint(s, j));
  c.s1 = Real(SignOf(Real(c.c1)));
  c.s2 = Real(SignOf(Real(c.c2)));
  c.ground = c.c1 == -c.c2;
  c.x1 = s.wireCosX[c.w1];
  c.y1 = s.wireCosY[c.w1];
  c.z1 = s.wireCosZ[c.w1];
  c.x2 = s.wireCosX[c.w2];
  c.y2 = s.wireCosY[c.w2];
  c.z2 = s.wireCosZ[c.w2];
  c.d1 = s.wireSegmentLength[c.w1];
  c.d2 = s.wireSegmentLength[c.w2];
  return c;
}

// The four source intervals of a column pulse on one pass: its two half
// segments (vector potential) and its two whole segments (scalar potential).
enum Kind { kHalfPlus, kHalfMinus, kSegmentPlus, kSegmentMinus };
inline constexpr int kKinds = 4;
struct ColumnIntervals {
  SourceInterval interval[kKinds];  // by Kind
};

// The intervals of column pulse j on a pass, found once for all rows: the
// points that the index rules name for the interval ends (midpoints for the
// half segments), mirrored on the image pass.
ColumnIntervals IntervalsOf(const ProblemState& s, const ColumnPulse& c, Real imageSign, const kernel::Constants& k) {
  const int centre = CentrePoint(s, c.pulse);
  const Point3 before = GeometryPoint(s, centre - 1);
  const Point3 at = GeometryPoint(s, centre);
  const Point3 after = GeometryPoint(s, centre + 1);
  auto interval = [&](const Point3& p1, const Point3& p2, int w, int ck, Real span) {
    SourceInterval v;
    kernel::SetDirection(v, s, w, ck, c.ground, imageSign, span, k);
    v.s1 = p1;
    v.s2 = p2;
    v.s1.z = v.s1.z * imageSign;
    v.s2.z = v.s2.z * imageSign;
    kernel::Bound(v);
    return v;
  };
  ColumnIntervals v;
  v.interval[kHalfPlus] = interval(at, kernel::Midpoint(after, at, k), c.w2, c.c2, k.half);
  v.interval[kHalfMinus] = interval(kernel::Midpoint(at, before, k), at, c.w1, c.c1, k.half);
  v.interval[kSegmentPlus] = interval(at, after, c.w2, c.c2, k.one);
  v.interval[kSegmentMinus] = interval(before, at, c.w1, c.c1, k.one);
  return v;
}

// Pass m of a column: the direct structure (+1) or its image (-1).
struct ColumnPass {
  Real imageSign;
  Real z1, z2;  // the vertical factors of the two halves: the code signs on a ground pulse, else 1
};

ColumnPass PassOf(const ColumnPulse& c, int pass, const kernel::Constants& k) {
  return {Real(3 - 2 * pass), c.ground ? c.s1 : k.one, c.ground ? c.s2 : k.one};
}

// The six kernel integrals of one element on one pass.
struct ElementTerms {
  Complex psi1, psi2;                    // the two half segments seen from the centre of I
  Complex pPlus, pMinus, qMinus, qPlus;  // the two segments seen half a segment either side of it
};

// The integrals of an element in the order the element is written: which
// interval of the column, seen from which point of the row, and where its
// value goes. The two halves of a self term are equal: only the second is
// taken (psi1, the second entry, is then a copy of psi2).
struct Term {
  Kind kind;
  Side side;
  Complex ElementTerms::*out;
};
inline constexpr Term kTerms[] = {
    {kHalfPlus, kCentre, &ElementTerms::psi2},          {kHalfMinus, kCentre, &ElementTerms::psi1},
    {kSegmentPlus, kPlusSide, &ElementTerms::pPlus},    {kSegmentPlus, kMinusSide, &ElementTerms::pMinus},
    {kSegmentMinus, kMinusSide, &ElementTerms::qMinus}, {kSegmentMinus, kPlusSide, &ElementTerms::qPlus},
};
inline constexpr std::size_t kSelfCopy = 1;  // the entry of psi1

// The nine displacements of an element's integrals (the centre to the ends
// of the two halves, each side to the ends of the two segments; the end the
// two intervals of a pair share taken once) as their two points: x, y, z of
// each interval end in that order, or of the row's observation point that
// sees it (one real more, so that they go two by two).
inline constexpr std::size_t kEndPairs = 9;
inline constexpr std::size_t kTermEnds = 3 * kEndPairs + 1;
using TermEnds = std::array<Real, kTermEnds>;
inline constexpr Side kEndSides[kEndPairs] = {kCentre,   kCentre,    kCentre,    kPlusSide, kPlusSide,
                                              kPlusSide, kMinusSide, kMinusSide, kMinusSide};
void SetEnd(Real* at, const Point3& p) {
  at[0] = p.x;
  at[1] = p.y;
  at[2] = p.z;
}

// p - a and q - b have the same bits in each of their kTermEnds places,
// compared `lanes` at a time (the same subtractions, lane by lane).
template <int lanes>
struct LanesOf;
template <>
struct LanesOf<2> {
  using Pack = double __attribute__((vector_size(16)));
  using Words = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct LanesOf<4> {
  using Pack = double __attribute__((vector_size(32)));
  using Words = std::uint64_t __attribute__((vector_size(32)));
};
template <int lanes>
[[gnu::always_inline]] inline bool SameDifferences(const double* p, const double* q, const double* a, const double* b) {
  using Pack = typename LanesOf<lanes>::Pack;
  using Words = typename LanesOf<lanes>::Words;
  static_assert(kTermEnds % lanes == 0);
  Words differ{};
  for (std::size_t k = 0; k < kTermEnds; k += lanes) {
    Pack pk, qk, ak, bk;
    std::memcpy(&pk, p + k, sizeof pk);
    std::memcpy(&qk, q + k, sizeof qk);
    std::memcpy(&ak, a + k, sizeof ak);
    std::memcpy(&bk, b + k, sizeof bk);
    // A cast between vector types of one size keeps the bits.
    differ |= (Words)(pk - ak) ^ (Words)(qk - bk);
  }
  std::uint64_t any = 0;
  for (int l = 0; l < lanes; ++l) any |= differ[l];
  return any == 0;
}

// Four lanes where the processor has AVX2 (MatrixFill asks, as the
// factorisation's kernels do); two elsewhere.
#if defined(__x86_64__) || defined(__i386__)
[[maybe_unused]] __attribute__((target("avx2"))) bool SameDifferencesWide(const double* p, const double* q,
                                                                          const double* a, const double* b) {
  return SameDifferences<4>(p, q, a, b);
}
#else
[[maybe_unused]] bool SameDifferencesWide(const double* p, const double* q, const double* a, const double* b) {
  return SameDifferences<2>(p, q, a, b);
}
#endif

// The governing code of an interval (1 = pulseWireMinus, 2 = pulseWirePlus)
// and its ends as point indices about the column's centre, as a
// KernelContext names them.
int HalfOf(Kind kind) { return kind == kHalfPlus || kind == kSegmentPlus ? 2 : 1; }
Real StartOf(Kind kind, const ColumnPulse& c, const kernel::Constants& k) {
  switch (kind) {
    case kHalfMinus: return c.centre - k.half;
    case kSegmentMinus: return c.centre - k.one;
    default: return c.centre;
  }
}
Real EndOf(Kind kind, const ColumnPulse& c, const kernel::Constants& k) {
  switch (kind) {
    case kHalfPlus: return c.centre + k.half;
    case kSegmentPlus: return c.centre + k.one;
    default: return c.centre;
  }
}

// k^2/2 (l . V), V the vector potential of the two current halves of J at
// the centre of I; on the image pass the vertical part is mirrored.
Complex VectorPotential(const ProblemState& s, const RowPulse& r, const ColumnPulse& c, const ColumnPass& m,
                        const Complex& psi1, const Complex& psi2) {
  const Real x1 = c.x1, y1 = c.y1, zc1 = c.z1;
  const Real x2 = c.x2, y2 = c.y2, zc2 = c.z2;
  Complex vx, vy, vz;
  vx.re = c.s1 * psi1.re * x1 + c.s2 * psi2.re * x2;
  vx.im = c.s1 * psi1.im * x1 + c.s2 * psi2.im * x2;
  vy.re = c.s1 * psi1.re * y1 + c.s2 * psi2.re * y2;
  vy.im = c.s1 * psi1.im * y1 + c.s2 * psi2.im * y2;
  vz.re = (m.z1 * c.s1 * psi1.re * zc1 + m.z2 * c.s2 * psi2.re * zc2) * m.imageSign;
  vz.im = (m.z1 * c.s1 * psi1.im * zc1 + m.z2 * c.s2 * psi2.im * zc2) * m.imageSign;
  const Real k2 = s.halfWaveNumberSquared;
  return {k2 * (vx.re * r.lx + vy.re * r.ly + vz.re * r.lz), k2 * (vx.im * r.lx + vy.im * r.ly + vz.im * r.lz)};
}

// The charges of the two segments beside the centre of J, seen half a
// segment either side of the centre of I.
Complex ScalarPotential(const ColumnPulse& c, const ElementTerms& e) {
  const Real d2 = c.d2;
  Complex t{(e.pMinus.re - e.pPlus.re) / d2, (e.pMinus.im - e.pPlus.im) / d2};
  const Real d1 = c.d1;
  t.re = t.re - (e.qMinus.re - e.qPlus.re) / d1;
  t.im = t.im - (e.qMinus.im - e.qPlus.im) / d1;
  return t;
}

// What one pass adds to an element: its terms, signed by the pass.
[[gnu::always_inline]] inline Complex PassTerm(const ProblemState& s, const RowPulse& r, const ColumnPulse& c,
                                               const ColumnPass& m, const ElementTerms& e) {
  const Complex v = VectorPotential(s, r, c, m, e.psi1, e.psi2);
  const Complex t = ScalarPotential(c, e);
  return {m.imageSign * (v.re + t.re), m.imageSign * (v.im + t.im)};
}
Complex AddTerm(Complex element, const Complex& term) {
  element.re = element.re + term.re;
  element.im = element.im + term.im;
  return element;
}

// The element after one more pass.
Complex AddPass(Complex element, const ProblemState& s, const RowPulse& r, const ColumnPulse& c, const ColumnPass& m,
                const ElementTerms& e) {
  return AddTerm(element, PassTerm(s, r, c, m, e));
}

// The terms of a ground pulse's real half and segment, and those of its
// image half and segment (the half whose code is negative), each with the
// other's integrals left out.
ElementTerms RealPart(const ColumnPulse& c, ElementTerms e) {
  if (c.s1 < 0) {
    e.psi1 = {};
    e.qMinus = e.qPlus = {};
  } else {
    e.psi2 = {};
    e.pMinus = e.pPlus = {};
  }
  return e;
}
ElementTerms ImagePart(const ColumnPulse& c, ElementTerms e) {
  if (c.s1 < 0) {
    e.psi2 = {};
    e.pMinus = e.pPlus = {};
  } else {
    e.psi1 = {};
    e.qMinus = e.qPlus = {};
  }
  return e;
}

// For two pulses inside one straight, uniformly segmented wire the direct
// term depends only on their distance: the element is copied to its mirror
// (J, I) and one step down the diagonal. The diagonal copy is made only
// when pulse J + 1 lies inside the same wire as well: a junction pulse that
// belongs to the next wire (a one-segment wire joined to the end of the
// previous one has a single pulse with codes (i + 1, +i), say) would
// otherwise receive a self term of the wrong wire.
void ReuseSymmetricElements(ProblemState& s, const RowPulse& r, const ColumnPulse& c, int pass) {
  const int i = r.pulse;
  const int j = c.pulse;
  const int n = s.pulseCount;
  if (pass != 1 || j < i || c.c1 != c.c2 || !r.interior) return;
  if (r.wireProduct != c.w1 * c.w2) return;
  const Complex value = s.matrixRow(i, j);
  s.matrixRow(j, i) = value;
  const int k = j + 1;
  const int l = i + 1;
  if (k <= n && s.pulseWirePlus[k] == c.c2 && s.pulseWireMinus[k] == s.pulseWirePlus[k] && l <= n) {
    s.matrixRow(l, k) = value;
    s.matrixRow(k, l) = value;
  }
}

// The bits of a real. Two reals with the same bits are the same input to
// every operation (the compact build's operations read nothing but a real's
// exact value, which its double is).
std::uint64_t BitsOf(Real r) { return std::bit_cast<std::uint64_t>(ToDouble(r)); }

// Several lanes at a time where the reals are doubles (the same
// subtractions), one by one otherwise.
template <class R>
bool SameDifferencesOf(bool wide, const R* p, const R* q, const R* a, const R* b) {
  if constexpr (std::is_same_v<R, double>) {
    return wide ? SameDifferencesWide(p, q, a, b) : SameDifferences<2>(p, q, a, b);
  } else {
    for (std::size_t k = 0; k < kTermEnds; ++k) {
      if (BitsOf(p[k] - a[k]) != BitsOf(q[k] - b[k])) return false;
    }
    return true;
  }
}

bool SameBits(const Point3& p, const Point3& q) {
  return BitsOf(p.x) == BitsOf(q.x) && BitsOf(p.y) == BitsOf(q.y) && BitsOf(p.z) == BitsOf(q.z);
}

// An integral is a function of its observation point, its source interval,
// the observation radius and the wave number and of nothing else; given the
// same bits of all of them it comes out the same to the last bit. So the
// intervals of all columns and passes are numbered by their defining values,
// those with the same bits (the plus segment of a pulse and the minus
// segment of the next on a straight wire, say) under one number, and each
// side of the present row keeps the integrals it has taken, by that number.
// The radius is the row's, and the next row takes the plus side over as its
// minus side when that point has the same bits (the same radius too): it
// is the midpoint of the same two points.
//
// Its ends and the observation point enter only through their differences
// e1 = P - S1 and e2 = P - S2, the first operations of the integral: the
// rest of an interval (its direction, sign, radius, length and near-zone
// bound) is its shape, numbered in the same way, and IntegralTable below
// keeps integrals by shape, radius and the bits of e1 and e2, so that an
// interval seen from a point at the same displacement (a row of equal,
// equally spaced wires) is integrated once.
//
// Numbers for arrays of words, in the order of their first appearance: an
// open-addressed hash table over the arrays themselves, without an
// allocation per entry (a straight wire's fill is short).
template <std::size_t n>
class WordNumbers {
 public:
  using Words = std::array<std::uint64_t, n>;
  int NumberOf(const Words& words, bool& added) {
    if (2 * (words_.size() + 1) > slots_.size()) Grow();
    std::size_t at = Hash(words) >> shift_;
    for (; slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1)) {
      if (words_[static_cast<std::size_t>(slots_[at])] == words) {
        added = false;
        return slots_[at];
      }
    }
    added = true;
    slots_[at] = static_cast<int>(words_.size());
    words_.push_back(words);
    return slots_[at];
  }
  int Count() const { return static_cast<int>(words_.size()); }

 private:
  // The words multiplied in; the top bits, which every bit of every word
  // reaches, choose the slot (the low bits of exact binary fractions are
  // zeros, and so are the low bits of their products).
  // An interval's ends (its first six words) tell it from nearly every
  // other; the rest is compared when they agree.
  static std::uint64_t Hash(const Words& words) {
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < std::min<std::size_t>(n, 6); ++k)
      h = (h ^ words[k] ^ (words[k] >> 31)) * 0x9e3779b97f4a7c15u;
    return h;
  }
  void Grow() {
    const std::size_t size = slots_.empty() ? 256 : 2 * slots_.size();
    slots_.assign(size, -1);
    shift_ = 64 - std::countr_zero(size);
    for (std::size_t k = 0; k < words_.size(); ++k) {
      std::size_t at = Hash(words_[k]) >> shift_;
      while (slots_[at] >= 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = static_cast<int>(k);
    }
  }
  std::vector<int> slots_;  // -1: empty
  int shift_ = 64;
  std::vector<Words> words_;
};

class IntervalNumbers {
 public:
  // The number of an interval that stays where it is while it is numbered.
  int NumberOf(const SourceInterval& v) {
    const std::array<std::uint64_t, 8> shape{BitsOf(v.ux), BitsOf(v.uy),     BitsOf(v.uz),        BitsOf(v.dirSign),
                                             BitsOf(v.a),  BitsOf(v.length), BitsOf(v.nearBound), BitsOf(v.divisor)};
    const std::array<std::uint64_t, 14> key{BitsOf(v.s1.x), BitsOf(v.s1.y), BitsOf(v.s1.z), BitsOf(v.s2.x),
                                            BitsOf(v.s2.y), BitsOf(v.s2.z), shape[0],       shape[1],
                                            shape[2],       shape[3],       shape[4],       shape[5],
                                            shape[6],       shape[7]};
    bool added = false;
    const int number = numbers_.NumberOf(key, added);
    if (added) {
      intervals_.push_back(&v);
      shapeOf_.push_back(shapes_.NumberOf(shape, added));
    }
    return number;
  }
  const SourceInterval& Interval(int number) const { return *intervals_[static_cast<std::size_t>(number)]; }
  int ShapeOf(int number) const { return shapeOf_[static_cast<std::size_t>(number)]; }
  int Count() const { return static_cast<int>(intervals_.size()); }

 private:
  WordNumbers<14> numbers_;
  WordNumbers<8> shapes_;
  std::vector<const SourceInterval*> intervals_;  // the first of each number, where the caller keeps it
  std::vector<int> shapeOf_;
};

// Integrals by the bits of everything they depend on but the wave number
// (one for the whole fill): the interval's shape, the observation radius and
// the displacements e1 and e2, computed as the integral computes them. An
// open-addressed hash table.
class IntegralTable {
 public:
  struct Storage;
  // The table's memory is the fill workspace's, kept from fill to fill
  // (cleared, its capacity kept), so that a fill does not page in fresh
  // memory for it.
  explicit IntegralTable(Storage& memory) : slots_(memory.slots), old_(memory.old), kept_(memory.kept) {
    kept_.clear();
    slots_.clear();  // the first look-up lays them out
  }
  IntegralTable(const IntegralTable&) = delete;
  IntegralTable& operator=(const IntegralTable&) = delete;

  struct Key {
    std::uint64_t e[6];
    std::uint64_t radius;
    std::uint64_t shape;
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(const Point3& p, const SourceInterval& v, int shape, Real b) {
    return {{BitsOf(p.x - v.s1.x), BitsOf(p.y - v.s1.y), BitsOf(p.z - v.s1.z), BitsOf(p.x - v.s2.x),
             BitsOf(p.y - v.s2.y), BitsOf(p.z - v.s2.z)},
            BitsOf(b),
            static_cast<std::uint64_t>(shape)};
  }

  // The place of the integral kept under `key` (Value gives it; places
  // move as the table grows); `added` tells that the place is new and its
  // value is still to be computed. A row like an earlier one (the same wire
  // further along a row of wires) asks for the integrals in the order that
  // one added them, so the one after the last found is tried first.
  std::size_t Find(const Key& key, bool& added) {
    added = false;
    if (next_ < kept_.size() && kept_[next_].key == key) {
      ++found_;
      return next_++;
    }
    if (2 * (kept_.size() + 1) > slots_.size()) Grow();
    const std::uint64_t hash = HashOf(key);
    std::size_t at = hash >> shift_;
    while (slots_[at].kept != kEmpty) {
      const std::size_t kept = slots_[at].kept;
      if (slots_[at].hash == hash && kept_[kept].key == key) {
        ++found_;
        next_ = kept + 1;
        return kept;
      }
      at = (at + 1) & (slots_.size() - 1);
    }
    added = true;
    slots_[at] = {hash, kept_.size()};
    kept_.push_back({key, Complex{}});
    next_ = kept_.size();
    return kept_.size() - 1;
  }
  Complex& Value(std::size_t place) { return kept_[place].value; }

  // Worth keeping while a fair share of the integrals asked for is found:
  // where few displacements repeat (no two wires alike) the table would only
  // cost its look-ups, and the fill goes on without it. With the processor's
  // own doubles an integral costs only a few look-ups, and a table that has
  // outgrown the processor's cache costs more than it saves (measured on
  // five monopoles at a spacing binary fractions do not hold: a tenth
  // gained with this bound, twice the time without), so there it is kept
  // only while it is small and most integrals are found in it. The compact
  // build's integrals cost far more. Either way every integral is the same
  // to the last bit.
  bool Worthwhile() const {
    if (kCheapIntegrals) {
      return kept_.size() <= kCachedPlaces && (kept_.size() < 1024 || found_ >= kept_.size());
    }
    return kept_.size() < 4096 || 4 * found_ >= kept_.size();
  }
  static constexpr bool kCheapIntegrals = std::is_same_v<Real, double>;
  static constexpr std::size_t kCachedPlaces = 8192;  // some 700 kB of slots and places

 private:
  struct Kept {
    Key key;
    Complex value;
  };
  // The words in two independent chains of products; the top bits, which
  // every bit of the words reaches, choose the slot.
  static std::uint64_t HashOf(const Key& k) {
    const std::uint64_t a = (k.e[0] * 0x9e3779b97f4a7c15u) ^ (k.e[1] * 0xbf58476d1ce4e5b9u) ^
                            (k.e[2] * 0x94d049bb133111ebu) ^ (k.radius * 0xd6e8feb86659fd93u);
    const std::uint64_t b = (k.e[3] * 0xc2b2ae3d27d4eb4fu) ^ (k.e[4] * 0x165667b19e3779f9u) ^
                            (k.e[5] * 0x27d4eb2f165667c5u) ^ (k.shape * 0xff51afd7ed558ccdu);
    const std::uint64_t h = a ^ (b >> 17) ^ (b << 47);
    return (h ^ (h >> 29)) * 0xc4ceb9fe1a85ec53u;
  }
  // Small, so that the slots stay in the processor's cache.
  static constexpr std::size_t kEmpty = ~std::size_t{0};
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t kept = kEmpty;  // its place in kept_
  };
  static constexpr std::size_t kFirstSize = 1024;

 public:
  struct Storage {
    std::vector<Slot> slots, old;
    std::vector<Kept> kept;
  };

 private:
  void Grow() {
    old_.swap(slots_);
    const std::size_t size = old_.empty() ? kFirstSize : 2 * old_.size();
    slots_.assign(size, Slot{});
    shift_ = 64 - std::countr_zero(size);
    for (const Slot& e : old_) {
      if (e.kept == kEmpty) continue;
      std::size_t at = e.hash >> shift_;
      while (slots_[at].kept != kEmpty) at = (at + 1) & (size - 1);
      slots_[at] = e;
    }
  }

  std::vector<Slot>& slots_;
  std::vector<Slot>& old_;  // the slots while they grow
  int shift_ = 64;
  std::vector<Kept>& kept_;  // in the order added
  std::size_t next_ = 0;     // the one after the last found or added
  std::size_t found_ = 0;
};

// The integrals one side of the present row has taken, by interval number.
struct SideIntegrals {
  std::vector<Complex> value;
  std::vector<unsigned> taken;  // value[n] is this row's when taken[n] == row
  unsigned row = 0;

  void Resize(int count) {
    value.assign(static_cast<std::size_t>(count), Complex{});
    taken.assign(static_cast<std::size_t>(count), 0);
  }
  void Forget() { ++row; }
  bool Has(int n) const { return taken[static_cast<std::size_t>(n)] == row; }
  // Marks the integral as this row's; its value follows.
  Complex& Take(int n) {
    taken[static_cast<std::size_t>(n)] = row;
    return value[static_cast<std::size_t>(n)];
  }
  Complex& Value(int n) { return value[static_cast<std::size_t>(n)]; }
};

// How the kernel integrals are evaluated. The results are the same to the
// last bit whichever way.
enum class Evaluation {
  // All integrals of a row gathered, then evaluated in loops of independent
  // iterations so that their long chains of square roots, divisions and
  // sines overlap. It pays where the arithmetic is the processor's own; the
  // compact build's reals are computed by routines one operation at a time,
  // and its extra stores would cost it.
  kByRows,
  kByElements,      // each element's integrals as it is written
  kThroughIndices,  // tests only: each integral from the point indices of a KernelContext
};

}  // namespace

// What a fill keeps in its workspace: the column intervals of every pass
// (some hundred kilobytes), the table of integrals, and one table for each
// further thread of a fill shared out by rows.
struct FillWorkspace::Memory {
  std::vector<ColumnIntervals> intervals;
  IntegralTable::Storage table;
  std::vector<IntegralTable::Storage> helperTables;
};

FillWorkspace::FillWorkspace() : memory_(std::make_unique<Memory>()) {}
FillWorkspace::~FillWorkspace() = default;
FillWorkspace::FillWorkspace(FillWorkspace&&) noexcept = default;
FillWorkspace& FillWorkspace::operator=(FillWorkspace&&) noexcept = default;

namespace {

// The columns of a fill, found once and read by every thread of it: their
// values and intervals and the intervals' numbers.
struct ColumnPlan {
  explicit ColumnPlan(std::vector<ColumnIntervals>& memory) : intervals(memory) {}
  std::vector<ColumnPulse> columns;               // column j at j
  std::vector<ColumnIntervals>& intervals;        // column j, pass m at 2 j + m - 1; the workspace's
  std::vector<std::array<int, kKinds>> numberOf;  // their interval numbers
  IntervalNumbers numbers;
  // A number of each column and pass by the values an element's assembly
  // reads of it and the shapes of its intervals, by slot.
  std::vector<int> assembly;
  std::vector<TermEnds> ends;  // by slot
};

class CopyRule;

class MatrixFill {
 public:
  MatrixFill(ProblemState& s, const FillOptions& options, ColumnPlan& plan, IntegralTable::Storage& table)
      : s_(s),
        options_(options),
        n_(s.pulseCount),
        k_(kernel::Consts()),
        c_(Elliptic()),
        columns_(plan.columns),
        assembly_(plan.assembly),
        ends_(plan.ends),
        intervals_(plan.intervals),
        numberOf_(plan.numberOf),
        numbers_(plan.numbers),
        table_(table) {
    const bool rowPath = std::is_same_v<Real, double>;
    if (options.throughKernelContexts) {
      evaluation_ = Evaluation::kThroughIndices;
    } else if (rowPath && !options.computeEveryElement && options.probe == nullptr) {
      evaluation_ = Evaluation::kByRows;
    } else {
      evaluation_ = Evaluation::kByElements;
    }
    // Shared integrals are a shortcut like the copies: the direct and the
    // plain fill take every integral.
    shared_ = !options.throughKernelContexts && !options.computeEveryElement;
    wide_ = !options.twoLanes && lu::Avx2FactorKernels() != nullptr;
  }

  // Over a real ground: the image's terms (the image pass, and a ground
  // pulse's image half) go to `image` instead of the matrix, to be weakened
  // by the ground's coefficients element by element.
  void SeparateImage(ImpedanceMatrix* image) { image_ = image; }

  // Row by row, element by element, pass by pass. Copies made while a row is
  // filled land in later rows only (and on the diagonal element itself, with
  // its own value), so which elements of row I are computed is known when the
  // row begins; their integrals may then be evaluated in any order.
  void Run(ProgressLine& progress) {
    PrepareColumns();
    progress.Start(" Matrix Computation:  Row =       Column =");
    Ready();
    for (int i = 1; i <= n_; ++i) {
      progress.Number(29, i, 4);
      const RowPulse r = RowPulseOf(s_, i, k_);
      Complex* row = s_.matrixRow.Row(i);
      StartRow(r);
      StartTerms(r, 0);
      PlanRow(r, row);
      for (int j = 1; j <= n_; ++j) {
        progress.Number(44, j, 4);
        const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
        for (int pass = 1; pass <= s_.groundPlane; ++pass) {
          if (c.ground && pass != 1) continue;  // its image half is already in
          if (computed_[Slot(j, pass)]) AssembleComputed(row, r, c, pass);
          if (!options_.computeEveryElement) ReuseSymmetricElements(s_, r, c, pass);
        }
      }
    }
  }

  // The element (r, c) after pass `pass` of terms e: into the matrix, or over
  // a real ground the image's terms (the image pass, and a ground pulse's
  // image half) into the separate image.
  void Assemble(Complex* row, const RowPulse& r, const ColumnPulse& c, int pass, const ElementTerms& e) {
    const int i = r.pulse;
    const int j = c.pulse;
    if (image_ == nullptr) {
      const Complex term = PassTerm(s_, r, c, PassOf(c, pass, k_), e);
      row[j] = AddTerm(row[j], term);
      const std::size_t slot = Slot(j, pass);
      terms_[slot] = term;
      have_[slot] = 1;
    } else if (pass == 2) {
      (*image_)(i, j) = AddPass((*image_)(i, j), s_, r, c, PassOf(c, pass, k_), e);
    } else if (c.ground) {
      row[j] = AddPass(row[j], s_, r, c, PassOf(c, pass, k_), RealPart(c, e));
      (*image_)(i, j) = AddPass((*image_)(i, j), s_, r, c, PassOf(c, pass, k_), ImagePart(c, e));
    } else {
      row[j] = AddPass(row[j], s_, r, c, PassOf(c, pass, k_), e);
    }
  }

  // A computed element of the row: its pass term taken over from the last
  // row (see Modelled), or its integrals assembled.
  void AssembleComputed(Complex* row, const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    if (reused_[slot]) {
      row[c.pulse] = AddTerm(row[c.pulse], terms_[slot]);
      return;
    }
    const ElementTerms e = evaluation_ == Evaluation::kByRows ? RowTerms(r, c, pass) : Terms(r, c, pass);
    Assemble(row, r, c, pass, e);
  }

  // The room of a row's integrals, once the columns are prepared.
  void Ready() {
    computed_.assign(Slot(n_ + 1, 1), false);
    reused_.assign(Slot(n_ + 1, 1), 0);
    terms_.assign(Slot(n_ + 1, 1), Complex{});
    lastTerms_.assign(Slot(n_ + 1, 1), Complex{});
    have_.assign(Slot(n_ + 1, 1), 0);
    lastHave_.assign(Slot(n_ + 1, 1), 0);
    termOf_.resize(Slot(n_ + 1, 1));
    for (SideIntegrals& side : sides_) side.Resize(numbers_.Count());
    if (evaluation_ == Evaluation::kByRows) {
      calls_.reserve(static_cast<std::size_t>(12 * n_));
      distant_.reserve(static_cast<std::size_t>(12 * n_));
    }
  }

  // Rows first..last of a fill shared out by rows, on pass `pass` alone: the
  // elements of the pass that the row-by-row fill computes (on the direct
  // pass those that no earlier row copies into, as `copies` tells), each
  // exactly as it computes them; no copy is made (CopyInOrder makes them
  // between the passes). Returns the elements left for copies.
  long FillRows(int first, int last, int pass, const CopyRule& copies);

  // The column values and intervals, found once for all rows, and the
  // intervals' numbers.
  void PrepareColumns() {
    columns_.resize(static_cast<std::size_t>(n_ + 1));
    intervals_.resize(Slot(n_ + 1, 1));
    numberOf_.resize(Slot(n_ + 1, 1));
    assembly_.assign(Slot(n_ + 1, 1), -1);
    ends_.resize(Slot(n_ + 1, 1));
    WordNumbers<16> assemblies;
    for (int j = 1; j <= n_; ++j) {
      const ColumnPulse c = ColumnPulseOf(s_, j);
      columns_[static_cast<std::size_t>(j)] = c;
      for (int pass = 1; pass <= s_.groundPlane && pass <= 2; ++pass) {
        const std::size_t slot = Slot(j, pass);
        intervals_[slot] = IntervalsOf(s_, c, Real(3 - 2 * pass), k_);
        for (int kind = 0; kind < kKinds; ++kind)
          numberOf_[slot][static_cast<std::size_t>(kind)] = numbers_.NumberOf(intervals_[slot].interval[kind]);
        auto shape = [&](int kind) {
          return static_cast<std::uint64_t>(numbers_.ShapeOf(numberOf_[slot][static_cast<std::size_t>(kind)]));
        };
        // The halves share the centre, the segments too: each interval's
        // other end is the first of the plus interval.
        const ColumnIntervals& in = intervals_[slot];
        const Point3 ends[kEndPairs] = {in.interval[kHalfPlus].s1,    in.interval[kHalfPlus].s2,
                                        in.interval[kHalfMinus].s1,   in.interval[kSegmentPlus].s1,
                                        in.interval[kSegmentPlus].s2, in.interval[kSegmentMinus].s1,
                                        in.interval[kSegmentPlus].s1, in.interval[kSegmentPlus].s2,
                                        in.interval[kSegmentMinus].s1};
        for (std::size_t e = 0; e < kEndPairs; ++e) SetEnd(&ends_[slot][3 * e], ends[e]);
        const bool shared = SameBits(in.interval[kHalfMinus].s2, in.interval[kHalfPlus].s1) &&
                            SameBits(in.interval[kSegmentMinus].s2, in.interval[kSegmentPlus].s1);
        bool added = false;
        assembly_[slot] = assemblies.NumberOf({BitsOf(c.s1), BitsOf(c.s2), BitsOf(c.x1), BitsOf(c.y1), BitsOf(c.z1),
                                               BitsOf(c.x2), BitsOf(c.y2), BitsOf(c.z2), BitsOf(c.d1), BitsOf(c.d2),
                                               c.ground ? 1u : 0u, static_cast<std::uint64_t>(pass), shape(0), shape(1),
                                               shape(2), shape(3)},
                                              added);
        // Otherwise the nine do not tell all twelve: a number of its own.
        if (!shared) assembly_[slot] = -1 - static_cast<int>(slot);
      }
    }
  }

 private:
  static std::size_t Slot(int j, int pass) { return static_cast<std::size_t>(2 * j + pass - 1); }

  bool SelfHalves(const RowPulse& r, const ColumnPulse& c, int pass) const {
    return !options_.computeEveryElement && pass == 1 && c.c1 == c.c2 && r.pulse == c.pulse;
  }

  // The sides of a new row: nothing taken yet, except that the minus side
  // takes over the last row's plus side when it is the same point (and the
  // radius the same).
  void StartRow(const RowPulse& r) {
    const bool follows = r.pulse > 1 && SameBits(r.point[kMinusSide], lastPlus_) &&
                         BitsOf(r.radius[kMinusSide]) == BitsOf(lastRadius_);
    if (follows) {
      std::swap(sides_[kMinusSide], sides_[kPlusSide]);
    } else {
      sides_[kMinusSide].Forget();
    }
    sides_[kPlusSide].Forget();
    sides_[kCentre].Forget();
    // The first row has nothing to find; on a straight wire it is the only
    // row computed (the others are copies), so the table starts with the
    // second.
    tabled_ = shared_ && r.pulse > 1 && table_.Worthwhile();
    lastPlus_ = r.point[kPlusSide];
    lastRadius_ = r.radius[kPlusSide];
  }

  // Which elements of row I are computed on which pass (a copied element's
  // direct pass is not), and on the row path the evaluation of all their
  // integrals.
  void PlanRow(const RowPulse& r, const Complex* row) {
    calls_.clear();
    for (int j = 1; j <= n_; ++j) {
      const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
      for (int pass = 1; pass <= s_.groundPlane; ++pass) {
        const std::size_t slot = Slot(j, pass);
        computed_[slot] = !(c.ground && pass != 1) && (pass != 1 || options_.computeEveryElement || IsZero(row[j]));
        if (computed_[slot] && evaluation_ == Evaluation::kByRows && !Modelled(r, c, pass)) AddCalls(r, c, pass);
      }
    }
    if (evaluation_ != Evaluation::kByRows) return;
    if (tabled_) LookUpWanted();
    EvaluateRow();
  }

  // The pass terms of the last row become the model of the present one: its
  // terms are kept from nothing, and the model holds when the last row is the
  // row before it, filled on the same passes (pass; 0: all of them), with the
  // same pulse vector and observation radii to the bit.
  void StartTerms(const RowPulse& r, int pass) {
    std::swap(terms_, lastTerms_);
    std::swap(have_, lastHave_);
    std::fill(have_.begin(), have_.end(), char{0});
    if (tries_ >= 4096 && 8 * hits_ < tries_) trying_ = false;  // the structure has no such likeness
    modelled_ = trying_ && shared_ && image_ == nullptr && evaluation_ == Evaluation::kByRows &&
                lastRow_ == r.pulse - 1 && lastPass_ == pass && BitsOf(r.lx) == BitsOf(lastRowPulse_.lx) &&
                BitsOf(r.ly) == BitsOf(lastRowPulse_.ly) && BitsOf(r.lz) == BitsOf(lastRowPulse_.lz) &&
                BitsOf(r.radius[kCentre]) == BitsOf(lastRowPulse_.radius[kCentre]) &&
                BitsOf(r.radius[kMinusSide]) == BitsOf(lastRowPulse_.radius[kMinusSide]) &&
                BitsOf(r.radius[kPlusSide]) == BitsOf(lastRowPulse_.radius[kPlusSide]);
    lastRow_ = r.pulse;
    lastPass_ = pass;
    lastRowPulse_ = r;
    std::swap(rowEnds_, modelRowEnds_);
    for (std::size_t e = 0; e < kEndPairs; ++e) SetEnd(&rowEnds_[3 * e], r.point[kEndSides[e]]);
  }

  // An element's pass term is a function of its six integrals and of the
  // values its assembly reads: the row's pulse vector, the column's signs,
  // direction cosines, segment lengths and ground flag, and the pass. Each
  // integral is a function of the bits of its displacements P - S1 and
  // P - S2, its interval's shape and the observation radius (see
  // IntegralTable). So where the element of the last row one column before
  // or after this one has all of these with the same bits (in a row of
  // equal wires whose points binary fractions hold, the direct pass along
  // the diagonals, the image pass along the antidiagonals), its term is this
  // element's to the last bit, and is taken over instead of computed. A self
  // term (whose two halves are one integral) is neither taken nor given.
  bool Modelled(const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    reused_[slot] = 0;
    if (!modelled_ || SelfHalves(r, c, pass)) return false;
    // The direct pass repeats along the diagonals, the image pass along the
    // antidiagonals: that neighbour is tried first.
    const int first = pass == 1 ? -1 : 1;
    for (const int shift : {first, -first}) {
      const int j = c.pulse + shift;
      if (j < 1 || j > n_) continue;
      const std::size_t model = Slot(j, pass);
      const ColumnPulse& m = columns_[static_cast<std::size_t>(j)];
      if (!lastHave_[model] || assembly_[model] != assembly_[slot]) continue;
      if (pass == 1 && m.c1 == m.c2 && j == r.pulse - 1) continue;  // the last row's self term
      ++tries_;
      if (!SameDisplacements(slot, model)) continue;
      ++hits_;
      terms_[slot] = lastTerms_[model];
      have_[slot] = 1;
      reused_[slot] = 1;
      return true;
    }
    return false;
  }

  // The integrals of the element at `slot` of the row and of the element at
  // `model` of the last row have the same inputs to the bit: every
  // displacement, computed as the integrals compute it, has the same bits.
  bool SameDisplacements(std::size_t slot, std::size_t model) const {
    return SameDifferencesOf(wide_, rowEnds_.data(), modelRowEnds_.data(), ends_[slot].data(), ends_[model].data());
  }

  // The integrals of the element that the row has not taken yet, to be
  // evaluated with the row's others.
  void AddCalls(const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    const bool self = SelfHalves(r, c, pass);
    // Copies of what the loop reads, which its stores might otherwise alias.
    const std::array<int, kKinds> numberOf = numberOf_[slot];
    std::array<const Complex*, std::size(kTerms)>& at = termOf_[slot];
    for (std::size_t t = 0; t < std::size(kTerms); ++t) {
      if (self && t == kSelfCopy) continue;
      const Term& term = kTerms[t];
      const int number = numberOf[term.kind];
      SideIntegrals& side = sides_[term.side];
      at[t] = &side.Value(number);
      if (side.Has(number)) continue;
      const Point3& p = r.point[term.side];
      const Real b = r.radius[term.side];
      const SourceInterval& v = numbers_.Interval(number);
      Complex& out = side.Take(number);
      if (tabled_) {
        wanted_.push_back({&p, &v, numbers_.ShapeOf(number), b, &out});
      } else {
        calls_.push_back({&p, &v, b, &out});
      }
    }
  }

  // The row's integrals that its sides do not have, through the table: the
  // new ones join the calls (their places are found once the row's table is
  // complete, as places move while it grows), and every one is copied to
  // its side after the evaluation.
  void LookUpWanted() {
    const std::size_t first = calls_.size();
    added_.clear();
    for (const Wanted& w : wanted_) {
      bool added = false;
      const std::size_t kept = table_.Find(IntegralTable::KeyOf(*w.p, *w.v, w.shape, w.b), added);
      if (added) {
        calls_.push_back({w.p, w.v, w.b, nullptr});
        added_.push_back(kept);
      }
      copies_.push_back({kept, w.out});
    }
    for (std::size_t k = 0; k < added_.size(); ++k) calls_[first + k].out = &table_.Value(added_[k]);
    wanted_.clear();
  }

  // The element's integrals on the row path, where AddCalls left them.
  ElementTerms RowTerms(const RowPulse& r, const ColumnPulse& c, int pass) const {
    const std::size_t slot = Slot(c.pulse, pass);
    const std::array<const Complex*, std::size(kTerms)>& at = termOf_[slot];
    ElementTerms e;
    for (std::size_t t = 0; t < std::size(kTerms); ++t) {
      if (t != kSelfCopy) e.*kTerms[t].out = *at[t];
    }
    e.psi1 = SelfHalves(r, c, pass) ? e.psi2 : *at[kSelfCopy];
    return e;
  }

  // The six integrals of an element on a pass: those of the row's sides
  // (computed now where the element path meets them first), or on the
  // direct and plain paths each taken for itself.
  ElementTerms Terms(const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    const bool self = SelfHalves(r, c, pass);
    ElementTerms e;
    for (std::size_t t = 0; t < std::size(kTerms); ++t) {
      if (self && t == kSelfCopy) continue;
      const Term& term = kTerms[t];
      if (!shared_) {
        e.*term.out = Integral(r, c, pass, term);
        continue;
      }
      const int number = numberOf_[slot][term.kind];
      SideIntegrals& side = sides_[term.side];
      if (!side.Has(number)) side.Take(number) = TabledIntegral(r, c, pass, term, number);
      e.*term.out = side.Value(number);
    }
    if (self) e.psi1 = e.psi2;
    return e;
  }

  // One integral of an element through the table, at once where it is new.
  Complex TabledIntegral(const RowPulse& r, const ColumnPulse& c, int pass, const Term& term, int number) {
    if (!tabled_) return Integral(r, c, pass, term);
    bool added = false;
    const std::size_t kept = table_.Find(IntegralTable::KeyOf(r.point[term.side], numbers_.Interval(number),
                                                              numbers_.ShapeOf(number), r.radius[term.side]),
                                         added);
    if (added) table_.Value(kept) = Integral(r, c, pass, term);
    return table_.Value(kept);
  }

  // One integral of an element, at once.
  Complex Integral(const RowPulse& r, const ColumnPulse& c, int pass, const Term& term) {
    const Real b = r.radius[term.side];
    if (evaluation_ == Evaluation::kThroughIndices) {
      KernelContext context;
      context.observationIndex = r.index[term.side];
      context.sourceStartIndex = StartOf(term.kind, c, k_);
      context.sourceEndIndex = EndOf(term.kind, c, k_);
      context.columnPulse = c.pulse;
      context.sourceHalf = HalfOf(term.kind);
      context.sourceWire = HalfOf(term.kind) == 1 ? c.w1 : c.w2;
      context.observationRadius = b;
      context.imageSign = Real(3 - 2 * pass);
      return KernelIntegral(s_, context);
    }
    const Point3& p = r.point[term.side];
    const SourceInterval& v = intervals_[Slot(c.pulse, pass)].interval[term.kind];
    if (options_.probe != nullptr) return kernel::Integral(p, v, b, s_.waveNumber, c_, k_, *options_.probe);
    kernel::NoProbe none;
    return kernel::Integral(p, v, b, s_.waveNumber, c_, k_, none);
  }

  // Every gathered integral of the row, each exactly as kernel::Integral
  // computes it, in loops of independent iterations: the geometry and the
  // first step (the near zone and the widths decided by squares and bounds
  // where they can be, see kernel::SquareBound and kernel::FifthBound) and,
  // for a distant integral, the distance of its one sample. The sines and
  // cosines of the distant integrals come in a second loop. The integrals of
  // several steps or with the exact kernel (a fraction of a per cent) are
  // finished where they are met.
  void EvaluateRow() {
    kernel::NoProbe none;
    const Real waveNumber = s_.waveNumber;
    distant_.clear();
    for (const Call& call : calls_) {
      Complex* out = call.out;
      const KernelGeometry g = kernel::MakeGeometry(*call.p, *call.v, call.b, waveNumber, k_, none);
      const kernel::MidpointStep first = kernel::FirstWidths(g, k_, none);
      if (kernel::IsDistant(g, first, k_)) {
        distant_.push_back({kernel::DistantSampleOf(g, first, kernel::MiddleDistance(g, k_)), out});
        continue;
      }
      *out = kernel::SteppedFrom(g, first, c_, k_, none);
    }
    for (const Distant& d : distant_) *d.out = kernel::DistantIntegral(d.sample, k_);
    for (const Copy& c : copies_) *c.to = table_.Value(c.from);
    copies_.clear();
  }

  // One gathered integral of the row path, and a distant one waiting for its
  // sine and cosine.
  struct Call {
    const Point3* p;
    const SourceInterval* v;
    Real b;  // the observation radius
    Complex* out;
  };
  struct Distant {
    kernel::DistantSample sample;
    Complex* out;
  };
  // An integral of the row to be looked up in the table, and one to be
  // copied from the table to its side.
  struct Wanted {
    const Point3* p;
    const SourceInterval* v;
    int shape;
    Real b;
    Complex* out;
  };
  struct Copy {
    std::size_t from;
    Complex* to;
  };
  ProblemState& s_;
  ImpedanceMatrix* image_ = nullptr;
  const FillOptions& options_;
  const int n_;
  const kernel::Constants& k_;
  const EllipticCoefficients& c_;
  Evaluation evaluation_;
  bool shared_;
  // The plan's (see ColumnPlan).
  std::vector<ColumnPulse>& columns_;
  std::vector<int>& assembly_;
  std::vector<TermEnds>& ends_;
  std::vector<ColumnIntervals>& intervals_;
  std::vector<std::array<int, kKinds>>& numberOf_;
  IntervalNumbers& numbers_;
  IntegralTable table_;
  bool tabled_ = false;          // integrals kept in the table (while it is worth it)
  SideIntegrals sides_[kSides];  // the integrals of the present row, by side
  Point3 lastPlus_{};            // the last row's plus point and its radius
  Real lastRadius_{};
  std::vector<char> computed_;  // whether an element is computed in this row, by slot
  std::vector<char> reused_;    // ... and whether its pass term is the last row's
  // The pass terms of the computed elements of this row and of the last, and
  // which of them are there, by slot (see Modelled).
  std::vector<Complex> terms_, lastTerms_;
  std::vector<char> have_, lastHave_;
  RowPulse lastRowPulse_{};              // the present row's, once StartTerms has begun it
  TermEnds rowEnds_{}, modelRowEnds_{};  // the present row's observation points and the last row's
  int lastRow_ = -1;                     // none yet
  int lastPass_ = -1;
  bool modelled_ = false;
  bool wide_ = false;  // SameDifferencesWide
  bool trying_ = true;
  long tries_ = 0, hits_ = 0;
  std::vector<Call> calls_;                                            // the row path: the row's gathered integrals,
  std::vector<std::array<const Complex*, std::size(kTerms)>> termOf_;  // where each element's are, by slot,
  std::vector<Distant> distant_;                                       // and the distant ones among them;
  std::vector<Wanted> wanted_;      // with the table: the row's integrals to look up,
  std::vector<std::size_t> added_;  // the places of the new ones
  std::vector<Copy> copies_;        // and where the table's values go
};

// Which elements the row-by-row fill copies on the direct pass instead of
// computing them: ReuseSymmetricElements of row I writes (J, I), (I + 1,
// J + 1) and (J + 1, I + 1), all in later rows, so element (I, J) receives a
// copy from (J, I) of row J < I, from (I - 1, J - 1) of row I - 1 or from
// (J - 1, I - 1) of row J - 1. Its rules depend on the pulses' codes alone.
// The row-by-row fill computes a copied element's direct pass only when the
// copy is exactly 0; CopyInOrder finds such a copy.
class CopyRule {
 public:
  CopyRule(const ProblemState& s, const std::vector<ColumnPulse>& columns)
      : s_(s), columns_(columns), n_(s.pulseCount) {
    interior_.resize(static_cast<std::size_t>(n_) + 1);
    product_.resize(static_cast<std::size_t>(n_) + 1);
    for (int i = 1; i <= n_; ++i) {
      const int cm = s.pulseWireMinus[i];
      const int cp = s.pulseWirePlus[i];
      interior_[static_cast<std::size_t>(i)] = cm == cp;
      product_[static_cast<std::size_t>(i)] = WireOfCode(cm) * WireOfCode(cp);
    }
  }

  // Element (i, j) receives a copy from an earlier row.
  bool Into(int i, int j) const {
    return (j < i && Copies(j, i)) || (i >= 2 && j >= i && Copies(i - 1, j - 1) && Diagonal(j, j - 1)) ||
           (j >= 2 && i >= j && Copies(j - 1, i - 1) && Diagonal(i, i - 1));
  }
  // Row i copies its element (i, j) to (j, i) (the rule of
  // ReuseSymmetricElements on the direct pass).
  bool Copies(int i, int j) const {
    const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
    return j >= i && c.c1 == c.c2 && interior_[static_cast<std::size_t>(i)] &&
           product_[static_cast<std::size_t>(i)] == c.w1 * c.w2;
  }
  // ... and also one step down the diagonal, k = j + 1 (column j's rule).
  bool Diagonal(int k, int j) const {
    const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
    return k <= n_ && s_.pulseWirePlus[k] == c.c2 && s_.pulseWireMinus[k] == s_.pulseWirePlus[k];
  }

 private:
  const ProblemState& s_;
  const std::vector<ColumnPulse>& columns_;
  const int n_;
  std::vector<char> interior_;
  std::vector<int> product_;
};

long MatrixFill::FillRows(int first, int last, int pass, const CopyRule& copies) {
  long copied = 0;
  for (int i = first; i <= last; ++i) {
    const RowPulse r = RowPulseOf(s_, i, k_);
    Complex* row = s_.matrixRow.Row(i);
    StartRow(r);
    StartTerms(r, pass);
    calls_.clear();
    for (int j = 1; j <= n_; ++j) {
      const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
      for (int m = 1; m <= s_.groundPlane; ++m) {
        const std::size_t slot = Slot(j, m);
        const bool copy = m == 1 && pass == 1 && copies.Into(i, j);
        copied += copy ? 1 : 0;
        computed_[slot] = m == pass && !(c.ground && m != 1) && !copy;
        if (computed_[slot] && evaluation_ == Evaluation::kByRows && !Modelled(r, c, m)) AddCalls(r, c, m);
      }
    }
    if (evaluation_ == Evaluation::kByRows) {
      if (tabled_) LookUpWanted();
      EvaluateRow();
    }
    for (int j = 1; j <= n_; ++j) {
      if (!computed_[Slot(j, pass)]) continue;
      AssembleComputed(row, r, columns_[static_cast<std::size_t>(j)], pass);
    }
  }
  return copied;
}

// The direct pass's copies, made in the order the row-by-row fill makes them
// (row after row, column after column). False when one is not what CopyRule
// foresaw: a copy of exactly 0 (the row-by-row fill would compute that
// element), or other elements copied than those the rule names.
bool CopyInOrder(ProblemState& s, const CopyRule& rule, long foreseen) {
  const int n = s.pulseCount;
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  std::vector<std::uint64_t> received((side * side + 63) / 64, 0);
  long count = 0;
  auto write = [&](int i, int j, const Complex& value) {
    if (!rule.Into(i, j)) return false;
    const std::size_t bit = static_cast<std::size_t>(i) * side + static_cast<std::size_t>(j);
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if ((received[bit / 64] & mask) == 0) {
      received[bit / 64] |= mask;
      ++count;
    }
    s.matrixRow(i, j) = value;
    return true;
  };
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      if (!rule.Copies(i, j)) continue;
      const Complex value = s.matrixRow(i, j);
      if (IsZero(value)) return false;
      if (j != i && !write(j, i, value)) return false;
      if (rule.Diagonal(j + 1, j) && i + 1 <= n) {
        if (!write(i + 1, j + 1, value) || !write(j + 1, i + 1, value)) return false;
      }
    }
  }
  return count == foreseen;
}

// Rows taken by one task of a fill shared out by rows.
constexpr int kRowBlock = 4;

// The fill shared out by rows among the crew's threads, each element exactly
// as the row-by-row fill computes it: the direct pass of every row but the
// copies, the copies in their order, then the image pass of every row (its
// sum starts from the element's direct value). Every integral is a function
// of its inputs alone, so which thread takes it, and which of its tables
// keeps it, changes no bit. False, the matrix partly filled, when a copy
// was not as foreseen.
bool FillByRows(ProblemState& s, const FillOptions& options, FillWorkspace::Memory& memory, WorkCrew& crew,
                ImpedanceMatrix* image, ProgressLine& progress) {
  const int n = s.pulseCount;
  const int threads = crew.Threads();
  if (memory.helperTables.size() + 1 < static_cast<std::size_t>(threads)) {
    memory.helperTables.resize(static_cast<std::size_t>(threads) - 1);
  }
  ColumnPlan plan(memory.intervals);
  std::vector<std::unique_ptr<MatrixFill>> fills;
  for (int t = 0; t < threads; ++t) {
    IntegralTable::Storage& table = t == 0 ? memory.table : memory.helperTables[static_cast<std::size_t>(t) - 1];
    fills.push_back(std::make_unique<MatrixFill>(s, options, plan, table));
  }
  fills.front()->PrepareColumns();
  for (const std::unique_ptr<MatrixFill>& fill : fills) {
    fill->Ready();
    fill->SeparateImage(image);
  }
  const CopyRule rule(s, plan.columns);
  progress.Start(" Matrix Computation:  Row =       Column =");
  std::atomic<long> foreseen{0};
  auto pass = [&](int m) {
    const int blocks = (n + kRowBlock - 1) / kRowBlock;
    std::atomic<int> rows{0};
    crew.Run(blocks, [&](int b, int worker) {
      const int first = 1 + b * kRowBlock;
      const int last = std::min(n, first + kRowBlock - 1);
      foreseen.fetch_add(fills[static_cast<std::size_t>(worker)]->FillRows(first, last, m, rule));
      const int done = rows.fetch_add(last - first + 1) + (last - first + 1);
      if (worker == 0) progress.Number(29, done, 4);
    });
  };
  pass(1);
  if (!CopyInOrder(s, rule, foreseen.load())) return false;
  if (s.groundPlane >= 2) pass(2);
  return true;
}

void ClearMatrix(ProblemState& s) {
  const int n = s.pulseCount;
  for (int i = 1; i <= n; ++i) {
    Complex* row = s.matrixRow.Row(i);
    for (int j = 1; j <= n; ++j) row[j] = Complex{};
  }
}

}  // namespace

int FirstWireWithoutRadius(const ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    for (int code : {s.pulseWireMinus[p], s.pulseWirePlus[p]}) {
      const int w = WireOfCode(code);
      if (!(s.wireRadius[w] > Real(0))) return w;
    }
  }
  return 0;
}

int FillImpedanceMatrix(ProblemState& s, ProgressLine& progress, FillWorkspace& workspace, const FillOptions& options) {
  const int n = s.pulseCount;
  if (n < 1) return 0;
  s.matrixRow.Reserve(n);
  ClearMatrix(s);
  // Without a radius the kernel has no finite value (and its steps would not
  // advance): nothing is computed.
  const int bare = FirstWireWithoutRadius(s);
  if (bare != 0) return bare;

  FillWorkspace::Memory& memory = workspace.Parts();
  // Over a real ground the image's terms are kept apart, to be weakened by
  // the ground's coefficients element by element.
  ImpedanceMatrix image;
  ImpedanceMatrix* separate = nullptr;
  if (RealGround(s)) {
    image.Reserve(n);
    separate = &image;
  }
  WorkCrew* crew = options.crew;
  const bool shared = crew != nullptr && crew->Threads() > 1 && n >= options.sharedFrom &&
                      !options.computeEveryElement && !options.throughKernelContexts && options.probe == nullptr;
  const bool byRows = shared && FillByRows(s, options, memory, *crew, separate, progress);
  if (options.rowsShared != nullptr) *options.rowsShared = byRows;
  if (!byRows) {
    if (shared) {
      // A copy the rows could not foresee: the fill row after row instead.
      ClearMatrix(s);
      if (separate != nullptr) {
        image = ImpedanceMatrix();
        image.Reserve(n);
      }
    }
    ColumnPlan plan(memory.intervals);
    MatrixFill fill(s, options, plan, memory.table);
    fill.SeparateImage(separate);
    fill.Run(progress);
  }
  if (separate != nullptr) groundfill::AddWeakenedImage(s, image);

  for (int k = 1; k <= s.loadCount; ++k) {
    const int j = s.loadPulse[k];
    if (j < 1 || j > n) continue;  // names no matrix row; the loads dialogue refuses it
    const Real f = GroundFactor(s, j);
    Complex& element = s.matrixRow(j, j);
    element.re = element.re + f * s.loadImpedance[k].im / s.impedanceScale;
    element.im = element.im - f * s.loadImpedance[k].re / s.impedanceScale;
  }
  if (separate != nullptr) groundfill::TieGroundPulses(s);
  return 0;
}

}  // namespace kov
