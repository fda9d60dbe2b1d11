/*
 * Removes a temporary file and restores the terminal when a signal ends the program. Ordinary code
 * fills the fixed buffers in advance, and a buffer counts only while its flag or length is
 * non-zero. The installed handler runs EmergencyCleanup, then raises the signal again with its
 * default action.
 */
#include "platform/emergency.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace kov {
namespace {

char gRestore[256];
volatile sig_atomic_t gRestoreLength = 0;
termios gModes;
volatile sig_atomic_t gHaveModes = 0;
volatile sig_atomic_t gRestored = 0;

char gTemporary[PATH_MAX];
volatile sig_atomic_t gHaveTemporary = 0;

}  // namespace

void SetTerminalRestore(std::string_view sequence, const termios* modes) {
  // Cleared before the buffers change and set again after, so a handler that interrupts the
  // copying does not use a half-written buffer.
  gRestoreLength = 0;
  gHaveModes = 0;
  // A sequence of 256 bytes or more is left out whole, since a cut one could end inside an escape
  // code.
  if (!sequence.empty() && sequence.size() < sizeof gRestore) {
    std::memcpy(gRestore, sequence.data(), sequence.size());
    gRestoreLength = static_cast<sig_atomic_t>(sequence.size());
  }
  if (modes != nullptr) {
    gModes = *modes;
    gHaveModes = 1;
  }
  // Arms the cleanup again for the newly taken terminal.
  gRestored = 0;
}

void RecordTemporaryFile(const char* path) {
  gHaveTemporary = 0;
  const std::size_t n = std::strlen(path);
  if (n >= sizeof gTemporary) return;  // no such path can be created anyway
  std::memcpy(gTemporary, path, n + 1);
  gHaveTemporary = 1;
}

void ForgetTemporaryFile() { gHaveTemporary = 0; }

bool TemporaryFileRecorded() { return gHaveTemporary != 0; }

void EmergencyCleanup() noexcept {
  if (gHaveTemporary) {
    unlink(gTemporary);
    gHaveTemporary = 0;
  }
  if (gRestored) return;
  // Set before writing, so a cleanup that interrupts this one does not restore a second time.
  gRestored = 1;
  WriteTerminalRestore();
}

// Leaves gRestored alone, so a later EmergencyCleanup still restores the terminal.
void WriteTerminalRestore() noexcept {
  if (gRestoreLength > 0) {
    const ssize_t ignored = write(STDOUT_FILENO, gRestore, static_cast<std::size_t>(gRestoreLength));
    (void)ignored;
  }
  if (gHaveModes) tcsetattr(STDIN_FILENO, TCSANOW, &gModes);
}

void RaiseAsDefault(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // A signal is blocked while its own handler runs; unless unblocked, the raised one would stay
  // pending until the handler returned.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

namespace {

void OnTerminate(int signal) {
  EmergencyCleanup();
  RaiseAsDefault(signal);
  // Reached only if the raise did not end the process; SIGINT, signal 2, then gives exit status
  // 130.
  _exit(128 + signal);
}

}  // namespace

void CleanUpOnTerminatingSignals() {
  for (int signal : kTerminatingSignals) {
    struct sigaction current {};
    if (signal != SIGABRT && sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigfillset(&action.sa_mask);  // one cleanup at a time
    action.sa_flags = 0;          // no restart: a wait for a key wakes up to redraw
    sigaction(signal, &action, nullptr);
  }
}

BlockTerminatingSignals::BlockTerminatingSignals() {
  sigset_t block;
  sigemptyset(&block);
  for (int s : kTerminatingSignals) sigaddset(&block, s);
  sigaddset(&block, SIGTSTP);
  sigprocmask(SIG_BLOCK, &block, &saved_);
}

// Puts back the saved mask instead of unblocking the signals, so an inner guard does not undo an
// outer one.
BlockTerminatingSignals::~BlockTerminatingSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace kov
