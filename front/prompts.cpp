/*
 * Turns typed lines into numbers and edits fields on a console screen. An edit blanks the field,
 * reads a line, parses it and, unless told otherwise, writes the resulting value back. A refused
 * line puts a caret at the offending character and is read again from the same place, so the
 * readers return only with a value they accept. Parse error positions count from 1, which lets the
 * readers add them to the field's starting column.
 */
#include "front/prompts.h"

#include <cerrno>
#include <cstdlib>

#include "platform/format.h"

namespace kov {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Goes to a column that may lie past column 80, where the typed line wrapped.
void GotoWrapped(Console& console, int column, int row) {
  // With 80 columns, column 85 of row 10 becomes column 5 of row 11. On the last row there is no
  // line to wrap to, so the column is clamped instead.
  while (column > kScreenColumns && row < kScreenRows) {
    column -= kScreenColumns;
    ++row;
  }
  if (column > kScreenColumns) column = kScreenColumns;
  console.GotoXY(column, row);
}

}  // namespace

// Checks the whole text against its own grammar before strtod sees it, so forms strtod would take,
// such as "inf" or "0x10", are refused. Leading blanks are skipped, trailing ones are an error.
// `value` is untouched on failure.
bool ParseReal(std::string_view text, Real& value, int& errorPosition) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  std::size_t firstDigit = i;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  std::size_t exponentAt = std::string_view::npos;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    exponentAt = i;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) {
      errorPosition = static_cast<int>(i) + 1;
      return false;
    }
  }
  if (i < n) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  const std::string number(text.substr(start));
  errno = 0;
  const double d = std::strtod(number.c_str(), nullptr);
  // A range error points at the exponent letter if there is one, else just past the sign:
  // "-1E+400" gives 3.
  const int rangeAt = static_cast<int>(exponentAt != std::string_view::npos ? exponentAt : firstDigit) + 1;
  // ERANGE may also report underflow; the test on d lets such a tiny result through and refuses
  // only overflow.
  if (errno == ERANGE && (d > 1.0 || d < -1.0)) {
    errorPosition = rangeAt;
    return false;
  }
  // A double in range can still be too large for Real, and is then refused at the same position.
  try {
    value = Real(d);
  } catch (const RealOverflowError&) {
    errorPosition = rangeAt;
    return false;
  }
  return true;
}

bool ParseInteger(std::string_view text, int& value, int& errorPosition) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < n && text[i] == '$';
  if (hex) ++i;
  // One more is allowed below zero, so the range is that of a 16-bit integer, -32768 to 32767, in
  // hex too.
  const long limit = negative ? 32768 : 32767;
  long magnitude = 0;
  std::size_t digits = 0;
  for (; i < n; ++i) {
    const int d = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) break;
    magnitude = magnitude * (hex ? 16 : 10) + d;
    ++digits;
    // Testing after each digit keeps `magnitude` from overflowing on long input and marks the
    // digit that went too far: "$FFFF" fails at position 5.
    if (magnitude > limit) {
      errorPosition = static_cast<int>(i) + 1;
      return false;
    }
  }
  if (digits == 0 || i < n) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

// Enter alone keeps the present value if `acceptable` allows it.
void ReadReal(Console& console, Real& v, bool (*acceptable)(Real)) {
  const int x0 = console.WhereX();
  const int y0 = console.WhereY();
  for (;;) {
    const std::string line = console.ReadLine(255);
    int position = 1;
    if (line.empty()) {
      if (acceptable == nullptr || acceptable(v)) {
        console.GotoXY(x0, y0);
        return;
      }
    } else {
      Real value{};
      if (ParseReal(line, value, position)) {
        if (acceptable == nullptr || acceptable(value)) {
          v = value;
          GotoWrapped(console, x0 + static_cast<int>(line.size()), y0);
          return;
        }
        position = static_cast<int>(line.find_first_not_of(' ')) + 1;
      }
    }
    // The old value is given up after a refusal: with 5 held, "1x" then Enter alone yields 0, or
    // another refusal if `acceptable` rejects 0.
    v = 0;
    GotoWrapped(console, x0 + position - 1, y0);
    console.Write("^");
    console.GotoXY(x0, y0);
  }
}

void ReadInteger(Console& console, int& n) {
  const int x0 = console.WhereX();
  const int y0 = console.WhereY();
  for (;;) {
    const std::string line = console.ReadLine(40);
    if (line.empty()) {
      console.GotoXY(x0, y0);
      return;
    }
    int value = 0;
    int position = 0;
    if (ParseInteger(line, value, position)) {
      n = value;
      GotoWrapped(console, x0 + static_cast<int>(line.size()), y0);
      return;
    }
    n = 0;
    GotoWrapped(console, x0 + position - 1, y0);
    console.Write("^");
    console.GotoXY(x0, y0);
  }
}

bool ConfirmData(Console& console, int column, int row) {
  console.GotoXY(column, row);
  console.Write("IS THIS DATA CORRECT?  (Y/N) > Y");
  // Puts the cursor back on the Y just written as the default; every key but N or n confirms.
  console.GotoXY(console.WhereX() - 1, console.WhereY());
  const char key = UpperKey(console.ReadAnswerKey());
  console.Delay(200);
  return key != 'N';
}

std::string RealToText(Real x, int width) { return FormatReal(x, width); }

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

char UpperKey(int key) {
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  return static_cast<char>(key);
}

// Zero counts as positive.
int SignOf(Real x) { return x < Real(0) ? -1 : 1; }

Real ComplexMagnitude(const Complex& c) { return Sqrt(c.im * c.im + c.re * c.re); }

namespace {

void BlankField(Console& console, int column, int row, int blankWidth) {
  console.GotoXY(column, row);
  // The old value stays readable until a key is pressed.
  console.WaitKey();
  if (blankWidth == kClearToEndOfLine) {
    console.ClrEol();
  } else {
    console.Write(std::string(static_cast<std::size_t>(blankWidth), ' '));
    // Writing the blanks moved the cursor, and the reader takes its position as the start of the
    // field.
    console.GotoXY(column, row);
  }
}

void Finish(Console& console, After after) {
  if (after == After::Blank) console.Write(" ");
  if (after == After::ClearLine) console.ClrEol();
}

}  // namespace

void EditRealField(Console& console, int column, int row, Real& v, int blankWidth, int writeWidth,
                   After after) {
  BlankField(console, column, row, blankWidth);
  ReadReal(console, v);
  if (writeWidth == kNoRewrite) return;
  // Rewriting also restores the value blanked before an empty answer.
  console.GotoXY(column, row);
  console.Write(FormatReal(v, writeWidth));
  Finish(console, after);
}

void EditIntegerField(Console& console, int column, int row, int& n, int blankWidth, int writeWidth,
                      After after) {
  BlankField(console, column, row, blankWidth);
  ReadInteger(console, n);
  if (writeWidth == kNoRewrite) return;
  console.GotoXY(column, row);
  console.Write(FormatInt(n, writeWidth));
  Finish(console, after);
}

void ShowMessage(Console& console, int row, std::string_view message) {
  console.GotoXY(1, row);
  console.ClrEol();
  console.Write(message);
  console.Write("  PRESS ANY KEY");
  console.ReadAnswerKey();
  console.GotoXY(1, row);
  console.ClrEol();
}

}  // namespace kov
