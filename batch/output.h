#pragma once
// Where a run's output goes: standard output, written as it comes, or a
// file given by --out, written to a staged file as it comes and put in
// place whole only when the run succeeded, so that no partial file is left
// behind.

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

  // Prepares the file; returns an empty text or the reason it cannot be
  // written (before any work is done).
  std::string Open();
  void Write(std::string_view text);
  // Puts the file in place (or flushes standard output); an empty text on
  // success, else the reason. Without Commit a file is never created.
  std::string Commit();
  // Drops the gathered text: the previous file of that name stays.
  void Discard();

  bool ToFile() const { return !path_.empty(); }

 private:
  // The text held before it goes on to the staged file.
  static constexpr std::size_t kHeldBytes = std::size_t{1} << 20;

  std::string path_;
  std::FILE* stream_;
  std::optional<StagedFile> file_;
  std::string text_;
  bool failed_ = false;
};

}  // namespace kov::batch
