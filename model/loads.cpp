#include "model/loads.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/format.h"

namespace kov {
namespace {

// Loads are limited by the pulses of the geometry and by the load table.
int LoadLimit(const ProblemState& s) { return s.pulseCount < kCapacity ? s.pulseCount : kCapacity; }

}  // namespace

std::string LoadPulseFault(const ProblemState& s, int pulse) {
  if (pulse >= 1 && pulse <= s.pulseCount) return {};
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES FOR A LOAD";
  return "PULSE NO. MUST BE 1 TO " + FormatInt(s.pulseCount);
}

std::string LoadCountFault(const ProblemState& s, int n) {
  return n <= LoadLimit(s) ? std::string() : "NO. OF LOADS MUST BE AT MOST " + FormatInt(LoadLimit(s));
}

LoadCircuitValues LoadCircuitValuesAt(const LoadCircuit& load, double frequencyMHz) {
  const double omega = 2 * std::numbers::pi * frequencyMHz * 1e6;
  if (load.kind == LoadCircuit::kFixed) return {load.resistance, load.reactance};
  if (load.kind == LoadCircuit::kSeries) {
    double x = omega * load.inductance;
    if (load.capacitance != 0) x -= 1 / (omega * load.capacitance);
    return {load.resistance, x};
  }
  // The parallel circuit's admittance.
  const double g = load.resistance != 0 ? 1 / load.resistance : 0;
  double b = omega * load.capacitance;
  if (load.inductance != 0) b -= 1 / (omega * load.inductance);
  const double y2 = g * g + b * b;
  return {g / y2, -b / y2};
}

Complex LoadCircuitImpedance(const LoadCircuit& load, double frequencyMHz) {
  const LoadCircuitValues z = LoadCircuitValuesAt(load, frequencyMHz);
  return Complex{Real(z.resistance), Real(z.reactance)};
}

bool LoadCircuitOpen(const LoadCircuit& load, double frequencyMHz) {
  const LoadCircuitValues z = LoadCircuitValuesAt(load, frequencyMHz);
  return std::isnan(z.resistance) || std::isnan(z.reactance);
}

std::string LoadsRefusal(const ProblemState& s) {
  std::string fault = LoadCountFault(s, s.loadCount);
  for (int k = 1; fault.empty() && k <= s.loadCount; ++k) {
    fault = LoadPulseFault(s, s.loadPulse[k]);
    if (!fault.empty()) fault = "LOAD " + FormatInt(k) + ": " + fault;
  }
  return fault;
}

}  // namespace kov
