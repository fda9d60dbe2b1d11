/*
 * Turns one line of a NEC deck into a Card, or into an error text that names the line and, for
 * faults inside a field, the column. ParseCard takes the two-letter name, keeps the text of CM and
 * CE cards, passes SY cards to the symbol table, and evaluates the fields of other cards against
 * the symbols. Since SY cards change the table that later fields are evaluated with, lines must be
 * parsed in deck order. The remaining functions format text and numbers for messages and recognise
 * comment lines.
 */
#include "files/nec/card.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "files/directory_listing.h"
#include "files/nec/card_table.h"
#include "platform/format.h"

namespace kov::nec {
namespace {

bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The segment fields of a card, from 0: the segment of a source and the
// first and last segments of a load, which may be written "P%".
bool IsSegmentField(std::string_view name, int k) {
  if (name == "EX") return k == 2;
  if (name == "LD") return k == 2 || k == 3;
  return false;
}

}  // namespace

// Stricter than ShownName: bytes from 0x7f up also become '?'. The unsigned cast matters, because
// a signed char would make bytes from 0x80 up negative.
std::string Printable(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u >= 0x7f) c = '?';
  }
  return out;
}

// Cuts after 40 bytes: a 41-byte field shows its first 40 and then "...".
std::string Quoted(std::string_view t) {
  constexpr std::size_t kLongest = 40;
  return "'" + Printable(t.substr(0, kLongest)) + (t.size() > kLongest ? "...'" : "'");
}

// The test also catches negative zero, which would otherwise keep its sign.
std::string Number(double x) { return x == 0 ? "0" : ShortestText(x); }

// to_chars writes no terminating null, so r.ptr gives the length. With 3 significant digits,
// 1234.5678 becomes 1.23e+03.
std::string Number(double x, int significant) {
  if (x == 0) return "0";
  char buffer[48];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, significant);
  return std::string(buffer, r.ptr);
}

// A blank line is not a comment: the search then finds nothing.
bool IsCommentLine(std::string_view raw) {
  const std::size_t k = raw.find_first_not_of(" \t");
  return k != std::string_view::npos && (raw[k] == '\'' || raw[k] == '!' || raw[k] == '#');
}

bool ParseCard(std::string_view raw, int line, const DeckMessages& messages, SymbolTable& symbols, Card& card,
               std::string& error, std::vector<std::string>& notes) {
  // Clears what an earlier line left, so fields this card omits keep the Card defaults.
  card = Card{};
  card.line = line;
  std::size_t start = 0;
  while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) ++start;
  std::string_view t = raw.substr(start);
  // The size test must come first, as it guards t[1]. "G 1" fails here because its second
  // character is a separator.
  if (t.size() < 2 || Separator(t[1])) {
    error = messages.At(line, "a card starts with its two-letter name: " + Quoted(t));
    return false;
  }
  card.name = Printable(UpperText(t.substr(0, 2)));
  if (card.name == "CM" || card.name == "CE") {
    std::string_view rest = t.substr(2);
    while (!rest.empty() && Separator(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && Separator(rest.back())) rest.remove_suffix(1);
    card.text = ShownName(rest);  // other bytes kept as written
    return true;
  }
  if (card.name == "SY") {
    const SymbolCard sy = DefineSymbols(raw, start + 2, symbols);
    if (sy.fault.Failed()) {
      error = messages.At(line, sy.fault.column, "SY: " + sy.fault.what);
      return false;
    }
    // Redefining a symbol is only noted; the card still succeeds.
    for (const std::string& name : sy.redefined) {
      notes.push_back(messages.At(line, "SY defines " + Printable(name) + " again: its new value holds from here on"));
    }
    return true;
  }
  const FieldLayout layout = LayoutOf(card.name);
  const std::vector<FieldText> fields = SplitFields(raw, start + 2);
  const int count = static_cast<int>(fields.size());
  // Too few fields are accepted, too many are not. With 2 integers and 3 reals, a sixth field
  // fails and fields[5] is quoted.
  if (count > layout.integers + layout.reals) {
    const FieldText& extra = fields[static_cast<std::size_t>(layout.integers + layout.reals)];
    bool comma = false;
    for (const FieldText& f : fields) comma = comma || f.commaBetweenDigits;
    error = messages.At(line, extra.column,
                        card.name + " has " + std::to_string(layout.integers + layout.reals) + " fields; " +
                            Quoted(extra.text) + " is one too many" +
                            (comma ? " (a decimal comma? the point is the decimal sign)" : ""));
    return false;
  }
  for (int k = 0; k < count; ++k) {
    const FieldText& field = fields[static_cast<std::size_t>(k)];
    const std::string which = "field " + std::to_string(k + 1) + " of " + card.name + ": ";
    if (k < layout.integers) {
      if (IsSegmentField(card.name, k)) {
        const SegmentValue v = EvaluateSegment(field, symbols);
        if (v.fault.Failed()) {
          error = messages.At(line, v.fault.column, which + v.fault.what);
          return false;
        }
        card.i[k] = v.value;
        card.percent[k] = v.percent;
        card.percentage[k] = v.percentage;
        continue;
      }
      const IntegerValue v = EvaluateInteger(field, symbols);
      if (v.fault.Failed()) {
        error = messages.At(line, v.fault.column, which + v.fault.what);
        return false;
      }
      card.i[k] = v.value;
      continue;
    }
    const RealValue v = EvaluateReal(field, symbols);
    if (v.fault.Failed()) {
      error = messages.At(line, v.fault.column, which + v.fault.what);
      return false;
    }
    if (std::fabs(v.value) > kLargestNumber) {
      error = messages.At(line, field.column, which + Quoted(field.text) + " is beyond the numbers KOVALEN can hold");
      return false;
    }
    // Reals are numbered from 0 after the integers: with 2 integers, the third field (k = 2) goes
    // to f[0].
    card.f[k - layout.integers] = v.value;
  }
  return true;
}

}  // namespace kov::nec
