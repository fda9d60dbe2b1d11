/*
 * Turns a parsed card into a call of the handler that puts it into the deck's content. A constant
 * table ties a card name to its section, field layout, handler and reason text, and FindCard is
 * the one way into it, for the layout as well as for dispatch. TakeCard checks the card against
 * the state kept in the CardContext (the current section and a wire still waiting for its taper)
 * before it calls the handler. Because that state carries over from one card to the next, cards
 * have to be passed in deck order with the same context.
 */
#include "files/nec/card_table.h"

#include <array>

namespace kov::nec {
namespace {

// The integers come first in FieldLayout, then the reals. The layout belongs to the table row, so
// a card that is refused later is still split in the way its section expects.
constexpr FieldLayout kGeometryFields{2, 7};
constexpr FieldLayout kProgramFields{4, 6};
// ZO and Z0 (xnec2c's reference impedance) give their value in the first
// field, which may have a fraction.
constexpr FieldLayout kReferenceFields{0, 10};
constexpr DeckSection kGeometry = DeckSection::kGeometry;
constexpr DeckSection kProgram = DeckSection::kProgram;

// Every card the reader knows. A card without a handler is refused.
constexpr std::array kCards = {
    CardEntry{"CM", DeckSection::kComments, kProgramFields, TakeComment, {}},
    CardEntry{"CE", DeckSection::kComments, kProgramFields, TakeComment, {}},
    // Symbols: their definitions are made as the line is read (card.h).
    CardEntry{"SY", DeckSection::kAnywhere, kProgramFields, TakeSymbols, {}},
    // The geometry.
    CardEntry{"GW", kGeometry, kGeometryFields, TakeWire, {}},
    CardEntry{"GC", kGeometry, kGeometryFields, TakeTaper, {}},
    CardEntry{"GA", kGeometry, kGeometryFields, TakeArc, {}},
    CardEntry{"GH", kGeometry, kGeometryFields, TakeHelix, {}},
    CardEntry{"GM", kGeometry, kGeometryFields, TakeMove, {}},
    CardEntry{"GR", kGeometry, kGeometryFields, TakeRotations, {}},
    CardEntry{"GX", kGeometry, kGeometryFields, TakeReflections, {}},
    CardEntry{"GS", kGeometry, kGeometryFields, TakeScale, {}},
    CardEntry{"GE", kGeometry, kGeometryFields, TakeGeometryEnd, {}},
    CardEntry{"GF", kGeometry, kGeometryFields, nullptr,
              "it reads a numerical Green's function file, which KOVALEN does not have"},
    CardEntry{"SP", kGeometry, kGeometryFields, nullptr,
              "a surface patch; KOVALEN models wires only: a surface can be a grid of wires"},
    CardEntry{"SM", kGeometry, kGeometryFields, nullptr,
              "surface patches; KOVALEN models wires only: a surface can be a grid of wires"},
    CardEntry{"SC", kGeometry, kGeometryFields, nullptr, "a corner of a surface patch; KOVALEN models wires only"},
    // The program.
    CardEntry{"GN", kProgram, kProgramFields, TakeGround, {}},
    CardEntry{"EX", kProgram, kProgramFields, TakeExcitation, {}},
    CardEntry{"LD", kProgram, kProgramFields, TakeLoad, {}},
    CardEntry{"FR", kProgram, kProgramFields, TakeFrequency, {}},
    CardEntry{"RP", kProgram, kProgramFields, TakePattern, {}},
    CardEntry{"ZO", kProgram, kReferenceFields, TakeReferenceImpedance, {}},
    CardEntry{"Z0", kProgram, kReferenceFields, TakeReferenceImpedance, {}},
    CardEntry{"EK", kProgram, kProgramFields, TakeKernel, {}},
    CardEntry{"EN", kProgram, kProgramFields, TakeDeckEnd, {}},
    CardEntry{"XQ", kProgram, kProgramFields, SkipCard,
              "it only starts NEC-2's computation, which follows the deck anyway"},
    CardEntry{"PT", kProgram, kProgramFields, SkipCard, "it only chooses which currents NEC-2 prints"},
    CardEntry{"PQ", kProgram, kProgramFields, SkipCard, "it only chooses which charge densities NEC-2 prints"},
    CardEntry{"PL", kProgram, kProgramFields, SkipCard, "it only names NEC-2's plot file"},
    CardEntry{"KH", kProgram, kProgramFields, SkipCard,
              "it only sets the distance beyond which NEC-2 fills its matrix approximately; KOVALEN's fill is its own"},
    CardEntry{"CP", kProgram, kProgramFields, SkipCard, "it only asks NEC-2 to print the coupling between segments"},
    CardEntry{"NE", kProgram, kProgramFields, TakeNearField, {}},
    CardEntry{"NH", kProgram, kProgramFields, TakeNearField, {}},
    CardEntry{"TL", kProgram, kProgramFields, TakeNetwork, {}},
    CardEntry{"NT", kProgram, kProgramFields, TakeNetwork, {}},
    // A second ground medium changes the far field over a finite ground.
    CardEntry{"GD", kProgram, kProgramFields, TakeSecondMedium, {}},
    CardEntry{"WG", kProgram, kProgramFields, nullptr,
              "it writes a numerical Green's function file, which KOVALEN does not have"},
    CardEntry{"NX", kProgram, kProgramFields, nullptr, "a second structure in one deck; KOVALEN reads one a deck"},
};

}  // namespace

// A linear search with an exact, case-sensitive match, so the name must already be upper case. The
// pointer leads into the constant table and stays valid for the whole run.
const CardEntry* FindCard(std::string_view name) {
  for (const CardEntry& entry : kCards) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// An unknown name gets the program layout instead of an error, so that the line can still be
// split; the refusal comes when TakeCard finds no entry for it.
FieldLayout LayoutOf(std::string_view name) {
  const CardEntry* entry = FindCard(name);
  return entry != nullptr ? entry->layout : kProgramFields;
}

// With an empty reason the parentheses are left out, as for a name that is not in the table: "card
// QQ is not supported".
std::string Unsupported(const Card& c, std::string_view why) {
  std::string text = "card " + c.name + " is not supported";
  if (!why.empty()) text += " (" + std::string(why) + ")";
  return text;
}

// The checks run from the general to the particular: a pending taper, cards free of section order,
// unknown or refused names, the section order, and last the handler. The first one that fails
// decides the message.
bool TakeCard(CardContext& context, const Card& card) {
  // Clears the message of an earlier card, so that a text found here after the call belongs to
  // this card.
  context.error.clear();
  const CardEntry* entry = FindCard(card.name);
  // This stands before every other check, so a comment, an SY card or an unknown name between the
  // GW card and its GC card is refused too, with the line of the waiting wire in the message.
  if (context.content.taper && card.name != "GC") {
    return context.Fail(card, "the GW card of radius 0 on line " + std::to_string(context.content.taper->line) +
                                  " needs a GC card after it to taper it");
  }
  // These cards skip the section checks and return early, so they neither end the comment section
  // here nor change previousCard: after GW and then SY, the next handler still sees GW. Their rows
  // must have a handler, since it is called without a null test.
  if (entry != nullptr && (entry->section == DeckSection::kComments || entry->section == DeckSection::kAnywhere)) {
    return entry->handler(context, card, *entry);
  }
  // The first card of another kind ends the comments, even if it is refused just below.
  if (context.section == DeckSection::kComments) context.section = DeckSection::kGeometry;
  // Must come before the section tests, which read the entry. An unknown name has no reason to
  // give; a known card without a handler gives the one from its row.
  if (entry == nullptr || entry->handler == nullptr)
    return context.Fail(card, Unsupported(card, entry ? entry->why : ""));
  // Nothing in this function moves the section from geometry to program; that is left to a
  // handler, through the context.
  if (context.section == DeckSection::kGeometry && entry->section == DeckSection::kProgram) {
    return context.Fail(card, "card " + card.name + " before GE: the geometry ends with a GE card");
  }
  if (context.section == DeckSection::kProgram && entry->section == DeckSection::kGeometry) {
    return context.Fail(card, "card " + card.name + " after GE: the geometry ends at the GE card");
  }
  // previousCard is set after the call, so that the handler still sees the name of the card before
  // its own. It is set even when the handler refuses the card.
  const bool taken = entry->handler(context, card, *entry);
  context.previousCard = card.name;
  return taken;
}

}  // namespace kov::nec
