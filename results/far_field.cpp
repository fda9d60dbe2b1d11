#include "results/far_field.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/complex.h"
#include "results/ground_pattern.h"

namespace kov {

Real Decibels(Real value) {
  if (value > Real(kPatternFloor)) return Real(kDecibelsPerNeper) * Ln(value);
  return Real(kNoPatternDb);
}

AzimuthTrig AzimuthTrigOf(Real azimuthAngle) {
  const Real phi = Real(kDegree) * azimuthAngle;
  return {Cos(phi), Sin(phi)};
}

Direction DirectionOf(Real zenithAngle, const AzimuthTrig& azimuth) {
  const Real theta = Real(kDegree) * zenithAngle;
  Direction d;
  d.ct = Cos(theta);
  d.st = Sin(theta);
  d.tx = d.ct * azimuth.cosPhi;
  d.ty = d.ct * azimuth.sinPhi;
  d.tz = -d.st;
  d.rx = d.st * azimuth.cosPhi;
  d.ry = d.st * azimuth.sinPhi;
  return d;
}

namespace {

// The wire and orientation of half `half` (1 or 2) of pulse p: for a
// junction pulse its plus half first, then its minus half, each on the wire
// of its code and oriented by the code's sign; otherwise the own wire, +1.
struct PulseHalf {
  int wire;
  Real orientation;
};
PulseHalf HalfOf(int minus, int plus, int own, bool junction, int half) {
  if (!junction) return {own, Real(1)};
  const int code = half == 1 ? plus : minus;
  return {WireOfCode(code), Real(SignOf(Real(code)))};
}

// The phase of the pulse centre, the same for both halves of a junction
// pulse, and its cosine and sine.
using Phase = PatternWorkspace::Phase;
Real PhaseAngleOf(const ProblemState& s, const Direction& d, int centre, Real sigma) {
  return s.waveNumber * (s.pointX[centre] * d.rx + s.pointY[centre] * d.ry + sigma * s.pointZ[centre] * d.ct);
}
Phase PhaseOf(const ProblemState& s, const Direction& d, int centre, Real sigma) {
  const Real psi = PhaseAngleOf(s, d, centre, sigma);
  return {Cos(psi), Sin(psi)};
}

std::uint64_t BitsOf(Real r) { return std::bit_cast<std::uint64_t>(ToDouble(r)); }

// The block of axis phases of the direction's zenith on pass m (1 or 2), or
// none once the blocks hold their share of memory.
constexpr std::size_t kAxisEntries = std::size_t{1} << 18;
std::vector<PatternWorkspace::AxisPhase>* AxisBlock(PatternWorkspace& w, const Direction& d, int m,
                                                    std::size_t pulses) {
  auto& blocks = w.axisBlocks[m - 1];
  const auto found = blocks.find(BitsOf(d.ct));
  if (found != blocks.end()) return &w.axisPhases[found->second];
  if (w.axisEntries + pulses > kAxisEntries) return nullptr;
  w.axisEntries += pulses;
  blocks.emplace(BitsOf(d.ct), w.axisPhases.size());
  w.axisPhases.emplace_back();
  return &w.axisPhases.back();
}

// The pulse shape factor F of wire w with the given orientation on one pass.
Real ShapeFactor(const ProblemState& s, const Direction& d, int w, Real sigma, Real orientation) {
  const Real u = orientation * (d.rx * s.wireCosX[w] + d.ry * s.wireCosY[w] + sigma * d.ct * s.wireCosZ[w]);
  const Real h = s.waveNumber * s.wireSegmentLength[w] / 2;
  if (Abs(u) > Real(1e-07)) return 2 * Sin(u * h) / u;
  return (2 - u * u * h * h / 3) * h;  // the series of 2 sin(uh) / u near u = 0
}

// I e^(j psi) F, before its division by the pulse's divisor.
Complex Contribution(const Complex& current, const Phase& phase, Real shape) {
  return {(phase.cosPsi * current.re - phase.sinPsi * current.im) * shape,
          (phase.sinPsi * current.re + phase.cosPsi * current.im) * shape};
}

// The image reverses the horizontal components and keeps the vertical one.
void Accumulate(RadiationSum& sum, const ProblemState& s, const PulseHalf& half, Real sigma, const Complex& t) {
  const int w = half.wire;
  const Real orientation = half.orientation;
  sum.x.re += sigma * t.re * s.wireCosX[w] * orientation;
  sum.x.im += sigma * t.im * s.wireCosX[w] * orientation;
  sum.y.re += sigma * t.re * s.wireCosY[w] * orientation;
  sum.y.im += sigma * t.im * s.wireCosY[w] * orientation;
  sum.z.re += t.re * s.wireCosZ[w] * orientation;
  sum.z.im += t.im * s.wireCosZ[w] * orientation;
}

}  // namespace

void AddPulseRadiation(const ProblemState& s, const Direction& d, int p, int imageSign, RadiationSum& sum) {
  const int minus = s.pulseWireMinus[p];
  const int plus = s.pulseWirePlus[p];
  const bool interior = minus == plus;
  const bool junction = !interior && minus != -plus;
  const Real divisor = interior ? Real(1) : Real(2);
  const Real sigma = Real(imageSign);
  const Phase phase = PhaseOf(s, d, CentrePoint(s, p), sigma);
  for (int half = 1; half <= (junction ? 2 : 1); ++half) {
    const PulseHalf h = HalfOf(minus, plus, OwnWire(s, p), junction, half);
    Complex t = Contribution(s.current[p], phase, ShapeFactor(s, d, h.wire, sigma, h.orientation));
    t.re = t.re / divisor;
    t.im = t.im / divisor;
    Accumulate(sum, s, h, sigma, t);
  }
}

RadiationSum RadiationSumAsWritten(const ProblemState& s, const Direction& d) {
  RadiationSum sum;
  for (int m = 1; m <= s.groundPlane; ++m) {
    const int imageSign = 3 - 2 * m;
    for (int p = 1; p <= s.pulseCount; ++p) AddPulseRadiation(s, d, p, imageSign, sum);
  }
  return sum;
}

// AddPulseRadiation for every pulse and pass in the same order, with the
// shape factor of each wire and pass taken once (every pulse that a wire
// owns, and every junction half on it with a positive code, has the same u
// and h, and so the same sine; a junction half with a negative code, whose u
// is the negative, takes its own), and the division by the divisor left out
// where it is 1: x / 1 is x. The sum is the same to the last bit as
// RadiationSumAsWritten's.
RadiationSum RadiationSumAt(const ProblemState& s, const Direction& d, PatternWorkspace& workspace) {
  // Each pass in three loops: the sine and cosine of every pulse's phase,
  // the shape factors the pass needs, then the sums, with no call in that
  // loop, so that its sums stay in registers (a call would leave none of
  // them there). Every value is the one AddPulseRadiation computes, and the
  // sums take them in the same order.
  RadiationSum sum;
  std::vector<Real>& shapes = workspace.shapes;
  std::vector<char>& known = workspace.known;
  std::vector<Real>& negative = workspace.negativeShapes;
  std::vector<Phase>& phases = workspace.phases;
  const std::size_t wires = static_cast<std::size_t>(s.wireCount) + 1;
  shapes.resize(wires);
  negative.resize(wires);
  phases.resize(static_cast<std::size_t>(s.pulseCount) + 1);
  for (int m = 1; m <= s.groundPlane; ++m) {
    const Real sigma = Real(3 - 2 * m);
    // A pulse centred on the z axis (x and y zero) has the phase angle
    // k (x rx + y ry + sigma z ct) with both products zero, whatever the
    // azimuth: the same angle at every azimuth of a zenith, whose cosine and
    // sine are the ones computed before where the angle's bits are the same.
    std::vector<PatternWorkspace::AxisPhase>* axis = nullptr;
    bool looked = false;
    std::size_t onAxis = 0;
    for (int p = 1; p <= s.pulseCount; ++p) {
      const int centre = CentrePoint(s, p);
      Phase& phase = phases[static_cast<std::size_t>(p)];
      if (s.pointX[centre] == Real(0) && s.pointY[centre] == Real(0)) {
        if (!looked) axis = AxisBlock(workspace, d, m, static_cast<std::size_t>(s.pulseCount));
        looked = true;
        if (axis != nullptr) {
          const Real psi = PhaseAngleOf(s, d, centre, sigma);
          if (axis->size() <= onAxis) axis->resize(onAxis + 1);
          PatternWorkspace::AxisPhase& kept = (*axis)[onAxis++];
          if (!kept.known || kept.psiBits != BitsOf(psi)) kept = {BitsOf(psi), true, {Cos(psi), Sin(psi)}};
          phase = kept.phase;
          continue;
        }
      }
      phase = PhaseOf(s, d, centre, sigma);
    }
    // known[w]: bit 1 the shape factor of a positive orientation, bit 2 of a
    // negative one (a junction half on a negative code), once a pass.
    known.assign(wires, 0);
    for (int p = 1; p <= s.pulseCount; ++p) {
      const int minus = s.pulseWireMinus[p];
      const int plus = s.pulseWirePlus[p];
      const bool junction = minus != plus && minus != -plus;
      for (int half = 1; half <= (junction ? 2 : 1); ++half) {
        const PulseHalf h = HalfOf(minus, plus, OwnWire(s, p), junction, half);
        const std::size_t at = static_cast<std::size_t>(h.wire);
        const char bit = h.orientation < Real(0) ? 2 : 1;
        if ((known[at] & bit) != 0) continue;
        known[at] = static_cast<char>(known[at] | bit);
        (bit == 2 ? negative : shapes)[at] = ShapeFactor(s, d, h.wire, sigma, h.orientation);
      }
    }
    for (int p = 1; p <= s.pulseCount; ++p) {
      const int minus = s.pulseWireMinus[p];
      const int plus = s.pulseWirePlus[p];
      const bool interior = minus == plus;
      const bool junction = !interior && minus != -plus;
      const Phase& phase = phases[static_cast<std::size_t>(p)];
      for (int half = 1; half <= (junction ? 2 : 1); ++half) {
        const PulseHalf h = HalfOf(minus, plus, OwnWire(s, p), junction, half);
        const std::size_t at = static_cast<std::size_t>(h.wire);
        const Real shape = h.orientation < Real(0) ? negative[at] : shapes[at];
        Complex t = Contribution(s.current[p], phase, shape);
        if (!interior) {
          t.re = t.re / Real(2);
          t.im = t.im / Real(2);
        }
        Accumulate(sum, s, h, sigma, t);
      }
    }
  }
  return sum;
}

FarFieldValue FarFieldAt(ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth, int n,
                         PatternWorkspace& workspace) {
  const FarFieldValue v = FarFieldOf(s, zenithAngle, azimuth, workspace);
  s.resultTable[n] = ResultPair{v.horizontal, v.vertical};
  return v;
}

namespace {

// The normalised values and decibels of the horizontal (azimuth) and
// vertical (zenith) field components, each already scaled by kFieldFactor.
FarFieldValue ValueOf(const ProblemState& s, const Complex& horizontal, const Complex& vertical) {
  FarFieldValue v;
  v.horizontal = Real(kPowerFactor) *
                 ((horizontal.re * horizontal.re + horizontal.im * horizontal.im) / s.normalisingPower);
  v.vertical = Real(kPowerFactor) * ((vertical.re * vertical.re + vertical.im * vertical.im) / s.normalisingPower);
  v.horizontalDb = Decibels(v.horizontal);
  v.verticalDb = Decibels(v.vertical);
  return v;
}

// The normalised values of the zenith and azimuth components over a real
// ground.
FarFieldValue RealGroundValue(const ProblemState& s, const FieldComponents& f) {
  const Complex vertical{Real(kFieldFactor) * f.theta.re, Real(kFieldFactor) * f.theta.im};
  const Complex horizontal{Real(kFieldFactor) * f.phi.re, Real(kFieldFactor) * f.phi.im};
  return ValueOf(s, horizontal, vertical);
}

}  // namespace

FarFieldValue FarFieldOf(const ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth,
                         PatternWorkspace& workspace) {
  const Direction d = DirectionOf(zenithAngle, azimuth);
  if (RealGround(s)) return RealGroundValue(s, RealGroundField(s, zenithAngle, d, azimuth));
  const RadiationSum a = RadiationSumAt(s, d, workspace);
  Complex vertical;
  vertical.re = Real(kFieldFactor) * (a.x.re * d.tx + a.y.re * d.ty + a.z.re * d.tz);
  vertical.im = Real(kFieldFactor) * (a.x.im * d.tx + a.y.im * d.ty + a.z.im * d.tz);
  Complex horizontal;
  horizontal.re = Real(kFieldFactor) * (a.x.re * (-azimuth.sinPhi) + a.y.re * azimuth.cosPhi);
  horizontal.im = Real(kFieldFactor) * (a.x.im * (-azimuth.sinPhi) + a.y.im * azimuth.cosPhi);
  return ValueOf(s, horizontal, vertical);
}

}  // namespace kov
