#pragma once
// The Sommerfeld remainder field E^S (see sommerfeld.h) of current elements
// and straight filaments over a lossy half space, as vectors in the units of
// the moment method's matrix: the field of a unit current on a filament is
// written e = (k^2 + grad div) V, V the integral of u e^(-jkR) / R along it,
// lengths in metres, so that the matrix element of two pulses is the
// integral of e along the testing pulse (E = -j eta0 / (4 pi k0) e).
// Nothing here keeps state: threads may call it with one shared HalfSpace.

#include "solver/sommerfeld.h"

namespace kov::groundfield {

using ComplexD = std::complex<double>;

struct Vector3 {
  double x, y, z;
};
struct FieldVector {
  ComplexD x, y, z;
  FieldVector& operator+=(const FieldVector& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
};
inline ComplexD Along(const FieldVector& e, const Vector3& u) { return e.x * u.x + e.y * u.y + e.z * u.z; }

// E^S at r of an element of moment `moment` (A m) along the unit vector u at
// s, both above the ground z = 0; waveNumber k0 in 1/m.
FieldVector ElementField(const sommerfeld::HalfSpace& half, double waveNumber, const Vector3& s, const Vector3& u,
                         double moment, const Vector3& r);

// E^S at r of a unit current on the straight filament from a to b: the
// element field integrated along it by Gauss-Legendre rules, with more
// points and pieces where r comes close to the filament's image.
FieldVector FilamentField(const sommerfeld::HalfSpace& half, double waveNumber, const Vector3& a, const Vector3& b,
                          const Vector3& r);

// v . grad of the integral of e^(-jk R) / R over the straight segment from a
// to b, R = sqrt(|r - s|^2 + radius^2) the thin-wire distance: the gradient
// of a uniform line charge's potential (per unit density), which the
// reflection-coefficient ground needs across the plane of incidence, where
// the matrix's potential form does not give it.
ComplexD LineChargeGradient(double waveNumber, const Vector3& a, const Vector3& b, double radius, const Vector3& r,
                            const Vector3& v);

}  // namespace kov::groundfield
