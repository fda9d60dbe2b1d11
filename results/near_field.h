#pragma once
// The electric and magnetic field of the solved pulse currents at points
// near the structure (and far from it), with the image in a perfect ground.
//
// Each pulse carries its current on its two half segments and, as the matrix
// fill assumes, the charge of each current step smeared over the whole
// segment centred on the step: -I / (jw D1) on the segment before the pulse's
// centre, +I / (jw D2) on the one after. With G = e^(-jkR) / R,
//
//   E = -jw mu0 / (4 pi) I sum over halves u_h int G ds'
//       + 1 / (4 pi eps0) sum over segments q int (1 + jkR) G (r - r') / R^2 ds'
//   H = I / (4 pi) sum over halves int (1 + jkR) G u_h x (r - r') / R^2 ds'
//
// (time as e^(+jwt), peak values for the sources as given: V/m and A/m).
// Outside a wire the field of its surface current is, to order (a/rho)^2,
// that of a filament on its axis, so R is the distance from the axis; points
// within a wire's radius have no field in this model and are marked instead.
//
// Over a real ground the image of each pulse (for a pulse on a grounded wire
// end, its image half) is weighted at each point by what the ground says
// (NearFieldGround, which the solver's ground code provides), and the ground
// may add a field of its own; points below the ground are marked, not
// computed (the field transmitted into the soil is not modelled).

#include <string>
#include <vector>

#include "model/problem_state.h"

namespace kov {

struct FieldVector {
  Complex x, y, z;
};

// sqrt(|x|^2 + |y|^2 + |z|^2).
Real FieldMagnitude(const FieldVector& v);

struct NearFieldValue {
  FieldVector e;  // V/m
  FieldVector h;  // A/m
  // The wire (from 1) whose radius the point lies within (over a ground
  // plane also that of its image), when the fields are left at zero; 0 for
  // a point with a field.
  int insideWire = 0;
  // A point below a real ground, when the fields are left at zero.
  bool belowGround = false;
};

// What a real ground does to the near field of each pulse. Reflect weights
// the field (E in V/m, H in A/m) that pulse p's perfect-ground image has at
// r (a point above the ground) into the field the ground reflects there;
// Added gives the electric field (V/m per ampere of the pulse's current)
// that the ground adds beyond it (the Sommerfeld remainder, and the charge
// a grounded wire leaves at its foot), zero over the reflection-coefficient
// ground. Pulses count from 1. Neither keeps state: threads may share one.
class NearFieldGround {
 public:
  virtual ~NearFieldGround() = default;
  virtual void Reflect(int p, const Point3& r, FieldVector& e, FieldVector& h) const = 0;
  virtual FieldVector Added(int p, const Point3& r) const = 0;
};

// The fields of one solved problem, taken from its geometry and currents
// when constructed (later changes to the state do not reach it). At() keeps
// no state of its own, so one source may serve several threads.
class NearFieldSource {
 public:
  // Over a real ground `ground` must be given (and must outlive the source);
  // it is not used in free space or over the perfect ground.
  explicit NearFieldSource(const ProblemState& s, const NearFieldGround* ground = nullptr);
  NearFieldValue At(const Point3& r) const;

  // The pieces of the structure the fields come from.
  struct Segment {
    Point3 start, end;
    Point3 direction;  // unit vector from start to end
    Real length{};
  };
  struct Pulse {
    Complex current;      // amperes
    int minusSegment{};   // index into the segments: its second half carries the current
    int plusSegment{};    // its first half carries the current
    bool ground = false;  // a ground pulse: its minus half is already the image of its plus half
  };
  struct WireAxis {
    Point3 start, end;
    Real radius{};
  };

 private:
  int InsideWire(const Point3& r) const;
  void AddRealGround(const Point3& r, NearFieldValue& value) const;

  Real waveNumber_{};
  bool image_ = false;                           // a perfect ground: the image pulses take part
  const NearFieldGround* realGround_ = nullptr;  // a real ground: its weighting of the image
  std::vector<Segment> segments_;
  std::vector<Segment> mirrored_;  // each segment's image in z = 0
  std::vector<Pulse> pulses_;
  std::vector<WireAxis> wires_;
};

// A near-field request: a grid of points, rectangular (x, y, z in metres, x
// varying fastest, then y, then z) or spherical (r in metres, phi and theta
// in degrees from the x axis and the zenith; r varying fastest, then phi,
// then theta).
struct NearFieldGrid {
  enum class Kind { kRectangular, kSpherical };
  Kind kind = Kind::kRectangular;
  Real first[3]{};
  Real step[3]{};
  int count[3]{1, 1, 1};
};

// One request of near fields: the field asked for on a grid.
struct NearFieldRequest {
  bool magnetic = false;  // H (A/m); else E (V/m)
  NearFieldGrid grid;
};

// The most points one request may ask for: beyond it a run would take hours.
inline constexpr long long kNearFieldPointLimit = 10'000'000;

// The number of points of the grid (counts of 1 or more).
long long GridPointCount(const NearFieldGrid& grid);
// Point `index` (0 to count - 1) of the grid.
Point3 GridPoint(const NearFieldGrid& grid, long long index);
// The first fault of a grid: a count below 1, more than `limit` points in
// all, a value that is not a finite number; an empty text when none.
std::string GridRefusal(const NearFieldGrid& grid, long long limit);

}  // namespace kov
