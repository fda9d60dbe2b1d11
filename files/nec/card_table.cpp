#include "files/nec/card_table.h"

#include <array>

namespace kov::nec {
namespace {

constexpr FieldLayout kGeometryFields{2, 7};
constexpr FieldLayout kProgramFields{4, 6};
constexpr DeckSection kGeometry = DeckSection::kGeometry;
constexpr DeckSection kProgram = DeckSection::kProgram;

// Every card the reader knows. A card without a handler is refused.
constexpr std::array kCards = {
    CardEntry{"CM", DeckSection::kComments, kProgramFields, TakeComment, {}},
    CardEntry{"CE", DeckSection::kComments, kProgramFields, TakeComment, {}},
    // The geometry.
    CardEntry{"GW", kGeometry, kGeometryFields, TakeWire, {}},
    CardEntry{"GS", kGeometry, kGeometryFields, TakeScale, {}},
    CardEntry{"GE", kGeometry, kGeometryFields, TakeGeometryEnd, {}},
    CardEntry{"GA", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GH", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GM", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GR", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GX", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GC", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"GF", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"SP", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"SM", kGeometry, kGeometryFields, nullptr, {}},
    CardEntry{"SC", kGeometry, kGeometryFields, nullptr, {}},
    // The program.
    CardEntry{"GN", kProgram, kProgramFields, TakeGround, {}},
    CardEntry{"EX", kProgram, kProgramFields, TakeExcitation, {}},
    CardEntry{"LD", kProgram, kProgramFields, TakeLoad, {}},
    CardEntry{"FR", kProgram, kProgramFields, TakeFrequency, {}},
    CardEntry{"RP", kProgram, kProgramFields, TakePattern, {}},
    CardEntry{"EN", kProgram, kProgramFields, TakeDeckEnd, {}},
    CardEntry{"XQ", kProgram, kProgramFields, SkipCard,
              "it only starts NEC-2's computation, which follows the deck anyway"},
    CardEntry{"PT", kProgram, kProgramFields, SkipCard, "it only chooses which currents NEC-2 prints"},
    CardEntry{"PQ", kProgram, kProgramFields, SkipCard, "it only chooses which charge densities NEC-2 prints"},
    CardEntry{"PL", kProgram, kProgramFields, SkipCard, "it only names NEC-2's plot file"},
    CardEntry{"NT", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"TL", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"EK", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"KH", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"NE", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"NH", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"CP", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"WG", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"NX", kProgram, kProgramFields, nullptr, {}},
    CardEntry{"GD", kProgram, kProgramFields, nullptr, {}},
};

}  // namespace

const CardEntry* FindCard(std::string_view name) {
  for (const CardEntry& entry : kCards) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

FieldLayout LayoutOf(std::string_view name) {
  const CardEntry* entry = FindCard(name);
  return entry != nullptr ? entry->layout : kProgramFields;
}

std::string Unsupported(const Card& c, std::string_view why) {
  std::string text = "card " + c.name + " is not supported";
  if (!why.empty()) text += " (" + std::string(why) + ")";
  return text;
}

bool TakeCard(CardContext& context, const Card& card) {
  context.error.clear();
  const CardEntry* entry = FindCard(card.name);
  if (entry != nullptr && entry->section == DeckSection::kComments) return entry->handler(context, card, *entry);
  if (context.section == DeckSection::kComments) context.section = DeckSection::kGeometry;
  if (entry == nullptr || entry->handler == nullptr)
    return context.Fail(card, Unsupported(card, entry ? entry->why : ""));
  if (context.section == DeckSection::kGeometry && entry->section == DeckSection::kProgram) {
    return context.Fail(card, "card " + card.name + " before GE: the geometry ends with a GE card");
  }
  if (context.section == DeckSection::kProgram && entry->section == DeckSection::kGeometry) {
    return context.Fail(card, "card " + card.name + " after GE: the geometry ends at the GE card");
  }
  return entry->handler(context, card, *entry);
}

}  // namespace kov::nec
