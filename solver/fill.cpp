// The impedance matrix fill: every element (I, J) is the vector-potential
// and the scalar-potential term of column pulse J seen from row pulse I, once
// for the structure and, over ground, once for its mirror image; then the
// loads on the diagonal. Units: an impedance Z in ohms stands in the matrix as
// -j Z / impedanceScale.

#include <limits>
#include <type_traits>
#include <vector>

#include "platform/complex.h"
#include "solver/kernel_core.h"
#include "solver/solver.h"

namespace kov {
namespace {

int Magnitude(int code) { return code < 0 ? -code : code; }

bool IsZero(const Complex& c) { return c.im * c.im + c.re * c.re == Real(0); }

// The four source intervals of a column pulse on one pass: its two half
// segments (vector potential) and its two whole segments (scalar potential).
struct ColumnIntervals {
  kernel::SourceInterval halfPlus, halfMinus, segmentPlus, segmentMinus;
};

// The six kernel integrals of one element on one pass (psi1 is psi2 for the
// equal halves of a self term).
struct ElementTerms {
  Complex psi1, psi2, pPlus, pMinus, qMinus, qPlus;
  bool selfHalves = false;
};

// One kernel integral of a row: observation point, source interval, result.
struct Task {
  const kernel::Point3* p;
  const kernel::SourceInterval* v;
  Complex* out;
};

// A distant integral waiting for its sine and cosine: R, k R, the weight.
struct DistantSample {
  Real r, x, h;
  Complex* out;
};

class MatrixFill {
 public:
  MatrixFill(ProblemState& s, const FillOptions& options)
      : s_(s),
        direct_(options.computeEveryElement),
        viaContexts_(options.throughKernelContexts),
        n_(s.pulseCount),
        k_(kernel::Consts()),
        c_(Elliptic()),
        columns_(static_cast<std::size_t>(2 * (n_ + 1))) {}

  // The row path pays where the arithmetic is the processor's own, whose
  // long chains it overlaps; the compact build's reals are computed by
  // routines, one operation at a time, and it fills element by element.
  static constexpr bool kRowPath = std::is_same_v<Real, double>;

  void Run(ProgressLine& progress) {
    for (int j = 1; j <= n_; ++j) {
      for (int pass = 1; pass <= s_.groundPlane && pass <= 2; ++pass) PrepareIntervals(j, pass);
    }
    PrepareColumns();
    progress.Start(" Matrix Computation:  Row =       Column =");
    // The program's own fill goes row by row; the test switches and a kernel
    // probe (which records every sample with its own geometry) take the
    // element-by-element path, which computes the same numbers.
    if (kRowPath && !direct_ && !viaContexts_ && kernel::gProbe == nullptr) {
      RunByRows(progress);
      return;
    }
    for (i_ = 1; i_ <= n_; ++i_) {
      progress.Number(29, i_, 4);
      PrepareRow();
      Complex* row = s_.matrixRow.Row(i_);
      for (j_ = 1; j_ <= n_; ++j_) {
        progress.Number(44, j_, 4);
        PrepareColumn();
        Complex& element = row[j_];
        for (pass_ = 1; pass_ <= s_.groundPlane; ++pass_) {
          if (columnIsGround_ && pass_ != 1) continue;  // its image half is already in
          if (pass_ != 1 || direct_ || IsZero(element)) {
            if (columnIsGround_) {
              z1_ = s1_;
              z2_ = s2_;
            }
            imageSign_ = Real(3 - 2 * pass_);
            intervals_ = &columns_[static_cast<std::size_t>(2 * j_ + pass_ - 1)];
            const Complex v = VectorPotentialTerm();
            const Complex t = ScalarPotentialTerm();
            element.re = element.re + imageSign_ * (v.re + t.re);
            element.im = element.im + imageSign_ * (v.im + t.im);
          }
          if (!direct_) ReuseSymmetricElements();
        }
      }
    }
  }

 private:
  // The intervals of column pulse j on a pass, found once for all rows:
  // the points that the index rules name for the interval ends (midpoints
  // for the half segments), mirrored on the image pass.
  void PrepareIntervals(int j, int pass) {
    const int c1 = s_.pulseWireMinus[j];
    const int c2 = s_.pulseWirePlus[j];
    const int w1 = Magnitude(c1);
    const int w2 = Magnitude(c2);
    const int centre = j + 2 * (w1 > w2 ? w1 : w2) - 1;
    const bool ground = c1 == -c2;
    const Real imageSign = Real(3 - 2 * pass);
    const kernel::Point3 before = GeometryPoint(s_, centre - 1);
    const kernel::Point3 at = GeometryPoint(s_, centre);
    const kernel::Point3 after = GeometryPoint(s_, centre + 1);
    ColumnIntervals& c = columns_[static_cast<std::size_t>(2 * j + pass - 1)];
    auto set = [&](kernel::SourceInterval& v, const kernel::Point3& p1, const kernel::Point3& p2, int w, int ck,
                   Real span) {
      kernel::SetDirection(v, s_, w, ck, ground, imageSign, span, k_);
      v.s1 = p1;
      v.s2 = p2;
      v.s1.z = v.s1.z * imageSign;
      v.s2.z = v.s2.z * imageSign;
    };
    set(c.halfPlus, at, kernel::Midpoint(after, at, k_), w2, c2, k_.half);
    set(c.halfMinus, kernel::Midpoint(at, before, k_), at, w1, c1, k_.half);
    set(c.segmentPlus, at, after, w2, c2, k_.one);
    set(c.segmentMinus, before, at, w1, c1, k_.one);
  }

  // The values of row pulse I: its wires, mean radius, observation points
  // and the pulse vector l (twice the sum of its two half-segment vectors).
  void PrepareRow() {
    const int cm = s_.pulseWireMinus[i_];
    const int cp = s_.pulseWirePlus[i_];
    const int wm = Magnitude(cm);
    const int wp = Magnitude(cp);
    rowInterior_ = cm == cp;
    rowWireProduct_ = wm * wp;
    observationRadius_ = (s_.wireRadius[wm] + s_.wireRadius[wp]) / k_.two;
    const int ownWire = wm > wp ? wm : wp;
    centreI_ = i_ + 2 * ownWire - 1;
    const Real sm = Real(SignOf(Real(cm)));
    const Real sp = Real(SignOf(Real(cp)));
    const bool ground = cm == -cp;
    const Real zm = ground ? k_.one : sm;
    const Real zp = ground ? k_.one : sp;
    lx_ = sm * s_.wireSegmentLength[wm] * s_.wireCosX[wm] + sp * s_.wireSegmentLength[wp] * s_.wireCosX[wp];
    ly_ = sm * s_.wireSegmentLength[wm] * s_.wireCosY[wm] + sp * s_.wireSegmentLength[wp] * s_.wireCosY[wp];
    lz_ = zm * s_.wireSegmentLength[wm] * s_.wireCosZ[wm] + zp * s_.wireSegmentLength[wp] * s_.wireCosZ[wp];
    const kernel::Point3 before = GeometryPoint(s_, centreI_ - 1);
    const kernel::Point3 at = GeometryPoint(s_, centreI_);
    const kernel::Point3 after = GeometryPoint(s_, centreI_ + 1);
    observeCentre_ = at;
    observePlus_ = kernel::Midpoint(after, at, k_);
    observeMinus_ = kernel::Midpoint(at, before, k_);
    obsCentre_ = Real(centreI_);
    obsMinus_ = obsCentre_ - k_.half;
    obsPlus_ = obsCentre_ + k_.half;
  }

  // The values of column pulse j, found once for all rows.
  struct ColumnPulse {
    int c1, c2, w1, w2;
    Real s1, s2, centre;
    bool ground;
  };

  void PrepareColumns() {
    columnPulses_.resize(static_cast<std::size_t>(n_ + 1));
    for (int j = 1; j <= n_; ++j) {
      ColumnPulse& c = columnPulses_[static_cast<std::size_t>(j)];
      c.c1 = s_.pulseWireMinus[j];
      c.c2 = s_.pulseWirePlus[j];
      c.w1 = Magnitude(c.c1);
      c.w2 = Magnitude(c.c2);
      const int ownWire = c.w1 > c.w2 ? c.w1 : c.w2;
      c.centre = Real(j + 2 * ownWire - 1);
      c.s1 = Real(SignOf(Real(c.c1)));
      c.s2 = Real(SignOf(Real(c.c2)));
      c.ground = c.c1 == -c.c2;
    }
  }

  void PrepareColumn() {
    const ColumnPulse& c = columnPulses_[static_cast<std::size_t>(j_)];
    c1_ = c.c1;
    c2_ = c.c2;
    w1_ = c.w1;
    w2_ = c.w2;
    s1_ = c.s1;
    s2_ = c.s2;
    z1_ = k_.one;
    z2_ = k_.one;
    columnIsGround_ = c.ground;
    srcCentre_ = c.centre;
  }

  // The fill row by row. Copies made while a row is filled land in later
  // rows only (and on the diagonal element itself, with its own value), so
  // which elements of row I are computed is known when the row begins. All
  // kernel integrals of the row are gathered first and evaluated together,
  // each exactly as kernel::Integral evaluates it: the integrals do not
  // depend on each other, and evaluating them side by side lets their long
  // chains of square roots, divisions and sines overlap. Then the elements
  // are assembled and copied in the order of the element-by-element fill.
  void RunByRows(ProgressLine& progress) {
    terms_.assign(static_cast<std::size_t>(2 * (n_ + 1)), ElementTerms{});
    computed_.assign(static_cast<std::size_t>(2 * (n_ + 1)), false);
    tasks_.reserve(static_cast<std::size_t>(12 * n_));
    distant_.reserve(static_cast<std::size_t>(12 * n_));
    for (i_ = 1; i_ <= n_; ++i_) {
      progress.Number(29, i_, 4);
      PrepareRow();
      Complex* row = s_.matrixRow.Row(i_);
      tasks_.clear();
      for (j_ = 1; j_ <= n_; ++j_) {
        const ColumnPulse& c = columnPulses_[static_cast<std::size_t>(j_)];
        for (pass_ = 1; pass_ <= s_.groundPlane; ++pass_) {
          const std::size_t slot = static_cast<std::size_t>(2 * j_ + pass_ - 1);
          computed_[slot] = false;
          if (c.ground && pass_ != 1) continue;
          if (pass_ != 1 || IsZero(row[j_])) {
            computed_[slot] = true;
            PlanElement(terms_[slot], columns_[slot], pass_ == 1 && c.c1 == c.c2 && i_ == j_);
          }
        }
      }
      EvaluateTasks();
      for (j_ = 1; j_ <= n_; ++j_) {
        progress.Number(44, j_, 4);
        PrepareColumn();
        Complex& element = row[j_];
        for (pass_ = 1; pass_ <= s_.groundPlane; ++pass_) {
          if (columnIsGround_ && pass_ != 1) continue;
          const std::size_t slot = static_cast<std::size_t>(2 * j_ + pass_ - 1);
          if (computed_[slot]) {
            const ElementTerms& e = terms_[slot];
            if (columnIsGround_) {
              z1_ = s1_;
              z2_ = s2_;
            }
            imageSign_ = Real(3 - 2 * pass_);
            const Complex v = VectorPotentialOf(e.selfHalves ? e.psi2 : e.psi1, e.psi2);
            const Complex t = ScalarPotentialOf(e.pPlus, e.pMinus, e.qMinus, e.qPlus);
            element.re = element.re + imageSign_ * (v.re + t.re);
            element.im = element.im + imageSign_ * (v.im + t.im);
          }
          ReuseSymmetricElements();
        }
      }
    }
  }

  // The integrals of element (I, J) on the present pass, as the element by
  // element fill calls them.
  void PlanElement(ElementTerms& e, const ColumnIntervals& c, bool selfHalves) {
    e.selfHalves = selfHalves;
    tasks_.push_back({&observeCentre_, &c.halfPlus, &e.psi2});
    if (!e.selfHalves) tasks_.push_back({&observeCentre_, &c.halfMinus, &e.psi1});
    tasks_.push_back({&observePlus_, &c.segmentPlus, &e.pPlus});
    tasks_.push_back({&observeMinus_, &c.segmentPlus, &e.pMinus});
    tasks_.push_back({&observeMinus_, &c.segmentMinus, &e.qMinus});
    tasks_.push_back({&observePlus_, &c.segmentMinus, &e.qPlus});
  }

  // Every gathered integral, as kernel::Integral computes it, in loops of
  // independent iterations: the geometry, the first step and, for the
  // reduced kernel, the distance of the middle sample. A distant integral
  // (reduced kernel, the first sub-interval the last) is the single sample
  // at L/2 with the weight h of its first step; the sines and cosines of all
  // of them in the row come in a second loop. The integrals of several
  // steps or with the exact kernel (a fraction of a per cent) are finished
  // where they are met.
  void EvaluateTasks() {
    const Real waveNumber = s_.waveNumber;
    distant_.clear();
    for (const Task& task : tasks_) {
      const KernelGeometry g = kernel::MakeGeometry(*task.p, *task.v, observationRadius_, waveNumber, k_);
      const Real bound = FifthBound(g.length);
      const kernel::FirstStep first = FirstWidthsFrom(g, FirstWidth(g, bound), bound);
      if (g.lambda == k_.zero) {
        // The integrand's distance at s = L/2 (kernel::Integrand, reduced
        // kernel), found alongside the look-ahead that tells whether the
        // sample at L/2 is the only one, so that the two roots overlap. When
        // it is not (an interval of several steps) this root is not used.
        const Real s = g.length / k_.two;
        const Real sx = s * g.ux;
        const Real sy = s * g.uy;
        const Real sz = s * g.uz;
        const Real d2 = (sx * sx + sy * sy + sz * sz + g.r1Squared) - k_.two * g.dirSign * s * g.t1;
        const Real r = Sqrt(d2 + g.twoAb + g.aMinusBSquared);
        if (first.last) {
          distant_.push_back({r, g.waveNumber * r, first.h, task.out});
          continue;
        }
      }
      Complex atMiddle;
      if (first.last) atMiddle = kernel::Integrand(g, g.length / k_.two, c_, k_);
      Complex psi = kernel::SteppedFrom(g, first, atMiddle, c_, k_);
      psi.re = psi.re + g.lambda;
      *task.out = psi;
    }
    for (const DistantSample& d : distant_) {
      const Real sine = Sin(d.x);
      const Real cosine = Cos(d.x);
      Complex f;
      f.im = -sine / d.r;
      f.re = cosine / d.r;
      Complex psi;
      psi.re = psi.re + d.h * f.re;
      psi.im = psi.im + d.h * f.im;
      psi.re = psi.re + k_.zero;  // lambda, 0 for the reduced kernel
      *d.out = psi;
    }
  }

  // The widths of the stepped rule compare a fifth of a distance, y / 5,
  // with the interval length L; for a distant interval both comparisons
  // come out the same way and the quotient itself is not used. A root y
  // above this bound has fl(y / 5) > L for certain, so the division can be
  // left out: for a normal L the bound is at least 5.00000008 L, so
  // y / 5 > 1.000000016 L > L (1 + 2^-52), which is at least the next double
  // above L, and rounding to nearest keeps fl(y / 5) at or above that. Where
  // that argument is not available (a tiny, huge or non-finite L) the bound
  // is infinite and every quotient is computed. The argument is made for
  // doubles only; the compact build, which fills element by element, never
  // uses the bound.
  static constexpr bool kBounded = std::is_same_v<Real, double>;
  static Real FifthBound(Real len) {
    if constexpr (kBounded) {
      if (len >= std::numeric_limits<double>::min() && len <= std::numeric_limits<double>::max() / 8)
        return len * 5.0000001;
      return std::numeric_limits<double>::infinity();
    }
    return len;  // not used
  }

  // kernel::FirstWidth with the bound: the same width.
  Real FirstWidth(const KernelGeometry& g, Real bound) const {
    const Real y = Sqrt(g.r1Squared + g.ab);
    if (kBounded && y > bound) return g.length;
    Real h = y / k_.five;
    if (h > g.length) h = g.length;
    return h;
  }

  // kernel::FirstWidthsFrom with the bound: the same step.
  kernel::FirstStep FirstWidthsFrom(const KernelGeometry& g, Real h, Real bound) const {
    const kernel::Constants& k = k_;
    const Real len = g.length;
    const Real s = -h / k.two;
    const Real t = s + h;
    const Real dx = g.e1x - g.dirSign * t * g.ux;
    const Real dy = g.e1y - g.dirSign * t * g.uy;
    const Real dz = g.e1z - g.dirSign * t * g.uz;
    const Real y = Sqrt(dx * dx + dy * dy + dz * dz + g.twoAb + g.aMinusBSquared);
    const Real atHalf = s + h / k.two;
    // atHalf + fl(y / 5) >= L holds for certain when atHalf >= 0 and y is
    // above the bound (the sum rounds to at least its larger part).
    if (!(kBounded && atHalf >= k.zero && y > bound)) {
      const Real hn = y / k.five;
      const Real next = s + (h + hn) / k.two;
      if (!(atHalf + hn >= len || !(next > s))) return {next, hn, false};
    }
    const Real last = (atHalf + len) / k.two;
    return {last, k.two * (len - last), true};
  }

  // One kernel integral: from the prepared points, or (tests only) from the
  // point indices as the design of the call names them.
  Complex Kernel(const kernel::Point3& p, const kernel::SourceInterval& v, Real observation, Real start, Real end,
                 int half) const {
    if (!viaContexts_) return kernel::Integral(p, v, observationRadius_, s_.waveNumber, c_, k_);
    KernelContext k;
    k.observationIndex = observation;
    k.sourceStartIndex = start;
    k.sourceEndIndex = end;
    k.columnPulse = j_;
    k.sourceHalf = half;
    k.sourceWire = half == 1 ? w1_ : w2_;
    k.observationRadius = observationRadius_;
    k.imageSign = imageSign_;
    return KernelIntegral(s_, k);
  }

  // Two integrals of the element at once (see kernel::IntegralPair).
  void KernelPair(const kernel::Point3& pa, const kernel::SourceInterval& va, Real oa, Real sa, Real ea, int ha,
                  const kernel::Point3& pb, const kernel::SourceInterval& vb, Real ob, Real sb, Real eb, int hb,
                  Complex& ra, Complex& rb) const {
    if (viaContexts_) {
      ra = Kernel(pa, va, oa, sa, ea, ha);
      rb = Kernel(pb, vb, ob, sb, eb, hb);
      return;
    }
    kernel::IntegralPair(pa, va, pb, vb, observationRadius_, s_.waveNumber, c_, k_, ra, rb);
  }

  // k^2/2 (l . V), V the vector potential of the two current halves of J at
  // the centre of I; on the image pass the vertical part is mirrored.
  Complex VectorPotentialTerm() const {
    Complex psi1, psi2;
    if (pass_ == 1 && c1_ == c2_ && i_ == j_ && !direct_) {
      // The two halves of a self term are equal.
      psi2 = Kernel(observeCentre_, intervals_->halfPlus, obsCentre_, srcCentre_, srcCentre_ + k_.half, 2);
      psi1 = psi2;
    } else {
      KernelPair(observeCentre_, intervals_->halfPlus, obsCentre_, srcCentre_, srcCentre_ + k_.half, 2,
                 observeCentre_, intervals_->halfMinus, obsCentre_, srcCentre_ - k_.half, srcCentre_, 1, psi2, psi1);
    }
    return VectorPotentialOf(psi1, psi2);
  }

  Complex VectorPotentialOf(const Complex& psi1, const Complex& psi2) const {
    const Real x1 = s_.wireCosX[w1_], y1 = s_.wireCosY[w1_], zc1 = s_.wireCosZ[w1_];
    const Real x2 = s_.wireCosX[w2_], y2 = s_.wireCosY[w2_], zc2 = s_.wireCosZ[w2_];
    Complex vx, vy, vz;
    vx.re = s1_ * psi1.re * x1 + s2_ * psi2.re * x2;
    vx.im = s1_ * psi1.im * x1 + s2_ * psi2.im * x2;
    vy.re = s1_ * psi1.re * y1 + s2_ * psi2.re * y2;
    vy.im = s1_ * psi1.im * y1 + s2_ * psi2.im * y2;
    vz.re = (z1_ * s1_ * psi1.re * zc1 + z2_ * s2_ * psi2.re * zc2) * imageSign_;
    vz.im = (z1_ * s1_ * psi1.im * zc1 + z2_ * s2_ * psi2.im * zc2) * imageSign_;
    const Real k2 = s_.halfWaveNumberSquared;
    return {k2 * (vx.re * lx_ + vy.re * ly_ + vz.re * lz_), k2 * (vx.im * lx_ + vy.im * ly_ + vz.im * lz_)};
  }

  // The charges of the two segments beside the centre of J, seen half a
  // segment either side of the centre of I.
  Complex ScalarPotentialTerm() const {
    const kernel::SourceInterval& plus = intervals_->segmentPlus;
    const kernel::SourceInterval& minus = intervals_->segmentMinus;
    Complex pPlus, pMinus, qMinus, qPlus;
    KernelPair(observePlus_, plus, obsPlus_, srcCentre_, srcCentre_ + k_.one, 2, observeMinus_, plus, obsMinus_,
               srcCentre_, srcCentre_ + k_.one, 2, pPlus, pMinus);
    KernelPair(observeMinus_, minus, obsMinus_, srcCentre_ - k_.one, srcCentre_, 1, observePlus_, minus, obsPlus_,
               srcCentre_ - k_.one, srcCentre_, 1, qMinus, qPlus);
    return ScalarPotentialOf(pPlus, pMinus, qMinus, qPlus);
  }

  Complex ScalarPotentialOf(const Complex& pPlus, const Complex& pMinus, const Complex& qMinus,
                            const Complex& qPlus) const {
    const Real d2 = s_.wireSegmentLength[w2_];
    Complex t{(pMinus.re - pPlus.re) / d2, (pMinus.im - pPlus.im) / d2};
    const Real d1 = s_.wireSegmentLength[w1_];
    t.re = t.re - (qMinus.re - qPlus.re) / d1;
    t.im = t.im - (qMinus.im - qPlus.im) / d1;
    return t;
  }

  // For two pulses inside one straight, uniformly segmented wire the direct
  // term depends only on their distance: the element is copied to its mirror
  // (J, I) and one step down the diagonal. The diagonal copy is made only
  // when pulse J + 1 lies inside the same wire as well: a junction pulse that
  // belongs to the next wire (a one-segment wire joined to the end of the
  // previous one has a single pulse with codes (i + 1, +i), say) would
  // otherwise receive a self term of the wrong wire.
  void ReuseSymmetricElements() {
    if (pass_ != 1 || j_ < i_ || c1_ != c2_ || !rowInterior_) return;
    if (rowWireProduct_ != w1_ * w2_) return;
    const Complex value = s_.matrixRow(i_, j_);
    s_.matrixRow(j_, i_) = value;
    const int k = j_ + 1;
    const int l = i_ + 1;
    if (k <= n_ && s_.pulseWirePlus[k] == c2_ && s_.pulseWireMinus[k] == s_.pulseWirePlus[k] && l <= n_) {
      s_.matrixRow(l, k) = value;
      s_.matrixRow(k, l) = value;
    }
  }

  ProblemState& s_;
  const bool direct_;
  const bool viaContexts_;
  const int n_;
  const kernel::Constants& k_;
  const EllipticCoefficients& c_;
  std::vector<ColumnIntervals> columns_;  // column j, pass m at 2 j + m - 1
  std::vector<ColumnPulse> columnPulses_;
  // The row path: the kernel results of each element of the present row
  // (column j, pass m at 2 j + m - 1), the gathered integrals, the distant ones.
  std::vector<ElementTerms> terms_;
  std::vector<char> computed_;  // whether the element of that slot is computed in this row
  std::vector<Task> tasks_;
  std::vector<DistantSample> distant_;
  const ColumnIntervals* intervals_ = nullptr;
  int i_ = 0, j_ = 0, pass_ = 1;
  // Row pulse.
  bool rowInterior_ = false;
  int rowWireProduct_ = 0;
  int centreI_ = 0;
  Real observationRadius_{}, lx_{}, ly_{}, lz_{};
  kernel::Point3 observeCentre_{}, observePlus_{}, observeMinus_{};
  Real obsCentre_{}, obsMinus_{}, obsPlus_{};
  // Column pulse.
  int c1_ = 0, c2_ = 0, w1_ = 0, w2_ = 0;
  Real s1_{}, s2_{}, z1_{}, z2_{}, srcCentre_{};
  bool columnIsGround_ = false;
  Real imageSign_ = 1;
};

}  // namespace

int FirstWireWithoutRadius(const ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) {
    for (int code : {s.pulseWireMinus[p], s.pulseWirePlus[p]}) {
      const int w = Magnitude(code);
      if (!(s.wireRadius[w] > Real(0))) return w;
    }
  }
  return 0;
}

int FillImpedanceMatrix(ProblemState& s, ProgressLine& progress) { return FillImpedanceMatrix(s, progress, FillOptions{}); }

int FillImpedanceMatrix(ProblemState& s, ProgressLine& progress, const FillOptions& options) {
  const int n = s.pulseCount;
  if (n < 1) return 0;
  for (int i = 1; i <= n; ++i) {
    Complex* row = s.matrixRow.Row(i);
    for (int j = 1; j <= n; ++j) row[j] = Complex{};
  }
  // Without a radius the kernel has no finite value (and its steps would not
  // advance): nothing is computed.
  const int bare = FirstWireWithoutRadius(s);
  if (bare != 0) return bare;

  MatrixFill(s, options).Run(progress);

  for (int k = 1; k <= s.loadCount; ++k) {
    const int j = s.loadPulse[k];
    if (j < 1 || j > n) continue;  // names no matrix row; the loads dialogue refuses it
    const Real f = GroundFactor(s, j);
    Complex& element = s.matrixRow(j, j);
    element.re = element.re + f * s.loadImpedance[k].im / s.impedanceScale;
    element.im = element.im - f * s.loadImpedance[k].re / s.impedanceScale;
  }
  return 0;
}

}  // namespace kov
