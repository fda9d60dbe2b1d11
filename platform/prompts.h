#pragma once
// The console widgets every dialogue shares: the number prompts, the in-place
// field edits, the data question and the short message. A value is shown in
// its field first; when the user does not accept the data each field is
// edited in place, and Enter on an empty line keeps the value.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/real.h"

namespace kov {

// Edits a real at the cursor: a line of at most 255 characters, read again
// with a caret under the offending character until it converts or is empty.
// A rejected entry leaves 0 in v. Afterwards the cursor stands just after the
// typed text on the input row. With `acceptable`, a number it refuses is
// treated like a malformed one (caret on its first character), and so is an
// empty line while the value kept would be refused.
void ReadReal(Console& console, Real& v, bool (*acceptable)(Real) = nullptr);
// The same for a 16-bit integer, with a line of at most 40 characters.
void ReadInteger(Console& console, int& n);

// "IS THIS DATA CORRECT?  (Y/N) > Y" at (column, row); false only for N or n.
// `notices` stand while it waits for its key (ReadAnswerKeyWithNotices).
bool ConfirmData(Console& console, int column, int row, const std::vector<std::string>& notices = {});

// Reads the key that answers the question the cursor stands at, while each
// of `notices` (a doubt about the problem, say) stands on a message row:
// row 24, then the rows above it, never the question's own row. A notice
// takes no key of its own, so no key meant for the question is lost; the
// rows are put back as they were after the key, the cursor where it stood.
int ReadAnswerKeyWithNotices(Console& console, const std::vector<std::string>& notices);

// How a field is blanked before its new entry, and what follows its rewrite.
enum class After { Nothing, Blank, ClearLine };
inline constexpr int kClearToEndOfLine = 0;  // blankWidth: clear to end of line
inline constexpr int kNoRewrite = -1;        // writeWidth: leave the typed text

// The in-place edit of one field: cursor to the field, wait for a key (it
// becomes the first character of the entry), blank the field (blankWidth
// blanks, or to the end of the line), read the value, rewrite it in its
// display form (writeWidth; exponent form for reals, width 0 = no padding for
// integers) and finish with `after`.
void EditRealField(Console& console, int column, int row, Real& v, int blankWidth, int writeWidth, After after);
void EditIntegerField(Console& console, int column, int row, int& n, int blankWidth, int writeWidth, After after);

// A field as the edits above take it. A real is rewritten in exponent form,
// or with `decimals` >= 0 in fixed form; an integer may be adjusted (made
// non-negative, say) before it is rewritten.
struct RealField {
  int column, row;
  int blankWidth = kClearToEndOfLine;
  int writeWidth = kNoRewrite;
  After after = After::Nothing;
  int decimals = -1;
};
struct IntegerField {
  int column, row;
  int blankWidth = kClearToEndOfLine;
  int writeWidth = kNoRewrite;
  After after = After::Nothing;
  int (*adjust)(int) = nullptr;
};
void EditRealField(Console& console, const RealField& field, Real& v);
void EditIntegerField(Console& console, const IntegerField& field, int& n);

// What a refused entry leaves in its field.
enum class OnRefusal {
  kRestore,  // the value held before the edit, rewritten in the field's form
  kKeep,     // the refused value, which the next edit replaces
};

// Refuse and ask again: the field is edited until `fault` of its value is an
// empty text. Each refusal shows the fault on `messageRow` (ShowMessage), then
// acts as `onRefusal` says; a restored value is written at the field in its
// width (at least its digits, exponent form for reals), followed by a blank
// for After::Blank and otherwise by clearing the rest of the line.
using IntegerFault = std::function<std::string(int)>;
using RealFault = std::function<std::string(Real)>;
void EditIntegerUntil(Console& console, const IntegerField& field, int& n, int messageRow, const IntegerFault& fault,
                      OnRefusal onRefusal = OnRefusal::kRestore);
void EditRealUntil(Console& console, const RealField& field, Real& v, int messageRow, const RealFault& fault,
                   OnRefusal onRefusal = OnRefusal::kRestore);

// A short upper-case message on `row` with a request for a key, which is then
// read; the row is cleared afterwards.
void ShowMessage(Console& console, int row, std::string_view message);
// The row where the dialogues and commands show their messages.
inline constexpr int kMessageRow = 24;

}  // namespace kov
