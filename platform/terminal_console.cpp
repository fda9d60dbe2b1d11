#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_graphics.h"

namespace kov {
namespace {

// What a signal handler writes to give the terminal back: the strings are
// taken from terminfo while curses starts, so the handler only calls write,
// tcsetattr and _exit, which are safe there.
char gRestoreSequence[256];
std::size_t gRestoreLength = 0;
termios gSavedTermios;
bool gHaveTermios = false;

void AppendCapability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(cap);
  if (gRestoreLength + n >= sizeof gRestoreSequence) return;
  std::memcpy(gRestoreSequence + gRestoreLength, cap, n);
  gRestoreLength += n;
}

void OnSignal(int signal) {
  if (gRestoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, gRestoreSequence, gRestoreLength);
    (void)ignored;
  }
  if (gHaveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
  _exit(128 + signal);
}

constexpr short kPair = 1;
constexpr const char* kTooSmall = "Please enlarge the terminal window to at least 80 x 25.";

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  if (tcgetattr(STDIN_FILENO, &gSavedTermios) == 0) gHaveTermios = true;
  // The terminal type must be known and able to address the cursor before
  // anything is sent to it.
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    const char* term = std::getenv("TERM");
    error = std::string("the terminal type ") + (term != nullptr ? term : "(TERM not set)") + " is not known";
    return nullptr;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    error = "this terminal cannot address the cursor";
    return nullptr;
  }
  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  console->sixel_ = DetectSixel(STDIN_FILENO, STDOUT_FILENO);
  // newterm, unlike initscr, returns instead of ending the process when the
  // terminal type is unknown.
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    error = "the terminal could not be set up";
    return nullptr;
  }
  console->open_ = true;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    init_pair(kPair, COLOR_WHITE, COLOR_BLACK);
    bkgd(static_cast<chtype>(COLOR_PAIR(kPair)));
  }
  AppendCapability("rmcup");
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  return console;
}

TerminalConsole::~TerminalConsole() { Restore(); }

void TerminalConsole::Restore(const std::string& lastLine) {
  if (!open_) return;
  open_ = false;
  curs_set(1);
  endwin();
  if (!lastLine.empty()) {
    ssize_t ignored = write(STDOUT_FILENO, lastLine.data(), lastLine.size());
    ignored = write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
}

bool TerminalConsole::LargeEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

void TerminalConsole::DrawTooSmall() {
  erase();
  attrset(A_BOLD | (has_colors() ? static_cast<attr_t>(COLOR_PAIR(kPair)) : 0));
  mvaddnstr(0, 0, kTooSmall, COLS > 0 ? COLS : 1);
  refresh();
}

void TerminalConsole::DrawScreen() {
  static const bool utf8 = Utf8Locale();
  const attr_t colour = has_colors() ? static_cast<attr_t>(COLOR_PAIR(kPair)) : 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    move(r - 1, 0);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = CellAt(c, r);
      const attr_t attr = colour | ((cell.attr & 8) ? A_BOLD : A_NORMAL);
      wchar_t wide = L' ';
      switch (cell.ch) {
        case 219: wide = utf8 ? L'\u2588' : L'#'; break;
        case 220: wide = utf8 ? L'\u2584' : L'_'; break;
        case 223: wide = utf8 ? L'\u2580' : L'~'; break;
        default: wide = (cell.ch >= 32 && cell.ch < 127) ? static_cast<wchar_t>(cell.ch) : L' ';
      }
      cchar_t out;
      const wchar_t text[2] = {wide, L'\0'};
      setcchar(&out, text, attr, has_colors() ? kPair : 0, nullptr);
      add_wch(&out);
    }
  }
  move(WhereY() - 1, WhereX() - 1);
  curs_set(1);
  refresh();
}

void TerminalConsole::Show() {
  if (!open_) return;
  if (!LargeEnough()) {
    DrawTooSmall();
    return;
  }
  if (const Framebuffer* frame = GraphicsFrame()) {
    if (!graphicsShown_ || frame->Version() != shownVersion_) {
      curs_set(0);
      erase();
      refresh();
      PresentFrame(*frame, sixel_, LINES, COLS, STDOUT_FILENO);
      graphicsShown_ = true;
      shownVersion_ = frame->Version();
    }
    return;
  }
  DrawScreen();
}

void TerminalConsole::GraphicsChanged() {
  if (!open_) return;
  if (GraphicsFrame() == nullptr && graphicsShown_) {
    graphicsShown_ = false;
    clear();  // wipes the picture, then the text screen is drawn anew
    refresh();
    DrawScreen();
  }
}

int TerminalConsole::Translate(int key) {
  switch (key) {
    case KEY_ENTER: return kKeyEnter;
    case KEY_BACKSPACE: return kKeyBackspace;
    case KEY_UP: return 256 + scan::kUp;
    case KEY_DOWN: return 256 + scan::kDown;
    case KEY_LEFT: return 256 + scan::kLeft;
    case KEY_RIGHT: return 256 + scan::kRight;
    case KEY_HOME: return 256 + scan::kHome;
    case KEY_END: return 256 + scan::kEnd;
    case KEY_PPAGE: return 256 + scan::kPageUp;
    case KEY_NPAGE: return 256 + scan::kPageDown;
    case KEY_IC: return 256 + scan::kInsert;
    case KEY_DC: return 256 + scan::kDelete;
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return 256 + scan::kF1 + (key - KEY_F(1));
  return -1;  // keys without a DOS equivalent are dropped
}

int TerminalConsole::NextKey(bool wait) {
  if (!open_) return wait ? kKeyEnter : -1;
  for (;;) {
    timeout(wait ? -1 : 0);
    wint_t wide = 0;
    const int kind = get_wch(&wide);
    if (kind == ERR) {
      if (!wait) return -1;
      continue;
    }
    const int key = static_cast<int>(wide);
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      clear();
      graphicsShown_ = false;
      Show();
      continue;
    }
    if (!LargeEnough()) {  // keys typed while the window is too small are not taken
      DrawTooSmall();
      if (!wait) return -1;
      continue;
    }
    int translated = -1;
    if (kind == KEY_CODE_YES) {
      translated = Translate(key);
    } else if (key == '\n' || key == '\r') {
      translated = kKeyEnter;
    } else if (key == 127 || key == kKeyBackspace) {
      translated = kKeyBackspace;
    } else if (key >= 1 && key < 128) {
      translated = key;
    }
    if (translated >= 0) return translated;
    if (!wait) return -1;
  }
}

void TerminalConsole::Sleep(int milliseconds) {
  if (milliseconds > 0) napms(milliseconds);
}

}  // namespace kov
