// The excitation dialogue: voltage sources at pulses, or an incident plane
// wave, and the right-hand side `excitation` in volts, one value per pulse.

#include "solver/excitation.h"

#include <string>

#include "platform/format.h"
#include "platform/prompts.h"

namespace kov {
namespace {

constexpr const char* kNegativeAmplitude = "POYNTING AMPLITUDE MUST NOT BE NEGATIVE.";

bool PulseInRange(const ProblemState& s, int p) { return p >= 1 && p <= s.pulseCount; }

std::string CountRefusal(const ProblemState& s) {
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES - NO. OF EXCITATIONS MUST BE 0.";
  return "NO. OF EXCITATIONS MUST BE 0 TO " + FormatInt(kCapacity) + ".";
}

bool CountAllowed(const ProblemState& s, int count) {
  if (count < 0 || count > kCapacity) return false;
  return s.pulseCount >= 1 || count == 0;
}

std::string PulseRefusal(const ProblemState& s) {
  return "PULSE MUST BE 1 TO " + FormatInt(s.pulseCount) + ".";
}

// The source pulse of screen k, entered again until it names a pulse.
void EditSourcePulse(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(
      ctx.console, {49, 7, 3, 3, After::Blank}, ctx.state.sourcePulse[k], 11,
      [&](int p) { return PulseInRange(s, p) ? std::string() : PulseRefusal(s); }, OnRefusal::kKeep);
}

void VoltageSources(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(std::string(29, ' ') + "**** Excitations ****");
  c.WriteLn();
  c.Write("NO. OF EXCITATIONS > " + FormatInt(s.sourceCount));
  EditIntegerUntil(
      c, {22, 7, kClearToEndOfLine, 0, After::ClearLine}, s.sourceCount, 9,
      [&](int n) { return CountAllowed(s, n) ? std::string() : CountRefusal(s); }, OnRefusal::kKeep);

  ClearExcitation(s);
  for (int k = 1; k <= s.sourceCount; ++k) {
    ShowVoltageSource(ctx, k);
    for (;;) {
      if (ConfirmData(c, 1, 9)) {
        if (PulseInRange(s, s.sourcePulse[k])) break;
        // Kept from a larger geometry, say: refused like a typed one.
        ShowMessage(c, 11, PulseRefusal(s));
        EditSourcePulse(ctx, k);
        continue;
      }
      EditSourcePulse(ctx, k);
      EditRealField(c, 53, 7, s.sourceMagnitude[k], 12, 12, After::Blank);
      EditRealField(c, 66, 7, s.sourcePhase[k], 12, 12, After::ClearLine);
    }
    ExciteSource(s, k);
  }
}

// The in-place edit of a plane-wave field: 13 columns, fixed form with five
// decimals.
void EditWaveField(Console& c, int column, int row, Real& v, bool clearLine) {
  EditRealField(c, RealField{column, row, 13, 13, clearLine ? After::ClearLine : After::Nothing, 5}, v);
}

void EditAmplitude(Context& ctx) {
  EditRealUntil(
      ctx.console, RealField{53, 15, 13, 13, After::Nothing, 5}, ctx.state.waveAmplitude, 22,
      [](Real a) { return a < Real(0) ? std::string(kNegativeAmplitude) : std::string(); }, OnRefusal::kKeep);
}

void PlaneWave(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  ShowPlaneWave(ctx);
  for (;;) {
    if (ConfirmData(c, 1, 20)) {
      if (!(s.waveAmplitude < Real(0))) break;
      // The field amplitude is the root of it: a negative value has none.
      ShowMessage(c, 22, kNegativeAmplitude);
      EditAmplitude(ctx);
      continue;
    }
    EditWaveField(c, 40, 11, s.waveTheta, false);
    EditWaveField(c, 53, 11, s.wavePhi, true);
    EditWaveField(c, 54, 13, s.wavePolarization, true);
    EditAmplitude(ctx);
    EditWaveField(c, 66, 15, s.wavePhase, true);
  }
  PlaneWaveExcitation(s);
}

}  // namespace

void ShowVoltageSource(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(std::string(23, ' ') + "**** Excitation No. " + FormatInt(k) + " Set ****");
  c.WriteLn();
  c.Write("PULSE # - VOLTAGE MAGNITUDE - PHASE (DEGREES) > " + FormatInt(s.sourcePulse[k], 3) + " " +
          FormatReal(s.sourceMagnitude[k], 12) + " " + FormatReal(s.sourcePhase[k], 12));
}

void ShowPlaneWave(Context& ctx) {
  const ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.GotoXY(30, 8);
  c.Write("PLANE WAVE INCIDENCE");
  c.GotoXY(10, 11);
  c.Write("Incidence from:  Theta, Phi:  " + FormatFixed(s.waveTheta, 13, 5) + FormatFixed(s.wavePhi, 13, 5));
  c.GotoXY(10, 13);
  c.Write("Polarization Angle (From Theta Direction):  " + FormatFixed(s.wavePolarization, 13, 5));
  c.GotoXY(10, 15);
  c.Write("Poynting Amplitude, Electric Field Phase:  " + FormatFixed(s.waveAmplitude, 13, 5) +
          FormatFixed(s.wavePhase, 13, 5));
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
    const Real lx = (s1 * d1 * s.wireCosX[w1] + s2 * d2 * s.wireCosX[w2]) / Real(2);
    const Real ly = (s1 * d1 * s.wireCosY[w1] + s2 * d2 * s.wireCosY[w2]) / Real(2);
    const Real lz = (sigma1 * d1 * s.wireCosZ[w1] + sigma2 * d2 * s.wireCosZ[w2]) / Real(2);
    const int centre = CentrePoint(s, p);
    const Real rx = s.pointX[centre];
    const Real ry = s.pointY[centre];
    const Real rz = s.pointZ[centre];
    Complex sum;
    for (int pass = 1; pass <= s.groundPlane && pass <= 2; ++pass) {
      const Pass& w = passes[pass - 1];
      const Real chi = s.waveNumber * (w.cosTheta * rz + w.sinTheta * (sinPhi * ry + cosPhi * rx)) + phase;
      const Real along = e0 * (w.ex * lx + w.ey * ly + w.ez * lz);
      sum.re = sum.re + along * Cos(chi);
      sum.im = sum.im + along * Sin(chi);
    }
    s.excitation[p] = sum;
  }
}

std::string ExcitationRefusal(const ProblemState& s) {
  if (s.sourceKind == 'P') return s.waveAmplitude < Real(0) ? std::string(kNegativeAmplitude) : std::string();
  if (!CountAllowed(s, s.sourceCount)) return CountRefusal(s);
  for (int k = 1; k <= s.sourceCount; ++k) {
    if (!PulseInRange(s, s.sourcePulse[k])) return "SOURCE " + FormatInt(k) + ": " + PulseRefusal(s);
  }
  return {};
}

void DefineExcitation(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(32, 8);
  c.Write("SOURCE MENU");
  c.GotoXY(26, 11);
  c.Write("Source at antenna nodes:   A");
  c.GotoXY(26, 13);
  c.Write("Source is a plane wave:    P");
  c.GotoXY(26, 16);
  c.Write("Your Choice:  " + std::string(1, s.sourceKind));
  c.GotoXY(40, 16);
  s.dialogue.lastKey = UpperKey(c.ReadAnswerKey());
  if (s.dialogue.lastKey == 'A' || s.dialogue.lastKey == 'P') s.sourceKind = s.dialogue.lastKey;
  if (s.sourceKind == 'P') {
    PlaneWave(ctx);
  } else {
    s.sourceKind = 'A';  // the only other kind there is
    VoltageSources(ctx);
  }
  s.currentsSolved = false;
}

}  // namespace kov
