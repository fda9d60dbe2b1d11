/*
 * Adds up the zenith and azimuth field components over a real ground pulse by pulse, in double
 * complex arithmetic. For each pulse AddPulseRadiation fills separate direct and image sums,
 * CoefficientsFor picks the reflection coefficients at that image's specular point, and
 * RealGroundField projects both sums and weights only the image. The result lacks the field factor
 * and the normalisation, which FarFieldOf applies.
 */
#include "results/ground_pattern.h"

#include <cmath>

namespace kov {
namespace {

ComplexD ToStd(const Complex& c) { return {ToDouble(c.re), ToDouble(c.im)}; }

struct Coefficients {
  ComplexD vertical, horizontal;
};

// The coefficients for the image of a pulse at `centre`, the reflected ray
// leaving the ground at the zenith angle of d: the ground's, or the screen's
// within its radius, or the second medium's beyond the cliff with the phase
// of the image lying twice the depth lower.
Coefficients CoefficientsFor(const ProblemState& s, const Ground& g, const ComplexD& z, double cosTheta,
                             double tanTheta, double cosPhi, double sinPhi, int centre) {
  const Reflection plain = ReflectionCoefficients(z, cosTheta);
  const bool screen = g.screen.Present() && g.screenInFarField;
  const bool cliff = g.medium.shape != CliffShape::kNone;
  if (!screen && !cliff) return {plain.vertical, plain.horizontal};
  const double x = ToDouble(s.pointX[centre]), y = ToDouble(s.pointY[centre]), h = ToDouble(s.pointZ[centre]);
  const bool grazing = !std::isfinite(tanTheta);
  // The specular point lies h tan(theta) from the pulse along the azimuth: h = 10 at 45 degrees
  // and azimuth 0 gives x + 10. An infinite tangent is handled apart, since infinity times a zero
  // cosine would be NaN.
  const double xs = grazing ? (cosPhi > 0 ? INFINITY : cosPhi < 0 ? -INFINITY : x) : x + h * tanTheta * cosPhi;
  const double ys = grazing ? (sinPhi > 0 ? INFINITY : sinPhi < 0 ? -INFINITY : y) : y + h * tanTheta * sinPhi;
  const double d = std::hypot(xs, ys);
  // Tested before the cliff, so the screen wins where both would apply.
  if (screen && d <= g.screen.radius) {
    const double rho = d + g.screen.radials * g.screen.wireRadius;
    const ComplexD zs = ParallelImpedance(ScreenImpedance(ToDouble(s.waveNumber), g.screen.radials, g.screen.wireRadius,
                                                          rho),
                                          z);
    const Reflection r = ReflectionCoefficients(zs, cosTheta);
    return {r.vertical, r.horizontal};
  }
  if (cliff) {
    // A linear edge looks at x alone, any other shape at the distance from the origin: with the
    // edge at 50, the point (30, 45) is beyond only for the latter (d is about 54).
    const bool beyond = g.medium.shape == CliffShape::kLinear ? xs > g.medium.distance : d > g.medium.distance;
    if (beyond) {
      const ComplexD z2 = SurfaceImpedance(
          ComplexPermittivity(g.medium.permittivity, g.medium.conductivity, false, ToDouble(s.wavelength)));
      const Reflection r = ReflectionCoefficients(z2, cosTheta);
      // A depth of a quarter wavelength at zenith 0 gives -pi, which flips the sign of both
      // coefficients.
      const double phase = -2 * ToDouble(s.waveNumber) * g.medium.depth * cosTheta;
      const ComplexD turn(std::cos(phase), std::sin(phase));
      return {r.vertical * turn, r.horizontal * turn};
    }
  }
  return {plain.vertical, plain.horizontal};
}

}  // namespace

FieldComponents RealGroundField(const ProblemState& s, Real zenithAngle, const Direction& d,
                                const AzimuthTrig& azimuth) {
  FieldComponents out;
  // Both tests are needed: -100 degrees passes the first but has a negative cosine, while 300 has
  // a cosine of 0.5.
  if (zenithAngle > Real(90) || d.ct < Real(0)) return out;  // below the horizon
  const Ground& g = s.ground;
  const ComplexD z = SurfaceImpedance(ComplexPermittivity(g, ToDouble(s.wavelength)));
  const double cosTheta = std::fmax(ToDouble(d.ct), 0.0);
  const double tanTheta = cosTheta > 0 ? ToDouble(d.st) / cosTheta : INFINITY;
  const double cosPhi = ToDouble(azimuth.cosPhi), sinPhi = ToDouble(azimuth.sinPhi);
  const ComplexD tx = ToDouble(d.tx), ty = ToDouble(d.ty), tz = ToDouble(d.tz);
  ComplexD theta = 0, phi = 0;
  for (int p = 1; p <= s.pulseCount; ++p) {
    // Fresh sums for each pulse, because the coefficients can differ from pulse to pulse.
    RadiationSum direct, image;
    AddPulseRadiation(s, d, p, 1, direct);
    AddPulseRadiation(s, d, p, -1, image);
    const Coefficients c = CoefficientsFor(s, g, z, cosTheta, tanTheta, cosPhi, sinPhi, CentrePoint(s, p));
    theta += ToStd(direct.x) * tx + ToStd(direct.y) * ty + ToStd(direct.z) * tz;
    phi += -ToStd(direct.x) * sinPhi + ToStd(direct.y) * cosPhi;
    // The image sums already carry the reversed horizontal components, so coefficients of 1 would
    // give the perfect-ground sum.
    theta += c.vertical * (ToStd(image.x) * tx + ToStd(image.y) * ty + ToStd(image.z) * tz);
    phi += c.horizontal * (-ToStd(image.x) * sinPhi + ToStd(image.y) * cosPhi);
  }
  out.theta = {Real(theta.real()), Real(theta.imag())};
  out.phi = {Real(phi.real()), Real(phi.imag())};
  return out;
}

}  // namespace kov
