#pragma once
// The ground under the antenna as a value of the problem, and the physics of
// the ground as a plane interface: its complex permittivity at a frequency,
// its surface impedance, the Fresnel reflection coefficients, and a radial
// wire screen as a surface impedance in parallel with the ground's.
//
// Time goes as e^(+j omega t): a lossy medium has a negative imaginary part of
// the permittivity. The ground physics is computed in double whatever the
// build's real type: only the batch program (a double build) offers a real
// ground, and the interactive programs know free space and the perfect ground
// alone (groundPlane 1 and 2).

#include <complex>
#include <string>

namespace kov {

using ComplexD = std::complex<double>;

enum class GroundKind {
  kFree,        // no ground
  kPerfect,     // a perfectly conducting plane z = 0
  kReflection,  // a homogeneous half space, its field by the Fresnel coefficients at the specular point
  kSommerfeld,  // the same half space, near fields from the Sommerfeld integrals
};

// A screen of `radials` straight wires of radius `wireRadius` (m) running out
// from the origin along the ground to `radius` (m). Only a reflection-coefficient
// ground has one.
struct RadialScreen {
  int radials = 0;
  double radius = 0;
  double wireRadius = 0;
  bool Present() const { return radials > 0; }
  bool operator==(const RadialScreen&) const = default;
};

// A second ground medium that changes only the far field: beyond the line
// x = distance (linear) or beyond the circle of that radius about the origin
// (circular), `depth` metres below the first.
enum class CliffShape { kNone, kLinear, kCircular };
struct SecondMedium {
  CliffShape shape = CliffShape::kNone;
  double permittivity = 1;  // relative
  double conductivity = 0;  // S/m
  double distance = 0;      // m
  double depth = 0;         // m, >= 0
  bool operator==(const SecondMedium&) const = default;
};

struct Ground {
  GroundKind kind = GroundKind::kFree;
  double permittivity = 1;  // relative permittivity of the soil
  double conductivity = 0;  // S/m; see lossFixed
  // When set, conductivity holds sigma / (omega eps0) itself, the same at
  // every frequency (a deck's negative conductivity).
  bool lossFixed = false;
  RadialScreen screen;
  bool screenInFarField = true;  // the screen changes the pattern as well as the currents
  SecondMedium medium;

  // A ground with a finite conductivity: its image is weakened by the
  // reflection coefficients.
  bool Real() const { return kind == GroundKind::kReflection || kind == GroundKind::kSommerfeld; }
  bool Present() const { return kind != GroundKind::kFree; }
  bool operator==(const Ground&) const = default;
};

// sigma / (omega eps0) = sigma lambda / (2 pi c eps0), with 1 / (2 pi c eps0)
// = eta0 / (2 pi): twice the far-field factor eta0 / (4 pi) of the program,
// 59.958442 ohms (NEC-2 rounds it to 59.96).
inline constexpr double kLossPerConductivityWavelength = 2 * 29.979221;

// The complex relative permittivity eps_r - j sigma / (omega eps0) of a
// medium at the given wavelength (m).
ComplexD ComplexPermittivity(double permittivity, double conductivity, bool lossFixed, double wavelength);
ComplexD ComplexPermittivity(const Ground& g, double wavelength);

// The surface impedance of a medium over the free-space wave impedance,
// 1 / sqrt(eps_c) (the principal root: positive real part).
ComplexD SurfaceImpedance(const ComplexD& permittivity);

// The reflection coefficients of the ground for a ray meeting it at the angle
// theta from the vertical, given as cos theta (0 at grazing incidence, 1 at
// normal incidence), for a normalised surface impedance z. Both tend to +1 as
// z tends to 0 (a perfect conductor): they multiply the perfect-ground image
// field. vertical scales the part of that field in the plane of incidence,
// horizontal the part normal to it:
//   S = sqrt(1 - z^2 sin^2 theta),
//   vertical = (cos theta - z S) / (cos theta + z S),
//   horizontal = (S - z cos theta) / (S + z cos theta).
struct Reflection {
  ComplexD vertical{1, 0};
  ComplexD horizontal{1, 0};
};
Reflection ReflectionCoefficients(const ComplexD& z, double cosTheta);

// The surface impedance (over eta0) of `radials` radial wires of radius
// wireRadius at the distance rho from their centre, Wait's impedance of a
// grid of parallel wires whose spacing 2 pi rho / N is small against the
// wavelength: j k0 (rho / N) ln(rho / (N c)). rho must be above N c.
ComplexD ScreenImpedance(double waveNumber, int radials, double wireRadius, double rho);
// Two surface impedances side by side: z1 z2 / (z1 + z2) (0 when both are 0).
ComplexD ParallelImpedance(const ComplexD& z1, const ComplexD& z2);

// The named soils of the command line, with their relative permittivity and
// conductivity (S/m).
struct NamedSoil {
  const char* name;
  double permittivity;
  double conductivity;
  const char* description;
};
// The list, ended by an entry with a null name.
const NamedSoil* NamedSoils();
const NamedSoil* FindSoil(const std::string& name);

// What is wrong with a ground, as a message without its source; empty when
// it may be solved. A real ground needs a finite relative permittivity of at
// least 1 and a finite conductivity of at least 0; a screen a positive
// number of radials, radius and wire radius; a second medium the same
// numbers as the ground and a finite distance and depth, the depth not
// negative.
std::string GroundFault(const Ground& g);

}  // namespace kov
