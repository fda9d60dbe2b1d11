#pragma once
// The command line of kovalen87 and kovalen: nothing but --help and
// --version, which answer and end the program; without arguments the
// full-screen program starts.

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct FrontCommandLine {
  enum Request { kRun, kHelp, kVersion, kFault } request = kRun;
  std::string fault;  // kFault: what is wrong, for "PROGRAM: fault"
};

// What the arguments after the program's name ask.
FrontCommandLine ReadFrontCommandLine(const std::vector<std::string_view>& arguments);

// "PROGRAM (KOVALEN) VERSION" and a line end.
std::string FrontVersionText();
// A short usage: the two options, the manual page and kovalen-batch.
std::string FrontHelpText();
// The line after a fault.
std::string FrontUsageHint();

inline constexpr int kFrontExitUsage = 2;

}  // namespace kov
