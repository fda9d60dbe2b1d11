/*
 * Runs the console dialogue for entering numbers, confirming data and showing short messages. An
 * in-place edit waits for a key, blanks the field, reads a line until it parses or is empty, then
 * may redraw the value in its display form. The repeating edits wrap that in a check, showing the
 * fault and asking again. Values are changed through the caller's reference, and the cursor
 * position links the steps, so the order of moves and writes matters.
 */
#include "platform/prompts.h"

#include "platform/format.h"

namespace kov {
namespace {

// Goes to a column that may lie past column 80, where the typed line wrapped.
void GotoWrapped(Console& console, int column, int row) {
  // With 80 columns, column 85 on row 10 becomes column 5 on row 11. On the last row there is
  // nowhere to wrap to, so the column is clamped below.
  while (column > kScreenColumns && row < kScreenRows) {
    column -= kScreenColumns;
    ++row;
  }
  if (column > kScreenColumns) column = kScreenColumns;
  console.GotoXY(column, row);
}

}  // namespace

void ReadReal(Console& console, Real& v, bool (*acceptable)(Real)) {
  const int x0 = console.WhereX();
  const int y0 = console.WhereY();
  for (;;) {
    const std::string line = console.ReadLine(255);
    int position = 1;
    if (line.empty()) {
      // Enter keeps v, but v must still pass the check; after a rejected entry, v is the 0 stored
      // below.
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
        // The number parsed but was refused, so the caret goes under its first non-blank: for "
        // 7" the position is 3, two columns right of x0.
        position = static_cast<int>(line.find_first_not_of(' ')) + 1;
      }
    }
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
    // After a malformed entry n is already 0, so Enter then returns 0, not the value held before
    // the call.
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

bool ConfirmData(Console& console, int column, int row, const std::vector<std::string>& notices) {
  console.GotoXY(column, row);
  console.Write("IS THIS DATA CORRECT?  (Y/N) > Y");
  // Writing leaves the cursor one past the default Y; from column 1 the Y lands in column 32 and
  // the cursor steps back from 33 onto it.
  console.GotoXY(console.WhereX() - 1, console.WhereY());
  const char key = UpperKey(ReadAnswerKeyWithNotices(console, notices));
  console.Delay(200);
  return key != 'N';
}

namespace {

void BlankField(Console& console, int column, int row, int blankWidth) {
  console.GotoXY(column, row);
  // The old value stays visible until the user starts typing.
  console.WaitKey();
  if (blankWidth == kClearToEndOfLine) {
    console.ClrEol();
  } else {
    console.Write(std::string(static_cast<std::size_t>(blankWidth), ' '));
    // Writing blanks moved the cursor, so it must return to the field's start before the read.
    console.GotoXY(column, row);
  }
}

// Acts at the cursor, so it must directly follow the write of the value.
void Finish(Console& console, After after) {
  if (after == After::Blank) console.Write(" ");
  if (after == After::ClearLine) console.ClrEol();
}

// A real field's display form in `width`: fixed with its decimals, else
// exponent form.
std::string RealFieldText(const RealField& field, Real v, int width) {
  return field.decimals >= 0 ? FormatFixed(v, width, field.decimals) : FormatReal(v, width);
}

}  // namespace

void EditRealField(Console& console, const RealField& field, Real& v) {
  BlankField(console, field.column, field.row, field.blankWidth);
  ReadReal(console, v);
  if (field.writeWidth == kNoRewrite) return;
  console.GotoXY(field.column, field.row);
  console.Write(RealFieldText(field, v, field.writeWidth));
  Finish(console, field.after);
}

void EditIntegerField(Console& console, const IntegerField& field, int& n) {
  BlankField(console, field.column, field.row, field.blankWidth);
  ReadInteger(console, n);
  // Runs before the early return, so n is adjusted even when the typed text is left on screen.
  if (field.adjust != nullptr) n = field.adjust(n);
  if (field.writeWidth == kNoRewrite) return;
  console.GotoXY(field.column, field.row);
  console.Write(FormatInt(n, field.writeWidth));
  Finish(console, field.after);
}

void EditRealField(Console& console, int column, int row, Real& v, int blankWidth, int writeWidth, After after) {
  EditRealField(console, RealField{column, row, blankWidth, writeWidth, after}, v);
}

void EditIntegerField(Console& console, int column, int row, int& n, int blankWidth, int writeWidth, After after) {
  EditIntegerField(console, IntegerField{column, row, blankWidth, writeWidth, after}, n);
}

namespace {

void EditField(Console& console, const IntegerField& field, int& n) { EditIntegerField(console, field, n); }
void EditField(Console& console, const RealField& field, Real& v) { EditRealField(console, field, v); }

// The refuse-and-ask-again loop of both kinds of field.
template <class T, class Field, class Fault, class Shown>
void EditUntil(Console& console, const Field& field, T& value, int messageRow, const Fault& fault, OnRefusal onRefusal,
               const Shown& shown) {
  for (;;) {
    // Taken afresh on each pass: under kKeep this is the refused value, so a bare Enter submits it
    // again.
    const T before = value;
    EditField(console, field, value);
    const std::string refusal = fault(value);
    if (refusal.empty()) return;
    ShowMessage(console, messageRow, refusal);
    if (onRefusal == OnRefusal::kKeep) continue;
    value = before;
    // kNoRewrite is -1, not a usable width; the restored value must still replace the refused
    // text, so it is written unpadded.
    const int width = field.writeWidth == kNoRewrite ? 0 : field.writeWidth;
    console.GotoXY(field.column, field.row);
    console.Write(shown(value, width));
    if (field.after == After::Blank) {
      console.Write(" ");
    } else {
      console.ClrEol();
    }
  }
}

}  // namespace

void EditIntegerUntil(Console& console, const IntegerField& field, int& n, int messageRow, const IntegerFault& fault,
                      OnRefusal onRefusal) {
  EditUntil(console, field, n, messageRow, fault, onRefusal, [](int v, int width) { return FormatInt(v, width); });
}

void EditRealUntil(Console& console, const RealField& field, Real& v, int messageRow, const RealFault& fault,
                   OnRefusal onRefusal) {
  EditUntil(console, field, v, messageRow, fault, onRefusal,
            [&field](Real x, int width) { return RealFieldText(field, x, width); });
}

int ReadAnswerKeyWithNotices(Console& console, const std::vector<std::string>& notices) {
  const int column = console.WhereX(), question = console.WhereY();
  std::vector<std::pair<int, std::string>> saved;
  int row = kMessageRow;
  for (const std::string& notice : notices) {
    // With the question on row 23, two notices take rows 24 and 22.
    if (row == question) --row;
    // Notices that no longer fit above row 1 are dropped.
    if (row < 1) break;
    saved.emplace_back(row, console.RowText(row));
    console.GotoXY(1, row);
    console.ClrEol();
    console.Write(notice);
    --row;
  }
  console.GotoXY(column, question);
  const int key = console.ReadAnswerKey();
  for (const auto& [at, text] : saved) console.PutRowText(at, text);
  console.GotoXY(column, question);
  return key;
}

void ShowMessage(Console& console, int row, std::string_view message) {
  console.GotoXY(1, row);
  console.ClrEol();
  console.Write(message);
  console.Write("  PRESS ANY KEY");
  // Taking the key here keeps it from becoming the first character of the next entry.
  console.ReadAnswerKey();
  console.GotoXY(1, row);
  console.ClrEol();
}

}  // namespace kov
