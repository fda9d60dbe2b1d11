#pragma once
// The console on a real terminal, through ncursesw: the 80 x 25 screen in
// bright white on black, DOS keys from the terminal's key codes, a message
// asking for a larger window when the terminal is smaller than 80 x 25, and
// the terminal restored on every way out (Quit, Ctrl-C, SIGTERM, SIGHUP, a
// fatal error).

#include <memory>
#include <string>

#include "platform/console.h"

namespace kov {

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
  TerminalConsole() = default;
  bool LargeEnough() const;
  void DrawScreen();
  void DrawTooSmall();
  int Translate(int key);

  bool open_ = false;
  bool sixel_ = false;
  bool graphicsShown_ = false;
  unsigned long long shownVersion_ = ~0ULL;
};

}  // namespace kov
