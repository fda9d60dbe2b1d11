// Fuzz target of whole sessions: any run of keys, from any command of the
// main menu on, through the scripted console and every dialogue it reaches,
// ends either with the keys used up or at Q, never hangs, never reads or
// writes outside the tables, and leaves no temporary file; a session that
// ends at Q leaves a problem within its limits. File names cannot leave the scratch folder the target
// works in: the keys carry no folder separator, so every path typed is a
// name in it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "front/main_menu.h"
#include "fuzz_support.h"
#include "platform/emergency.h"
#include "platform/format.h"
#include "platform/scripted_console.h"
#include "tests/fixture.h"

namespace {

using kov::kCapacity;
using kov::ProblemState;
using kov::fuzz::Finite;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The keys of one input: each byte a key, a zero byte followed by a scan
// code an extended key; '/' and '\' become '_'.
void Feed(kov::ScriptedConsole& console, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0 && i + 1 < size) {
      console.Extended(data[++i]);
    } else if (b == '/' || b == '\\') {
      console.Type("_");
    } else {
      console.Type(std::string(1, static_cast<char>(b)));
    }
  }
}

void CheckState(const ProblemState& s) {
  if (s.wireCount < 0 || s.wireCount > kCapacity) Fail("wire count outside the tables");
  if (s.pulseCount < 0 || s.pulseCount > kov::PulseLimit(s) || s.pulseCount > kCapacity) {
    Fail("pulse count outside its limit");
  }
  if (s.loadCount > kCapacity || s.sourceCount > kCapacity) Fail("load or source count outside the tables");
  if (s.pattern.zenithCount < 1 || s.pattern.zenithCount > kov::kBuild.zenithLimit)
    Fail("zenith count outside 1..limit");
  if (s.pattern.azimuthCount < 1 || s.pattern.azimuthCount > kov::kBuild.zenithLimit)
    Fail("azimuth count outside 1..limit");
  if (s.groundPlane != 1 && s.groundPlane != 2) Fail("environment neither 1 nor 2");
  if (s.currentsSolved) {
    if (!s.matrixFactored) Fail("currents solved without a factored matrix");
    for (int p = 1; p <= s.pulseCount; ++p) {
      if (!Finite(s.current[p].re) || !Finite(s.current[p].im)) Fail("solved currents that are not numbers");
    }
  }
}

std::filesystem::path gScratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kov-fuzz-session-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("no scratch folder");
  gScratch = pattern;
  if (chdir(pattern) != 0) Fail("cannot enter the scratch folder");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gScratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Nothing left from the last input: each session starts in an empty folder.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(gScratch, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  static kov::test::TestContext* t = nullptr;
  delete t;
  t = new kov::test::TestContext;
  t->console.KeepSnapshots(false);
  // The first byte picks the command the session starts with: a command's
  // letter itself, any other byte one of them by its value.
  static constexpr std::string_view kCommands = "GELFXCPQ";
  const char first = kov::UpperKey(data[0]);
  t->s().dialogue.menuChoice = kCommands.find(first) != std::string_view::npos ? first : kCommands[data[0] % 8];
  Feed(t->console, data + 1, size - 1);
  bool quit = true;
  try {
    kov::RunMainLoop(t->ctx);
  } catch (const kov::ScriptExhausted&) {
    quit = false;  // ended inside a dialogue, which may hold a value it is still refusing
  }
  if (quit) {
    if (t->console.GraphicsFrame() != nullptr) Fail("graphics mode left on");
    CheckState(t->s());
  }
  if (t->console.WhereX() < 1 || t->console.WhereX() > 80 || t->console.WhereY() < 1 || t->console.WhereY() > 25) {
    Fail("cursor off the screen");
  }
  // Every staged file was renamed over its target or removed, also when the
  // keys ran out in the middle of a report. (A typed name may look like a
  // temporary one, so the record is asked, not the folder.)
  if (kov::TemporaryFileRecorded()) Fail("a temporary file was left");
  return 0;
}
