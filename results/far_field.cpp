#include "results/far_field.h"

#include <vector>

#include "platform/complex.h"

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

void AddPulseRadiation(const ProblemState& s, const Direction& d, int p, int imageSign, RadiationSum& sum) {
  const int minus = s.pulseWireMinus[p];
  const int plus = s.pulseWirePlus[p];
  const int own = OwnWire(s, p);
  const int centre = CentrePoint(s, p);
  const bool interior = minus == plus;
  const bool junction = !interior && minus != -plus;
  const Real divisor = interior ? Real(1) : Real(2);
  const Real sigma = Real(imageSign);
  const Complex& current = s.current[p];
  // The centre's phase is the same for both halves of a junction pulse.
  const Real psi =
      s.waveNumber * (s.pointX[centre] * d.rx + s.pointY[centre] * d.ry + sigma * s.pointZ[centre] * d.ct);
  const Real cosPsi = Cos(psi);
  const Real sinPsi = Sin(psi);
  const int halves = junction ? 2 : 1;
  for (int half = 1; half <= halves; ++half) {
    int w = own;
    Real orientation = 1;
    if (junction) {
      const int code = half == 1 ? plus : minus;
      orientation = Real(SignOf(Real(code)));
      w = WireOfCode(code);
    }
    const Real u = orientation * (d.rx * s.wireCosX[w] + d.ry * s.wireCosY[w] + sigma * d.ct * s.wireCosZ[w]);
    const Real h = s.waveNumber * s.wireSegmentLength[w] / 2;
    Real shape;
    if (Abs(u) > Real(1e-07)) {
      shape = 2 * Sin(u * h) / u;
    } else {
      shape = (2 - u * u * h * h / 3) * h;  // the series of 2 sin(uh) / u near u = 0
    }
    Complex t;
    t.re = ((cosPsi * current.re - sinPsi * current.im) * shape) / divisor;
    t.im = ((sinPsi * current.re + cosPsi * current.im) * shape) / divisor;
    // The image reverses the horizontal components and keeps the vertical one.
    sum.x.re += sigma * t.re * s.wireCosX[w] * orientation;
    sum.x.im += sigma * t.im * s.wireCosX[w] * orientation;
    sum.y.re += sigma * t.re * s.wireCosY[w] * orientation;
    sum.y.im += sigma * t.im * s.wireCosY[w] * orientation;
    sum.z.re += t.re * s.wireCosZ[w] * orientation;
    sum.z.im += t.im * s.wireCosZ[w] * orientation;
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

namespace {

// The pulse shape factor of wire w, orientation +1, on one pass of one
// direction: u, h and F as AddPulseRadiation finds them. Every pulse that
// the wire owns (and every junction half on it with a positive code) has the
// same u and h, and so the same sine: it is taken once a wire and pass.
struct WireShape {
  Real u, shape;
};

WireShape WireShapeOf(const ProblemState& s, const Direction& d, int w, Real sigma, Real orientation) {
  const Real u = orientation * (d.rx * s.wireCosX[w] + d.ry * s.wireCosY[w] + sigma * d.ct * s.wireCosZ[w]);
  const Real h = s.waveNumber * s.wireSegmentLength[w] / 2;
  Real shape;
  if (Abs(u) > Real(1e-07)) {
    shape = 2 * Sin(u * h) / u;
  } else {
    shape = (2 - u * u * h * h / 3) * h;  // the series of 2 sin(uh) / u near u = 0
  }
  return {u, shape};
}

}  // namespace

// AddPulseRadiation for every pulse and pass in the same order, with the
// shape factor of each wire and pass taken once (a junction half with a
// negative code, whose u is the negative, takes its own), and the division
// by the divisor left out where it is 1: x / 1 is x. The sum is the same to
// the last bit as RadiationSumAsWritten's.
RadiationSum RadiationSumAt(const ProblemState& s, const Direction& d) {
  RadiationSum sum;
  thread_local std::vector<WireShape> shapes;
  thread_local std::vector<char> known;
  const std::size_t wires = static_cast<std::size_t>(s.wireCount) + 1;
  shapes.resize(wires);
  for (int m = 1; m <= s.groundPlane; ++m) {
    const Real sigma = Real(3 - 2 * m);
    known.assign(wires, 0);
    for (int p = 1; p <= s.pulseCount; ++p) {
      const int minus = s.pulseWireMinus[p];
      const int plus = s.pulseWirePlus[p];
      const int own = OwnWire(s, p);
      const int centre = CentrePoint(s, p);
      const bool interior = minus == plus;
      const bool junction = !interior && minus != -plus;
      const Complex& current = s.current[p];
      const Real psi =
          s.waveNumber * (s.pointX[centre] * d.rx + s.pointY[centre] * d.ry + sigma * s.pointZ[centre] * d.ct);
      const Real cosPsi = Cos(psi);
      const Real sinPsi = Sin(psi);
      const int halves = junction ? 2 : 1;
      for (int half = 1; half <= halves; ++half) {
        int w = own;
        Real orientation = 1;
        if (junction) {
          const int code = half == 1 ? plus : minus;
          orientation = Real(SignOf(Real(code)));
          w = WireOfCode(code);
        }
        WireShape shape;
        if (orientation < Real(0)) {
          shape = WireShapeOf(s, d, w, sigma, orientation);
        } else {
          const std::size_t at = static_cast<std::size_t>(w);
          if (!known[at]) {
            shapes[at] = WireShapeOf(s, d, w, sigma, orientation);
            known[at] = 1;
          }
          shape = shapes[at];
        }
        Complex t;
        t.re = (cosPsi * current.re - sinPsi * current.im) * shape.shape;
        t.im = (sinPsi * current.re + cosPsi * current.im) * shape.shape;
        if (!interior) {
          t.re = t.re / Real(2);
          t.im = t.im / Real(2);
        }
        sum.x.re += sigma * t.re * s.wireCosX[w] * orientation;
        sum.x.im += sigma * t.im * s.wireCosX[w] * orientation;
        sum.y.re += sigma * t.re * s.wireCosY[w] * orientation;
        sum.y.im += sigma * t.im * s.wireCosY[w] * orientation;
        sum.z.re += t.re * s.wireCosZ[w] * orientation;
        sum.z.im += t.im * s.wireCosZ[w] * orientation;
      }
    }
  }
  return sum;
}

FarFieldValue FarFieldAt(ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth, int n) {
  const FarFieldValue v = FarFieldOf(s, zenithAngle, azimuth);
  s.resultTable[n] = ResultPair{v.horizontal, v.vertical};
  return v;
}

FarFieldValue FarFieldOf(const ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth) {
  const Direction d = DirectionOf(zenithAngle, azimuth);
  const RadiationSum a = RadiationSumAt(s, d);
  Complex vertical;
  vertical.re = Real(kFieldFactor) * (a.x.re * d.tx + a.y.re * d.ty + a.z.re * d.tz);
  vertical.im = Real(kFieldFactor) * (a.x.im * d.tx + a.y.im * d.ty + a.z.im * d.tz);
  Complex horizontal;
  horizontal.re = Real(kFieldFactor) * (a.x.re * (-azimuth.sinPhi) + a.y.re * azimuth.cosPhi);
  horizontal.im = Real(kFieldFactor) * (a.x.im * (-azimuth.sinPhi) + a.y.im * azimuth.cosPhi);
  FarFieldValue v;
  v.horizontal = Real(kPowerFactor) * ((horizontal.re * horizontal.re + horizontal.im * horizontal.im) / s.normalisingPower);
  v.vertical = Real(kPowerFactor) * ((vertical.re * vertical.re + vertical.im * vertical.im) / s.normalisingPower);
  v.horizontalDb = Decibels(v.horizontal);
  v.verticalDb = Decibels(v.vertical);
  return v;
}

}  // namespace kov
