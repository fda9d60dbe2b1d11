// A card's fields cut apart where expressions with blanks inside allow it,
// and the symbols of SY cards.

#include "files/nec/expression.h"
#include "files/nec/expression_text.h"
#include "platform/format.h"

namespace kov::nec {
namespace {

using namespace text;

// Whether the blanks from `blank` to `next` inside the field that starts at
// `start` leave the expression open: see SplitFields.
bool OpenAcross(std::string_view line, std::size_t start, std::size_t blank, std::size_t next, std::size_t end) {
  // The caller passes `blank` past the field's first byte, so the byte before it exists and
  // belongs to the field.
  if (IsOperator(line[blank - 1])) return true;
  const char after = line[next];
  if (after == '*' || after == '/' || after == '^') return true;
  // The blank after the sign decides: "h - 1" stays one field, while "0 -len/2" splits. A sign
  // that is the last byte before `end` starts a field of its own.
  if ((after == '+' || after == '-') && next + 1 < end && IsBlank(line[next + 1])) return true;
  if (after != '(') return false;
  // Walks back over the name that ends at the blanks, so that "SIN (30)" holds together but "2
  // (3)" becomes two fields.
  std::size_t word = blank;
  while (word > start && IsNameByte(line[word - 1])) --word;
  return IsFunctionName(UpperText(line.substr(word, blank - word)));
}

// The definitions of an SY card: its text up to a comment, cut at the
// commas outside parentheses, each part without its surrounding blanks.
std::vector<FieldText> Definitions(std::string_view line, std::size_t from) {
  std::vector<FieldText> parts;
  const std::size_t end = CommentStart(line, from);
  int depth = 0;
  std::size_t start = from;
  // Runs one step past the last byte so that `end` closes the final part as a comma would; empty
  // parts are kept, and the callers pass over them.
  for (std::size_t k = from; k <= end; ++k) {
    if (k < end && line[k] == '(') ++depth;
    // A stray ')' must not take the depth below 0, or the commas after it would no longer cut.
    if (k < end && line[k] == ')' && depth > 0) --depth;
    if (k == end || (line[k] == ',' && depth == 0)) {
      std::size_t cut = 0;
      const std::string_view part = TrimBlanks(line.substr(start, k - start), &cut);
      parts.push_back({part, static_cast<int>(start + cut) + 1});
      start = k + 1;
    }
  }
  return parts;
}

}  // namespace

// The fields are views into `line`, so its bytes must outlive them.
std::vector<FieldText> SplitFields(std::string_view line, std::size_t from) {
  std::vector<FieldText> fields;
  const std::size_t end = CommentStart(line, from);
  std::size_t k = from;
  while (k < end) {
    if (IsBlank(line[k]) || line[k] == ',') {
      ++k;
      continue;
    }
    const std::size_t start = k;
    int depth = 0;
    while (k < end) {
      const char c = line[k];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth > 0) --depth;
      } else if (depth == 0 && c == ',') {
        break;
      } else if (depth == 0 && IsBlank(c)) {
        std::size_t next = k;
        while (next < end && IsBlank(line[next])) ++next;
        if (next == end || !OpenAcross(line, start, k, next, end)) break;
        k = next;
        // Goes round again without stepping on, so that a '(' at `next` is still counted in
        // `depth`.
        continue;
      }
      ++k;
    }
    // Needs no lower bound: the byte at `start` is not blank, so the trimming stops there at the
    // latest.
    std::size_t stop = k;
    while (IsBlank(line[stop - 1])) --stop;  // an unclosed '(' runs to the end
    // In "0,001" the field "001" starts two bytes after `from` or later, so both bytes looked at
    // lie in the card's fields. "0, 001" is not marked, as a blank stands right before the field.
    const bool comma = start >= from + 2 && line[start - 1] == ',' && IsDigit(line[start - 2]) && IsDigit(line[start]);
    fields.push_back({line.substr(start, stop - start), static_cast<int>(start) + 1, comma});
  }
  return fields;
}

void SymbolTable::Declare(std::string_view line, std::size_t from, int lineNumber) {
  for (const FieldText& part : Definitions(line, from)) {
    const std::size_t equals = part.text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(part.text.substr(0, equals));
    const std::string upper = UpperText(name);
    // An existing entry is left alone, so the earliest card's line stays and a value already given
    // is not lost.
    if (IsSymbolName(name) && !IsReservedName(upper)) entries_.try_emplace(upper, Entry{0, false, lineNumber});
  }
}

bool SymbolTable::Define(std::string_view name, double value) {
  const auto [entry, made] = entries_.try_emplace(UpperText(name));
  // A name that was only declared has an entry but no value, so its first definition does not
  // count as a redefinition.
  const bool had = !made && entry->second.defined;
  entry->second.value = value;
  entry->second.defined = true;
  return had;
}

const double* SymbolTable::Value(std::string_view name) const {
  const auto entry = entries_.find(UpperText(name));
  // The pointer leads into the map's own entry: it stays valid as other names are added, and a
  // later Define of this name changes the value it shows.
  return entry != entries_.end() && entry->second.defined ? &entry->second.value : nullptr;
}

int SymbolTable::DeclaredOn(std::string_view name) const {
  const auto entry = entries_.find(UpperText(name));
  return entry != entries_.end() && !entry->second.defined ? entry->second.line : 0;
}

SymbolCard DefineSymbols(std::string_view line, std::size_t from, SymbolTable& symbols) {
  SymbolCard card;
  bool any = false;
  for (const FieldText& part : Definitions(line, from)) {
    if (part.text.empty()) continue;
    any = true;
    const std::size_t equals = part.text.find('=');
    if (equals == std::string_view::npos) {
      card.fault = {part.column, "a definition is NAME=EXPRESSION, not " + Quoted(part.text)};
      return card;
    }
    std::size_t cut = 0;
    const std::string_view name = TrimBlanks(part.text.substr(0, equals), &cut);
    if (name.empty()) {
      card.fault = {part.column, "a definition needs a name before '='"};
      return card;
    }
    if (!IsSymbolName(name)) {
      card.fault = {part.column, Quoted(name) + " is not a symbol name (a letter, then letters, digits or '_')"};
      return card;
    }
    if (IsReservedName(UpperText(name))) {
      card.fault = {part.column, Quoted(name) + " is the name of a function or constant"};
      return card;
    }
    // The text is left untrimmed so that it matches its column: for "a=2*b" at column 4, `equals`
    // is 1 and the expression starts at column 6.
    const FieldText expression{part.text.substr(equals + 1), part.column + static_cast<int>(equals) + 1};
    if (TrimBlanks(expression.text).empty()) {
      card.fault = {part.column + static_cast<int>(equals), "no expression after " + Quoted(std::string(name) + "=")};
      return card;
    }
    // Evaluated before the name is defined, so "a=a+1" reads the value `a` had until now, and in
    // "a=2, b=2*a" `b` becomes 4.
    const RealValue value = EvaluateReal(expression, symbols);
    if (value.fault.Failed()) {
      card.fault = value.fault;
      return card;
    }
    if (symbols.Define(name, value.value)) card.redefined.emplace_back(name);
  }
  // Empty parts are skipped, so "a=1," passes, but a card with nothing except blanks, commas or a
  // comment ends here.
  if (!any) card.fault = {static_cast<int>(from) + 1, "an SY card defines NAME=EXPRESSION, NAME=EXPRESSION..."};
  return card;
}

}  // namespace kov::nec
