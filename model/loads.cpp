#include "model/loads.h"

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

std::string LoadsRefusal(const ProblemState& s) {
  std::string fault = LoadCountFault(s, s.loadCount);
  for (int k = 1; fault.empty() && k <= s.loadCount; ++k) {
    fault = LoadPulseFault(s, s.loadPulse[k]);
    if (!fault.empty()) fault = "LOAD " + FormatInt(k) + ": " + fault;
  }
  return fault;
}

}  // namespace kov
