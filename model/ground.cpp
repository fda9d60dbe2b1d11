/*
 * Turns the constants of a soil into the factors that scale the image field of a ground plane. The
 * permittivity gives a surface impedance, and that gives the two reflection coefficients; a radial
 * screen's impedance can be set in parallel with the soil's before the last step. The physics
 * functions keep no state and do not check ranges, so a Ground should pass GroundFault first.
 */
#include "model/ground.h"

#include <cmath>
#include <sstream>

namespace kov {

ComplexD ComplexPermittivity(double permittivity, double conductivity, bool lossFixed, double wavelength) {
  const double loss = lossFixed ? conductivity : kLossPerConductivityWavelength * conductivity * wavelength;
  return {permittivity, -loss};
}

ComplexD ComplexPermittivity(const Ground& g, double wavelength) {
  return ComplexPermittivity(g.permittivity, g.conductivity, g.lossFixed, wavelength);
}

ComplexD SurfaceImpedance(const ComplexD& permittivity) { return 1.0 / std::sqrt(permittivity); }

// For z = 0.5 at normal incidence s is 1 and both coefficients are 0.5 / 1.5 = 1/3. At grazing
// incidence the same z gives vertical -1 and horizontal +1.
Reflection ReflectionCoefficients(const ComplexD& z, double cosTheta) {
  const double sinSquared = 1 - cosTheta * cosTheta;
  const ComplexD s = std::sqrt(1.0 - z * z * sinSquared);
  const ComplexD zs = z * s;
  const ComplexD zc = z * cosTheta;
  return {(cosTheta - zs) / (cosTheta + zs), (s - zc) / (s + zc)};
}

ComplexD ScreenImpedance(double waveNumber, int radials, double wireRadius, double rho) {
  const double n = radials;
  // With 100 radials of 0.001 m wire the logarithm is 0 at rho = 0.1 m and turns negative nearer
  // the centre.
  return {0, waveNumber * (rho / n) * std::log(rho / (n * wireRadius))};
}

ComplexD ParallelImpedance(const ComplexD& z1, const ComplexD& z2) {
  const ComplexD sum = z1 + z2;
  // Two zero impedances would otherwise give 0/0.
  if (sum == ComplexD{}) return {};
  return z1 * z2 / sum;
}

namespace {

// Typical soils at HF, as the usual tables of ground constants give them.
constexpr NamedSoil kSoils[] = {
    {"poor", 5, 0.001, "rocky or sandy dry soil, cities"},
    {"average", 13, 0.005, "pastoral land, medium loam"},
    {"good", 20, 0.0303, "rich moist loam, low hills"},
    {"fresh-water", 80, 0.001, "lakes and rivers"},
    {"sea", 81, 5, "sea water"},
    {nullptr, 0, 0, nullptr},
};

std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string MediumFault(const char* what, double permittivity, double conductivity, bool lossFixed) {
  // A NaN is not less than 1, so only isfinite rejects it.
  if (!std::isfinite(permittivity) || permittivity < 1)
    return std::string("the relative permittivity of ") + what + " must be a number of at least 1, not " +
           Number(permittivity);
  if (!std::isfinite(conductivity) || conductivity < 0)
    return std::string(lossFixed ? "the loss factor of " : "the conductivity of ") + what +
           " must be a number of at least 0, not " + Number(conductivity);
  return {};
}

}  // namespace

const NamedSoil* NamedSoils() { return kSoils; }

const NamedSoil* FindSoil(const std::string& name) {
  // The match is exact, so "Sea" finds nothing and the caller gets null.
  for (const NamedSoil* s = kSoils; s->name != nullptr; ++s) {
    if (name == s->name) return s;
  }
  return nullptr;
}

std::string GroundFault(const Ground& g) {
  // Free space and the perfect ground pass whatever their other fields hold.
  if (!g.Real()) return {};
  std::string fault = MediumFault("the ground", g.permittivity, g.conductivity, g.lossFixed);
  if (!fault.empty()) return fault;
  const RadialScreen& r = g.screen;
  if (r.radials < 0) return "the number of radials must not be negative, not " + std::to_string(r.radials);
  if (r.radials > 0) {
    if (g.kind != GroundKind::kReflection) return "a radial screen needs the reflection-coefficient ground";
    if (!std::isfinite(r.radius) || !(r.radius > 0))
      return "a screen of " + std::to_string(r.radials) + " radials needs a radius above 0 m, not " + Number(r.radius);
    if (!std::isfinite(r.wireRadius) || !(r.wireRadius > 0))
      return "the radials' wire radius must be above 0 m, not " + Number(r.wireRadius);
    // Keeps the logarithm of ScreenImpedance positive at the rim: 120 radials of 0.001 m wire need
    // a screen radius above 0.12 m.
    if (!(r.radius > r.radials * r.wireRadius))
      return "the screen's radius must exceed its radials times their wire radius (" +
             Number(r.radials * r.wireRadius) + " m)";
  }
  const SecondMedium& m = g.medium;
  if (m.shape != CliffShape::kNone) {
    fault = MediumFault("the second medium", m.permittivity, m.conductivity, false);
    if (!fault.empty()) return fault;
    if (!std::isfinite(m.distance)) return "the distance of the second medium must be a number";
    if (!std::isfinite(m.depth) || m.depth < 0)
      return "the depth of the second medium must be a number of at least 0 m, not " + Number(m.depth);
  }
  return {};
}

}  // namespace kov
