// Program entry of kovalen87 and kovalen: --help and --version answered, or
// the console, the title screen, the matrix sized from free memory, the
// default problem, then the main loop.

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "files/staged_file.h"
#include "front/command_line.h"
#include "front/main_menu.h"
#include "platform/console_progress.h"
#include "platform/emergency.h"
#include "platform/heap.h"
#include "platform/terminal_console.h"
#include "screens/context.h"

namespace {

kov::TerminalConsole* gConsole = nullptr;

// Every fatal way out gives the terminal back before it says anything.
[[noreturn]] void Fatal(const char* what) {
  if (gConsole != nullptr) gConsole->Restore();
  kov::EmergencyCleanup();  // a staged temporary file
  std::fprintf(stderr, "%s: run-time error: %s\n", kov::kBuild.programName, what);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

namespace {

// The help or the version on standard output: exit 0, or 1 when it could not
// be written (a full disk, a closed pipe).
int Answer(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return 0;
  std::fprintf(stderr, "%s: standard output: %s\n", kov::kBuild.programName, kov::FileErrorText(errno).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const kov::FrontCommandLine line = kov::ReadFrontCommandLine({argv + 1, argv + argc});
  switch (line.request) {
    case kov::FrontCommandLine::kHelp: return Answer(kov::FrontHelpText());
    case kov::FrontCommandLine::kVersion: return Answer(kov::FrontVersionText());
    case kov::FrontCommandLine::kFault:
      std::fprintf(stderr, "%s: %s\n%s\n", kov::kBuild.programName, line.fault.c_str(), kov::FrontUsageHint().c_str());
      return kov::kFrontExitUsage;
    case kov::FrontCommandLine::kRun: break;
  }
  // A file-size limit makes a write fail (EFBIG) instead of ending the
  // program, so a store or report says "NOT WRITTEN" and nothing is lost.
  signal(SIGXFSZ, SIG_IGN);
  std::string error;
  std::unique_ptr<kov::TerminalConsole> console = kov::TerminalConsole::Open(error);
  if (!console) {
    std::fprintf(stderr, "%s: %s\n", kov::kBuild.programName, error.c_str());
    return 2;
  }
  gConsole = console.get();
  std::set_terminate([] { Fatal("unexpected failure"); });
  try {
    auto state = std::make_unique<kov::ProblemState>();
    kov::ConsoleProgress progress(*console);
    kov::Graphics graphics(*console);
    std::unique_ptr<kov::Printer> printer = kov::MakeSystemPrinter();
    kov::SolverWorkspace workspace;
    kov::Context ctx{*state, *console, progress, graphics, *printer, workspace};

    kov::ShowTitle(ctx);
    // The compact build's count is fixed, so it asks for no memory figure.
    const int maxPulses = kov::kBuild.fixedMaxPulses > 0 ? kov::kBuild.fixedMaxPulses
                                                         : kov::MaxPulsesFor(kov::FreeHeapBytes());
    kov::InitialiseProblem(*state, maxPulses);
    kov::RunMainLoop(ctx);
    const std::string farewell = kov::Farewell(ctx);
    console->Restore(std::string(15, ' ') + farewell);
  } catch (const std::exception& e) {
    Fatal(e.what());
  }
  return 0;
}
