#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/printer.h"

extern char** environ;

namespace kov {
namespace {

using Clock = std::chrono::steady_clock;

// The first program called `name` on PATH that this process may run. Empty
// and relative PATH entries are passed over, so the working folder never
// supplies a spooler.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string list(path);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// The first line of what the spooler wrote to its error output, upper-cased,
// with control characters dropped and cut to fit a message row.
std::string FirstErrorLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty()) break;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) line.push_back(c);
  }
  if (line.size() > 40) line.resize(40);
  return UpperText(line);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// SIGPIPE ignored while it lives: a spooler that stops reading early must
// not end this program; the write then fails with EPIPE.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// Ends the spooler, which did not finish in time: asked first, then forced
// a second later. Only its own process: whatever it started is its business.
void EndSpooler(pid_t child) {
  kill(child, SIGTERM);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    poll(nullptr, 0, 20);
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Hands each report to lp, or to lpr where lp is missing: the program is
// started directly with fixed arguments (no shell, nothing the user typed on
// its command line), the report on its standard input, its output discarded
// so that the screen stays intact, and its error output kept for the
// message. It inherits no descriptor of this program but those three. The
// report is written without blocking, so that a spooler that stops reading
// or never ends costs at most the patience.
class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::chrono::milliseconds patience) : patience_(patience) {}

  std::string Print(std::string_view document) override {
    std::string program = FindOnPath("lp");
    const char* name = "lp";
    if (program.empty()) {
      program = FindOnPath("lpr");
      name = "lpr";
    }
    if (program.empty()) return "NO PRINT SPOOLER (LP OR LPR) FOUND";

    int input[2] = {-1, -1}, errors[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0) return "CANNOT START THE PRINT SPOOLER";
    if (pipe2(errors, O_CLOEXEC) != 0) {
      CloseFd(input[0]);
      CloseFd(input[1]);
      return "CANNOT START THE PRINT SPOOLER";
    }
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    if (quiet >= 0) posix_spawn_file_actions_adddup2(&actions, quiet, 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* argv[] = {const_cast<char*>(name), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    CloseFd(input[0]);
    CloseFd(errors[1]);
    CloseFd(quiet);
    if (spawned != 0) {
      CloseFd(input[1]);
      CloseFd(errors[0]);
      return "CANNOT START THE PRINT SPOOLER";
    }
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);

    const SigpipeIgnored sigpipe;
    const Clock::time_point deadline = Clock::now() + patience_;
    bool sent = true, exited = false;
    int status = 0;
    std::size_t done = 0;
    std::string errorText;
    if (document.empty()) CloseFd(input[1]);
    for (;;) {
      if (!exited) {
        const pid_t waited = waitpid(child, &status, WNOHANG);
        exited = waited == child || (waited < 0 && errno != EINTR);
      }
      DrainErrors(errors[0], errorText);
      if (exited && input[1] < 0) break;
      if (exited) {  // it ended without taking the whole report
        sent = false;
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        CloseFd(input[1]);
        CloseFd(errors[0]);
        EndSpooler(child);
        return std::string(kPrinterSilentText);
      }
      pollfd waits[2] = {{errors[0], POLLIN, 0}, {input[1], POLLOUT, 0}};
      // A short slice, so that the spooler's end is seen soon after it.
      poll(waits, input[1] >= 0 ? 2 : 1, static_cast<int>(left < 50 ? left : 50));
      if (input[1] >= 0 && (waits[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
        const ssize_t n = write(input[1], document.data() + done, document.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) sent = false;
        if (done == document.size() || !sent) CloseFd(input[1]);
      }
    }
    CloseFd(input[1]);
    CloseFd(errors[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent) return {};
    const std::string detail = FirstErrorLine(errorText);
    if (!detail.empty()) return "SPOOLER: " + detail;
    return "THE PRINT SPOOLER REFUSED THE REPORT";
  }

 private:
  // Reads what the spooler's error output holds now, keeping the first 512
  // bytes; closes it at its end.
  static void DrainErrors(int& fd, std::string& text) {
    char buffer[512];
    while (fd >= 0) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        if (text.size() < 512) text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) CloseFd(fd);
      break;  // EAGAIN: nothing more now
    }
  }

  std::chrono::milliseconds patience_;
};

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds patience) {
  return std::make_unique<SpoolerPrinter>(patience);
}

}  // namespace kov
