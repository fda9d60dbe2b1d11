/*
 * Computes the elements that a real ground adds to the impedance matrix. Pulses are first turned
 * into real shapes with RealShape and mirrored with ImageShape, and the element functions test the
 * fields of a column's shape along the halves of a row's. AddWeakenedImage joins these parts with
 * the separately filled image terms, taking one path for the reflection-coefficient ground and
 * another for any other kind. TieGroundPulses then rewrites pairs of matrix rows, and
 * FoldTiedExcitation must treat each right-hand side alike; both take their pairs from TiedPulse.
 * Pulse numbers run from 1 to pulseCount.
 */
#include "solver/ground_elements.h"

#include <array>
#include <cmath>
#include <vector>

namespace kov::groundfill {
namespace {

using groundfield::FieldVector;

Vector3 PointOf(const ProblemState& s, int n) {
  return {ToDouble(s.pointX[n]), ToDouble(s.pointY[n]), ToDouble(s.pointZ[n])};
}
Vector3 Mid(const Vector3& a, const Vector3& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
Vector3 Mirror(const Vector3& a) { return {a.x, a.y, -a.z}; }
Vector3 Difference(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }

// The tested direction of a pulse: the sum of its real halves' vectors.
Vector3 TestVector(const PulseShape& p) {
  // Since the halves join at the centre, the sum for a full pulse runs from the middle of the
  // minus segment to the middle of the plus one.
  Vector3 l{0, 0, 0};
  for (int h = 0; h < p.halves; ++h) {
    const Vector3 d = Difference(p.half[h].end, p.half[h].start);
    l = {l.x + d.x, l.y + d.y, l.z + d.z};
  }
  return l;
}

// The integral of e^(-jkR) / R over a piece, R the thin-wire distance, by
// pieces graded towards r (the images the callers pass are far from it
// but for wires on the ground).
ComplexD LinePotential(double waveNumber, const Piece& piece, const Vector3& r) {
  constexpr std::array<double, 4> nodes = {-0.8611363115940525752, -0.3399810435848562648, 0.3399810435848562648,
                                           0.8611363115940525752};
  constexpr std::array<double, 4> weights = {0.3478548451374538574, 0.6521451548625461426, 0.6521451548625461426,
                                             0.3478548451374538574};
  const Vector3 d = Difference(piece.end, piece.start);
  const double length = Length(d);
  const Vector3 w = Difference(r, piece.start);
  // The nearest point of the piece to r, as a fraction of its length clamped to the ends.
  const double t = std::fmin(std::fmax(Dot(w, d) / (length * length), 0.0), 1.0);
  // The radius keeps this distance above zero for a point on the axis, and the floor bounds the
  // division below even for a vanishing radius.
  const double near = std::fmax(std::hypot(Length({w.x - t * d.x, w.y - t * d.y, w.z - t * d.z}), piece.radius),
                                1e-6 * length);
  // Equal pieces about half as long as the nearest distance, at most 64: a length of 1 with a
  // distance of 0.1 gives 20 pieces, while 0.01 would ask for 200 and gets 64.
  const int count = static_cast<int>(std::fmin(64, std::ceil(2 * length / near)));
  ComplexD sum = 0;
  for (int n = 0; n < count; ++n) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const double at = (n + 0.5 + 0.5 * nodes[i]) / count;
      const Vector3 e{w.x - at * d.x, w.y - at * d.y, w.z - at * d.z};
      const double rr = std::sqrt(Dot(e, e) + piece.radius * piece.radius);
      sum += (0.5 * length / count * weights[i]) * std::exp(ComplexD(0, -waveNumber * rr)) / rr;
    }
  }
  return sum;
}

// v . e at r of a pulse's parts: k^2 (v . u) times each piece's potential
// integral, less v . grad of each charge's potential.
ComplexD FieldAlong(double k, const PulseShape& p, const Vector3& r, const Vector3& v) {
  ComplexD sum = 0;
  for (int h = 0; h < p.halves; ++h) {
    const Piece& piece = p.half[h];
    const Vector3 d = Difference(piece.end, piece.start);
    const double along = Dot(d, v) / Length(d);
    // A piece at right angles to v contributes nothing through its current, so its quadrature is
    // skipped; its charge is still counted below.
    if (along != 0) sum += (k * k * along) * LinePotential(k, piece, r);
  }
  for (int c = 0; c < p.halves; ++c) {
    const Charge& q = p.charge[c];
    // The charges cover whole segments while the pieces above cover only their halves, so the two
    // loops run over different lengths.
    sum -= q.density * groundfield::LineChargeGradient(k, q.start, q.end, q.radius, r, v);
  }
  return sum;
}

}  // namespace

PulseShape RealShape(const ProblemState& s, int p) {
  const int centre = CentrePoint(s, p);
  // The neighbouring points must exist on both sides of the centre, also for a ground pulse, where
  // one of them is the point below the ground.
  const Vector3 before = PointOf(s, centre - 1);
  const Vector3 at = PointOf(s, centre);
  const Vector3 after = PointOf(s, centre + 1);
  const int w1 = WireOfCode(s.pulseWireMinus[p]);
  const int w2 = WireOfCode(s.pulseWirePlus[p]);
  const double a1 = ToDouble(s.wireRadius[w1]);
  const double a2 = ToDouble(s.wireRadius[w2]);
  const double d1 = Length(Difference(at, before));
  const double d2 = Length(Difference(after, at));
  PulseShape shape;
  shape.centre = at;
  const Piece minus{Mid(before, at), at, a1};
  const Piece plus{at, Mid(at, after), a2};
  // Each density is one over the segment length, so the charges total -1 and +1 whatever the
  // lengths: segments of 0.5 and 0.25 give -2 and 4. A full pulse is thus neutral, while a ground
  // pulse's single real half is not.
  const Charge minusCharge{before, at, -1 / d1, a1};
  const Charge plusCharge{at, after, 1 / d2, a2};
  if (IsGroundPulse(s, p)) {
    // The half whose far end lies below the ground is the image.
    shape.halves = 1;
    // With the ground at z = 0, points at -0.5 before and 0.5 after the centre make the plus half
    // real. Equal heights also choose plus.
    const bool plusReal = after.z >= before.z;
    // Only index 0 is filled for a ground pulse, so every loop over halves or charges must stop at
    // shape.halves.
    shape.half[0] = plusReal ? plus : minus;
    shape.charge[0] = plusReal ? plusCharge : minusCharge;
    return shape;
  }
  shape.half[0] = minus;
  shape.half[1] = plus;
  shape.charge[0] = minusCharge;
  shape.charge[1] = plusCharge;
  return shape;
}

PulseShape ImageShape(const PulseShape& real) {
  PulseShape image = real;
  image.centre = Mirror(real.centre);
  for (int h = 0; h < real.halves; ++h) {
    // Swapping the mirrored ends turns the direction about: a piece along (1, 0, 1) becomes one
    // along (-1, 0, 1), so the vertical current keeps its sense and the horizontal one reverses. A
    // charge has no direction, so below its ends stay in order and only its density changes sign.
    image.half[h] = {Mirror(real.half[h].end), Mirror(real.half[h].start), real.half[h].radius};
    image.charge[h] = {Mirror(real.charge[h].start), Mirror(real.charge[h].end), -real.charge[h].density,
                       real.charge[h].radius};
  }
  return image;
}

ImageReflection ImageReflectionOf(const ProblemState& s, const Ground& g, const ComplexD& surfaceImpedance, int i,
                                  int j) {
  return ImageReflectionAt(g, ToDouble(s.waveNumber), ToDouble(s.wavelength), surfaceImpedance,
                           PointOf(s, CentrePoint(s, i)), PointOf(s, CentrePoint(s, j)));
}

ImageReflection ImageReflectionAt(const Ground& g, double waveNumber, double wavelength,
                                  const ComplexD& surfaceImpedance, const Vector3& r, const Vector3& src) {
  // The sum of the heights is the vertical distance from the source's mirror image to r, which
  // makes the distance below that of the reflected ray.
  const double dx = r.x - src.x, dy = r.y - src.y, height = r.z + src.z;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double distance = std::sqrt(rho * rho + height * height);
  ImageReflection out;
  ComplexD z = surfaceImpedance;
  if (g.screen.Present()) {
    // The specular point divides the horizontal distance in the ratio of the
    // heights; sqrt(rho^2 + (N c)^2) keeps the screen's logarithm positive.
    const double t = height > 0 ? src.z / height : 0.5;
    // With the source at height 1 and r at height 3, t is 0.25 and the point lies a quarter of the
    // way from the source. When both lie on the ground the midpoint is taken.
    const double xs = src.x + t * dx, ys = src.y + t * dy;
    const double nc = g.screen.radials * g.screen.wireRadius;
    // The screen is centred on the origin, so the radius is measured from the z axis and not from
    // either pulse.
    const double rhoS = std::sqrt(xs * xs + ys * ys + nc * nc);
    if (rhoS <= g.screen.radius) {
      z = ParallelImpedance(ScreenImpedance(waveNumber, g.screen.radials, g.screen.wireRadius, rhoS), surfaceImpedance);
    }
  }
  // This must come before the divisions by rho and distance. The across vector stays zero, which
  // tells AddWeakenedImage to skip the horizontal correction.
  if (rho < 1e-6 * wavelength || !(distance > 0)) {
    out.coefficients = ReflectionCoefficients(z, 1);
    return out;
  }
  // The cosine of the angle from the vertical: heights adding to 3 with rho of 4 give a distance
  // of 5 and a cosine of 0.6. It falls to 0 when both points lie on the ground.
  out.coefficients = ReflectionCoefficients(z, height / distance);
  out.across = {-dy / rho, dx / rho, 0};
  return out;
}

ComplexD AcrossImageElement(const ProblemState& s, int i, int j, const Vector3& across) {
  const PulseShape row = RealShape(s, i);
  const double along = Dot(TestVector(row), across);
  if (along == 0) return 0;
  const PulseShape image = ImageShape(RealShape(s, j));
  // The field is sampled once, at the row's centre, and weighted with the whole tested vector,
  // unlike ImageElement, which samples at the midpoint of each half.
  return along * FieldAlong(ToDouble(s.waveNumber), image, row.centre, across);
}

ComplexD ImageElement(const ProblemState& s, int i, int j) {
  const PulseShape row = RealShape(s, i);
  const PulseShape image = ImageShape(RealShape(s, j));
  ComplexD sum = 0;
  for (int h = 0; h < row.halves; ++h) {
    const Vector3 d = Difference(row.half[h].end, row.half[h].start);
    const double length = Length(d);
    // FieldAlong takes a unit direction here, and the factor length restores the half's full
    // vector, so no half may have zero length.
    sum += length * FieldAlong(ToDouble(s.waveNumber), image, Mid(row.half[h].start, row.half[h].end),
                               {d.x / length, d.y / length, d.z / length});
  }
  return sum;
}

namespace {

ComplexD RemainderBetween(double k, const sommerfeld::HalfSpace& half, const PulseShape& row,
                          const PulseShape& column) {
  // Far from the column's image the pulses act as two elements at their
  // centres with their whole vectors as moments (the midpoint rule in both:
  // a relative error of about (l / R)^2 / 12, a fraction of a per cent at
  // R = 4 l, and exactly reciprocal); nearer, each half of the row is tested
  // at its midpoint against the column's halves by Gauss-Legendre rules.
  const Vector3 l = TestVector(row);
  const Vector3 m = TestVector(column);
  // Tested vectors of 0.1 and 0.2 give a reach of 0.8, measured between the row's centre and the
  // mirrored centre of the column. Taking the larger of the two keeps the choice of branch the
  // same when row and column change places.
  const double reach = 4 * std::fmax(Length(l), Length(m));
  const Vector3 c = row.centre, d = column.centre;
  const double dx = c.x - d.x, dy = c.y - d.y, dz = c.z + d.z;
  if (dx * dx + dy * dy + dz * dz > reach * reach) {
    const double size = Length(m);
    const groundfield::FieldVector e = groundfield::ElementField(half, k, d, {m.x / size, m.y / size, m.z / size}, size,
                                                                 c);
    return groundfield::Along(e, l);
  }
  ComplexD sum = 0;
  for (int h = 0; h < row.halves; ++h) {
    const Vector3 mid = Mid(row.half[h].start, row.half[h].end);
    FieldVector e{};
    for (int g = 0; g < column.halves; ++g)
      e += groundfield::FilamentField(half, k, column.half[g].start, column.half[g].end, mid);
    sum += groundfield::Along(e, Difference(row.half[h].end, row.half[h].start));
  }
  return sum;
}

}  // namespace

ComplexD FootElement(const ProblemState& s, int i, int j) {
  const PulseShape column = RealShape(s, j);
  // A pulse with two real halves leaves no charge at a foot.
  if (column.halves != 1) return 0;
  const Piece& real = column.half[0];
  // The current rises at the foot along a real plus half (which starts
  // there) and falls along a real minus half (which ends there).
  const double charge = real.start.z <= real.end.z ? -1 : 1;
  const Vector3 foot = column.centre;
  const double k = ToDouble(s.waveNumber);
  const PulseShape row = RealShape(s, i);
  ComplexD sum = 0;
  for (int h = 0; h < row.halves; ++h) {
    const Vector3 d = Difference(row.half[h].end, row.half[h].start);
    // RealShape copies the centre unchanged into the ends that meet there, so the exact comparison
    // below drops just that end of each half. The remaining end then carries the half's whole
    // vector d.
    for (const Vector3& at : {row.half[h].start, row.half[h].end}) {
      // A half's end away from the pulse's centre is a segment's centre.
      if (at.x == row.centre.x && at.y == row.centre.y && at.z == row.centre.z) continue;
      // The half's length times -grad of e^(-jkR) / R along it: (1 + jkR)
      // e^(-jkR) / R^3 (r - foot) . d, R the thin-wire distance.
      const Vector3 e = Difference(at, foot);
      const double rr = std::sqrt(Dot(e, e) + real.radius * real.radius);
      const double kr = k * rr;
      const ComplexD field = ComplexD(1, kr) * ComplexD(std::cos(kr), -std::sin(kr)) / (rr * rr * rr);
      sum += charge * field * Dot(e, d);
    }
  }
  return sum;
}

ComplexD RemainderElement(const ProblemState& s, const sommerfeld::HalfSpace& half, int i, int j) {
  // Both shapes are rebuilt on each call; AddWeakenedImage builds them once and calls
  // RemainderBetween directly.
  return RemainderBetween(ToDouble(s.waveNumber), half, RealShape(s, i), RealShape(s, j));
}

void AddWeakenedImage(ProblemState& s, const ImpedanceMatrix& image) {
  const int n = s.pulseCount;
  const Ground& g = s.ground;
  const ComplexD eps = ComplexPermittivity(g, ToDouble(s.wavelength));
  const ComplexD z = SurfaceImpedance(eps);
  auto add = [&](int i, int j, const ComplexD& value) {
    // Values are added to what the matrix already holds, so a second call on the same matrix would
    // count the ground twice.
    Complex& e = s.matrixRow(i, j);
    e.re = e.re + Real(value.real());
    e.im = e.im + Real(value.imag());
  };
  auto imageOf = [&](int i, int j) { return ComplexD(ToDouble(image(i, j).re), ToDouble(image(i, j).im)); };
  if (g.kind == GroundKind::kReflection) {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const ImageReflection r = ImageReflectionOf(s, g, z, i, j);
        ComplexD value = r.coefficients.vertical * imageOf(i, j);
        // The vertical coefficient has already scaled the whole image term, so adding the
        // difference for the part across the plane of incidence leaves that part scaled by the
        // horizontal coefficient alone.
        const ComplexD split = r.coefficients.horizontal - r.coefficients.vertical;
        if (split != ComplexD{} && (r.across.x != 0 || r.across.y != 0))
          value += split * AcrossImageElement(s, i, j, r.across);
        add(i, j, value);
      }
    }
    return;
  }
  const sommerfeld::HalfSpace half(eps);
  // One entry more than there are pulses, so that pulse numbers index it directly; entry 0 stays
  // unused.
  std::vector<PulseShape> shapes(static_cast<std::size_t>(n) + 1);
  for (int p = 1; p <= n; ++p) shapes[static_cast<std::size_t>(p)] = RealShape(s, p);
  const double k = ToDouble(s.waveNumber);
  // For a lossless soil with a relative permittivity of 9 the image factor is 0.8 and this weight
  // 0.2.
  const ComplexD footWeight = ComplexD(1, 0) - half.ImageFactor();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const ComplexD remainder = RemainderBetween(k, half, shapes[static_cast<std::size_t>(i)],
                                                  shapes[static_cast<std::size_t>(j)]);
      if (shapes[static_cast<std::size_t>(j)].halves == 1) {
        add(i, j, half.ImageFactor() * imageOf(i, j) + remainder + footWeight * FootElement(s, i, j));
      } else {
        add(i, j, half.ImageFactor() * imageOf(i, j) + remainder);
      }
    }
  }
}

int TiedPulse(const ProblemState& s, int g) {
  if (!RealGround(s) || s.ground.kind != GroundKind::kSommerfeld || !IsGroundPulse(s, g)) return 0;
  const bool plusReal = s.pulseWirePlus[g] > 0;
  const int wire = WireOfCode(plusReal ? s.pulseWirePlus[g] : s.pulseWireMinus[g]);
  // The far end of the real half's segment, one point on from the foot along the wire, in the
  // direction of the real side.
  const Vector3 next = PointOf(s, CentrePoint(s, g) + (plusReal ? 1 : -1));
  for (int q = 1; q <= s.pulseCount; ++q) {
    // Another ground pulse is never chosen as the partner.
    if (q == g || IsGroundPulse(s, q)) continue;
    if (WireOfCode(s.pulseWireMinus[q]) != wire && WireOfCode(s.pulseWirePlus[q]) != wire) continue;
    const Vector3 at = PointOf(s, CentrePoint(s, q));
    if (at.x == next.x && at.y == next.y && at.z == next.z) return q;
  }
  return 0;
}

void TieGroundPulses(ProblemState& s) {
  for (int g = 1; g <= s.pulseCount; ++g) {
    const int q = TiedPulse(s, g);
    if (q == 0) continue;
    // The scale must be read before the loop overwrites row q. It keeps the tie's coefficients of
    // the same size as the element they replace.
    const Real scale = ComplexMagnitude(s.matrixRow(q, q));
    for (int j = 1; j <= s.pulseCount; ++j) {
      Complex& a = s.matrixRow(g, j);
      Complex& b = s.matrixRow(q, j);
      a.re = a.re + b.re;
      a.im = a.im + b.im;
      // Row q has been added to row g by now and may be overwritten. It keeps just two entries,
      // scale in column g and -scale in column q.
      b.re = j == g ? scale : j == q ? -scale : Real(0);
      b.im = Real(0);
    }
  }
}

const EntryTable<Complex>& FoldTiedExcitation(const ProblemState& s, const EntryTable<Complex>& b,
                                              EntryTable<Complex>& folded) {
  bool any = false;
  for (int g = 1; g <= s.pulseCount; ++g) {
    const int q = TiedPulse(s, g);
    if (q == 0) continue;
    if (!any) {
      // The copy is made at the first tie only, so that later ties add to the same table. Without
      // any tie, folded is left untouched and the returned reference is to b, so the caller must
      // keep both tables alive while using the result.
      folded = b;
      any = true;
    }
    folded[g].re = folded[g].re + folded[q].re;
    folded[g].im = folded[g].im + folded[q].im;
    // Row q of the tied matrix states that the two currents are equal, which needs a zero on the
    // right.
    folded[q] = Complex{};
  }
  return any ? folded : b;
}

}  // namespace kov::groundfill
