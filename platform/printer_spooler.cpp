#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/printer.h"

extern char** environ;

namespace kov {
namespace {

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

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The first line the spooler wrote to its error output, upper-cased, with
// control characters dropped and cut to fit a message row.
std::string FirstErrorLine(int fd) {
  std::string text;
  if (lseek(fd, 0, SEEK_SET) == 0) {
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
  }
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
  return Upper(line);
}

// Hands each report to lp, or to lpr where lp is missing: the program is
// started directly with fixed arguments (no shell, nothing the user typed on
// its command line), the report on its standard input, its output discarded
// so that the screen stays intact, and its error output kept for the message.
class SpoolerPrinter : public Printer {
 public:
  std::string Print(std::string_view document) override {
    std::string program = FindOnPath("lp");
    const char* name = "lp";
    if (program.empty()) {
      program = FindOnPath("lpr");
      name = "lpr";
    }
    if (program.empty()) return "NO PRINT SPOOLER (LP OR LPR) FOUND";

    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return "CANNOT START THE PRINT SPOOLER";
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::FILE* errors = std::tmpfile();
    const int errorFd = errors != nullptr ? fileno(errors) : -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    if (quiet >= 0) posix_spawn_file_actions_adddup2(&actions, quiet, 1);
    if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    char* argv[] = {const_cast<char*>(name), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (quiet >= 0) close(quiet);
    if (spawned != 0) {
      close(input[1]);
      if (errors != nullptr) std::fclose(errors);
      return "CANNOT START THE PRINT SPOOLER";
    }

    // A spooler that stops reading early must not end this program.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    bool sent = true;
    std::size_t done = 0;
    while (done < document.size()) {
      const ssize_t n = write(input[1], document.data() + done, document.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        sent = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    close(input[1]);
    sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string detail = errorFd >= 0 ? FirstErrorLine(errorFd) : std::string();
    if (errors != nullptr) std::fclose(errors);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent) return {};
    std::string message = "THE PRINT SPOOLER REFUSED THE REPORT";
    if (!detail.empty()) message = "SPOOLER: " + detail;
    return message;
  }
};

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<SpoolerPrinter>(); }

}  // namespace kov
