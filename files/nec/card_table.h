#pragma once
// The cards the reader knows, each with its handler: one entry in the table
// of card_table.cpp and one function is all a new card needs. The handlers
// turn a card into the deck's content (content.h); they run in deck order.

#include <string>
#include <string_view>

#include "files/nec/card.h"
#include "files/nec/content.h"

namespace kov::nec {

// Where a deck stands while it is read.
// A card of kAnywhere (SY) may stand in any section.
enum class DeckSection { kComments, kGeometry, kProgram, kEnded, kAnywhere };

// What a handler reads and writes: the content, the section it moves on, and
// the message of a refusal.
struct CardContext {
  CardContext(const DeckMessages& m, DeckContent& d) : messages(m), content(d) {}
  const DeckMessages& messages;
  DeckContent& content;
  DeckSection section = DeckSection::kComments;
  std::string previousCard;  // the name of the card taken before this one
  std::string error;

  bool Fail(const Card& c, const std::string& what) {
    error = messages.At(c.line, what);
    return false;
  }
  void Note(int line, const std::string& what) { content.notes.push_back(messages.At(line, what)); }
};

struct CardEntry;
// Takes one card into the content; false with the context's error when the
// card is refused.
using CardHandler = bool (*)(CardContext& context, const Card& card, const CardEntry& entry);

struct CardEntry {
  std::string_view name;
  // The cards of the geometry stand before GE, the program's after it; a
  // comment card only before the geometry.
  DeckSection section;
  FieldLayout layout;
  // Null for a card the reader refuses, with `why` saying why when it can.
  CardHandler handler;
  // The refusal's reason, or the note of a card that is skipped.
  std::string_view why;
};

// The entry of a card name (upper case), or null for a name nobody knows.
const CardEntry* FindCard(std::string_view name);
// The field layout of a card name: the geometry cards' two integers and
// seven reals, the program cards' four and six (also for an unknown name).
FieldLayout LayoutOf(std::string_view name);

// Takes one card into the context: the table's handler after the checks of
// section order. False with the context's error when it is refused.
bool TakeCard(CardContext& context, const Card& card);

// "card XX is not supported", with the reason when there is one.
std::string Unsupported(const Card& c, std::string_view why = {});

// The handlers (geometry_cards.cpp and program_cards.cpp).
bool TakeComment(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeWire(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeTaper(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeArc(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeHelix(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeMove(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeRotations(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeReflections(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeScale(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeGeometryEnd(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeDeckEnd(CardContext& context, const Card& card, const CardEntry& entry);
bool SkipCard(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeSymbols(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeSecondMedium(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeGround(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeExcitation(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeLoad(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeFrequency(CardContext& context, const Card& card, const CardEntry& entry);
bool TakePattern(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeReferenceImpedance(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeKernel(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeNetwork(CardContext& context, const Card& card, const CardEntry& entry);
bool TakeNearField(CardContext& context, const Card& card, const CardEntry& entry);

}  // namespace kov::nec
