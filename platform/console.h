#pragma once
// The 80 x 25 text console every dialogue writes to. The screen model (cells,
// cursor, attribute, scrolling at the bottom line) and the line editor live
// here, shared by the terminal backend and the scripted backend of the tests,
// so a scripted test exercises exactly the logic a person meets.
//
// Text is written as code page 437 bytes; the terminal backend shows the block
// characters 219, 220 and 223 as their Unicode equivalents.
//
// Keys are DOS keys: ReadKey returns a character 1..255, or 0 followed (on the
// next ReadKey) by the scan code of an extended key.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Scan codes of the extended keys.
namespace scan {
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
inline constexpr int kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEscape = 27;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class Framebuffer;

class Console {
 public:
  Console();
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Whole screen blank in the current attribute; cursor to (1, 1).
  void ClrScr();
  // Next output starts at (column, row); positions outside the screen are ignored.
  void GotoXY(int column, int row);
  // Blanks from the cursor to column 80; the cursor does not move.
  void ClrEol();
  int WhereX() const { return column_; }
  int WhereY() const { return row_; }
  void TextAttr(int attribute) {
    attribute_ = static_cast<std::uint8_t>(attribute);
    ++changes_;
  }

  // Writes at the cursor; '\n' is a line end (column 1 of the next row), '\r'
  // returns to column 1; writing past column 80 wraps, and leaving row 25
  // scrolls the screen up one row.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // Writes one character at (column, row), column below 80, and leaves the
  // cursor just after it: the same as GotoXY and Write there, for the
  // progress line's counters, which change thousands of times a second.
  void PutAt(int column, int row, std::uint8_t ch) {
    cells_[Index(column, row)] = Cell{ch, attribute_};
    ++changes_;
    column_ = column + 1;
    row_ = row;
  }
  // Counts every change of the cells or of the attribute; tells a writer
  // whether anyone else has written since it last did.
  std::uint64_t Changes() const { return changes_; }

  // True when a key is waiting; does not consume it.
  bool KeyPressed();
  // Waits until a key is available without consuming it.
  void WaitKey();
  // Next key, no echo; waits if none.
  int ReadKey();
  // A single-key answer: like ReadKey, but an extended key is taken whole
  // (its scan code is consumed too) and comes back as 0, so it cannot leak
  // into the next prompt.
  int ReadAnswerKey();
  void Delay(int milliseconds);

  // Echoed line editing with Backspace, ended by Enter; at most `capacity`
  // characters. Extended and control keys are ignored. The cursor then stands
  // at column 1 of the next row.
  std::string ReadLine(int capacity);

  // The screen as the tests read it.
  const Cell& CellAt(int column, int row) const { return cells_[Index(column, row)]; }
  std::string RowText(int row) const;  // the 80 bytes of one row
  // Puts a row's bytes (as RowText gave them) back into its cells in the
  // current attribute; neither the cursor nor the screen moves.
  void PutRowText(int row, std::string_view text);
  std::string Text(int column, int row, int length) const;

  // Graphics mode: while a framebuffer is shown the backend presents it at
  // every key wait; ending it brings the text screen back.
  void BeginGraphics(const Framebuffer* frame);
  void EndGraphics();
  const Framebuffer* GraphicsFrame() const { return graphics_; }

  // Brings the whole text screen to the backend's display.
  void Refresh() { Show(); }

 protected:
  // Backend: a DOS key as above, or -1 when none is waiting (wait = false).
  // With wait = true it blocks until a key arrives.
  virtual int NextKey(bool wait) = 0;
  virtual void Sleep(int milliseconds) = 0;
  // Shows the screen model (and the graphics frame while one is active).
  virtual void Show() {}
  virtual void GraphicsChanged() {}

  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  const std::array<Cell, kScreenColumns * kScreenRows>& Cells() const { return cells_; }

 private:
  void PutChar(std::uint8_t ch);
  void NewLine();
  void ScrollUp();
  int Fetch(bool wait);

  std::array<Cell, kScreenColumns * kScreenRows> cells_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attribute_ = 7;
  std::uint64_t changes_ = 0;
  int pending_ = -1;      // a key fetched by KeyPressed, not yet read
  int pendingScan_ = -1;  // the scan code that follows a 0
  const Framebuffer* graphics_ = nullptr;
};

}  // namespace kov
