// Program entry of kovalen-batch: no terminal, arguments in, files or
// standard output out, an exit code.

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "batch/run.h"
#include "platform/emergency.h"

int main(int argc, char** argv) {
  // Ctrl-C (and SIGTERM, SIGHUP) ends a long solve at once and leaves no
  // half-written file behind.
  kov::EndOnTerminatingSignals();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    return kov::batch::RunBatch(arguments, stdout, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kovalen-batch: %s\n", e.what());
    return kov::batch::kExitFailure;
  }
}
