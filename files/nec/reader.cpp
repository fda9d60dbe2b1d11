// ReadNecDeck: the deck's lines read card by card into its content, the
// content built into a problem on a scratch state, and that problem taken
// into the caller's state only when every step succeeded.

#include <memory>

#include "files/nec/card_table.h"
#include "files/nec/content.h"
#include "files/nec/problem_builder.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "model/problem_inputs.h"

namespace kov {
namespace {

using nec::DeckMessages;

// Every card of the deck up to EN into `content`; an empty text, or the
// message of the first card refused.
std::string ReadCards(std::string_view text, const DeckMessages& messages, nec::DeckContent& content) {
  // The names every SY card defines, so that a use ahead of its definition
  // is told from a name no card defines.
  nec::SymbolTable symbols;
  int line = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    const std::size_t k = raw.find_first_not_of(" \t");
    if (k != std::string_view::npos && raw.size() >= k + 2 && (raw[k] == 'S' || raw[k] == 's') &&
        (raw[k + 1] == 'Y' || raw[k + 1] == 'y')) {
      symbols.Declare(raw, k + 2, line);
    }
  }
  nec::CardContext cards(messages, content);
  line = 0;
  std::size_t pos = 0;
  std::string error;
  while (pos < text.size() && cards.section != nec::DeckSection::kEnded) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find_first_not_of(" \t") == std::string_view::npos || nec::IsCommentLine(raw)) continue;
    nec::Card card;
    if (!nec::ParseCard(raw, line, messages, symbols, card, error, content.notes)) return error;
    if (!nec::TakeCard(cards, card)) return cards.error;
  }
  content.lastLine = line;
  if (cards.section != nec::DeckSection::kEnded) return messages.At(line, "the deck ends without an EN card");
  return {};
}

// The content as a problem on `scratch`, its geometry and electrical
// constants derived; an empty text or the refusal.
std::string BuildProblem(const DeckMessages& messages, nec::DeckContent& content, const NecImportOptions& options,
                         ProblemState& scratch, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards,
                         std::vector<TwoPortNetwork>& networks) {
  std::string error;
  try {
    nec::ProblemBuilder builder(messages, content, options);
    if (!builder.Build(scratch, loads, cards, networks, error)) return error;
  } catch (const RealOverflowError&) {
    return messages.At(content.lastLine, "the structure's numbers are beyond the real type of this build");
  }
  try {
    DeriveElectricalConstants(scratch);
  } catch (const RealOverflowError&) {
    return messages.At(!content.sweeps.empty() ? content.sweeps.front().line : content.lastLine,
                       "the wavelength of this frequency is beyond the real type of this build");
  }
  return {};
}

// The built problem's inputs and ground into `s`, derived there as the
// geometry entry leaves them; the solution marked stale.
void AdoptProblem(const ProblemState& scratch, ProblemState& s) {
  SetTableCapacity(s, TableCapacity(scratch));
  CopyInputs(scratch, s);
  s.ground = scratch.ground;  // a deck's ground, which no data file keeps
  DeriveGeometry(s);
  DeriveElectricalConstants(s);
  s.dialogue.lastListedPoint = s.pulseCount > 0 ? CentrePoint(s, s.pulseCount) : -1;
  MarkSolutionStale(s);
}

// What the data file cannot hold, from the content into `deck`.
void KeepDeckExtras(nec::DeckContent& content, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards,
                    NecDeck& deck) {
  deck = NecDeck{};
  deck.comments = std::move(content.comments);
  for (const nec::SweepIn& s : content.sweeps) deck.sweeps.push_back(s.sweep);
  if (deck.sweeps.empty()) deck.sweeps.push_back(NecFrequencySweep{nec::kNecDefaultFrequency, 0, 1, false});
  deck.frequencyCount = content.FrequencyCount();
  deck.patterns = std::move(content.patterns);
  deck.loads = std::move(loads);
  deck.loadCards = std::move(cards);
  deck.referenceImpedance = content.referenceImpedance;
  deck.extendedKernel = content.extendedKernel;
  deck.nearFields = std::move(content.nearFields);
  deck.notes = std::move(content.notes);
}

}  // namespace

std::string ReadNecDeck(std::string_view text, std::string_view deckName, const NecImportOptions& options,
                        ProblemState& s, NecDeck& deck) {
  const DeckMessages messages(deckName);
  nec::DeckContent content;
  std::string error = ReadCards(text, messages, content);
  if (!error.empty()) return error;
  auto scratch = std::make_unique<ProblemState>();
  scratch->maxPulses = s.maxPulses;
  std::vector<NecLoad> loads;
  std::vector<NecLoadCard> cards;
  std::vector<TwoPortNetwork> networks;
  error = BuildProblem(messages, content, options, *scratch, loads, cards, networks);
  if (!error.empty()) return error;
  AdoptProblem(*scratch, s);
  s.networks = std::move(networks);
  KeepDeckExtras(content, loads, cards, deck);
  return {};
}

Real NecSweepFrequency(const NecDeck& deck, int i) {
  for (const NecFrequencySweep& sweep : deck.sweeps) {
    if (i >= sweep.count) {
      i -= sweep.count;
      continue;
    }
    if (!sweep.multiplicative) return Real(sweep.start) + Real(i) * Real(sweep.step);
    double f = sweep.start;
    for (int k = 0; k < i; ++k) f *= sweep.step;
    return Real(f);
  }
  return Real(deck.sweeps.empty() ? nec::kNecDefaultFrequency : deck.sweeps.back().start);
}

std::vector<double> NecSweepFrequencies(const NecDeck& deck) {
  std::vector<double> all;
  for (const NecFrequencySweep& sweep : deck.sweeps) {
    double f = sweep.start;
    for (int i = 0; i < sweep.count; ++i) {
      all.push_back(sweep.multiplicative ? ToDouble(Real(f))
                                         : ToDouble(Real(sweep.start) + Real(i) * Real(sweep.step)));
      if (sweep.multiplicative) f *= sweep.step;
    }
  }
  return all;
}

void SetNecLoads(const std::vector<NecLoad>& loads, double frequencyMHz, ProblemState& s) {
  const int count = std::min(static_cast<int>(loads.size()), s.loadCount);
  for (int k = 1; k <= count; ++k) {
    s.loadImpedance[k] = LoadTermsImpedance(loads[static_cast<std::size_t>(k - 1)].terms, frequencyMHz);
  }
}

}  // namespace kov
