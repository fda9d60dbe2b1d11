#pragma once
// Helpers of the Files tests: a temporary folder of the test's own, whole-file
// reads and writes, and a look through every screen the dialogue showed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/scripted_console.h"

namespace kov::test {

// The names in the folder at `path`, hidden ones included, sorted.
inline std::vector<std::string> SortedNames(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kov-files-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = buffer.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder's path without a final '/'.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, hidden ones included, sorted.
  std::vector<std::string> Names() const { return SortedNames(path_); }

 private:
  std::string path_;
};

// Lowers the process's file-size limit while it lives, so that a write past
// `bytes` fails as it would on a full disk (root ignores permissions, not
// this limit). SIGXFSZ is ignored meanwhile: the write then fails with EFBIG
// instead of ending the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
      ADD_FAILURE() << "getrlimit failed";
      return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) ADD_FAILURE() << "setrlimit failed";
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &before_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction before_ {};
};

inline void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when `text` stood on some screen the program waited on, or stands now.
inline bool EverShown(const ScriptedConsole& console, const std::string& text) {
  for (const std::string& screen : console.Snapshots()) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return console.ScreenText().find(text) != std::string::npos;
}

// Compares two texts line by line (CR LF lines), naming the first lines that
// differ, then as a whole.
inline void ExpectSameLines(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> a = SplitCrLf(actual), e = SplitCrLf(expected);
  int reported = 0;
  for (std::size_t i = 0; i < std::max(a.size(), e.size()) && reported < 8; ++i) {
    const std::string got = i < a.size() ? a[i] : "<missing>";
    const std::string want = i < e.size() ? e[i] : "<missing>";
    if (got != want) {
      ADD_FAILURE() << "line " << i + 1 << "\n  actual:   [" << got << "]\n  expected: [" << want << "]";
      ++reported;
    }
  }
  EXPECT_EQ(actual.size(), expected.size());
}

}  // namespace kov::test
