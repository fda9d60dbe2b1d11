#include "platform/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/emergency.h"
#include "platform/write_all.h"

namespace kov {
namespace {

// What the stop and continue handlers need, taken while curses starts, so
// that they only call write, tcsetattr, sigaction and raise, which are safe
// there. The restore for every way out is kept by the emergency record.
char gEnterSequence[256];
std::size_t gEnterLength = 0;
termios gShellModes;
termios gProgramModes;
bool gHaveProgramModes = false;
volatile sig_atomic_t gConsoleOpen = 0;
volatile sig_atomic_t gContinued = 0;

// How long the terminal has to answer the device-attributes query at
// start-up; a terminal that does not answer costs the program this much.
constexpr int kAnswerMilliseconds = 400;
// Within an answer the characters follow each other at once; an ESC not
// followed by '[' this soon is the Escape key.
constexpr int kAnswerGapMilliseconds = 100;
// A terminal said to have input from which curses reads nothing, this many
// times in a row, has gone.
constexpr int kReadFailures = 100;

constexpr short kPair = 1;
constexpr const char* kTooSmall = "Please enlarge the terminal window to at least 80 x 25.";

// A terminfo string without its padding ("$<2>", "$<5*/>"): the delays are
// for the terminals of old, and written raw they show as text.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q != '\0' && (std::strchr("0123456789.*/", *q) != nullptr)) ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Capability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(cap);
}

void InstallStopHandler();

// Ctrl-Z: the terminal as the shell had it, then stopped; the continue
// handler takes the terminal again.
void OnStop(int) {
  const int saved = errno;
  if (gConsoleOpen) WriteTerminalRestore();
  RaiseAsDefault(SIGTSTP);
  InstallStopHandler();
  errno = saved;
}

// Back from a stop: the program's modes, the alternate screen and keypad
// mode again; the next key wait draws the whole screen anew.
void OnContinue(int) {
  const int saved = errno;
  if (gConsoleOpen) {
    if (gHaveProgramModes) tcsetattr(STDIN_FILENO, TCSANOW, &gProgramModes);
    WriteAll(STDOUT_FILENO, gEnterSequence, gEnterLength);
    gContinued = 1;
  }
  errno = saved;
}

void Install(int signal, void (*handler)(int)) {
  // A signal the program was started with ignored (nohup, a background job
  // of a shell without job control) stays ignored, as its starter asked;
  // an abort always gives the terminal back.
  struct sigaction current {};
  if (signal != SIGABRT && sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait for a key wakes up to redraw
  sigaction(signal, &action, nullptr);
}

void InstallStopHandler() { Install(SIGTSTP, OnStop); }

bool Utf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

bool IsBlock(std::uint8_t ch) { return ch == 219 || ch == 220 || ch == 223; }

// What VT220-like terminals and terminal multiplexers send for the keys
// the program knows, in either cursor mode, whatever the terminfo entry
// says: taken as those keys rather than as ESC and the characters after it.
void DefineCommonKeys() {
  struct Sequence {
    const char* text;
    int key;
  };
  static constexpr Sequence kSequences[] = {
      {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},  {"\x1b[D", KEY_LEFT},
      {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},
      {"\x1b[H", KEY_HOME},   {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},   {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},  {"\x1b[4~", KEY_END},    {"\x1b[7~", KEY_HOME},  {"\x1b[8~", KEY_END},
      {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
      {"\x1bOP", KEY_F(1)},   {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},
      {"\x1b[15~", KEY_F(5)}, {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)}, {"\x1b[19~", KEY_F(8)},
      {"\x1b[20~", KEY_F(9)}, {"\x1b[21~", KEY_F(10)},
  };
  for (const Sequence& s : kSequences) {
    if (key_defined(s.text) == 0) define_key(s.text, s.key);
  }
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  const bool haveShellModes = tcgetattr(STDIN_FILENO, &gShellModes) == 0;
  // The size is the terminal's own: LINES and COLUMNS left in the
  // environment by a shell of another window must not fix it.
  use_env(TRUE);
  use_tioctl(TRUE);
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
  console->utf8_ = Utf8Locale();
  // Braille cells in a UTF-8 locale, else ASCII; the device-attributes answer
  // may make it sixel.
  console->plotOutput_ = console->utf8_ ? PlotOutput::kBraille : PlotOutput::kAscii;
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
  DefineCommonKeys();
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    init_pair(kPair, COLOR_WHITE, COLOR_BLACK);
    bkgd(static_cast<chtype>(COLOR_PAIR(kPair)));
  }
  gHaveProgramModes = tcgetattr(STDIN_FILENO, &gProgramModes) == 0;
  console->keypadOff_ = Capability("rmkx");
  const std::string restore = console->keypadOff_ + Capability("rmcup") + Capability("sgr0") + Capability("cnorm");
  const std::string enter = Capability("smcup") + Capability("smkx");
  if (enter.size() < sizeof gEnterSequence) {
    std::memcpy(gEnterSequence, enter.data(), enter.size());
    gEnterLength = enter.size();
  }
  SetTerminalRestore(restore, haveShellModes ? &gShellModes : nullptr);
  gConsoleOpen = 1;
  CleanUpOnTerminatingSignals();
  InstallStopHandler();
  Install(SIGCONT, OnContinue);
  console->QueryDeviceAttributes();
  return console;
}

TerminalConsole::~TerminalConsole() { Restore(); }

void TerminalConsole::Restore(const std::string& lastLine) {
  if (!open_) return;
  open_ = false;
  gConsoleOpen = 0;
  curs_set(1);
  endwin();
  // endwin leaves keypad-transmit mode on some terminals.
  WriteAll(STDOUT_FILENO, keypadOff_);
  SetTerminalRestore({}, nullptr);
  if (!lastLine.empty()) {
    WriteAll(STDOUT_FILENO, lastLine.data(), lastLine.size());
    WriteAll(STDOUT_FILENO, "\n", 1);
  }
}

void TerminalConsole::TerminalLost() {
  Restore();
  EmergencyCleanup();  // a staged file of a report that was being written
  _exit(kExitTerminalLost);
}

bool TerminalConsole::LargeEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

void TerminalConsole::DrawTooSmall() {
  erase();
  drawnValid_ = false;
  attrset(A_BOLD | (has_colors() ? static_cast<attr_t>(COLOR_PAIR(kPair)) : 0));
  mvaddnstr(0, 0, kTooSmall, COLS > 0 ? COLS : 1);
  refresh();
}

TerminalConsole::Drawn TerminalConsole::GlyphAt(int c, int r) const {
  const Cell& cell = CellAt(c, r);
  const attr_t colour = has_colors() ? static_cast<attr_t>(COLOR_PAIR(kPair)) : 0;
  const attr_t attr = colour | ((cell.attr & 8) ? A_BOLD : A_NORMAL);
  const bool printable = cell.ch >= 32 && cell.ch < 127;
  if (utf8_) {
    switch (cell.ch) {
      case 219: return {L'\u2588', attr};
      case 220: return {L'\u2584', attr};
      case 223: return {L'\u2580', attr};
      default: return {printable ? cell.ch : 32u, attr};
    }
  }
  // The frames in the terminal's line-drawing characters: a full block is a
  // corner, a tee or a side by the blocks beside it, a half block an edge
  // (curses falls back to ASCII where the terminal has none).
  auto blockAt = [this](int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows && IsBlock(CellAt(column, row).ch);
  };
  auto fullAt = [&](int column, int row) { return blockAt(column, row) && CellAt(column, row).ch == 219; };
  chtype out = printable ? cell.ch : ' ';
  if (cell.ch == 220 || cell.ch == 223) out = ACS_HLINE;
  if (cell.ch == 219) {
    const bool left = blockAt(c - 1, r), right = blockAt(c + 1, r);
    const bool up = fullAt(c, r - 1), down = fullAt(c, r + 1);
    if (up && down) {
      out = right ? ACS_LTEE : left ? ACS_RTEE : ACS_VLINE;
    } else if (down) {
      out = right ? ACS_ULCORNER : left ? ACS_URCORNER : ACS_VLINE;
    } else if (up) {
      out = right ? ACS_LLCORNER : left ? ACS_LRCORNER : ACS_VLINE;
    } else {
      out = (left || right) ? ACS_HLINE : ACS_BLOCK;
    }
  }
  return {static_cast<unsigned>(out), attr};
}

void TerminalConsole::DrawScreen() {
  // Only the cells that differ from what was drawn last are handed to
  // curses: the progress line redraws a few cells many times a second.
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Drawn glyph = GlyphAt(c, r);
      Drawn& before = drawn_[static_cast<std::size_t>(Index(c, r))];
      if (drawnValid_ && before.glyph == glyph.glyph && before.attr == glyph.attr) continue;
      before = glyph;
      move(r - 1, c - 1);
      if (!utf8_) {
        addch(static_cast<chtype>(glyph.glyph) | glyph.attr);
        continue;
      }
      cchar_t out;
      const wchar_t text[2] = {static_cast<wchar_t>(glyph.glyph), L'\0'};
      setcchar(&out, text, glyph.attr, has_colors() ? kPair : 0, nullptr);
      add_wch(&out);
    }
  }
  drawnValid_ = true;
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
      drawnValid_ = false;
      refresh();
      int width = 0, height = 0;
      if (plotOutput_ == PlotOutput::kSixel) TextAreaPixels(width, height);
      PresentFrame(*frame, plotOutput_, LINES, COLS, width, height, STDOUT_FILENO);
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
    drawnValid_ = false;
    refresh();
    DrawScreen();
  }
}

void TerminalConsole::RedrawAfterContinue() {
  gContinued = 0;
  if (!open_) return;
  // The terminal may have changed its size while the program was stopped.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
  }
  // What curses believes of the terminal becomes true again: attributes as
  // the stop reset them, the cursor shown or hidden as before.
  vidattr(A_NORMAL);
  if (curs_set(1) == 0) curs_set(0);
  clearok(curscr, TRUE);
  drawnValid_ = false;
  graphicsShown_ = false;
  Show();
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

bool TerminalConsole::ReadRaw(int milliseconds, RawKey& key) {
  if (!pending_.empty()) {
    key = pending_.front();
    pending_.pop_front();
    return true;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  int failures = 0;
  for (;;) {
    if (gContinued) RedrawAfterContinue();
    // curses keeps what it has read ahead; only when it has nothing does the
    // program wait on the terminal itself, where a signal wakes it.
    timeout(0);
    wint_t wide = 0;
    const int kind = get_wch(&wide);
    if (kind != ERR) {
      key = {kind, static_cast<unsigned>(wide)};
      return true;
    }
    int wait = -1;
    if (milliseconds >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      TerminalLost();
    }
    if (ready == 0) continue;
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) TerminalLost();
    // Input is said to be there, yet curses read none: a read that fails
    // for good (end of file, an I/O error) is a terminal that has gone.
    if (++failures >= kReadFailures) TerminalLost();
  }
}

bool TerminalConsole::ReadAnswerAfterEscape(std::string& reply) {
  std::vector<RawKey> read;
  std::string text = "\x1b";
  for (;;) {
    RawKey next{};
    if (!ReadRaw(kAnswerGapMilliseconds, next)) break;
    read.push_back(next);
    if (next.kind != OK || next.wide > 127) break;
    text.push_back(static_cast<char>(next.wide));
    const AnswerMatch match = MatchTerminalAnswer(text);
    if (match == AnswerMatch::kComplete) {
      reply = text;
      return true;
    }
    if (match == AnswerMatch::kNo) break;
  }
  pending_.insert(pending_.begin(), read.begin(), read.end());
  return false;
}

std::string TerminalConsole::ReadAnswers(std::vector<RawKey>& typed) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    RawKey key{};
    if (!ReadRaw(static_cast<int>(left), key)) return {};
    std::string reply;
    if (key.kind == OK && key.wide == 27 && ReadAnswerAfterEscape(reply)) {
      WindowReport report;
      if (!ReadWindowReport(reply, report)) return reply;
      if (report.kind == 4) reportedHeight_ = report.height, reportedWidth_ = report.width;
      if (report.kind == 6) reportedCellHeight_ = report.height, reportedCellWidth_ = report.width;
      continue;
    }
    typed.push_back(key);  // typed ahead: the keys of the first prompts
  }
}

void TerminalConsole::QueryDeviceAttributes() {
  WriteAll(STDOUT_FILENO, "\x1b[c", 3);
  std::vector<RawKey> typed;
  if (AnswerListsSixel(ReadAnswers(typed))) {
    plotOutput_ = PlotOutput::kSixel;
    WriteAll(STDOUT_FILENO, "\x1b[14t\x1b[16t\x1b[c");
    ReadAnswers(typed);
  }
  pending_.insert(pending_.begin(), typed.begin(), typed.end());
}

void TerminalConsole::TextAreaPixels(int& width, int& height) const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    width = size.ws_xpixel;
    height = size.ws_ypixel;
  } else if (reportedWidth_ > 0 && reportedHeight_ > 0) {
    width = reportedWidth_;
    height = reportedHeight_;
  } else if (reportedCellWidth_ > 0 && reportedCellHeight_ > 0) {
    width = reportedCellWidth_ * COLS;
    height = reportedCellHeight_ * LINES;
  } else {
    width = height = 0;
  }
}

int TerminalConsole::NextKey(bool wait) {
  if (!open_) return wait ? kKeyEnter : -1;
  for (;;) {
    RawKey raw{};
    if (!ReadRaw(wait ? -1 : 0, raw)) return -1;
    const int kind = raw.kind;
    const int key = static_cast<int>(raw.wide);
    // An answer to the start-up query that came too late is not typing.
    std::string reply;
    if (kind == OK && key == 27 && ReadAnswerAfterEscape(reply)) continue;
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      clear();
      drawnValid_ = false;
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
