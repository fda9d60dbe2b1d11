/*
 * Derives voltage, current, impedance and power for each source, or for each load under a plane
 * wave, from the solved currents, and from them the power that patterns are normalised by.
 * ComputeSourceData does the work without touching the state; TakeSourceData also stores the
 * normalising power, so it must run again once the currents change.
 */
#include "results/source_data.h"

namespace kov {

namespace {

// The current a voltage source at pulse p delivers: the pulse's current,
// and at a network port also the current into the networks there.
Complex SourceCurrent(const ProblemState& s, int p) {
  for (const NetworkPort& port : s.networkPorts) {
    if (port.pulse == p) return {s.current[p].re + port.networkCurrent.re, s.current[p].im + port.networkCurrent.im};
  }
  return s.current[p];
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
      const Complex i = SourceCurrent(s, p);
      // Half the real part of V times the conjugate of I, divided by the ground factor. With V =
      // 2, I = 0.5 and f = 2 the power is 0.25 and the resistance below 2 x 0.25 / 0.25 = 2, which
      // matches the shown voltage 1 over 0.5.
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
      // Equals half of |I|^2 R: for I = 2 and Z = 3 + 4j, V is 6 + 8j and the power 6.
      line.power = (line.voltage.im * i.im + line.voltage.re * i.re) / 2;
      total += line.power;
      data.lines.push_back(line);
    }
  }
  data.totalPower = total;
  data.normalisingPower = s.sourceKind == 'A' ? total : s.waveAmplitude;
  // Doubles the normalising value alone; totalPower stays one-sided.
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
  // Sources all at zero volts give zero power without any fault, hence the driven test. The
  // negated comparison also catches a total that is not a number.
  return driven && !(data.totalPower > Real(0));
}

Real NormalisingPowerOf(const ProblemState& s) { return ComputeSourceData(s).normalisingPower; }

SourceData TakeSourceData(ProblemState& s) {
  SourceData data = ComputeSourceData(s);
  s.normalisingPower = data.normalisingPower;
  return data;
}

}  // namespace kov
