/*
 * Sorts the program's arguments into run, help, version or fault, and builds the texts that go
 * with them. Nothing is printed here: the functions return strings, and the caller acts on the
 * request.
 */
#include "front/command_line.h"

#include "kovalen_version.h"
#include "platform/settings.h"

namespace kov {

// Only the first argument is examined, so a fault names that one even when a later one is also
// wrong. No arguments leaves the default request, kRun.
FrontCommandLine ReadFrontCommandLine(const std::vector<std::string_view>& arguments) {
  FrontCommandLine line;
  if (arguments.empty()) return line;
  const std::string first(arguments.front());
  const bool help = first == "--help" || first == "-h", version = first == "--version";
  // Either option counts only when alone; "--help x" goes on to the fault below.
  if ((help || version) && arguments.size() == 1) {
    line.request = help ? FrontCommandLine::kHelp : FrontCommandLine::kVersion;
    return line;
  }
  line.request = FrontCommandLine::kFault;
  if (help || version) {
    // The length test lets a lone "-" and an empty argument fall to the last message, and keeps
    // first[0] from being read on an empty text.
    line.fault = "'" + first + "' takes nothing after it";
  } else if (first.size() > 1 && first[0] == '-') {
    line.fault = "unknown option '" + first + "'";
  } else {
    line.fault = "no argument is taken, not '" + first + "' (a data file is read with the G command)";
  }
  return line;
}

std::string FrontVersionText() { return std::string(kBuild.programName) + " (KOVALEN) " + kReleaseVersion + "\n"; }

// Has no line end of its own, unlike the version and help texts.
std::string FrontUsageHint() { return "Try '" + std::string(kBuild.programName) + " --help' for more information."; }

std::string FrontHelpText() {
  const std::string name = kBuild.programName;
  return "Usage: " + name + " [--help | --version]\n" +
         "KOVALEN, the thin-wire antenna analyser, full-screen in a terminal of at\n"
         "least 80 x 25: started without arguments it shows its title screen and\n"
         "is driven from the keyboard (Q quits, Ctrl-C ends it at any time).\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "The manual: man " +
         name +
         ". To solve stored problems and NEC-2 decks\n"
         "without a terminal (sweeps, CSV, JSON, plots): kovalen-batch --help,\n"
         "man kovalen-batch.\n";
}

}  // namespace kov
