// Fuzz target of the NEC-2 deck reader: any text either reads into a
// problem whose geometry derives, whose sources and loads sit on its pulses
// and whose numbers are finite, and which writes back as a deck of cards
// that NEC-2's columns hold and that reads again (unless an end lies inside
// another wire, which its notes name); or it is refused with one
// line "f.nec:LINE: what" and the problem exactly as it was.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "files/data_file.h"
#include "files/nec/deck.h"
#include "fuzz_support.h"
#include "model/geometry.h"
#include "model/problem_state.h"

namespace {

using kov::ProblemState;
using kov::Real;

using kov::fuzz::Fail;
using kov::fuzz::Finite;

// The problem's input and pattern request as text.
std::string Inputs(const ProblemState& s) {
  return kov::DataFileText(s) + std::to_string(s.pattern.zenithCount) + " " + std::to_string(s.pattern.azimuthCount) +
         " " + std::to_string(kov::ToDouble(s.pattern.zenithStart)) + " " +
         std::to_string(kov::ToDouble(s.pattern.azimuthStep));
}

// The deck written from the problem reads again (unless an end lies inside
// another wire, or a load on one segment would lose its pulse, which its
// notes name); its cards fit NEC-2's 132 columns.
void CheckWritten(const ProblemState& s, const std::string& deck, std::string_view text) {
  for (std::size_t k = 0; k < deck.size();) {
    const std::size_t end = deck.find('\n', k);
    if (end - k > 132) Fail("a written card is longer than NEC-2's 132 columns", text);
    k = end + 1;
  }
  auto again = std::make_unique<ProblemState>();
  again->maxPulses = s.maxPulses;
  kov::NecDeck extra;
  const std::string refused = kov::ReadNecDeck(deck, "f.nec", kov::NecImportOptions{}, *again, extra);
  // A load on one segment of a longer wire that the notes name comes back on
  // one pulse, which a joint of three wires with sources may not leave it;
  // so may a load the notes say has no segment that reads back as its pulse.
  const bool noted = (deck.find("not shared by its two junctions") != std::string::npos ||
                      deck.find("has no segment that reads back as that pulse") != std::string::npos) &&
                     refused.find("cannot give them all a pulse") != std::string::npos;
  if (!refused.empty() && !noted && refused.find("KOVALEN joins wires only at their ends") == std::string::npos) {
    Fail(("the deck written does not read again: " + refused + "\n--- deck ---\n" + deck).c_str(), text);
  }
}

void CheckTaken(ProblemState& s, const kov::NecDeck& taken, std::string_view text) {
  const int pulses = s.pulseCount;
  if (kov::DeriveGeometry(s) != 0 || s.pulseCount != pulses) Fail("the geometry taken does not derive", text);
  if (!Finite(s.frequencyMHz) || !(s.frequencyMHz > Real(0))) Fail("frequency not a positive number", text);
  for (int w = 1; w <= s.wireCount; ++w) {
    for (Real x : {s.wireRadius[w], s.wireX1[w], s.wireY1[w], s.wireZ1[w], s.wireX2[w], s.wireY2[w], s.wireZ2[w]}) {
      if (!Finite(x)) Fail("wire number not finite", text);
    }
  }
  for (int k = 1; k <= s.loadCount; ++k) {
    if (s.loadPulse[k] < 1 || s.loadPulse[k] > s.pulseCount) Fail("load off the pulses", text);
    if (!Finite(s.loadImpedance[k].re) || !Finite(s.loadImpedance[k].im)) Fail("load not finite", text);
  }
  for (int k = 1; k <= s.sourceCount; ++k) {
    if (s.sourcePulse[k] < 1 || s.sourcePulse[k] > s.pulseCount) Fail("source off the pulses", text);
    if (!Finite(s.sourceMagnitude[k]) || !Finite(s.sourcePhase[k])) Fail("source not finite", text);
  }
  std::string deck;
  if (!kov::WriteNecDeck(s, "f.dat", deck).empty()) Fail("a problem taken from a deck cannot be written back", text);
  CheckWritten(s, deck, text);
  // With the deck's own FR, RP and LD cards kept.
  if (!kov::WriteNecDeck(s, "f.dat", deck, &taken).empty()) Fail("the deck's cards cannot be written back", text);
  CheckWritten(s, deck, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static ProblemState* const s = [] {
    auto* state = new ProblemState;
    state->maxPulses = kov::MaxPulses(160);
    return state;
  }();
  static const std::string start = Inputs(*s);
  kov::NecImportOptions options;
  options.segmentsEven = size % 2 == 1;
  kov::NecDeck deck;
  const std::string message = kov::ReadNecDeck(text, "f.nec", options, *s, deck);
  if (message.empty()) {
    CheckTaken(*s, deck, text);
    // Back to the start for the next input.
    ProblemState fresh;
    fresh.maxPulses = s->maxPulses;
    *s = fresh;
    return 0;
  }
  if (Inputs(*s) != start) Fail("a refused deck changed the problem", text);
  if (message.rfind("f.nec:", 0) != 0 || message.find('\n') != std::string::npos) Fail("message not one line", text);
  return 0;
}
