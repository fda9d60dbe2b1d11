#pragma once
// The near field's real ground: how the reflection-coefficient and the
// Sommerfeld-Norton grounds weight each pulse's image at a point, and what
// the half space adds, from the same ground code the matrix fill uses.
//
// Reflection-coefficient ground: the image's field at r is scaled by the
// Fresnel coefficients at the specular point of (r, the pulse's centre),
// with a radial screen's impedance where that point lies on it. The part of
// E across the plane of incidence takes R_H, the rest R_V; for H it is the
// other way round (a wave whose E lies across the plane has its H in it),
// E = R_V E_img + (R_H - R_V) (a . E_img) a, H = R_H H_img + (R_V - R_H)
// (a . H_img) a, a the horizontal unit vector across the plane.
//
// Sommerfeld-Norton ground: E is the quasi-static image K E_img, the
// remainder E^S of the pulse's real halves (the interpolated Sommerfeld
// integrals within a wavelength of the image, Norton's forms beyond) and,
// for a pulse on a grounded wire end, the field of the charge (1 - K) of its
// current left at the foot, as the fill has them. H takes the image weighted
// by the Fresnel coefficients as above: the remainder's magnetic field is
// not tabulated, and nec2c's NH over its Sommerfeld ground is its
// reflection-coefficient one as well (its ratio to its GN 0 values is one
// constant over every point, that of the currents).

#include <memory>

#include "model/problem_state.h"
#include "results/near_field.h"

namespace kov {

// The weighting for the real ground of the solved problem `s` (which must
// outlive it), or null when `s` has no real ground.
std::unique_ptr<NearFieldGround> MakeNearFieldGround(const ProblemState& s);

}  // namespace kov
