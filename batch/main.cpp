// Program entry of kovalen-batch: no terminal, arguments in, files or
// standard output out, an exit code.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "batch/run.h"
#include "platform/emergency.h"

namespace {

// The last way out, for a failure that finds no handler: the staged file
// removed, a message, exit 1 (never a core dump).
[[noreturn]] void Fatal(const char* what) {
  kov::EmergencyCleanup();
  std::fprintf(stderr, "kovalen-batch: %s\n", what);
  std::fflush(stderr);
  std::_Exit(kov::batch::kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail (EFBIG, "FILE TOO LARGE") instead
  // of ending the program with the staged file left behind; Ctrl-C, SIGTERM
  // and SIGHUP end even a long solve at once, the staged file removed.
  signal(SIGXFSZ, SIG_IGN);
  kov::CleanUpOnTerminatingSignals();
  std::set_terminate([] { Fatal("run-time error: unexpected failure"); });
  try {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return kov::batch::RunBatch(arguments, stdout, stderr);
  } catch (const std::bad_alloc&) {
    Fatal("OUT OF MEMORY - RUN ABANDONED");
  } catch (const std::exception& e) {
    Fatal(e.what());
  }
}
