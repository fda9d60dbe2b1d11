#include "screens/loads_dialogue.h"

#include <string>

#include "model/loads.h"
#include "platform/format.h"
#include "platform/prompts.h"

namespace kov {
namespace {

// The count at (24, 7); a count above the limit is refused and asked again.
// A count of 0 or below means no loads.
void EditLoadCount(Context& ctx) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {24, 7, kClearToEndOfLine, 0, After::ClearLine}, ctx.state.loadCount, kMessageRow,
                   [&](int n) { return LoadCountFault(s, n); });
}

void EditLoadPulse(Context& ctx, int k) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {36, 7, 3, 3, After::Blank}, ctx.state.loadPulse[k], kMessageRow,
                   [&](int pulse) { return LoadPulseFault(s, pulse); });
}

}  // namespace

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
        const std::string fault = LoadPulseFault(s, s.loadPulse[k]);
        if (fault.empty()) break;
        // A load kept from before (or never set, at pulse 0) must name a pulse.
        ShowMessage(c, kMessageRow, fault);
      }
      EditLoadPulse(ctx, k);
      EditRealField(c, 40, 7, s.loadImpedance[k].re, 12, 12, After::Blank);
      EditRealField(c, 53, 7, s.loadImpedance[k].im, 12, 12, After::ClearLine);
    }
  }
  MarkSolutionStale(s);
}

}  // namespace kov
