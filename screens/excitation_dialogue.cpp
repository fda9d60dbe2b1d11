// The excitation dialogue: voltage sources at pulses, or an incident plane
// wave; the right-hand side is built by solver/excitation.h.

#include "screens/excitation_dialogue.h"

#include <string>

#include "platform/format.h"
#include "platform/prompts.h"
#include "solver/excitation.h"

namespace kov {
namespace {

// The source pulse of screen k, entered again until it names a pulse.
void EditSourcePulse(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  // The columns follow from ShowVoltageSource: its prompt fills 48, so the pulse takes 49 to 51
  // and, after one blank each, the magnitude starts at 53 and the phase at 66.
  EditIntegerUntil(
      ctx.console, {49, 7, 3, 3, After::Blank}, ctx.state.sourcePulse[k], 11,
      [&](int p) { return SourcePulseRefusal(s, p); }, OnRefusal::kKeep);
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
      [&](int n) { return SourceCountRefusal(s, n); }, OnRefusal::kKeep);

  // Cleared once ahead of the loop, since ExciteSource runs once for each source and a clear
  // between them would lose the earlier ones; with a count of 0 the excitation stays cleared.
  ClearExcitation(s);
  for (int k = 1; k <= s.sourceCount; ++k) {
    ShowVoltageSource(ctx, k);
    for (;;) {
      if (ConfirmData(c, 1, 9)) {
        const std::string refusal = SourcePulseRefusal(s, s.sourcePulse[k]);
        if (refusal.empty()) break;
        // Kept from a larger geometry, say: refused like a typed one.
        ShowMessage(c, 11, refusal);
        // Only the pulse is asked again here; the continue then puts the question for the whole
        // screen once more, with magnitude and phase as they were.
        EditSourcePulse(ctx, k);
        continue;
      }
      EditSourcePulse(ctx, k);
      EditRealField(c, 53, 7, s.sourceMagnitude[k], 12, 12, After::Blank);
      EditRealField(c, 66, 7, s.sourcePhase[k], 12, 12, After::ClearLine);
    }
    // Reached only after the pulse has passed SourcePulseRefusal, whether it was typed now or kept
    // from before.
    ExciteSource(s, k);
  }
}

// The in-place edit of a plane-wave field: 13 columns, fixed form with five
// decimals.
void EditWaveField(Console& c, int column, int row, Real& v, bool clearLine) {
  // clearLine is true only for the last field of a row: theta ends at column 52 and phi starts at
  // 53, so clearing after theta would wipe phi.
  EditRealField(c, RealField{column, row, 13, 13, clearLine ? After::ClearLine : After::Nothing, 5}, v);
}

void EditAmplitude(Context& ctx) {
  // Zero is accepted; After::Nothing leaves the phase standing at column 66, right behind this
  // field's 53 to 65.
  EditRealUntil(
      ctx.console, RealField{53, 15, 13, 13, After::Nothing, 5}, ctx.state.waveAmplitude, 22,
      [](Real a) { return a < Real(0) ? std::string(kNegativeAmplitudeText) : std::string(); }, OnRefusal::kKeep);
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
      ShowMessage(c, 22, kNegativeAmplitudeText);
      EditAmplitude(ctx);
      continue;
    }
    EditWaveField(c, 40, 11, s.waveTheta, false);
    EditWaveField(c, 53, 11, s.wavePhi, true);
    EditWaveField(c, 54, 13, s.wavePolarization, true);
    EditAmplitude(ctx);
    EditWaveField(c, 66, 15, s.wavePhase, true);
  }
  // Built once, from the accepted values; an amplitude below zero cannot get here.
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

// Does not clear the screen, unlike ShowVoltageSource; PlaneWave does so before the call.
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
  // Another key keeps the stored kind: with P stored, Enter opens the plane wave again.
  if (s.dialogue.lastKey == 'A' || s.dialogue.lastKey == 'P') s.sourceKind = s.dialogue.lastKey;
  if (s.sourceKind == 'P') {
    PlaneWave(ctx);
  } else {
    s.sourceKind = 'A';  // the only other kind there is
    VoltageSources(ctx);
  }
  // Runs after either branch, even when the screens were accepted unchanged, because the
  // excitation has been rebuilt.
  MarkCurrentsStale(s);
}

}  // namespace kov
