#include "solver/ground_field.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kov::groundfield {
namespace {

// Gauss-Legendre nodes and weights on [-1, 1] for 2 and 4 points.
constexpr std::array<double, 2> kNodes2 = {-0.5773502691896257645, 0.5773502691896257645};
constexpr std::array<double, 2> kWeights2 = {1, 1};
constexpr std::array<double, 4> kNodes4 = {-0.8611363115940525752, -0.3399810435848562648, 0.3399810435848562648,
                                           0.8611363115940525752};
constexpr std::array<double, 4> kWeights4 = {0.3478548451374538574, 0.6521451548625461426, 0.6521451548625461426,
                                             0.3478548451374538574};

// The distance from r to the mirror image (z -> -z) of the segment [a, b].
double DistanceToImage(const Vector3& a, const Vector3& b, const Vector3& r) {
  const Vector3 d{b.x - a.x, b.y - a.y, -(b.z - a.z)};
  const Vector3 w{r.x - a.x, r.y - a.y, r.z + a.z};
  const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
  double t = dd > 0 ? (w.x * d.x + w.y * d.y + w.z * d.z) / dd : 0;
  t = std::clamp(t, 0.0, 1.0);
  const Vector3 e{w.x - t * d.x, w.y - t * d.y, w.z - t * d.z};
  return std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
}

}  // namespace

FieldVector ElementField(const sommerfeld::HalfSpace& half, double waveNumber, const Vector3& s, const Vector3& u,
                         double moment, const Vector3& r) {
  const double dx = r.x - s.x;
  const double dy = r.y - s.y;
  const double z = r.z + s.z;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double distance = std::sqrt(rho * rho + z * z);
  // Straight above the image the horizontal direction is any: the radial
  // and azimuthal parts of a horizontal element are there opposite, and the
  // field lies along the element whichever direction is taken.
  const double cx = rho > 0 ? dx / rho : 1;
  const double cy = rho > 0 ? dy / rho : 0;
  const sommerfeld::Terms t = half.At(waveNumber * rho, waveNumber * z);
  const double kr = waveNumber * distance;
  const ComplexD e = (moment * waveNumber * waveNumber / distance) * ComplexD(std::cos(kr), -std::sin(kr));
  const double along = u.x * cx + u.y * cy;   // the element's horizontal part along rho, sin a cos phi
  const double across = u.x * cy - u.y * cx;  // and across it, sin a sin phi
  const ComplexD radial = e * (u.z * t.erv + along * t.erh);
  const ComplexD azimuthal = e * (across * t.eph);
  return {radial * cx - azimuthal * cy, radial * cy + azimuthal * cx, e * (u.z * t.ezv - along * t.erv)};
}

FieldVector FilamentField(const sommerfeld::HalfSpace& half, double waveNumber, const Vector3& a, const Vector3& b,
                          const Vector3& r) {
  const Vector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  FieldVector sum{};
  if (!(length > 0)) return sum;
  const Vector3 u{d.x / length, d.y / length, d.z / length};
  // E^S grows as 1 / R towards the image: pieces no longer than the
  // distance, 4 points each, or 2 for a filament short against it.
  const double near = std::max(DistanceToImage(a, b, r), 1e-3 * length);
  const int pieces = std::min(32, static_cast<int>(std::ceil(length / near)));
  const bool shortOne = length < 0.2 * near;
  const double piece = length / pieces;
  for (int k = 0; k < pieces; ++k) {
    const double centre = (k + 0.5) * piece;
    auto add = [&](double node, double weight) {
      const double at = centre + 0.5 * piece * node;
      const Vector3 s{a.x + at * u.x, a.y + at * u.y, a.z + at * u.z};
      sum += ElementField(half, waveNumber, s, u, 0.5 * piece * weight, r);
    };
    if (shortOne) {
      for (std::size_t i = 0; i < kNodes2.size(); ++i) add(kNodes2[i], kWeights2[i]);
    } else {
      for (std::size_t i = 0; i < kNodes4.size(); ++i) add(kNodes4[i], kWeights4[i]);
    }
  }
  return sum;
}

ComplexD LineChargeGradient(double waveNumber, const Vector3& a, const Vector3& b, double radius, const Vector3& r,
                            const Vector3& v) {
  const Vector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > 0)) return {};
  // The integrand grows as 1 / R^2 towards the foot of r on the segment:
  // pieces that grow by a quarter from a quarter of the distance at the foot
  // outwards on either side keep each piece short against its distance.
  const double dd = length * length;
  const Vector3 w{r.x - a.x, r.y - a.y, r.z - a.z};
  const double foot = std::clamp((w.x * d.x + w.y * d.y + w.z * d.z) / dd, 0.0, 1.0) * length;
  const double f = foot / length;
  const double near = std::max(std::hypot(std::hypot(w.x - f * d.x, w.y - f * d.y, w.z - f * d.z), radius),
                               1e-6 * length);
  ComplexD sum = 0;
  auto piece = [&](double from, double to) {
    for (std::size_t i = 0; i < kNodes4.size(); ++i) {
      const double at = (0.5 * (from + to) + 0.5 * (to - from) * kNodes4[i]) / length;
      const Vector3 e{w.x - at * d.x, w.y - at * d.y, w.z - at * d.z};
      const double rr = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z + radius * radius);
      const double kr = waveNumber * rr;
      // d/dR e^(-jkR) / R = -(1 + jkR) e^(-jkR) / R^2, along (r - s) / R.
      const ComplexD g = -ComplexD(1, kr) * ComplexD(std::cos(kr), -std::sin(kr)) / (rr * rr * rr);
      sum += (0.5 * (to - from) * kWeights4[i]) * g * (e.x * v.x + e.y * v.y + e.z * v.z);
    }
  };
  for (const double direction : {1.0, -1.0}) {
    double at = foot, step = near / 4;
    const double end = direction > 0 ? length : 0;
    while (direction * (end - at) > 0) {
      const double next = direction > 0 ? std::min(end, at + step) : std::max(end, at - step);
      piece(std::min(at, next), std::max(at, next));
      at = next;
      step *= 1.25;
    }
  }
  return sum;
}

}  // namespace kov::groundfield
