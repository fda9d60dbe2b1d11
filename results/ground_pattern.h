#pragma once
// The far field over a real ground: the structure's own radiation and its
// perfect-ground image's, the image's part in the plane of incidence (the
// zenith component) weakened by the vertical reflection coefficient and its
// part normal to it (the azimuth component) by the horizontal one, at the
// angle of the reflected ray. Where a radial screen is to show in the
// pattern, or a second medium lies beyond a cliff, each pulse's image takes
// the coefficients of its own specular point (and beyond the cliff the phase
// of the deeper interface). Below the horizon there is no field.

#include "model/problem_state.h"
#include "results/far_field.h"

namespace kov {

// The zenith (theta) and azimuth (phi) components of the radiation sum in
// the direction d of the cut `azimuth`, before the field factor.
struct FieldComponents {
  Complex theta, phi;
};
FieldComponents RealGroundField(const ProblemState& s, Real zenithAngle, const Direction& d,
                                const AzimuthTrig& azimuth);

}  // namespace kov
