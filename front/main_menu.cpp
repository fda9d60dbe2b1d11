#include "front/main_menu.h"

#include <string>

#include "front/commands.h"
#include "kovalen_version.h"
#include "platform/format.h"
#include "platform/prompts.h"
#include "screens/data_file_dialogue.h"
#include "screens/environment_dialogue.h"
#include "screens/excitation_dialogue.h"
#include "screens/files_menu.h"
#include "screens/geometry_dialogue.h"
#include "screens/loads_dialogue.h"
#include "screens/pattern_screen.h"
#include "screens/source_data_screen.h"
#include "solver/excitation.h"

namespace kov {
namespace {

constexpr char kFull = static_cast<char>(219);
constexpr char kLower = static_cast<char>(220);
constexpr char kUpper = static_cast<char>(223);

std::string Framed(std::string_view inner) { return std::string(1, kFull) + std::string(inner) + kFull; }

// A credit line of the title: `text` centred in the 18 columns between the
// full blocks (an odd blank goes to the right), cut at 18.
std::string Credit(std::string_view text) {
  constexpr std::size_t kWidth = 18;
  if (text.size() >= kWidth) return std::string(text.substr(0, kWidth));
  const std::size_t left = (kWidth - text.size()) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(kWidth - text.size() - left, ' ');
}

// "Version 1.0.0 (87)": the release version and the build, the word
// shortened when a longer version would not fit.
std::string VersionCredit() {
  const std::string build = kBuild.versionTag;
  for (const char* word : {"Version ", "Ver. ", "V"}) {
    const std::string text = word + std::string(kReleaseVersion) + build;
    if (text.size() <= 18) return Credit(text);
  }
  return Credit(kReleaseVersion);
}

struct MenuLine {
  const char* text;
  int row;
};
constexpr MenuLine kMenu[] = {
    {"Input Geometry           - G", 7},  {"Change Environment       - E", 9},  {"Change Loads             - L", 11},
    {"Files (Output)           - F", 13}, {"Define Excitations       - X", 15}, {"Solve for Currents       - C", 17},
    {"Display Pattern          - P", 19}, {"QUIT                     - Q", 21},
};

}  // namespace

void ShowTitle(Context& ctx) {
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 10);
  c.TextAttr(15);
  const std::string lines[8] = {
      Framed(std::string(18, kUpper)), Framed("     KOVA-LEN     "),    Framed(std::string(18, kLower)),
      Framed(VersionCredit()),         Framed("   KOVALEN team   "),    Framed("   Boulder, CO    "),
      Framed(Credit(kReleaseDate)),    Framed(std::string(18, kLower)),
  };
  for (const std::string& line : lines) c.WriteLn(std::string(30, ' ') + line);
  c.GotoXY(1, 23);
  c.Write("Press any key to continue");
  c.WaitKey();
  ctx.state.dialogue.lastKey = static_cast<char>(c.ReadAnswerKey());
}

char MainMenu(Context& ctx) {
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(13, 2);
  c.Write(Framed(std::string(52, kUpper)));
  for (int row = 3; row <= 21; ++row) {
    c.GotoXY(13, row);
    c.Write(Framed(std::string(52, ' ')));
  }
  c.GotoXY(13, 5);
  c.Write(Framed(std::string(52, kLower)));
  c.GotoXY(13, 22);
  c.Write(Framed(std::string(52, kLower)));
  c.GotoXY(35, 3);
  c.Write("KOVALEN MENU");
  for (const MenuLine& line : kMenu) {
    c.GotoXY(26, line.row);
    c.Write(line.text);
  }
  c.GotoXY(1, 24);
  c.Write("Your Choice:  ");
  c.Delay(500);
  c.WaitKey();
  return UpperKey(c.ReadAnswerKey());
}

namespace {

// The excitation dialogue until its right-hand side can be built: a source or
// a plane wave too strong for the real type is refused with a message and the
// dialogue comes again with the typed values, so the excitation never stays
// half built.
void Excitation(Context& ctx) {
  for (;;) {
    try {
      DefineExcitation(ctx);
      return;
    } catch (const RealOverflowError& e) {
      MarkCurrentsStale(ctx.state);
      ShowMessage(ctx.console, kMessageRow, std::string(e.what()) + " - EXCITATION TOO LARGE");
    }
  }
}

void RunChain(Context& ctx, char command) {
  ProblemState& s = ctx.state;
  switch (command) {
    case 'G':
      s.groundPlane = 1;
      GeometryLoop(ctx, ReadDataFile);
      ProgramControl(ctx);
      LoadsDialogue(ctx);
      // A geometry without pulses has nothing to excite; its message was shown.
      if (FillAndFactor(ctx) || s.pulseCount > 0) Excitation(ctx);
      break;
    case 'E':
      ProgramControl(ctx);
      // A plane wave's right-hand side holds the wave number and, over
      // ground, the reflected wave: it is built again for the new frequency
      // and environment, or C would solve with the old one. Voltage sources
      // depend on neither.
      if (s.sourceKind != 'A') PlaneWaveExcitation(s);
      break;
    case 'L': LoadsDialogue(ctx); break;
    case 'F': FilesMenu(ctx); break;
    case 'X': Excitation(ctx); break;
    case 'C':
      if (EnsureCurrents(ctx)) ShowSourceData(ctx);
      break;
    case 'P':
      if (EnsureCurrents(ctx)) ShowPattern(ctx);
      break;
    default: break;
  }
}

}  // namespace

void RunCommand(Context& ctx, char command) {
  try {
    RunChain(ctx, command);
  } catch (const RealOverflowError& e) {
    // A number beyond the real type anywhere else in a command (a pattern
    // angle stepped past the range, a source impedance too large to show)
    // abandons the command, not the program: a report being written is
    // discarded with its temporary file, a plot gives the screen back, and the
    // next solve starts afresh.
    if (ctx.console.GraphicsFrame() != nullptr) ctx.graphics.CloseGraph();
    MarkSolutionStale(ctx.state);
    ctx.console.ClrScr();
    ShowMessage(ctx.console, kMessageRow, std::string(e.what()) + " - COMMAND ABANDONED");
  }
}

void RunMainLoop(Context& ctx) {
  for (;;) {
    RunCommand(ctx, ctx.state.dialogue.menuChoice);
    ctx.state.dialogue.menuChoice = MainMenu(ctx);
    if (ctx.state.dialogue.menuChoice == 'Q') break;
  }
}

std::string Farewell(Context& ctx) {
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(16, 10);
  c.Write(kFarewellLine);
  c.GotoXY(1, 23);
  c.Refresh();
  return kFarewellLine;
}

}  // namespace kov
