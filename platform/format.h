#pragma once
// The number and text forms of every screen, report and data file line, and
// the conversions of typed numbers back into values.
// Exponent form: a blank or '-', one digit, '.', fraction digits, 'E', the
// exponent's sign and its digits (kovalen87: four exponent digits and
// width - 9 fraction digits; kovalen: two and width - 7; at least one fraction
// digit). The last digit shown is rounded half up on the exact binary value.
// A value that needs more room than its width is written in full.

#include <string>
#include <string_view>

#include "platform/real.h"

namespace kov {

// Exponent form filling `width` columns (more when the width is too small).
std::string FormatReal(Real x, int width);
// Exponent form with explicit exponent digits and fraction reserve; the
// build's FormatReal calls it with the build settings.
std::string FormatExponent(double x, int width, int exponentDigits, int fractionReserve);
// Fixed form: '-' for negatives, integer digits, '.', `decimals` decimals (no
// point for 0 decimals), right-aligned in `width`.
std::string FormatFixed(Real x, int width, int decimals);
// Right-aligned decimal integer; width 0 gives the digits alone.
std::string FormatInt(long n, int width = 0);
// Right-aligned text; never cut.
std::string FormatText(std::string_view text, int width);
// width - 1 blanks, then the character.
std::string FormatChar(char c, int width);
// n blanks (none for n below 1): the indents of screens and reports.
std::string Blanks(int n);
// The exponent form of a real in `width` columns (FormatReal under the name
// the dialogues use).
std::string RealToText(Real x, int width);

// Conversions of a typed text. On failure they return false and set
// errorPosition to the 1-based position of the first offending character (one
// past the text for an incomplete number such as "1e").
// Reals: leading blanks, optional sign, digits with an optional fraction (a
// number may start with the point), optional exponent with E or e; nothing
// after it. A value beyond the real type's range is refused at its exponent.
bool ParseReal(std::string_view text, Real& value, int& errorPosition);
// Integers: leading blanks, optional sign, decimal digits or '$' and
// hexadecimal digits, within -32768..32767 (the caret lands on the first
// digit that overflows).
bool ParseInteger(std::string_view text, int& value, int& errorPosition);

// The shortest text that reads back as exactly `x` ("inf", "-inf", "nan" for
// those values).
std::string ShortestText(double x);
// The same text appended to out.
void AppendShortestText(std::string& out, double x);

// ASCII letters upper-cased; every other byte kept.
std::string UpperText(std::string_view text);
char UpperKey(int key);

}  // namespace kov
