#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "files/directory_listing.h"
#include "files_fixture.h"
#include "fixture.h"
#include "platform/dir_search.h"
#include "screens/directory_dialogue.h"

namespace kov {
namespace {

using test::TempFolder;

TEST(DirectorySearch, DosWildcardsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "README", true},  // no extension: "*.*" still selects it
      {"*.*", "a.b.c", true},
      {"*.*", "x.dat", true},
      {"*.DAT", "x.dat", true},
      {"*.DAT", "X.DAT", true},
      {"*.DAT", "x.dat.bak", false},
      {"*.DAT", "xdat", false},
      {"A?C.TXT", "abc.txt", true},
      {"A?C.TXT", "ac.txt", false},  // '?' takes exactly one character here
      {"DATA.*", "data", true},
      {"DATA.*", "data.1", true},
      {"DATA.*", "database", false},
      {"B*", "abc", false},
      {"*", "x.y", true},
      {"P*.D?T", "problem.dat", true},
      {"P*.D?T", "problem.dt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(DirectorySearch, PatternOfATypedPathIsNeverCut) {
  const std::string long64(64, 'd');
  struct Case {
    std::string path, pattern;
  };
  const Case cases[] = {
      {"", "*.*"},
      {"A:", "A:*.*"},
      {"C:\\DATA\\", "C:\\DATA\\*.*"},
      {"C:\\DATA", "C:\\DATA"},  // a folder's name without the separator is itself the pattern
      {"data/", "data/*.*"},
      {"*.DAT", "*.DAT"},
      {long64 + "/", long64 + "/*.*"},  // 65 characters typed, 68 searched
  };
  for (const Case& c : cases) EXPECT_EQ(SearchPattern(c.path), c.pattern) << c.path;
}

TEST(DirectorySearch, OrdinaryFilesOnlyInNameOrder) {
  TempFolder folder;
  for (const char* name : {"b.dat", "A.DAT", "c.txt", ".hidden.dat"}) test::WriteWhole(folder / name, "x");
  std::filesystem::create_directory(folder / "sub.dat");
  std::filesystem::create_symlink(folder / "c.txt", folder / "link.txt");
  EXPECT_EQ(FindFiles(folder.Path() + "/*.*"), (std::vector<std::string>{"A.DAT", "b.dat", "c.txt", "link.txt"}));
  EXPECT_EQ(FindFiles(folder.Path() + "/*.dat"), (std::vector<std::string>{"A.DAT", "b.dat"}));
  // A backslash separates folders like a slash.
  EXPECT_EQ(FindFiles(folder.Path() + "\\C*.*"), (std::vector<std::string>{"c.txt"}));
  EXPECT_TRUE(FindFiles(folder.Path() + "/missing/*.*").empty());
  EXPECT_TRUE(FindFiles(folder.Path() + "/sub.dat").empty());  // a folder is never found
}

// The dialogue in a folder of its own; returns the typed path handed back.
std::string RunListing(test::TestContext& t, const std::string& typed) {
  t.console.Line(typed);
  std::string prefix = "untouched";
  ListDirectory(t.ctx, prefix);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  return prefix;
}

std::string Padded(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

TEST(DirectoryListing, SixFilesFillARowOfFiveAndStartASecond) {
  TempFolder folder;
  const std::vector<std::string> names = {"A1.DAT", "B2.DAT", "C3.DAT", "D4.DAT", "E5.DAT", "F6-LONGER-NAME.DAT"};
  for (const std::string& n : names) test::WriteWhole(folder / n, "x");
  test::TestContext t;
  const std::string typed = folder.Path() + "/";
  EXPECT_EQ(RunListing(t, typed), typed);
  EXPECT_EQ(t.console.Text(1, 1, 6 + static_cast<int>(typed.size())), "Path? " + typed);
  const std::string header = "Directory :  " + typed + "*.* ";
  EXPECT_EQ(t.console.Text(1, 2, static_cast<int>(header.size())), header);
  EXPECT_EQ(t.console.RowText(3), std::string(80, ' '));
  EXPECT_EQ(t.console.RowText(4), std::string(80, ' '));
  const std::string row = Padded("A1.DAT") + ":" + Padded("B2.DAT") + ":" + Padded("C3.DAT") + ":" + Padded("D4.DAT") +
                          ":" + Padded("E5.DAT");
  ASSERT_EQ(row.size(), 64u);
  EXPECT_EQ(t.console.RowText(5), row + std::string(16, ' '));
  // A name longer than 12 characters is written whole: cut, it could not be typed back.
  EXPECT_EQ(t.console.Text(1, 6, 19), "F6-LONGER-NAME.DAT ");
  EXPECT_EQ(t.console.WhereX(), 1);
  EXPECT_EQ(t.console.WhereY(), 7);
}

// Pins two faults: control characters in names moved the cursor and could
// hide other names, and names longer than 12 characters broke the columns
// (rows ran past column 80). Each name takes whole columns of 12 characters
// and a separator: 13 characters take 2 (25 wide), 30 take 3 (38), 40 take 4
// (51); a name without room on its row starts the next; one wider than a row
// (100 or 80 characters) stands whole on rows of its own.
TEST(DirectoryListing, LongNamesTakeWholeColumnsAndControlCharactersShowAsQuestionMarks) {
  TempFolder folder;
  const std::string thirteen = "B-THIRTEEN-CH", thirty = "E-A-NAME-OF-THIRTY-CHARACTERS!";
  const std::string forty = "G-" + std::string(38, 'g'), hundred = "H" + std::string(99, 'h');
  const std::string eighty = "K" + std::string(79, 'k'), hostile = "J\x1b[2J\r\n\b.DAT";
  for (const std::string& n :
       {std::string("A.DAT"), thirteen, std::string("C.DAT"), std::string("D.DAT"), thirty, std::string("F.DAT"), forty,
        hundred, std::string("I.DAT"), hostile, eighty, std::string("L.DAT")}) {
    test::WriteWhole(folder / n, "x");
  }
  test::TestContext t;
  RunListing(t, folder.Path() + "/");
  auto pad = [](const std::string& n, std::size_t width) { return n + std::string(width - n.size(), ' '); };
  EXPECT_EQ(t.console.RowText(5),
            test::Row80(pad("A.DAT", 12) + ":" + pad(thirteen, 25) + ":" + pad("C.DAT", 12) + ":" + pad("D.DAT", 12)));
  EXPECT_EQ(t.console.RowText(6), test::Row80(pad(thirty, 38) + ":" + pad("F.DAT", 12)));
  EXPECT_EQ(t.console.RowText(7), test::Row80(pad(forty, 51)));
  EXPECT_EQ(t.console.RowText(8), hundred.substr(0, 80));
  EXPECT_EQ(t.console.RowText(9), test::Row80(hundred.substr(80)));
  EXPECT_EQ(t.console.RowText(10), test::Row80(pad("I.DAT", 12) + ":" + pad("J?[2J???.DAT", 12)));
  EXPECT_EQ(t.console.RowText(11), eighty);
  EXPECT_EQ(t.console.RowText(12), test::Row80(pad("L.DAT", 12)));
  EXPECT_EQ(t.console.WhereY(), 13);
  EXPECT_EQ(t.console.WhereX(), 1);
}

TEST(DirectoryListing, AWildcardAnswerListsOnlyItsNamesAndIsThePrefix) {
  TempFolder folder;
  for (const char* name : {"one.dat", "TWO.DAT", "three.txt", "four.dat.bak"}) test::WriteWhole(folder / name, "x");
  test::TestContext t;
  const std::string typed = folder.Path() + "/*.DAT";
  EXPECT_EQ(RunListing(t, typed), typed);
  EXPECT_EQ(t.console.Text(1, 2, static_cast<int>(typed.size()) + 14), "Directory :  " + typed + " ");
  EXPECT_EQ(t.console.Text(1, 5, 25), Padded("one.dat") + ":" + Padded("TWO.DAT"));
  EXPECT_EQ(t.console.RowText(6), std::string(80, ' '));
}

TEST(DirectoryListing, AnEmptyAnswerListsTheWorkingFolder) {
  TempFolder folder;
  for (const char* name : {"here.dat", "there.txt"}) test::WriteWhole(folder / name, "x");
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  test::TestContext t;
  const std::string prefix = RunListing(t, "");
  std::filesystem::current_path(before);
  EXPECT_EQ(prefix, "");
  EXPECT_EQ(t.console.Text(1, 2, 18), "Directory :  *.*  ");
  EXPECT_EQ(t.console.Text(1, 5, 25), Padded("here.dat") + ":" + Padded("there.txt"));
}

TEST(DirectoryListing, AMissingFolderListsNothingAndStillHandsThePathBack) {
  TempFolder folder;
  test::TestContext t;
  const std::string typed = folder.Path() + "/nothing-here/";
  EXPECT_EQ(RunListing(t, typed), typed);
  EXPECT_EQ(t.console.Text(1, 2, 13), "Directory :  ");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(t.console.RowText(row), std::string(80, ' ')) << row;
  // Header, two line ends, then the closing line end: the cursor stands on row 5.
  EXPECT_EQ(t.console.WhereY(), 5);
}

TEST(DirectoryListing, TheTypedPathHoldsAtMost65Characters) {
  test::TestContext t;
  const std::string typed(70, 'x');
  EXPECT_EQ(RunListing(t, typed), typed.substr(0, 65));
}

}  // namespace
}  // namespace kov
