#pragma once
// The console on a real terminal, through ncursesw: the 80 x 25 screen in
// bright white on black, DOS keys from the terminal's key codes, a message
// asking for a larger window when the terminal is smaller than 80 x 25, and
// the terminal restored on every way out (Quit, Ctrl-C, SIGTERM, SIGHUP,
// SIGQUIT, SIGABRT, a fatal error, a terminal that went away) and while the
// program is stopped (Ctrl-Z); on continuing the whole screen is drawn anew.

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/terminal_graphics.h"

namespace kov {

// The exit code when the terminal goes away under the program (its input
// fails for good without a hang-up signal).
inline constexpr int kExitTerminalLost = 3;

class TerminalConsole : public Console {
 public:
  // Takes the terminal; null with a message in `error` when standard input or
  // output is not a terminal or curses cannot start.
  static std::unique_ptr<TerminalConsole> Open(std::string& error);
  ~TerminalConsole() override;

  // Gives the terminal back (idempotent). `lastLine`, when given, is printed
  // afterwards so that it stays on the terminal, as the DOS screen kept it.
  void Restore(const std::string& lastLine = {});

 protected:
  int NextKey(bool wait) override;
  void Sleep(int milliseconds) override;
  void Show() override;
  void GraphicsChanged() override;

 private:
  // One read of curses: a character or a key code (KEY_CODE_YES).
  struct RawKey {
    int kind;
    unsigned wide;
  };

  // A cell as handed to curses: its character (a line-drawing character in
  // a locale that is not UTF-8) and attributes.
  struct Drawn {
    unsigned glyph = 0;
    unsigned attr = 0;
  };

  TerminalConsole() = default;
  bool LargeEnough() const;
  Drawn GlyphAt(int column, int row) const;
  void DrawScreen();
  void DrawTooSmall();
  void RedrawAfterContinue();
  int Translate(int key);
  // Next raw key within `milliseconds` (-1: wait as long as it takes, 0: only
  // one already there); false when none came.
  bool ReadRaw(int milliseconds, RawKey& key);
  // After an ESC: reads on while the keys can still be a device-attributes
  // answer or a window-size report. True when they complete one (consumed,
  // its text in `reply`); otherwise what was read goes back in front of the
  // pending keys.
  bool ReadAnswerAfterEscape(std::string& reply);
  // Asks the terminal whether it shows sixel graphics and waits a short time
  // for the answer; keys typed meanwhile stay pending. A terminal that shows
  // them is asked its text area's and its character cell's size in pixels,
  // for the size of the pictures (followed by a second device-attributes
  // query, whose answer ends the wait).
  void QueryDeviceAttributes();
  // Waits up to the answer time for answers until a device-attributes one;
  // window-size reports on the way are kept; keys go to `typed`. Returns
  // that answer, or an empty text.
  std::string ReadAnswers(std::vector<RawKey>& typed);
  // The text area's size in pixels: from the terminal driver's window size,
  // else the terminal's reports; 0 x 0 when nothing tells.
  void TextAreaPixels(int& width, int& height) const;
  [[noreturn]] void TerminalLost();

  bool open_ = false;
  PlotOutput plotOutput_ = PlotOutput::kBraille;
  // The window-size reports of the start-up (0: none came).
  int reportedWidth_ = 0, reportedHeight_ = 0;          // the text area
  int reportedCellWidth_ = 0, reportedCellHeight_ = 0;  // one character cell
  bool utf8_ = true;
  std::string keypadOff_;  // rmkx, taken at start-up
  bool graphicsShown_ = false;
  unsigned long long shownVersion_ = ~0ULL;
  std::deque<RawKey> pending_;
  std::array<Drawn, kScreenColumns * kScreenRows> drawn_{};
  bool drawnValid_ = false;
};

}  // namespace kov
