#pragma once
// Where a run's output goes: standard output, a disk file given by --out,
// or a character device or pipe given by --out. Text is written as it comes
// in every case, so that memory does not grow with the output; a disk file
// is written through a staged file and put in place only when the run
// succeeded, so that no partial file is left behind and a failed run leaves
// the previous file as it was.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/staged_file.h"

namespace kov::batch {

class Output {
 public:
  // `path` empty: standard output (`stream`).
  Output(std::string path, std::FILE* stream);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Prepares the file; returns an empty text or the reason it cannot be
  // written (before any work is done).
  std::string Open();
  // Adds `text`; a failure is kept (Failed, Commit) and later text dropped.
  void Write(std::string_view text);
  // True once a write failed: the run may stop, nothing more gets through.
  bool Failed() const { return !error_.empty(); }
  // Puts the file in place (or flushes standard output or the device); an
  // empty text on success, else the reason. Without Commit a disk file is
  // never created.
  std::string Commit();
  // Drops the staged text: the previous file of that name stays.
  void Discard();

  bool ToFile() const { return !path_.empty(); }

 private:
  void Flush();
  void Fail(int error);

  std::string path_;
  std::FILE* stream_;
  std::optional<StagedFile> file_;
  int device_ = -1;     // a character device or a pipe, written straight
  std::string buffer_;  // text not yet handed to the file or the device
  std::string error_;   // the first failure
};

}  // namespace kov::batch
