// Fuzz target of the data-file reader: any text either reads into a problem
// whose counts lie within the tables and whose numbers are all finite, or is
// refused with a short upper-case message and the problem exactly as it was.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "files/data_file.h"
#include "fuzz_support.h"
#include "model/problem_inputs.h"
#include "model/problem_state.h"

namespace {

using kov::kCapacity;
using kov::ProblemState;
using kov::Real;

using kov::fuzz::Fail;
using kov::fuzz::Finite;

// Fail does not return, so each check can rely on those before it: the counts are known to lie
// within the tables before the loops use them as indices. Wires, loads and sources are numbered
// from 1.
void CheckRead(const ProblemState& s, std::string_view text) {
  // The smaller limit holds: with maxPulses below kCapacity, a problem may have at most maxPulses
  // wires.
  const int wireLimit = s.maxPulses < kCapacity ? s.maxPulses : kCapacity;
  if (s.wireCount < 1 || s.wireCount > wireLimit) Fail("wire count outside the tables", text);
  if (s.loadCount < 0 || s.loadCount > kCapacity) Fail("load count outside the tables", text);
  if (s.sourceCount < 0 || s.sourceCount > kCapacity) Fail("source count outside the tables", text);
  if (s.groundPlane != 1 && s.groundPlane != 2) Fail("environment neither 1 nor 2", text);
  if (s.sourceKind != 'A' && s.sourceKind != 'P') Fail("excitation kind neither A nor P", text);
  // Zero is refused along with negative values; infinity and NaN stop at Finite.
  if (!Finite(s.frequencyMHz) || !(s.frequencyMHz > Real(0))) Fail("frequency not a positive number", text);
  for (int w = 1; w <= s.wireCount; ++w) {
    for (Real x : {s.wireRadius[w], s.wireX1[w], s.wireY1[w], s.wireZ1[w], s.wireX2[w], s.wireY2[w], s.wireZ2[w]}) {
      if (!Finite(x)) Fail("wire number not finite", text);
    }
  }
  for (int k = 1; k <= s.loadCount; ++k) {
    // The bound is the table size, not s.pulseCount, so a load on a pulse the wires do not have
    // passes here.
    if (s.loadPulse[k] < 1 || s.loadPulse[k] > kCapacity) Fail("load pulse outside the tables", text);
    if (!Finite(s.loadImpedance[k].re) || !Finite(s.loadImpedance[k].im)) Fail("load not finite", text);
  }
  for (int k = 1; k <= s.sourceCount; ++k) {
    if (s.sourcePulse[k] < 1 || s.sourcePulse[k] > kCapacity) Fail("source pulse outside the tables", text);
    if (!Finite(s.sourceMagnitude[k]) || !Finite(s.sourcePhase[k])) Fail("source not finite", text);
  }
  for (Real x : {s.waveTheta, s.wavePhi, s.wavePolarization, s.waveAmplitude, s.wavePhase}) {
    if (!Finite(x)) Fail("plane-wave number not finite", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Built on the first input and only read afterwards: it is both the starting point of each run
  // and the reference for a refused read.
  static const std::unique_ptr<ProblemState> start = [] {
    auto s = std::make_unique<ProblemState>();
    kov::InitialiseProblem(*s, kov::MaxPulses(160));
    return s;
  }();
  // One problem serves all inputs; copying start over it first keeps what one input read from
  // reaching the next.
  static const std::unique_ptr<ProblemState> s = std::make_unique<ProblemState>();
  *s = *start;
  const std::string message = kov::ReadDataText(text, *s);
  if (message.empty()) {
    CheckRead(*s, text);
    return 0;
  }
  if (!kov::SameInputs(*s, *start)) Fail("a refused file changed the problem", text);
  if (message.size() > 65) Fail("message too long for its screen line", text);
  for (char c : message) {
    // Blank to 'Z' takes in digits and punctuation; line breaks fall below it, and bytes above 127
    // fail whether char is signed or not.
    if (c < ' ' || c > 'Z' || (c >= 'a' && c <= 'z')) Fail("message not in upper-case text", text);
  }
  return 0;
}
