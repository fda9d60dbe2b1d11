#pragma once
// A whole program context for the tests: the default problem in a state of
// its own, the scripted console, a silent progress line, headless graphics
// and a printer that keeps what it was given.

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted_console.h"
#include "screens/context.h"

namespace kov::test {

class RecordingPrinter : public Printer {
 public:
  std::string Print(std::string_view document) override {
    jobs.emplace_back(document);
    return failWith;
  }
  std::vector<std::string> jobs;
  std::string failWith;  // non-empty: every job fails with this message
};

// Records what is shown on the progress line, as events: "start:" and the
// text, "column:value/width" for a number, "end" for the line end.
class RecordingProgress : public ProgressLine {
 public:
  void Start(std::string_view text) override { events.push_back("start:" + std::string(text)); }
  void Number(int column, int value, int width) override {
    events.push_back(std::to_string(column) + ":" + std::to_string(value) + "/" + std::to_string(width));
  }
  void EndLine() override { events.push_back("end"); }
  std::vector<std::string> events;
};

// A program context over the console `ConsoleType` (a ScriptedConsole or a
// kind of it), with the default problem in a state of its own.
template <class ConsoleType>
struct BasicTestContext {
  BasicTestContext() { InitialiseProblem(*state, MaxPulses(160)); }
  std::unique_ptr<ProblemState> state = std::make_unique<ProblemState>();
  ConsoleType console;
  SilentProgress progress;
  Graphics graphics{console};
  RecordingPrinter printer;
  SolverWorkspace workspace;
  Context ctx{*state, console, progress, graphics, printer, workspace};
  ProblemState& s() { return *state; }
};
using TestContext = BasicTestContext<ScriptedConsole>;

// Relative tolerance for a value computed in the build's real type.
inline double RealTolerance(double ulps = 64) {
  return ulps * static_cast<double>(std::numeric_limits<Real>::epsilon());
}

// `text` padded with blanks to a whole 80-column row.
inline std::string Row80(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Row `r` (1 to 25) of a console snapshot: 25 rows of 80 characters, each
// followed by a line break.
inline std::string SnapshotRow(const std::string& screen, int r) {
  return screen.substr(static_cast<std::size_t>(r - 1) * 81, 80);
}

// Splits at CR LF; the piece after the last CR LF is kept as the last element.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace kov::test
