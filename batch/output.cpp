#include "batch/output.h"

#include <cerrno>

namespace kov::batch {

Output::Output(std::string path, std::FILE* stream) : path_(std::move(path)), stream_(stream) {}

std::string Output::Open() {
  if (!ToFile()) return {};
  file_.emplace();
  return file_->Create(path_);
}

void Output::Write(std::string_view text) {
  if (ToFile()) {
    text_ += text;
    // A long output (a near-field table of a million points) goes on to the
    // temporary file as it grows, so that memory stays bounded.
    if (text_.size() >= kHeldBytes && file_) {
      if (!file_->Append(text_).empty()) failed_ = true;
      text_.clear();
    }
    return;
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) failed_ = true;
}

std::string Output::Commit() {
  if (ToFile()) return file_ ? file_->Commit(text_) : FileErrorText(EBADF);
  if (std::fflush(stream_) != 0 || failed_ || std::ferror(stream_)) return FileErrorText(errno);
  return {};
}

void Output::Discard() {
  text_.clear();
  file_.reset();
}

}  // namespace kov::batch
