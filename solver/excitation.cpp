// The right-hand side `excitation` in volts, one value per pulse, for
// voltage sources at pulses or an incident plane wave, and what the
// excitation dialogue refuses of a source or a wave.

#include "solver/excitation.h"

#include <cmath>
#include <string>

#include "platform/format.h"

namespace kov {

std::string SourceCountRefusal(const ProblemState& s, int count) {
  if (count >= 0 && count <= EntryLimit(s) && (s.pulseCount >= 1 || count == 0)) return {};
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES - NO. OF EXCITATIONS MUST BE 0.";
  return "NO. OF EXCITATIONS MUST BE 0 TO " + FormatInt(EntryLimit(s)) + ".";
}

std::string SourcePulseRefusal(const ProblemState& s, int pulse) {
  if (pulse >= 1 && pulse <= s.pulseCount) return {};
  return "PULSE MUST BE 1 TO " + FormatInt(s.pulseCount) + ".";
}

std::string ExcitationRefusal(const ProblemState& s) {
  if (s.sourceKind == 'P') return s.waveAmplitude < Real(0) ? std::string(kNegativeAmplitudeText) : std::string();
  const std::string count = SourceCountRefusal(s, s.sourceCount);
  if (!count.empty()) return count;
  for (int k = 1; k <= s.sourceCount; ++k) {
    const std::string pulse = SourcePulseRefusal(s, s.sourcePulse[k]);
    if (!pulse.empty()) return "SOURCE " + FormatInt(k) + ": " + pulse;
  }
  return {};
}

void ClearExcitation(ProblemState& s) {
  for (int p = 1; p <= s.pulseCount; ++p) s.excitation[p] = Complex{};
}

void ExciteSource(ProblemState& s, int k) {
  const int p = s.sourcePulse[k];
  const Real f = GroundFactor(s, p);
  const Real phi = Real(kDegree) * s.sourcePhase[k];
  // Assigned, not added: of two sources on one pulse the later one counts.
  s.excitation[p].re = f * s.sourceMagnitude[k] * Cos(phi);
  s.excitation[p].im = f * s.sourceMagnitude[k] * Sin(phi);
}

void VoltageExcitation(ProblemState& s) {
  ClearExcitation(s);
  for (int k = 1; k <= s.sourceCount; ++k) ExciteSource(s, k);
}

void BuildExcitation(ProblemState& s) {
  if (s.sourceKind == 'A') {
    VoltageExcitation(s);
  } else {
    PlaneWaveExcitation(s);
  }
}

void PlaneWaveExcitation(ProblemState& s) {
  const Real degree = kDegree;
  const Real e0 = Sqrt(Real(kPlaneWaveField) * Pi() * s.waveAmplitude);
  s.sourceCount = 0;  // a plane wave has no voltage sources

  // The field vector and the phase factors of each pass do not depend on
  // the pulse: the incident wave, and over ground the reflected one.
  struct Pass {
    Real ex, ey, ez, cosTheta, sinTheta;
  };
  Pass passes[2];
  const Real phi = degree * s.wavePhi;
  const Real cosPhi = Cos(phi);
  const Real sinPhi = Sin(phi);
  // The reflected wave comes from the mirror direction 180 - theta. Its
  // field is the incident one with the horizontal components reversed and
  // the vertical one kept, as a perfect conductor requires (the tangential
  // field vanishes on it): in the frame of the mirror direction that is the
  // polarization angle -psi. (180 + psi would reverse the vertical component
  // instead, so a vertical wave at grazing incidence would cancel on a
  // vertical wire rather than double.)
  for (int pass = 1; pass <= s.groundPlane && pass <= 2; ++pass) {
    const Real thetaDegrees = pass == 1 ? s.waveTheta : Real(180) - s.waveTheta;
    const Real psiDegrees = pass == 1 ? s.wavePolarization : -s.wavePolarization;
    const Real theta = degree * thetaDegrees;
    const Real psi = degree * psiDegrees;
    Pass& w = passes[pass - 1];
    w.cosTheta = Cos(theta);
    w.sinTheta = Sin(theta);
    const Real cosPsi = Cos(psi);
    const Real sinPsi = Sin(psi);
    w.ex = w.cosTheta * cosPsi * cosPhi - sinPhi * sinPsi;
    w.ey = cosPhi * sinPsi + sinPhi * w.cosTheta * cosPsi;
    w.ez = -w.sinTheta * cosPsi;
  }
  const Real phase = degree * s.wavePhase;
  const bool realGround = RealGround(s);
  Reflection reflection;
  if (realGround) {
    const ComplexD z = SurfaceImpedance(ComplexPermittivity(s.ground, ToDouble(s.wavelength)));
    reflection = ReflectionCoefficients(z, std::fabs(ToDouble(passes[0].cosTheta)));
  }

  for (int p = 1; p <= s.pulseCount; ++p) {
    const int c1 = s.pulseWireMinus[p];
    const int c2 = s.pulseWirePlus[p];
    const int w1 = WireOfCode(c1);
    const int w2 = WireOfCode(c2);
    const Real s1 = Real(SignOf(Real(c1)));
    const Real s2 = Real(SignOf(Real(c2)));
    // Both vertical parts of a ground pulse are taken positive.
    const Real sigma1 = w1 >= w2 ? Real(1) : s1;
    const Real sigma2 = w2 >= w1 ? Real(1) : s2;
    const Real d1 = s.wireSegmentLength[w1];
    const Real d2 = s.wireSegmentLength[w2];
    Real lx = (s1 * d1 * s.wireCosX[w1] + s2 * d2 * s.wireCosX[w2]) / Real(2);
    Real ly = (s1 * d1 * s.wireCosY[w1] + s2 * d2 * s.wireCosY[w2]) / Real(2);
    Real lz = (sigma1 * d1 * s.wireCosZ[w1] + sigma2 * d2 * s.wireCosZ[w2]) / Real(2);
    if (realGround && IsGroundPulse(s, p)) {
      // Over a real ground a ground pulse is tested along its real half:
      // the one whose code is positive.
      const int w = c2 > 0 ? w2 : w1;
      const Real d = s.wireSegmentLength[w];
      lx = d * s.wireCosX[w] / Real(2);
      ly = d * s.wireCosY[w] / Real(2);
      lz = d * s.wireCosZ[w] / Real(2);
    }
    const int centre = CentrePoint(s, p);
    const Real rx = s.pointX[centre];
    const Real ry = s.pointY[centre];
    const Real rz = s.pointZ[centre];
    Complex sum;
    for (int pass = 1; pass <= s.groundPlane && pass <= 2; ++pass) {
      const Pass& w = passes[pass - 1];
      const Real chi = s.waveNumber * (w.cosTheta * rz + w.sinTheta * (sinPhi * ry + cosPhi * rx)) + phase;
      const Real along = e0 * (w.ex * lx + w.ey * ly + w.ez * lz);
      if (pass == 2 && realGround) {
        // The reflected wave over a real ground: its part normal to the
        // plane of incidence (along n = (-sin phi, cos phi, 0)) weakened by
        // the horizontal coefficient, the rest by the vertical one.
        const double normal = ToDouble(e0 * (-sinPhi * w.ex + cosPhi * w.ey) * (-sinPhi * lx + cosPhi * ly));
        const ComplexD tested = reflection.vertical * (ToDouble(along) - normal) + reflection.horizontal * normal;
        const ComplexD turn = tested * ComplexD(ToDouble(Cos(chi)), ToDouble(Sin(chi)));
        sum.re = sum.re + Real(turn.real());
        sum.im = sum.im + Real(turn.imag());
        continue;
      }
      sum.re = sum.re + along * Cos(chi);
      sum.im = sum.im + along * Sin(chi);
    }
    s.excitation[p] = sum;
  }
}

}  // namespace kov
