// The impedance matrix fill: every element (I, J) is the vector-potential
// and the scalar-potential term of column pulse J seen from row pulse I, once
// for the structure and, over ground, once for its mirror image; then the
// loads on the diagonal. Units: an impedance Z in ohms stands in the matrix as
// -j Z / impedanceScale.

#include <type_traits>
#include <vector>

#include "platform/complex.h"
#include "solver/kernel_core.h"
#include "solver/solver.h"

namespace kov {
namespace {

using kernel::SourceInterval;

bool IsZero(const Complex& c) { return c.im * c.im + c.re * c.re == Real(0); }

// Row pulse I: what every element of row I shares.
struct RowPulse {
  int pulse;
  bool interior;            // both codes name its own wire
  int wireProduct;          // the product of its two wires, for the copy rule
  Real observationRadius;   // the mean radius of its two halves
  Real lx, ly, lz;          // the pulse vector: twice the sum of its half-segment vectors
  Point3 centre, plus, minus;             // the observation points
  Real indexCentre, indexMinus, indexPlus;  // their point indices
};

RowPulse RowPulseOf(const ProblemState& s, int i, const kernel::Constants& k) {
  const int cm = s.pulseWireMinus[i];
  const int cp = s.pulseWirePlus[i];
  const int wm = WireOfCode(cm);
  const int wp = WireOfCode(cp);
  RowPulse r;
  r.pulse = i;
  r.interior = cm == cp;
  r.wireProduct = wm * wp;
  r.observationRadius = (s.wireRadius[wm] + s.wireRadius[wp]) / k.two;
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
  r.centre = at;
  r.plus = kernel::Midpoint(after, at, k);
  r.minus = kernel::Midpoint(at, before, k);
  r.indexCentre = Real(centre);
  r.indexMinus = r.indexCentre - k.half;
  r.indexPlus = r.indexCentre + k.half;
  return r;
}

// Column pulse J: its codes, wires and their signs, its centre's point index.
struct ColumnPulse {
  int pulse;
  int c1, c2, w1, w2;
  Real s1, s2, centre;
  bool ground;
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
  return c;
}

// The four source intervals of a column pulse on one pass: its two half
// segments (vector potential) and its two whole segments (scalar potential).
struct ColumnIntervals {
  SourceInterval halfPlus, halfMinus, segmentPlus, segmentMinus;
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
    return v;
  };
  ColumnIntervals v;
  v.halfPlus = interval(at, kernel::Midpoint(after, at, k), c.w2, c.c2, k.half);
  v.halfMinus = interval(kernel::Midpoint(at, before, k), at, c.w1, c.c1, k.half);
  v.segmentPlus = interval(at, after, c.w2, c.c2, k.one);
  v.segmentMinus = interval(before, at, c.w1, c.c1, k.one);
  return v;
}

// Pass m of a column: the direct structure (+1) or its image (-1).
struct ColumnPass {
  const ColumnIntervals* intervals;
  Real imageSign;
  Real z1, z2;  // the vertical factors of the two halves: the code signs on a ground pulse, else 1
};

ColumnPass PassOf(const ColumnPulse& c, const ColumnIntervals& intervals, int pass, const kernel::Constants& k) {
  return {&intervals, Real(3 - 2 * pass), c.ground ? c.s1 : k.one, c.ground ? c.s2 : k.one};
}

// The six kernel integrals of one element on one pass.
struct ElementTerms {
  Complex psi1, psi2;                 // the two half segments seen from the centre of I
  Complex pPlus, pMinus, qMinus, qPlus;  // the two segments seen half a segment either side of it
};

// The integrals of element (I, J) on a pass, in the order the element is
// written: `call` is given each one's observation point and source interval,
// their point indices as the design of the call names them (observation,
// interval start and end, and 1 or 2 for the code of the column that governs
// the interval), and the place of its result. The two halves of a self term
// are equal: only the second is asked for.
template <class Call>
void ForEachIntegral(const RowPulse& r, const ColumnPulse& c, const ColumnIntervals& v, bool selfHalves,
                     ElementTerms& e, const kernel::Constants& k, Call&& call) {
  call(r.centre, v.halfPlus, r.indexCentre, c.centre, c.centre + k.half, 2, e.psi2);
  if (!selfHalves) call(r.centre, v.halfMinus, r.indexCentre, c.centre - k.half, c.centre, 1, e.psi1);
  call(r.plus, v.segmentPlus, r.indexPlus, c.centre, c.centre + k.one, 2, e.pPlus);
  call(r.minus, v.segmentPlus, r.indexMinus, c.centre, c.centre + k.one, 2, e.pMinus);
  call(r.minus, v.segmentMinus, r.indexMinus, c.centre - k.one, c.centre, 1, e.qMinus);
  call(r.plus, v.segmentMinus, r.indexPlus, c.centre - k.one, c.centre, 1, e.qPlus);
}

// k^2/2 (l . V), V the vector potential of the two current halves of J at
// the centre of I; on the image pass the vertical part is mirrored.
Complex VectorPotential(const ProblemState& s, const RowPulse& r, const ColumnPulse& c, const ColumnPass& m,
                        const Complex& psi1, const Complex& psi2) {
  const Real x1 = s.wireCosX[c.w1], y1 = s.wireCosY[c.w1], zc1 = s.wireCosZ[c.w1];
  const Real x2 = s.wireCosX[c.w2], y2 = s.wireCosY[c.w2], zc2 = s.wireCosZ[c.w2];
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
Complex ScalarPotential(const ProblemState& s, const ColumnPulse& c, const ElementTerms& e) {
  const Real d2 = s.wireSegmentLength[c.w2];
  Complex t{(e.pMinus.re - e.pPlus.re) / d2, (e.pMinus.im - e.pPlus.im) / d2};
  const Real d1 = s.wireSegmentLength[c.w1];
  t.re = t.re - (e.qMinus.re - e.qPlus.re) / d1;
  t.im = t.im - (e.qMinus.im - e.qPlus.im) / d1;
  return t;
}

// The element after one more pass: its terms, signed by the pass.
Complex AddPass(Complex element, const ProblemState& s, const RowPulse& r, const ColumnPulse& c,
                const ColumnPass& m, const ElementTerms& e) {
  const Complex v = VectorPotential(s, r, c, m, e.psi1, e.psi2);
  const Complex t = ScalarPotential(s, c, e);
  element.re = element.re + m.imageSign * (v.re + t.re);
  element.im = element.im + m.imageSign * (v.im + t.im);
  return element;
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

class MatrixFill {
 public:
  MatrixFill(ProblemState& s, const FillOptions& options)
      : s_(s), options_(options), n_(s.pulseCount), k_(kernel::Consts()), c_(Elliptic()) {
    const bool rowPath = std::is_same_v<Real, double>;
    if (options.throughKernelContexts) {
      evaluation_ = Evaluation::kThroughIndices;
    } else if (rowPath && !options.computeEveryElement && options.probe == nullptr) {
      evaluation_ = Evaluation::kByRows;
    } else {
      evaluation_ = Evaluation::kByElements;
    }
  }

  // Row by row, element by element, pass by pass. Copies made while a row is
  // filled land in later rows only (and on the diagonal element itself, with
  // its own value), so which elements of row I are computed is known when the
  // row begins; their integrals may then be evaluated in any order.
  void Run(ProgressLine& progress) {
    PrepareColumns();
    progress.Start(" Matrix Computation:  Row =       Column =");
    const std::size_t slots = static_cast<std::size_t>(2 * (n_ + 1));
    terms_.assign(slots, ElementTerms{});
    computed_.assign(slots, false);
    if (evaluation_ == Evaluation::kByRows) {
      calls_.reserve(static_cast<std::size_t>(12 * n_));
      distant_.reserve(static_cast<std::size_t>(12 * n_));
    }
    for (int i = 1; i <= n_; ++i) {
      progress.Number(29, i, 4);
      const RowPulse r = RowPulseOf(s_, i, k_);
      Complex* row = s_.matrixRow.Row(i);
      PlanRow(r, row);
      for (int j = 1; j <= n_; ++j) {
        progress.Number(44, j, 4);
        const ColumnPulse& c = columns_[static_cast<std::size_t>(j)];
        for (int pass = 1; pass <= s_.groundPlane; ++pass) {
          if (c.ground && pass != 1) continue;  // its image half is already in
          const std::size_t slot = Slot(j, pass);
          if (computed_[slot]) {
            if (evaluation_ != Evaluation::kByRows) EvaluateElement(r, c, pass);
            row[j] = AddPass(row[j], s_, r, c, PassOf(c, intervals_[slot], pass, k_), terms_[slot]);
          }
          if (!options_.computeEveryElement) ReuseSymmetricElements(s_, r, c, pass);
        }
      }
    }
  }

 private:
  static std::size_t Slot(int j, int pass) { return static_cast<std::size_t>(2 * j + pass - 1); }

  bool SelfHalves(const RowPulse& r, const ColumnPulse& c, int pass) const {
    return !options_.computeEveryElement && pass == 1 && c.c1 == c.c2 && r.pulse == c.pulse;
  }

  // The column values and intervals, found once for all rows.
  void PrepareColumns() {
    columns_.resize(static_cast<std::size_t>(n_ + 1));
    intervals_.resize(Slot(n_ + 1, 1));
    for (int j = 1; j <= n_; ++j) {
      const ColumnPulse c = ColumnPulseOf(s_, j);
      columns_[static_cast<std::size_t>(j)] = c;
      for (int pass = 1; pass <= s_.groundPlane && pass <= 2; ++pass) {
        intervals_[Slot(j, pass)] = IntervalsOf(s_, c, Real(3 - 2 * pass), k_);
      }
    }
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
        if (computed_[slot] && evaluation_ == Evaluation::kByRows) AddCalls(r, c, pass);
      }
    }
    if (evaluation_ == Evaluation::kByRows) EvaluateRow(r.observationRadius);
  }

  void AddCalls(const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    const bool self = SelfHalves(r, c, pass);
    ForEachIntegral(r, c, intervals_[slot], self, terms_[slot], k_,
                    [this](const Point3& p, const SourceInterval& v, Real, Real, Real, int, Complex& out) {
                      calls_.push_back({&p, &v, &out});
                    });
    if (self) selfSlots_.push_back(slot);
  }

  // The element's integrals at once, when it is written.
  void EvaluateElement(const RowPulse& r, const ColumnPulse& c, int pass) {
    const std::size_t slot = Slot(c.pulse, pass);
    ElementTerms& e = terms_[slot];
    const bool self = SelfHalves(r, c, pass);
    const Real b = r.observationRadius;
    const Real imageSign = Real(3 - 2 * pass);
    ForEachIntegral(r, c, intervals_[slot], self, e, k_,
                    [&](const Point3& p, const SourceInterval& v, Real observation, Real start, Real end, int half,
                        Complex& out) {
                      if (evaluation_ == Evaluation::kThroughIndices) {
                        KernelContext context;
                        context.observationIndex = observation;
                        context.sourceStartIndex = start;
                        context.sourceEndIndex = end;
                        context.columnPulse = c.pulse;
                        context.sourceHalf = half;
                        context.sourceWire = half == 1 ? c.w1 : c.w2;
                        context.observationRadius = b;
                        context.imageSign = imageSign;
                        out = KernelIntegral(s_, context);
                      } else if (options_.probe != nullptr) {
                        out = kernel::Integral(p, v, b, s_.waveNumber, c_, k_, *options_.probe);
                      } else {
                        kernel::NoProbe none;
                        out = kernel::Integral(p, v, b, s_.waveNumber, c_, k_, none);
                      }
                    });
    if (self) e.psi1 = e.psi2;
  }

  // Every gathered integral of the row, each exactly as kernel::Integral
  // computes it, in loops of independent iterations: the geometry, the first
  // step (its widths bounded, see kernel::FifthBound) and, for the reduced
  // kernel, the distance of the middle sample, found alongside the look-ahead
  // that tells whether that sample is the only one, so that the two roots
  // overlap (when it is not, the root is not used). The sines and cosines of
  // the distant integrals come in a second loop. The integrals of several
  // steps or with the exact kernel (a fraction of a per cent) are finished
  // where they are met.
  void EvaluateRow(Real b) {
    kernel::NoProbe none;
    const Real waveNumber = s_.waveNumber;
    distant_.clear();
    for (const Call& call : calls_) {
      const KernelGeometry g = kernel::MakeGeometry(*call.p, *call.v, b, waveNumber, k_, none);
      const kernel::FirstStep first = kernel::FirstWidths(g, k_, kernel::FifthBound(g.length));
      if (g.lambda == k_.zero) {
        const Real r = kernel::MiddleDistance(g, k_);
        if (first.last) {
          distant_.push_back({kernel::DistantSampleOf(g, first, r), call.out});
          continue;
        }
      }
      *call.out = kernel::SteppedFrom(g, first, c_, k_, none);
    }
    for (const Distant& d : distant_) *d.out = kernel::DistantIntegral(d.sample, k_);
    for (const std::size_t slot : selfSlots_) terms_[slot].psi1 = terms_[slot].psi2;
    selfSlots_.clear();
  }

  // One gathered integral of the row path, and a distant one waiting for its
  // sine and cosine.
  struct Call {
    const Point3* p;
    const SourceInterval* v;
    Complex* out;
  };
  struct Distant {
    kernel::DistantSample sample;
    Complex* out;
  };

  ProblemState& s_;
  const FillOptions& options_;
  const int n_;
  const kernel::Constants& k_;
  const EllipticCoefficients& c_;
  Evaluation evaluation_;
  std::vector<ColumnPulse> columns_;          // column j at j
  std::vector<ColumnIntervals> intervals_;    // column j, pass m at 2 j + m - 1, as the slots below
  std::vector<ElementTerms> terms_;           // the integrals of each element of the present row
  std::vector<char> computed_;                // whether that element is computed in this row
  std::vector<Call> calls_;             // the row path: the row's gathered integrals,
  std::vector<Distant> distant_;              // the distant ones among them,
  std::vector<std::size_t> selfSlots_;        // and the self terms whose halves are equal
};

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
