// What an abnormal end does first: the terminal given back and the staged
// temporary file removed, before any message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/staged_file.h"
#include "files_fixture.h"
#include "platform/array1.h"
#include "platform/emergency.h"

namespace kov {
namespace {

namespace fs = std::filesystem;

// The hidden files a store or report stages in the folder.
int Staged(const fs::path& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    n += entry.path().filename().string().rfind(".kovalen-", 0) == 0;
  return n;
}

TEST(EmergencyCleanup, RemovesTheFileBeingStagedAndOnlyThat) {
  const test::TempFolder folder;
  {
    StagedFile report;
    ASSERT_EQ(report.Create(folder / "REPORT.TXT"), "");
    ASSERT_EQ(Staged(folder.Path()), 1);
    EmergencyCleanup();  // what a signal's handler does while the report is open
    EXPECT_EQ(Staged(folder.Path()), 0);
  }
  // Once committed, the file is the target's, and nothing is removed.
  StagedFile data;
  ASSERT_EQ(data.Create(folder / "DATA.DAT"), "");
  ASSERT_EQ(data.Commit("1\r\n"), "");
  EmergencyCleanup();
  EXPECT_TRUE(fs::exists(folder / "DATA.DAT"));
  EXPECT_EQ(Staged(folder.Path()), 0);
}

TEST(EmergencyCleanup, GivesTheTerminalBackOnce) {
  // The restore goes to standard output: here a pipe in its place.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  SetTerminalRestore("<back>", nullptr);
  EmergencyCleanup();
  EmergencyCleanup();
  SetTerminalRestore({}, nullptr);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(fds[1]);
  char buffer[64];
  const ssize_t got = read(fds[0], buffer, sizeof buffer);
  close(fds[0]);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0u), "<back>");
}

#if defined(KOVALEN_CHECKED)
// Index 162 of an array of 1..161, as a program with its terminal restore
// and a staged file recorded would meet it.
void IndexBeyondTheEnd(const std::string& staged) {
  dup2(STDERR_FILENO, STDOUT_FILENO);  // both where the death test reads
  SetTerminalRestore("<terminal back>", nullptr);
  RecordTemporaryFile(staged.c_str());
  Array1<int, 161> a;
  volatile int index = 162;
  a[index] = 1;
}

// A checked index out of range: the terminal first, so that the message is
// written on the shell's screen and not on the program's, then the abort.
TEST(EmergencyCleanupDeathTest, CheckedIndexGivesTheTerminalBackBeforeItsMessage) {
  const test::TempFolder folder;
  const std::string staged = folder / ".kovalen-TEST01";
  std::ofstream(staged) << "half a report";
  EXPECT_DEATH(IndexBeyondTheEnd(staged), "<terminal back>index 162 outside 1..161");
  EXPECT_FALSE(fs::exists(staged));
}
#endif

}  // namespace
}  // namespace kov
