#include "model/loads.h"

#include <numbers>
#include <string>

#include "platform/format.h"
#include "platform/prompts.h"

namespace kov {
namespace {

// Loads are limited by the pulses of the geometry and by the load table.
int LoadLimit(const ProblemState& s) { return s.pulseCount < kCapacity ? s.pulseCount : kCapacity; }

std::string PulseFault(const ProblemState& s, int pulse) {
  if (pulse >= 1 && pulse <= s.pulseCount) return {};
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES FOR A LOAD";
  return "PULSE NO. MUST BE 1 TO " + FormatInt(s.pulseCount);
}

std::string CountFault(const ProblemState& s, int n) {
  return n <= LoadLimit(s) ? std::string() : "NO. OF LOADS MUST BE AT MOST " + FormatInt(LoadLimit(s));
}

// The count at (24, 7); a count above the limit is refused and asked again.
// A count of 0 or below means no loads.
void EditLoadCount(Context& ctx) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {24, 7, kClearToEndOfLine, 0, After::ClearLine}, ctx.state.loadCount, kMessageRow,
                   [&](int n) { return CountFault(s, n); });
}

void EditLoadPulse(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {36, 7, 3, 3, After::Blank}, ctx.state.loadPulse[k], kMessageRow,
                   [&](int pulse) { return PulseFault(s, pulse); });
}

}  // namespace

Complex LoadCircuitImpedance(const LoadCircuit& load, double frequencyMHz) {
  const double omega = 2 * std::numbers::pi * frequencyMHz * 1e6;
  if (load.kind == LoadCircuit::kFixed) return Complex{Real(load.resistance), Real(load.reactance)};
  if (load.kind == LoadCircuit::kSeries) {
    double x = omega * load.inductance;
    if (load.capacitance != 0) x -= 1 / (omega * load.capacitance);
    return Complex{Real(load.resistance), Real(x)};
  }
  // The parallel circuit's admittance.
  const double g = load.resistance != 0 ? 1 / load.resistance : 0;
  double b = omega * load.capacitance;
  if (load.inductance != 0) b -= 1 / (omega * load.inductance);
  const double y2 = g * g + b * b;
  return Complex{Real(g / y2), Real(-b / y2)};
}

void ShowLoad(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(std::string(27, ' ') + "**** Load No. " + FormatInt(k) + " Set ****");
  c.WriteLn();
  c.Write("PULSE NO., RESISTANCE, REACTANCE > " + FormatInt(s.loadPulse[k], 3) + " " +
          FormatReal(s.loadImpedance[k].re, 12) + " " + FormatReal(s.loadImpedance[k].im, 12) + " ");
}

std::string LoadsRefusal(const ProblemState& s) {
  std::string fault = CountFault(s, s.loadCount);
  for (int k = 1; fault.empty() && k <= s.loadCount; ++k) {
    fault = PulseFault(s, s.loadPulse[k]);
    if (!fault.empty()) fault = "LOAD " + FormatInt(k) + ": " + fault;
  }
  return fault;
}

void LoadsDialogue(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(std::string(32, ' ') + "**** Loads ****");
  c.WriteLn();
  c.Write("NO. OF LOADS (<=" + FormatInt(s.pulseCount, 3) + ") > " + FormatInt(s.loadCount));
  EditLoadCount(ctx);
  for (int k = 1; k <= s.loadCount; ++k) {
    ShowLoad(ctx, k);
    for (;;) {
      if (ConfirmData(c, 1, 9)) {
        const std::string fault = PulseFault(s, s.loadPulse[k]);
        if (fault.empty()) break;
        // A load kept from before (or never set, at pulse 0) must name a pulse.
        ShowMessage(c, kMessageRow, fault);
      }
      EditLoadPulse(ctx, k);
      EditRealField(c, 40, 7, s.loadImpedance[k].re, 12, 12, After::Blank);
      EditRealField(c, 53, 7, s.loadImpedance[k].im, 12, 12, After::ClearLine);
    }
  }
  s.matrixFactored = false;
  s.currentsSolved = false;
}

}  // namespace kov
