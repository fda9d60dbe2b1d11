#include "files/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/emergency.h"

namespace kov {
namespace {

// The permissions a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string FileErrorText(int error) {
  switch (error) {
    case ENOENT: return "NO SUCH FOLDER";
    case EACCES:
    case EPERM: return "PERMISSION DENIED";
    case ENOSPC: return "DISK FULL";
    case EDQUOT: return "DISK QUOTA EXCEEDED";
    case EFBIG: return "FILE TOO LARGE";
    case EROFS: return "READ-ONLY DISK";
    case EISDIR: return "THAT NAME IS A FOLDER";
    case ENOTDIR: return "A PART OF THE PATH IS NOT A FOLDER";
    case ENAMETOOLONG: return "NAME TOO LONG";
    case EIO: return "DISK ERROR";
    default: return "SYSTEM ERROR " + std::to_string(error);
  }
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    ForgetTemporaryFile();
  }
  temporary_.clear();
}

std::string StagedFile::Create(const std::string& path) {
  Discard();
  failure_.clear();
  target_ = path;
  if (path.empty() || path.back() == '/') return FileErrorText(EISDIR);
  struct stat existing {};
  mode_t mode = NewFileMode();
  if (stat(path.c_str(), &existing) == 0) {
    // Only an ordinary file is replaced; a folder or a device keeps its name.
    if (S_ISDIR(existing.st_mode)) return FileErrorText(EISDIR);
    if (!S_ISREG(existing.st_mode)) return "THAT NAME IS NOT A DISK FILE";
    // A file the user may not write is not replaced behind its back (the
    // folder's permission would allow the rename); only its permission bits
    // pass to the new file, never set-user-ID, set-group-ID or sticky.
    if (access(path.c_str(), W_OK) != 0 && errno == EACCES) return std::string(kReadOnlyFileText);
    mode = existing.st_mode & 0777;
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // A name starting with a dot, so that the directory listing never shows it.
  std::string name = folder + ".kovalen-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  {
    // A signal that ends the program while the file exists removes it, so
    // none may come between its creation and its record.
    BlockTerminatingSignals blocked;
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return FileErrorText(errno);
    RecordTemporaryFile(buffer.data());
    fd_ = fd;
    temporary_.assign(buffer.data());
  }
  if (fchmod(fd_, mode) != 0) {
    const int error = errno;
    Discard();
    return FileErrorText(error);
  }
  return {};
}

std::string StagedFile::Append(std::string_view text) {
  if (!failure_.empty()) return failure_;
  if (fd_ < 0) return FileErrorText(EBADF);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure_ = FileErrorText(errno);
      Discard();
      return failure_;
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::string StagedFile::Commit(std::string_view text) {
  const std::string appended = Append(text);
  if (!appended.empty()) return appended;
  if (fsync(fd_) != 0) {
    const int error = errno;
    Discard();
    return FileErrorText(error);
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int error = errno;
    Discard();
    return FileErrorText(error);
  }
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    Discard();
    return FileErrorText(error);
  }
  ForgetTemporaryFile();
  temporary_.clear();
  return {};
}

std::string NotWrittenText(std::string_view what, const std::string& reason) {
  if (reason == kReadOnlyFileText) return reason;
  return std::string(what) + " NOT WRITTEN - " + reason;
}

std::string StoreFile(const std::string& path, std::string_view text) {
  StagedFile file;
  std::string error = file.Create(path);
  if (error.empty()) error = file.Commit(text);
  return error;
}

}  // namespace kov
