#pragma once
// One card of a deck as NEC-2 lays it out (its two-letter name, its integer
// and real fields, or a comment's text) read from one line, and the words
// and numbers of the deck module's messages.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/nec/expression.h"

namespace kov::nec {

// The largest magnitude of a number read: both builds take the same numbers,
// and the compact build's real type ends near 1.7e38 (a product that still
// overflows is reported by the geometry).
constexpr double kLargestNumber = 1e30;
// nec2c reads at most this many characters of a card.
constexpr std::size_t kNecLineLimit = 132;

// The integer and real fields of a card: geometry cards two integers and
// seven reals, program cards four and six.
struct Card {
  int line = 0;
  std::string name;  // upper case
  std::string text;  // CM and CE: the comment
  long i[4]{};
  double f[10]{};
  // A segment field written "P%": a position along its wire, resolved once
  // the wires are known.
  bool percent[4]{};
  double percentage[4]{};
};

// Where a card's numbers sit.
struct FieldLayout {
  int integers = 4;
  int reals = 6;
};

// The messages of one deck: "DECK:LINE: what".
class DeckMessages {
 public:
  explicit DeckMessages(std::string_view deckName) : deck_(deckName) {}
  std::string At(int line, const std::string& what) const { return deck_ + ":" + std::to_string(line) + ": " + what; }
  // "DECK:LINE:COLUMN: what", for a fault inside a field.
  std::string At(int line, int column, const std::string& what) const {
    return deck_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
  }

 private:
  std::string deck_;
};

// Whether a line is a comment as a whole: its first byte after blanks is
// '\'', '!' or '#'.
bool IsCommentLine(std::string_view raw);

// Splits one line (not blank) into its card, its fields laid out as the card
// table gives them for its name and evaluated as expressions of the deck's
// symbols (expression.h), an SY card's definitions made into `symbols`.
// Cards are read as nec2c reads them: fields separated by blanks, tabs or
// commas, missing trailing fields zero, the name case-blind, '!', '\'' or a
// '#' not before a digit starting a comment. False, with the message
// ("DECK:LINE:COLUMN: what" for a field), when the line is not a card or a
// field is faulty; `notes` gets the symbols an SY card defines again.
bool ParseCard(std::string_view raw, int line, const DeckMessages& messages, SymbolTable& symbols, Card& card,
               std::string& error, std::vector<std::string>& notes);

// The text with every control character and every byte outside ASCII as
// '?', so that a message stays one printable line.
std::string Printable(std::string_view t);
// A field as a message quotes it, cut after 40 characters.
std::string Quoted(std::string_view t);
// The shortest text that reads back as exactly x; "0" for either zero.
std::string Number(double x);
// x to `significant` digits.
std::string Number(double x, int significant);

}  // namespace kov::nec
