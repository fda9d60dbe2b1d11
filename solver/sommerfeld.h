#pragma once
// The field of a current element over a homogeneous lossy half space (the
// Sommerfeld-Norton ground): what the quasi-static image K E_img leaves out,
// the remainder E^S of
//   E = E_direct + K E_img + E^S,   K = (eps_c - 1) / (eps_c + 1),
// E_img the field of the perfect-ground image (horizontal current reversed,
// vertical kept). E^S grows only as 1/R as the element approaches its image,
// so it is tabulated once per frequency and ground and interpolated.
//
// Units. Lengths are in radians of the free-space wave (k0 times metres).
// Fields are in the units of the moment method's matrix: a current element of
// moment p (A m) has the field E = -j eta0 / (4 pi k0) e, e = (k^2 + grad div)(p u G)
// in free space; E^S is written the same way, and its four parts are stored
// as T = e^S R e^(+jR) / (p k0^2) (dimensionless), R the distance from the
// element's image:
//   erv, ezv: the radial and vertical field of a vertical element,
//   erh, eph: the radial (times cos phi) and azimuthal (times sin phi) field of
//             a horizontal one, phi the angle from the element to the observer;
// the vertical field of a horizontal element is -cos phi erv (reciprocity).
// Time goes as e^(+j omega t).

#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace kov::sommerfeld {

using ComplexD = std::complex<double>;

struct Terms {
  ComplexD erv, ezv, erh, eph;
};

// The four parts by the Sommerfeld integrals at horizontal distance rho and
// height Z above the image (both in radians, not both 0), to about 1e-6 of
// their size where R is above 0.1 or the elevation above 6 degrees.
// `evaluations`, when given, counts the integrand evaluations. The path is
// chosen by the geometry unless `path` names one (the tests compare them
// where both serve).
enum class Path { kChosen, kBessel, kHankel };
Terms IntegratedTerms(const ComplexD& permittivity, double rho, double z, long* evaluations = nullptr,
                      Path path = Path::kChosen);

// Their limit as R tends to 0 at the elevation angle (radians) of the
// observer seen from the image: the quasi-static field of a charge over a
// dielectric half space, the terms that grow as 1 / R.
Terms SmallDistanceLimit(const ComplexD& permittivity, double elevation);

// Norton's asymptotic forms of the same parts, good beyond about a
// wavelength (R of 2 pi radians) from the image.
Terms NortonTerms(const ComplexD& permittivity, double rho, double z);

// The parts at the nodes of the interpolation grids for one ground at one
// frequency. Within kTableReach (radians) of the image the parts are
// interpolated by bicubic Lagrange polynomials in (R, elevation); beyond it
// they are Norton's. A node is integrated the first time an interpolation
// needs it, once, whichever thread asks first (the others wait for it): its
// value depends on the node alone, so every run has the same digits, and a
// problem pays only for the nodes its pulses reach.
class HalfSpace {
 public:
  explicit HalfSpace(const ComplexD& permittivity);
  HalfSpace(const HalfSpace&) = delete;
  HalfSpace& operator=(const HalfSpace&) = delete;
  const ComplexD& Permittivity() const { return permittivity_; }
  // K = (eps_c - 1) / (eps_c + 1), the strength of the quasi-static image.
  const ComplexD& ImageFactor() const { return imageFactor_; }
  Terms At(double rho, double z) const;
  // Integrates every node now (the tests and benchmarks of the whole grid).
  void BuildAll() const;
  long Evaluations() const { return evaluations_.load(); }
  int NodesBuilt() const { return built_.load(); }

 private:
  struct Grid {
    double r0, dr;
    int nr;
    double t0, dt;  // elevation, radians
    int nt;
    std::unique_ptr<Terms[]> node;              // r index * nt + theta index
    std::unique_ptr<std::atomic<int>[]> state;  // 0 not integrated, 1 being integrated, 2 ready
  };
  const Terms& Node(const Grid& g, int i, int j) const;
  Terms Integrate(const Grid& g, int i, int j) const;
  Terms Interpolate(const Grid& g, double r, double theta) const;

  ComplexD permittivity_;
  ComplexD imageFactor_;
  bool resolvedLimit_;
  std::vector<Grid> grids_;
  mutable std::atomic<long> evaluations_{0};
  mutable std::atomic<int> built_{0};
};

// The distance from the image (radians) within which HalfSpace interpolates.
inline constexpr double kTableReach = 2 * 3.14159265358979323846;

}  // namespace kov::sommerfeld
