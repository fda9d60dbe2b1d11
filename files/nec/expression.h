#pragma once
// Symbols and expressions in the numeric fields of NEC-2 decks, as the
// xnec2c and 4nec2 decks write them.
//
// A field is an expression in double precision (both builds read decks in
// double):
//   expression := term { ('+' | '-') term }
//   term       := signed { ('*' | '/') signed }
//   signed     := ('+' | '-') signed | power
//   power      := primary [ '^' signed ]
//   primary    := number | name | '#' gauge | function '(' expression { ','
//   expression } ')'
//               | '(' expression ')'
// so '^' binds tighter than a sign and groups to the right: -2^2 = -4,
// 2^-1 = 0.5, 2^3^2 = 2^9. Numbers are read as nec2c reads reals (1, 1E0,
// 1.E-3, .5; a sign is the operator); a D exponent is refused. Names are
// case-blind: the functions SIN COS TAN (of degrees) and ATN (in degrees),
// SQR and SQRT (the square root), EXP, LOG (natural), LOG10, ABS, SGN, INT
// (floor), FIX (towards zero), MOD(a, b) (the remainder with the sign of a),
// MAX and MIN of two or more values; the constants PI, the units MM CM IN FT
// (metres), PF NF UF (farads), NH UH (henries), and AWG_n for a gauge's
// radius; then the deck's symbols. A unit is a value and multiplies with '*'
// (2*MM); "2MM" is refused with that hint. '#n' is the radius in metres of
// American wire gauge n (#0000, #000, #00, #0 to #40): half the diameter
// 0.127 mm * 92^((36 - n) / 39). Blanks and tabs may stand between any two
// tokens. Every intermediate result must be a finite number.
//
// Findings are data: a fault carries the column (from 1, a tab counting one)
// of the line it was found at, so that the deck reader can say
// "DECK:LINE:COLUMN: what".

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kov::nec {

// The longest field text read, and the deepest nesting of parentheses,
// function arguments, signs and powers inside one: beyond them an expression
// is refused, so that no text can exhaust the stack.
inline constexpr std::size_t kLongestExpression = 1000;
inline constexpr int kDeepestNesting = 100;

// What went wrong and where; an empty `what` is no fault.
struct ExpressionFault {
  int column = 0;
  std::string what;
  bool Failed() const { return !what.empty(); }
};

// One numeric field of a card: its text and the column of its first byte.
struct FieldText {
  std::string_view text;
  int column = 0;
  // The field follows a comma that has a digit right before it and this
  // field's digit right after it ("0,001"): with more fields than the card
  // has, a decimal comma is the likely cause.
  bool commaBetweenDigits = false;
};

// Splits a card's fields, `line` being the whole line and `from` the index
// just after the card's name. The fields end at an end-of-line comment ('
// or !, or a # not followed by a digit). A comma outside parentheses always
// ends a field (a run of commas and blanks is one separator, as nec2c reads
// it). A run of blanks and tabs outside parentheses ends a field unless an
// operator leaves the expression open across it: a field ending in + - * /
// or ^ goes on; so does one followed by * / or ^, by a + or - that has a
// blank after it ("h - 1"), or, after a function name, by '('. A sign that
// touches what follows starts a new field: "0 -len/2" is two fields.
std::vector<FieldText> SplitFields(std::string_view line, std::size_t from);

// The symbols of SY cards, by name (case-blind). Symbols hold values, not
// expressions, so a definition cannot refer to itself or loop.
class SymbolTable {
 public:
  // Records the names that the SY card on line `lineNumber` defines (the
  // card's text from `from` on), so that a use ahead of that card can be
  // told from a name no card defines. Text that is not a definition is
  // passed over here; DefineSymbols refuses it.
  void Declare(std::string_view line, std::size_t from, int lineNumber);
  // Gives `name` the value; true when it had a value before (the later
  // value holds for the fields that follow).
  bool Define(std::string_view name, double value);
  // The value of `name`, or null while it has none.
  const double* Value(std::string_view name) const;
  // The line of the first SY card declared to define `name` while it has no
  // value yet; 0 otherwise.
  int DeclaredOn(std::string_view name) const;

 private:
  struct Entry {
    double value = 0;
    bool defined = false;
    int line = 0;
  };
  std::map<std::string, Entry, std::less<>> entries_;  // by upper-case name
};

struct SymbolCard {
  ExpressionFault fault;
  std::vector<std::string> redefined;  // the names, as written, that had a value before
};

// Reads an SY card, `line` being the whole line and `from` the index just
// after "SY": definitions NAME=EXPRESSION separated by commas, evaluated
// left to right into `symbols` (a later one may use an earlier one). A
// name is a letter, then letters, digits and '_', and is no function or
// constant. On a fault the definitions before the faulty one stay made.
SymbolCard DefineSymbols(std::string_view line, std::size_t from, SymbolTable& symbols);

struct RealValue {
  double value = 0;
  ExpressionFault fault;
};
struct IntegerValue {
  long value = 0;
  ExpressionFault fault;
};
// A segment field: a whole number, or a position along the wire written
// "P%" (percentage from 0 to 100), which SegmentAtPercent turns into a
// segment once the wire's segment count is known.
struct SegmentValue {
  long value = 0;
  bool percent = false;
  double percentage = 0;
  ExpressionFault fault;
};

// The value of a real field.
RealValue EvaluateReal(const FieldText& field, const SymbolTable& symbols);
// The value of an integer field: it must be a whole number, within 1e-9 of
// its size (so that "0.3/0.1" is 3, as its author means) and within the
// range of 32-bit integers; otherwise a fault.
IntegerValue EvaluateInteger(const FieldText& field, const SymbolTable& symbols);
// The value of a segment field: an integer field or "P%".
SegmentValue EvaluateSegment(const FieldText& field, const SymbolTable& symbols);
// The segment (from 1) of a wire of `segments` segments that holds the point
// at `percentage` per cent of its length from end 1: floor(P/100 * NS) + 1,
// at most NS (the centre segment of an odd count at 50%); 0 when the wire
// has no segments.
long SegmentAtPercent(double percentage, long segments);

// The radius in metres of American wire gauge `gauge` (-3 for 0000, -2 for
// 000, -1 for 00).
double AwgRadius(int gauge);

}  // namespace kov::nec
