#include "results/source_data.h"

#include <string>

#include "platform/format.h"
#include "results/current.h"

namespace kov {
namespace {

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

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

SourceData ComputeSourceData(const ProblemState& s) {
  SourceData data;
  Real total = 0;
  if (s.sourceKind == 'A') {
    for (int k = 1; k <= s.sourceCount; ++k) {
      SourceDataLine line;
      const int p = s.sourcePulse[k];
      const Real f = GroundFactor(s, p);
      const Complex& v = s.excitation[p];
      const Complex& i = s.current[p];
      const Real power = ((v.im * i.im + v.re * i.re) / 2) / f;
      total += power;
      line.power = power;
      const Real squared = i.im * i.im + i.re * i.re;
      line.pulse = p;
      line.voltage = Complex{v.re / f, v.im / f};
      line.current = i;
      if (squared == Real(0)) {
        line.zeroCurrent = true;
      } else {
        line.impedance.re = 2 * (power / squared);
        line.impedance.im = ((v.im * i.re - v.re * i.im) / squared) / f;
      }
      data.lines.push_back(line);
    }
  } else {
    for (int k = 1; k <= s.loadCount; ++k) {
      SourceDataLine line;
      const int p = s.loadPulse[k];
      const Complex& z = s.loadImpedance[k];
      const Complex& i = s.current[p];
      line.pulse = p;
      line.voltage.re = i.re * z.re - i.im * z.im;
      line.voltage.im = i.re * z.im + i.im * z.re;
      line.current = i;
      line.impedance = z;
      line.power = (line.voltage.im * i.im + line.voltage.re * i.re) / 2;
      total += line.power;
      data.lines.push_back(line);
    }
  }
  data.totalPower = total;
  data.normalisingPower = s.sourceKind == 'A' ? total : s.waveAmplitude;
  if (s.groundPlane == 2) data.normalisingPower = 2 * data.normalisingPower;
  return data;
}

bool PassiveLoads(const ProblemState& s) {
  for (int k = 1; k <= s.loadCount; ++k) {
    if (s.loadImpedance[k].re < Real(0)) return false;
  }
  return true;
}

bool InputPowerNotPhysical(const ProblemState& s, const SourceData& data) {
  if (s.sourceKind != 'A' || !PassiveLoads(s)) return false;
  bool driven = false;
  for (const SourceDataLine& line : data.lines) {
    if (!(line.voltage.re == Real(0)) || !(line.voltage.im == Real(0))) driven = true;
  }
  return driven && !(data.totalPower > Real(0));
}

Real NormalisingPowerOf(const ProblemState& s) { return ComputeSourceData(s).normalisingPower; }

SourceData TakeSourceData(ProblemState& s) {
  SourceData data = ComputeSourceData(s);
  s.normalisingPower = data.normalisingPower;
  return data;
}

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
