#pragma once
// What an abnormal end of the program does before anything else: it gives
// the terminal back and removes a half-written temporary file. A signal
// handler calls it as well as a fatal error, so everything here is
// async-signal-safe: fixed buffers filled beforehand, then only write,
// tcsetattr and unlink.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace kov {

// The bytes that give the terminal back (already free of terminfo padding)
// and the terminal modes to put back; set by the terminal console when it
// takes the terminal. An empty sequence and null modes forget them.
void SetTerminalRestore(std::string_view sequence, const termios* modes);

// Records the temporary file now being written, so that an abnormal end
// removes it; ForgetTemporaryFile once it is renamed or removed. The caller
// blocks the terminating signals while it creates and records the file
// (BlockTerminatingSignals), so no signal finds a file that is not recorded.
void RecordTemporaryFile(const char* path);
void ForgetTemporaryFile();
// True while a temporary file is recorded (written, not yet renamed or removed).
bool TemporaryFileRecorded();

// Gives the terminal back (once) and removes the recorded temporary file.
void EmergencyCleanup() noexcept;

// Gives the terminal back without ending anything (the program is about to
// stop, and will take the terminal again when it continues).
void WriteTerminalRestore() noexcept;

// The signals that end the program through its cleanup, and SIGTSTP, blocked
// for the lifetime of the guard.
class BlockTerminatingSignals {
 public:
  BlockTerminatingSignals();
  ~BlockTerminatingSignals();
  BlockTerminatingSignals(const BlockTerminatingSignals&) = delete;
  BlockTerminatingSignals& operator=(const BlockTerminatingSignals&) = delete;

 private:
  sigset_t saved_;
};

// The signals that end the program (SIGTSTP, which stops it, has a handler
// of its own).
inline constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Makes every terminating signal end the program through EmergencyCleanup
// (the terminal back, the staged file removed) and then as the signal itself
// would, so that the caller sees what ended it, at once, whatever the
// program's threads are computing. A signal the program was
// started with ignored (nohup, a background job of a shell without job
// control) stays ignored, as its starter asked; an abort always cleans up.
void CleanUpOnTerminatingSignals();

// Raises `signal` again with its default action (ending or stopping the
// program), from within its own handler.
void RaiseAsDefault(int signal);

}  // namespace kov
