#include "screens/source_data_screen.h"

#include <string>
#include <string_view>

#include "platform/format.h"
#include "results/source_data.h"
#include "screens/current_screen.h"

namespace kov {
namespace {

// "(re + J im)" in fields of 12.
std::string Pair(const Complex& z) { return "(" + RealToText(z.re, 12) + " + J " + RealToText(z.im, 12) + ")"; }

// A Y/N question whose default is the prompt's last character: the key read
// replaces it on the screen and the line is ended.
char AskKey(Console& console, std::string_view prompt) {
  console.Write(prompt);
  console.GotoXY(console.WhereX() - 1, console.WhereY());
  const int key = console.ReadAnswerKey();
  const char upper = UpperKey(key);
  if (key != 0) console.Write(std::string(1, upper));  // an extended key leaves the default shown
  console.WriteLn();
  return upper;
}

}  // namespace

void ShowSourceData(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(Blanks(29) + "**** SOURCE DATA ****");
  c.WriteLn();
  const SourceData data = TakeSourceData(s);
  // The voltage-source line has no blank before "Volts", the load line has one.
  const char* volts = s.sourceKind == 'A' ? "Volts" : " Volts";
  for (const SourceDataLine& line : data.lines) {
    c.WriteLn("PULSE " + FormatInt(line.pulse, 4) + "   VOLTAGE   = " + Pair(line.voltage) + volts);
    c.WriteLn();
    c.WriteLn(Blanks(12) + " CURRENT   = " + Pair(line.current) + " Amps");
    c.WriteLn();
    if (line.zeroCurrent) {
      c.WriteLn(Blanks(12) + " IMPEDANCE = " + std::string(kNoImpedanceText));
    } else {
      c.WriteLn(Blanks(12) + " IMPEDANCE = " + Pair(line.impedance) + " Ohms");
    }
    c.WriteLn();
  }
  c.WriteLn(Blanks(12) + " POWER     = " + RealToText(data.totalPower, 12) + " Watts");
  if (InputPowerNotPhysical(s, data)) c.WriteLn(kNotPhysicalText);

  c.WriteLn();
  s.dialogue.answerKey = AskKey(c, "CURRENT PRINTOUT  (Y/N) > N");
  if (s.dialogue.answerKey == 'Y') ShowCurrentTable(ctx);
  s.dialogue.answerKey = AskKey(c, "CURRENT PLOT      (Y/N) > Y");
  if (s.dialogue.answerKey != 'N') PlotCurrent(ctx);
}

}  // namespace kov
