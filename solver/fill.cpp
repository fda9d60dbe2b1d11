// The impedance matrix fill: every element (I, J) is the vector-potential
// and the scalar-potential term of column pulse J seen from row pulse I, once
// for the structure and, over ground, once for its mirror image; then the
// loads on the diagonal. Units: an impedance Z in ohms stands in the matrix as
// -j Z / impedanceScale.

#include "front/prompts.h"
#include "solver/kernel.h"
#include "solver/solver.h"

namespace kov {
namespace {

int Magnitude(int code) { return code < 0 ? -code : code; }

bool IsZero(const Complex& c) { return c.im * c.im + c.re * c.re == Real(0); }

class MatrixFill {
 public:
  MatrixFill(ProblemState& s, bool direct) : s_(s), direct_(direct), n_(s.pulseCount) {}

  void Run(ProgressLine& progress) {
    progress.Start(" Matrix Computation:  Row =       Column =");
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
  // The values of row pulse I: its wires, mean radius, centre point and the
  // pulse vector l (twice the sum of its two half-segment vectors).
  void PrepareRow() {
    const int cm = s_.pulseWireMinus[i_];
    const int cp = s_.pulseWirePlus[i_];
    const int wm = Magnitude(cm);
    const int wp = Magnitude(cp);
    rowInterior_ = cm == cp;
    rowWireProduct_ = wm * wp;
    observationRadius_ = (s_.wireRadius[wm] + s_.wireRadius[wp]) / Real(2);
    const int ownWire = wm > wp ? wm : wp;
    centreI_ = i_ + 2 * ownWire - 1;
    const Real sm = Real(SignOf(Real(cm)));
    const Real sp = Real(SignOf(Real(cp)));
    const bool ground = cm == -cp;
    const Real zm = ground ? Real(1) : sm;
    const Real zp = ground ? Real(1) : sp;
    lx_ = sm * s_.wireSegmentLength[wm] * s_.wireCosX[wm] + sp * s_.wireSegmentLength[wp] * s_.wireCosX[wp];
    ly_ = sm * s_.wireSegmentLength[wm] * s_.wireCosY[wm] + sp * s_.wireSegmentLength[wp] * s_.wireCosY[wp];
    lz_ = zm * s_.wireSegmentLength[wm] * s_.wireCosZ[wm] + zp * s_.wireSegmentLength[wp] * s_.wireCosZ[wp];
    obsCentre_ = Real(centreI_);
    obsMinus_ = obsCentre_ - Real(0.5);
    obsPlus_ = obsCentre_ + Real(0.5);
  }

  void PrepareColumn() {
    c1_ = s_.pulseWireMinus[j_];
    c2_ = s_.pulseWirePlus[j_];
    w1_ = Magnitude(c1_);
    w2_ = Magnitude(c2_);
    const int ownWire = w1_ > w2_ ? w1_ : w2_;
    centreJ_ = j_ + 2 * ownWire - 1;
    s1_ = Real(SignOf(Real(c1_)));
    s2_ = Real(SignOf(Real(c2_)));
    z1_ = 1;
    z2_ = 1;
    columnIsGround_ = c1_ == -c2_;
    srcCentre_ = Real(centreJ_);
  }

  Complex Kernel(Real observation, Real start, Real end, int half) const {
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

  // k^2/2 (l . V), V the vector potential of the two current halves of J at
  // the centre of I; on the image pass the vertical part is mirrored.
  Complex VectorPotentialTerm() const {
    const Complex psi2 = Kernel(obsCentre_, srcCentre_, srcCentre_ + Real(0.5), 2);
    // The two halves of a self term are equal.
    const Complex psi1 = (pass_ == 1 && c1_ == c2_ && i_ == j_ && !direct_)
                             ? psi2
                             : Kernel(obsCentre_, srcCentre_ - Real(0.5), srcCentre_, 1);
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
    const Complex pPlus = Kernel(obsPlus_, srcCentre_, srcCentre_ + Real(1), 2);
    const Complex pMinus = Kernel(obsMinus_, srcCentre_, srcCentre_ + Real(1), 2);
    const Real d2 = s_.wireSegmentLength[w2_];
    Complex t{(pMinus.re - pPlus.re) / d2, (pMinus.im - pPlus.im) / d2};
    const Complex qMinus = Kernel(obsMinus_, srcCentre_ - Real(1), srcCentre_, 1);
    const Complex qPlus = Kernel(obsPlus_, srcCentre_ - Real(1), srcCentre_, 1);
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
  const int n_;
  int i_ = 0, j_ = 0, pass_ = 1;
  // Row pulse.
  bool rowInterior_ = false;
  int rowWireProduct_ = 0;
  int centreI_ = 0;
  Real observationRadius_{}, lx_{}, ly_{}, lz_{};
  Real obsCentre_{}, obsMinus_{}, obsPlus_{};
  // Column pulse.
  int c1_ = 0, c2_ = 0, w1_ = 0, w2_ = 0, centreJ_ = 0;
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

void FillImpedanceMatrix(ProblemState& s, ProgressLine& progress) { FillImpedanceMatrix(s, progress, FillOptions{}); }

void FillImpedanceMatrix(ProblemState& s, ProgressLine& progress, const FillOptions& options) {
  const int n = s.pulseCount;
  if (n < 1) return;
  for (int i = 1; i <= n; ++i) {
    Complex* row = s.matrixRow.Row(i);
    for (int j = 1; j <= n; ++j) row[j] = Complex{};
  }
  // Without a radius the kernel has no finite value (and its steps would not
  // advance); the cleared matrix makes the factorisation report it singular.
  if (FirstWireWithoutRadius(s) != 0) return;

  MatrixFill(s, options.computeEveryElement).Run(progress);

  for (int k = 1; k <= s.loadCount; ++k) {
    const int j = s.loadPulse[k];
    if (j < 1 || j > n) continue;  // names no matrix row; the loads dialogue refuses it
    const Real f = IsGroundPulse(s, j) ? Real(2) : Real(1);
    Complex& element = s.matrixRow(j, j);
    element.re = element.re + f * s.loadImpedance[k].im / s.impedanceScale;
    element.im = element.im - f * s.loadImpedance[k].re / s.impedanceScale;
  }
}

}  // namespace kov
