// The cost of the progress lines on a real terminal: the analysis of the
// benchmark structures (fill, factorisation, substitution, as the C command
// runs it on a new problem) with the program's console progress line and
// with the silent one, alternately, on the terminal this runs in. Run it in
// an 80 x 25 pane (terminal_progress.sh does so in tmux); it writes the
// median times and their ratio to the file named by its argument.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_structures.h"
#include "bit_structures.h"
#include "platform/console_progress.h"
#include "platform/terminal_console.h"
#include "solver/solver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Analyse(kov::ProblemState& s, kov::ProgressLine& progress, kov::SolverWorkspace& workspace) {
  const Clock::time_point start = Clock::now();
  kov::FillImpedanceMatrix(s, progress, workspace.fill);
  kov::FactorMatrix(s, progress, workspace.factor);
  kov::SolveCurrents(s, progress);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESULT-FILE\n", argv[0]);
    return 2;
  }
  std::string error;
  std::unique_ptr<kov::TerminalConsole> console = kov::TerminalConsole::Open(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const kov::bench::BitStructure structures[] = {{"a_wire", kov::bench::StraightWire},
                                                 {"b_monopoles", kov::bench::GroundedMonopoles}};
  constexpr int kRuns = 201;
  std::string report;
  for (const kov::bench::BitStructure& st : structures) {
    auto s = kov::bench::NewState();
    st.build(*s);
    kov::SilentProgress silent;
    kov::ConsoleProgress shown(*console);
    kov::SolverWorkspace workspace;
    std::vector<double> quiet, terminal;
    for (int run = 0; run < kRuns; ++run) {
      console->ClrScr();
      quiet.push_back(Analyse(*s, silent, workspace));
      console->ClrScr();
      terminal.push_back(Analyse(*s, shown, workspace));
    }
    const double q = Median(quiet), t = Median(terminal);
    const double qMin = Least(quiet), tMin = Least(terminal);
    char line[240];
    std::snprintf(line, sizeof line,
                  "%-12s pulses %3d  median: silent %7.3f ms  terminal %7.3f ms  ratio %.3f   "
                  "least: %7.3f ms  %7.3f ms  ratio %.3f\n",
                  st.name, s->pulseCount, q, t, t / q, qMin, tMin, tMin / qMin);
    report += line;
  }
  console->Restore();
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fputs(report.c_str(), out);
  std::fclose(out);
  return 0;
}
