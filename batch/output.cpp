#include "batch/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kov::batch {
namespace {

// Text is handed on in pieces of about this size.
constexpr std::size_t kPiece = 1 << 16;

}  // namespace

Output::Output(std::string path, std::FILE* stream) : path_(std::move(path)), stream_(stream) {}

Output::~Output() {
  if (device_ >= 0) close(device_);
}

std::string Output::Open() {
  if (!ToFile()) return {};
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode))) {
    // A device or a pipe cannot be replaced: it is written as the text comes.
    device_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    return device_ >= 0 ? std::string() : FileErrorText(errno);
  }
  file_.emplace();
  return file_->Create(path_);
}

void Output::Fail(int error) {
  if (error_.empty()) error_ = FileErrorText(error);
  buffer_.clear();
}

void Output::Flush() {
  if (Failed() || buffer_.empty()) return;
  if (device_ >= 0) {
    for (std::size_t done = 0; done < buffer_.size();) {
      const ssize_t n = write(device_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(errno);
      done += static_cast<std::size_t>(n);
    }
  } else if (file_) {
    const std::string error = file_->Append(buffer_);
    if (!error.empty() && error_.empty()) error_ = error;
  }
  buffer_.clear();
}

void Output::Write(std::string_view text) {
  if (Failed() || text.empty()) return;
  if (!ToFile()) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Fail(errno);
    return;
  }
  buffer_ += text;
  if (buffer_.size() >= kPiece) Flush();
}

std::string Output::Commit() {
  if (!ToFile()) {
    if (!Failed() && (std::fflush(stream_) != 0 || std::ferror(stream_))) Fail(errno);
    return error_;
  }
  Flush();
  if (!error_.empty()) {
    Discard();
    return error_;
  }
  if (device_ >= 0) {
    const int closed = close(device_);
    device_ = -1;
    return closed == 0 ? std::string() : FileErrorText(errno);
  }
  return file_ ? file_->Commit() : FileErrorText(EBADF);
}

void Output::Discard() {
  buffer_.clear();
  file_.reset();
}

}  // namespace kov::batch
