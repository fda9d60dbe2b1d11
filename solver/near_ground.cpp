/*
 * Turns the field of a pulse's image into its field over real ground, one pulse and one point at a
 * time. The constructor works out the ground constants and each pulse's shape once, and the const
 * calls then only read them. Reflect scales the image's E and H in place, while Added returns the
 * further E to be summed on top. Both test half_, whose presence tells the Sommerfeld ground from
 * the reflection-coefficient one.
 */
#include "solver/near_ground.h"

#include <cmath>
#include <vector>

#include "model/constants.h"
#include "solver/ground_elements.h"
#include "solver/ground_field.h"
#include "solver/sommerfeld.h"

namespace kov {
namespace {

using groundfield::Vector3;

Vector3 ToVector(const Point3& p) { return {ToDouble(p.x), ToDouble(p.y), ToDouble(p.z)}; }
ComplexD ToComplexD(const Complex& c) { return {ToDouble(c.re), ToDouble(c.im)}; }
Complex FromComplexD(const ComplexD& c) { return {Real(c.real()), Real(c.imag())}; }

// v weighted as `whole` v + (`across` - `whole`) (a . v) a.
void Weight(FieldVector& v, const ComplexD& whole, const ComplexD& acrossPart, const Vector3& a) {
  const ComplexD x = ToComplexD(v.x), y = ToComplexD(v.y), z = ToComplexD(v.z);
  const ComplexD split = (acrossPart - whole) * (x * a.x + y * a.y + z * a.z);
  // x, y and z are copies, so v can be overwritten here. z gets no split term because a is
  // horizontal. With a = (1, 0, 0), split is (acrossPart - whole) x, so x comes out scaled by
  // acrossPart and y and z by whole.
  v = {FromComplexD(whole * x + split * a.x), FromComplexD(whole * y + split * a.y), FromComplexD(whole * z)};
}

class RealNearGround final : public NearFieldGround {
 public:
  explicit RealNearGround(const ProblemState& s)
      : ground_(s.ground),
        waveNumber_(ToDouble(s.waveNumber)),
        wavelength_(ToDouble(s.wavelength)),
        permittivity_(ComplexPermittivity(s.ground, wavelength_)),
        surfaceImpedance_(SurfaceImpedance(permittivity_)),
        shapes_(static_cast<std::size_t>(s.pulseCount) + 1) {
    for (int p = 1; p <= s.pulseCount; ++p) shapes_[static_cast<std::size_t>(p)] = groundfill::RealShape(s, p);
    if (s.ground.kind == GroundKind::kSommerfeld) half_ = std::make_unique<sommerfeld::HalfSpace>(permittivity_);
  }

  void Reflect(int p, const Point3& r, FieldVector& e, FieldVector& h) const override {
    const groundfill::ImageReflection ref = groundfill::ImageReflectionAt(ground_, waveNumber_, wavelength_,
                                                                          surfaceImpedance_, ToVector(r),
                                                                          shapes_[static_cast<std::size_t>(p)].centre);
    const ComplexD& rv = ref.coefficients.vertical;
    const ComplexD& rh = ref.coefficients.horizontal;
    if (half_) {
      const ComplexD k = half_->ImageFactor();
      // Equal weights make the split term zero, so E is scaled by K alone whatever the direction
      // of across.
      Weight(e, k, k, ref.across);
    } else {
      Weight(e, rv, rh, ref.across);
    }
    Weight(h, rh, rv, ref.across);
  }

  FieldVector Added(int p, const Point3& r) const override {
    if (!half_) return {};
    const groundfill::PulseShape& shape = shapes_[static_cast<std::size_t>(p)];
    const Vector3 at = ToVector(r);
    groundfield::FieldVector sum{};
    for (int h = 0; h < shape.halves; ++h)
      sum += groundfield::FilamentField(*half_, waveNumber_, shape.half[h].start, shape.half[h].end, at);
    // E = -j eta0 / (4 pi k0) e in the remainder's units.
    const ComplexD factor(0, -kFieldFactor / waveNumber_);
    ComplexD x = factor * sum.x, y = factor * sum.y, z = factor * sum.z;
    if (shape.halves == 1) {
      // The foot's point charge, -(1 - K) I / (j omega) where the current
      // rises from the foot along the real half (+ where it falls), has the
      // field (1 - K) (+-1) / (j omega 4 pi eps0) (1 + jkR) e^(-jkR) (r - foot) / R^3.
      const groundfield::Vector3 foot = shape.centre;
      const groundfill::Piece& real = shape.half[0];
      // A half running from z = 0 up to z = 0.5 gives -1, one from 0.5 down to 0 gives +1; a level
      // one counts as rising.
      const double charge = real.start.z <= real.end.z ? -1 : 1;
      const Vector3 d{at.x - foot.x, at.y - foot.y, at.z - foot.z};
      const double rr = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      const double kr = waveNumber_ * rr;
      // 1 / (omega eps0) equals eta0 / k0, so the charge takes the same prefactor as the
      // remainder.
      const ComplexD field = (ComplexD(1, 0) - half_->ImageFactor()) * charge *
                             ComplexD(0, -kFieldFactor / waveNumber_) * ComplexD(1, kr) *
                             ComplexD(std::cos(kr), -std::sin(kr)) / (rr * rr * rr);
      x += field * d.x;
      y += field * d.y;
      z += field * d.z;
    }
    return {FromComplexD(x), FromComplexD(y), FromComplexD(z)};
  }

 private:
  Ground ground_;
  // Members are initialised in order of declaration: the permittivity needs wavelength_ and the
  // surface impedance needs the permittivity, so reordering these would read unset values.
  double waveNumber_, wavelength_;
  ComplexD permittivity_, surfaceImpedance_;
  std::vector<groundfill::PulseShape> shapes_;   // from 1
  std::unique_ptr<sommerfeld::HalfSpace> half_;  // the Sommerfeld ground's tables
};

}  // namespace

std::unique_ptr<NearFieldGround> MakeNearFieldGround(const ProblemState& s) {
  if (!RealGround(s)) return nullptr;
  return std::make_unique<RealNearGround>(s);
}

}  // namespace kov
