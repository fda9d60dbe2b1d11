/*
 * Models an 80 by 25 text screen in memory and turns backend keys into single keys or edited
 * lines. Write sends each byte through PutChar, which changes only the cells and cursor; the
 * display follows when Show runs, from Refresh, Delay or a fetch that has to wait. Input goes
 * through Fetch, which holds one unread key in pending_, while pendingScan_ holds the second half
 * of an extended key.
 */
#include "platform/console.h"

namespace kov {

Console::Console() { cells_.fill(Cell{}); }

void Console::ClrScr() {
  cells_.fill(Cell{' ', attribute_});
  ++changes_;
  column_ = 1;
  row_ = 1;
}

void Console::GotoXY(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  column_ = column;
  row_ = row;
}

void Console::ClrEol() {
  for (int c = column_; c <= kScreenColumns; ++c) cells_[Index(c, row_)] = Cell{' ', attribute_};
  ++changes_;
}

void Console::ScrollUp() {
  // Copying from the top down reads each row before it is overwritten.
  for (int r = 1; r < kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) cells_[Index(c, r)] = cells_[Index(c, r + 1)];
  }
  for (int c = 1; c <= kScreenColumns; ++c) cells_[Index(c, kScreenRows)] = Cell{' ', attribute_};
  ++changes_;
}

void Console::NewLine() {
  column_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::PutChar(std::uint8_t ch) {
  switch (ch) {
    case '\n': NewLine(); return;
    case '\r': column_ = 1; return;
    case 7:  // bell: nothing to show
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    default: break;
  }
  cells_[Index(column_, row_)] = Cell{ch, attribute_};
  ++changes_;
  // The wrap happens at once, not at the next character, so writing into column 80 of row 25
  // already scrolls the screen.
  if (column_ == kScreenColumns) {
    NewLine();
  } else {
    ++column_;
  }
}

void Console::Write(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  NewLine();
}

// A scan code still owed comes before any new key, which keeps the two halves of an extended key
// together. Show runs only ahead of a blocking wait, so polling with KeyPressed does not redraw.
int Console::Fetch(bool wait) {
  if (pendingScan_ >= 0) return pendingScan_;
  if (pending_ >= 0) return pending_;
  if (wait) Show();
  pending_ = NextKey(wait);
  return pending_;
}

bool Console::KeyPressed() { return Fetch(false) >= 0; }

void Console::WaitKey() { Fetch(true); }

int Console::ReadKey() {
  if (pendingScan_ >= 0) {
    const int code = pendingScan_;
    pendingScan_ = -1;
    return code;
  }
  const int key = Fetch(true);
  // Fetch leaves the key in pending_; without this reset the next call would return it again.
  pending_ = -1;
  if (key >= 256) {  // extended: 0 now, its scan code next
    // A backend value of 328 gives 0 now and 328 - 256 = 72, kUp, on the next call.
    pendingScan_ = key - 256;
    return 0;
  }
  return key;
}

int Console::ReadAnswerKey() {
  const int key = ReadKey();
  if (key == 0 && pendingScan_ >= 0) pendingScan_ = -1;
  return key;
}

void Console::Delay(int milliseconds) {
  Show();
  Sleep(milliseconds);
}

std::string Console::ReadLine(int capacity) {
  std::string line;
  for (;;) {
    const int key = ReadKey();
    if (key == 0) {  // extended key: drop its scan code as well
      ReadKey();
      continue;
    }
    if (key == kKeyEnter || key == '\n') break;
    if (key == kKeyBackspace || key == 127) {
      if (!line.empty()) {
        line.pop_back();
        // The typed text may have wrapped, so from column 1 the cursor steps back to column 80 of
        // the row above.
        if (column_ > 1) {
          --column_;
        } else if (row_ > 1) {
          column_ = kScreenColumns;
          --row_;
        }
        cells_[Index(column_, row_)] = Cell{' ', attribute_};
        ++changes_;
      }
      continue;
    }
    if (key < 32) continue;  // other control keys do nothing in a line
    // Tested after Enter and Backspace, so a full line can still be ended or shortened.
    if (static_cast<int>(line.size()) >= capacity) continue;
    line.push_back(static_cast<char>(key));
    PutChar(static_cast<std::uint8_t>(key));
  }
  NewLine();
  return line;
}

std::string Console::RowText(int row) const { return Text(1, row, kScreenColumns); }

void Console::PutRowText(int row, std::string_view text) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = 1; c <= kScreenColumns; ++c) {
    const std::size_t k = static_cast<std::size_t>(c - 1);
    cells_[Index(c, row)] = Cell{k < text.size() ? static_cast<std::uint8_t>(text[k]) : std::uint8_t{' '}, attribute_};
  }
}

// Stops at column 80: column 78 with length 10 gives 3 characters. Row and starting column are not
// checked, so the caller keeps them on the screen.
std::string Console::Text(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    out.push_back(static_cast<char>(cells_[Index(c, row)].ch));
  }
  return out;
}

void Console::BeginGraphics(const Framebuffer* frame) {
  graphics_ = frame;
  GraphicsChanged();
}

void Console::EndGraphics() {
  graphics_ = nullptr;
  GraphicsChanged();
}

}  // namespace kov
