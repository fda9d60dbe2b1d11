#include "results/near_field.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "model/constants.h"
#include "platform/format.h"

namespace kov {
namespace {

// Gauss-Legendre rules on [-1, 1], 8 and 4 points: the positive nodes and
// their weights (Abramowitz and Stegun, table 25.4).
struct Rule {
  int pairs;
  double node[4];
  double weight[4];
};
constexpr Rule kEightPoints = {4,
                               {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363},
                               {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763}};
constexpr Rule kFourPoints = {2, {0.3399810435848563, 0.8611363115940526}, {0.6521451548625461, 0.3478548451374538}};

Point3 Difference(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Real Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Mirrored(const Point3& a) { return {a.x, a.y, -a.z}; }

Complex Add(const Complex& a, const Complex& b) { return {a.re + b.re, a.im + b.im}; }
Complex Multiply(const Complex& a, const Complex& b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex Scaled(const Complex& a, Real f) { return {f * a.re, f * a.im}; }

FieldVector Add(const FieldVector& a, const FieldVector& b) { return {Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z)}; }
FieldVector Scaled(const FieldVector& v, Real f) { return {Scaled(v.x, f), Scaled(v.y, f), Scaled(v.z, f)}; }
FieldVector Times(const FieldVector& v, const Complex& c) {
  return {Multiply(v.x, c), Multiply(v.y, c), Multiply(v.z, c)};
}
// A real vector times a complex number.
FieldVector Along(const Point3& u, const Complex& c) { return {Scaled(c, u.x), Scaled(c, u.y), Scaled(c, u.z)}; }
// The cross product of a real vector and a complex one.
FieldVector Cross(const Point3& u, const FieldVector& v) {
  return {{u.y * v.z.re - u.z * v.y.re, u.y * v.z.im - u.z * v.y.im},
          {u.z * v.x.re - u.x * v.z.re, u.z * v.x.im - u.x * v.z.im},
          {u.x * v.y.re - u.y * v.x.re, u.x * v.y.im - u.y * v.x.im}};
}

// The distance from r to the straight piece from a to b.
Real DistanceToPiece(const Point3& r, const Point3& a, const Point3& b) {
  const Point3 ab = Difference(b, a);
  const Point3 ar = Difference(r, a);
  const Real squared = Dot(ab, ab);
  Real t = squared > Real(0) ? Dot(ar, ab) / squared : Real(0);
  if (t < Real(0)) t = 0;
  if (t > Real(1)) t = 1;
  const Point3 d = {ar.x - t * ab.x, ar.y - t * ab.y, ar.z - t * ab.z};
  return Sqrt(Dot(d, d));
}

// The integrals over one half segment seen from a point: of G, and of
// (1 + jkR) G (r - r') / R^2.
struct HalfIntegrals {
  Complex g;
  FieldVector f;
};

// The samples of `rule` on the piece [a, b] of a half starting at r - e
// along u.
void AddPiece(const Point3& e, const Point3& u, Real a, Real b, Real k, HalfIntegrals& out,
              const Rule& rule = kEightPoints) {
  const Real mid = (a + b) / Real(2);
  const Real half = (b - a) / Real(2);
  for (int i = 0; i < rule.pairs; ++i) {
    for (int side = -1; side <= 1; side += 2) {
      const Real sample = mid + Real(side) * half * Real(rule.node[i]);
      const Real w = half * Real(rule.weight[i]);
      const Point3 d = {e.x - sample * u.x, e.y - sample * u.y, e.z - sample * u.z};
      const Real r2 = Dot(d, d);
      const Real r = Sqrt(r2);
      const Real kr = k * r;
      const Real c = Cos(kr);
      const Real sn = Sin(kr);
      out.g.re = out.g.re + w * (c / r);
      out.g.im = out.g.im - w * (sn / r);
      const Real r3 = r2 * r;
      const Complex f = {w * ((c + kr * sn) / r3), w * ((kr * c - sn) / r3)};
      out.f.x = Add(out.f.x, Scaled(f, d.x));
      out.f.y = Add(out.f.y, Scaled(f, d.y));
      out.f.z = Add(out.f.z, Scaled(f, d.z));
    }
  }
}

// One half of length `length` from `start` along u. A point at least four
// times the half's length from it takes one piece of four samples, one at
// least its length one piece of eight; a nearer one pieces of eight samples
// and of doubling width outward from the nearest point of the half (the
// first as wide as the point is far), so that every piece is about as long
// as it is far from the point and the rule keeps its accuracy right up to
// the wire. Gauss-Legendre's error for an integrand whose nearest
// singularity lies d from a piece of length L falls as (L / 4d)^(2n): below
// 1e-9 of the integral for four points at d = 4L and for eight at d = L, and
// the phase k R across a piece of a tenth of a wavelength is as well taken.
void IntegrateHalf(const Point3& start, const Point3& u, Real length, const Point3& r, Real k, HalfIntegrals& out) {
  const Point3 e = Difference(r, start);
  const Real along = Dot(u, e);
  Real perpendicular = Dot(e, e) - along * along;
  if (perpendicular < Real(0)) perpendicular = 0;
  Real foot = along;
  if (foot < Real(0)) foot = 0;
  if (foot > length) foot = length;
  const Real beyond = along - foot;
  const Real nearest = Sqrt(perpendicular + beyond * beyond);
  if (!(nearest < Real(4) * length)) {
    AddPiece(e, u, 0, length, k, out, kFourPoints);
    return;
  }
  if (!(nearest < length)) {
    AddPiece(e, u, 0, length, k, out);
    return;
  }
  for (int direction = 1; direction >= -1; direction -= 2) {
    const Real extent = direction > 0 ? length - foot : foot;
    Real from = 0;
    Real width = nearest;
    while (from < extent) {
      Real to = from + width;
      if (to > extent) to = extent;
      const Real a = foot + Real(direction) * from;
      const Real b = foot + Real(direction) * to;
      if (direction > 0) {
        AddPiece(e, u, a, b, k, out);
      } else {
        AddPiece(e, u, b, a, k, out);
      }
      from = to;
      width = width * Real(2);
    }
  }
}

// Both halves of a segment: [start, middle] and [middle, end].
void IntegrateSegment(const NearFieldSource::Segment& seg, const Point3& r, Real k, HalfIntegrals halves[2]) {
  const Point3 middle = {(seg.start.x + seg.end.x) / Real(2), (seg.start.y + seg.end.y) / Real(2),
                         (seg.start.z + seg.end.z) / Real(2)};
  const Real half = seg.length / Real(2);
  halves[0] = {};
  halves[1] = {};
  IntegrateHalf(seg.start, seg.direction, half, r, k, halves[0]);
  IntegrateHalf(middle, seg.direction, half, r, k, halves[1]);
}

// The fields of a pulse carrying `current` from the integrals over its
// segments: the current on the second half of the one before its centre and
// the first half of the one after, the charges on both whole segments.
void AddPulse(const NearFieldSource::Segment& minus, const NearFieldSource::Segment& plus, const HalfIntegrals* m,
              const HalfIntegrals* q, const Complex& current, Real k, FieldVector& e, FieldVector& h) {
  // -j w mu0 / (4 pi) = -j k eta / (4 pi); 1 / (j w 4 pi eps0) = -j eta / (4 pi k).
  const Real eta4pi = Real(kFieldFactor);
  const Complex vectorFactor = {0, -(eta4pi * k)};
  const Complex chargeFactor = {0, -(eta4pi / k)};
  const FieldVector potential = Add(Along(minus.direction, m[1].g), Along(plus.direction, q[0].g));
  const FieldVector charges = Add(Scaled(Add(q[0].f, q[1].f), Real(1) / plus.length),
                                  Scaled(Add(m[0].f, m[1].f), -(Real(1) / minus.length)));
  const FieldVector field = Add(Times(potential, vectorFactor), Times(charges, chargeFactor));
  e = Add(e, Times(field, current));
  const FieldVector curl = Add(Cross(minus.direction, m[1].f), Cross(plus.direction, q[0].f));
  h = Add(h, Times(curl, Scaled(current, Real(1) / (Real(4) * Pi()))));
}

// The fields of one part of a pulse carrying `current`: the current on the
// first half of its plus segment (`plus`) or the second half of its minus
// segment, and that segment's charge, from the integrals over its halves.
void AddPart(const NearFieldSource::Segment& seg, const HalfIntegrals* q, bool plus, const Complex& current, Real k,
             FieldVector& e, FieldVector& h) {
  const Real eta4pi = Real(kFieldFactor);
  const Complex vectorFactor = {0, -(eta4pi * k)};
  const Complex chargeFactor = {0, -(eta4pi / k)};
  const HalfIntegrals& carrying = plus ? q[0] : q[1];
  const FieldVector potential = Along(seg.direction, carrying.g);
  const FieldVector charges = Scaled(Add(q[0].f, q[1].f), (plus ? Real(1) : Real(-1)) / seg.length);
  const FieldVector field = Add(Times(potential, vectorFactor), Times(charges, chargeFactor));
  e = Add(e, Times(field, current));
  h = Add(h, Times(Cross(seg.direction, carrying.f), Scaled(current, Real(1) / (Real(4) * Pi()))));
}

NearFieldSource::Segment SegmentBetween(const Point3& a, const Point3& b) {
  NearFieldSource::Segment seg;
  seg.start = a;
  seg.end = b;
  const Point3 d = Difference(b, a);
  seg.length = Sqrt(Dot(d, d));
  seg.direction = {d.x / seg.length, d.y / seg.length, d.z / seg.length};
  return seg;
}

}  // namespace

Real FieldMagnitude(const FieldVector& v) {
  auto squared = [](const Complex& c) { return c.im * c.im + c.re * c.re; };
  return Sqrt(squared(v.x) + squared(v.y) + squared(v.z));
}

NearFieldSource::NearFieldSource(const ProblemState& s, const NearFieldGround* ground)
    : waveNumber_(s.waveNumber), image_(s.groundPlane == 2), realGround_(RealGround(s) ? ground : nullptr) {
  if (RealGround(s) && ground == nullptr) throw std::logic_error("near fields over a real ground need its weighting");
  // Segment m runs from point m to point m + 1; pulse p with centre c uses
  // segments c - 1 and c, so neighbours on a wire share one.
  std::vector<int> slot(static_cast<std::size_t>(PointCapacity(s)) + 2, -1);
  auto segmentAt = [&](int m) {
    int& index = slot[static_cast<std::size_t>(m)];
    if (index < 0) {
      index = static_cast<int>(segments_.size());
      segments_.push_back(SegmentBetween(GeometryPoint(s, m), GeometryPoint(s, m + 1)));
    }
    return index;
  };
  for (int p = 1; p <= s.pulseCount; ++p) {
    const int c = CentrePoint(s, p);
    Pulse pulse;
    pulse.current = s.current[p];
    pulse.minusSegment = segmentAt(c - 1);
    pulse.plusSegment = segmentAt(c);
    pulse.ground = IsGroundPulse(s, p);
    pulses_.push_back(pulse);
  }
  for (const Segment& seg : segments_) mirrored_.push_back(SegmentBetween(Mirrored(seg.start), Mirrored(seg.end)));
  for (int w = 1; w <= s.wireCount; ++w) wires_.push_back({WireEnd(s, w, 1), WireEnd(s, w, 2), s.wireRadius[w]});
}

int NearFieldSource::InsideWire(const Point3& r) const {
  for (std::size_t w = 0; w < wires_.size(); ++w) {
    const WireAxis& wire = wires_[w];
    if (DistanceToPiece(r, wire.start, wire.end) < wire.radius) return static_cast<int>(w) + 1;
    if (image_ && DistanceToPiece(Mirrored(r), wire.start, wire.end) < wire.radius) return static_cast<int>(w) + 1;
  }
  return 0;
}

NearFieldValue NearFieldSource::At(const Point3& r) const {
  NearFieldValue value;
  if (realGround_ != nullptr && r.z < Real(0)) {
    value.belowGround = true;
    return value;
  }
  value.insideWire = InsideWire(r);
  if (value.insideWire != 0) return value;
  if (realGround_ != nullptr) {
    AddRealGround(r, value);
    return value;
  }
  std::vector<HalfIntegrals> direct(2 * segments_.size());
  for (std::size_t i = 0; i < segments_.size(); ++i) IntegrateSegment(segments_[i], r, waveNumber_, &direct[2 * i]);
  for (const Pulse& p : pulses_) {
    const auto m = static_cast<std::size_t>(p.minusSegment);
    const auto q = static_cast<std::size_t>(p.plusSegment);
    AddPulse(segments_[m], segments_[q], &direct[2 * m], &direct[2 * q], p.current, waveNumber_, value.e, value.h);
  }
  if (!image_) return value;
  // The image of a pulse in the perfect ground: the mirrored segments with
  // the current reversed (its horizontal part reversed, its vertical part
  // kept) and so the charges of opposite sign. A ground pulse already holds
  // its image half. Over a finite ground each pulse's image field would be
  // weighted here by the reflection coefficients at its centre and r.
  std::vector<HalfIntegrals> image(2 * segments_.size());
  std::vector<char> done(segments_.size(), 0);
  for (const Pulse& p : pulses_) {
    if (p.ground) continue;
    for (const int index : {p.minusSegment, p.plusSegment}) {
      const auto i = static_cast<std::size_t>(index);
      if (done[i]) continue;
      IntegrateSegment(mirrored_[i], r, waveNumber_, &image[2 * i]);
      done[i] = 1;
    }
    const auto m = static_cast<std::size_t>(p.minusSegment);
    const auto q = static_cast<std::size_t>(p.plusSegment);
    const Complex reversed = {-p.current.re, -p.current.im};
    AddPulse(mirrored_[m], mirrored_[q], &image[2 * m], &image[2 * q], reversed, waveNumber_, value.e, value.h);
  }
  return value;
}

void NearFieldSource::AddRealGround(const Point3& r, NearFieldValue& value) const {
  std::vector<HalfIntegrals> direct(2 * segments_.size());
  for (std::size_t i = 0; i < segments_.size(); ++i) IntegrateSegment(segments_[i], r, waveNumber_, &direct[2 * i]);
  std::vector<HalfIntegrals> image(2 * segments_.size());
  std::vector<char> done(segments_.size(), 0);
  for (std::size_t n = 0; n < pulses_.size(); ++n) {
    const Pulse& p = pulses_[n];
    const auto m = static_cast<std::size_t>(p.minusSegment);
    const auto q = static_cast<std::size_t>(p.plusSegment);
    FieldVector e{}, h{};
    if (p.ground) {
      // The real half above the ground is direct; its image half, already
      // the image of the real one in the geometry, is what the ground weights.
      const bool plusReal = !(segments_[q].end.z < segments_[m].start.z);
      const std::size_t real = plusReal ? q : m;
      const std::size_t below = plusReal ? m : q;
      AddPart(segments_[real], &direct[2 * real], plusReal, p.current, waveNumber_, value.e, value.h);
      AddPart(segments_[below], &direct[2 * below], !plusReal, p.current, waveNumber_, e, h);
    } else {
      AddPulse(segments_[m], segments_[q], &direct[2 * m], &direct[2 * q], p.current, waveNumber_, value.e, value.h);
      for (const std::size_t i : {m, q}) {
        if (done[i]) continue;
        IntegrateSegment(mirrored_[i], r, waveNumber_, &image[2 * i]);
        done[i] = 1;
      }
      const Complex reversed = {-p.current.re, -p.current.im};
      AddPulse(mirrored_[m], mirrored_[q], &image[2 * m], &image[2 * q], reversed, waveNumber_, e, h);
    }
    const int pulse = static_cast<int>(n) + 1;
    realGround_->Reflect(pulse, r, e, h);
    value.e = Add(Add(value.e, e), Times(realGround_->Added(pulse, r), p.current));
    value.h = Add(value.h, h);
  }
}

long long GridPointCount(const NearFieldGrid& grid) {
  return static_cast<long long>(grid.count[0]) * grid.count[1] * grid.count[2];
}

Point3 GridPoint(const NearFieldGrid& grid, long long index) {
  const long long n0 = grid.count[0];
  const long long n1 = grid.count[1];
  const Real i0 = Real(static_cast<double>(index % n0));
  const Real i1 = Real(static_cast<double>((index / n0) % n1));
  const Real i2 = Real(static_cast<double>(index / (n0 * n1)));
  const Real a = grid.first[0] + i0 * grid.step[0];
  const Real b = grid.first[1] + i1 * grid.step[1];
  const Real c = grid.first[2] + i2 * grid.step[2];
  if (grid.kind == NearFieldGrid::Kind::kRectangular) return {a, b, c};
  // r, phi, theta.
  const Real phi = Real(kDegree) * b;
  const Real theta = Real(kDegree) * c;
  const Real st = Sin(theta);
  return {a * st * Cos(phi), a * st * Sin(phi), a * Cos(theta)};
}

std::string GridRefusal(const NearFieldGrid& grid, long long limit) {
  for (int i = 0; i < 3; ++i) {
    if (grid.count[i] < 1) return "a point count is " + std::to_string(grid.count[i]) + "; each must be 1 or more";
  }
  for (int i = 0; i < 3; ++i) {
    if (!FiniteReal(grid.first[i]) || !FiniteReal(grid.step[i])) return "a start or step is not a finite number";
  }
  // The product in double: three counts of the int range can pass any integer type.
  const double points = static_cast<double>(grid.count[0]) * grid.count[1] * grid.count[2];
  if (points > static_cast<double>(limit)) {
    const std::string count = points < 9e18 ? std::to_string(GridPointCount(grid)) : ShortestText(points);
    return count + " points; at most " + std::to_string(limit) + " in one request";
  }
  return {};
}

}  // namespace kov
