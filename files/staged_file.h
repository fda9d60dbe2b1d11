#pragma once
// A disk file written whole or not at all: the text goes to a temporary file
// in the target's own folder, which is renamed over the target only when every
// byte is written and synced, so a failed write never destroys the file that
// was there before.

#include <string>
#include <string_view>

namespace kov {

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the temporary file when the text was never committed.
  ~StagedFile();

  // Creates the temporary file for `path` (a host path). Returns an empty
  // text, or a short upper-case reason why the file cannot be written.
  std::string Create(const std::string& path);
  // Writes `text` to the temporary file, so that a long output needs not be
  // held whole. Returns an empty text on success, else the reason; the
  // temporary file is then removed, and Commit fails with that reason too.
  std::string Append(std::string_view text);
  // Writes `text`, syncs it and renames it over the target. Returns an empty
  // text on success, else the reason; the temporary file is then removed and
  // the target is as it was.
  std::string Commit(std::string_view text);

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  std::string failure_;  // why an Append failed
  int fd_ = -1;
};

// Create's reason for a file that exists and that the user may not write;
// a whole message, as it says what was not done.
inline constexpr std::string_view kReadOnlyFileText = "FILE IS READ-ONLY - NOT WRITTEN";
// The message for `what` ("REPORT", "DATA FILE") not written for `reason`.
std::string NotWrittenText(std::string_view what, const std::string& reason);

// A short upper-case text for a failed file operation's errno.
std::string FileErrorText(int error);

// Creates (or replaces) `path` with `text` through a StagedFile.
std::string StoreFile(const std::string& path, std::string_view text);

}  // namespace kov
