#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "files/data_file.h"
#include "files/staged_file.h"
#include "files_fixture.h"
#include "fixture.h"
#include "model/geometry.h"
#include "screens/data_file_dialogue.h"
#include "screens/files_menu.h"
#include "screens/geometry_dialogue.h"

namespace kov {
namespace {

using test::TempFolder;

// Two wires over ground: wire 1 grounded at end 1, wire 2 joined at its end 1
// to the other end of wire 1; two loads, one of negative reactance; two
// sources, one of phase -90. The radius and one load carry more digits than a
// data file keeps.
void TwoWireProblem(ProblemState& s) {
  s.wireCount = 2;
  s.wireX1[1] = 0, s.wireY1[1] = 0, s.wireZ1[1] = 0, s.wireX2[1] = 0, s.wireY2[1] = 0, s.wireZ2[1] = 0.25;
  s.wireSegments[1] = 4;
  s.wireRadius[1] = 0.00123456789;
  s.wireEnd1Connection[1] = -1;
  s.wireEnd2Connection[1] = 1;
  s.wireX1[2] = 0, s.wireY1[2] = 0, s.wireZ1[2] = 0.25, s.wireX2[2] = 0.3, s.wireY2[2] = -0.1, s.wireZ2[2] = 0.25;
  s.wireSegments[2] = 6;
  s.wireRadius[2] = 0.002;
  s.wireEnd1Connection[2] = 1;
  s.wireEnd2Connection[2] = 2;
  s.frequencyMHz = 14.2;
  s.groundPlane = 2;
  s.loadCount = 2;
  s.loadPulse[1] = 2, s.loadImpedance[1] = Complex{50, -25.5};
  s.loadPulse[2] = 5, s.loadImpedance[2] = Complex{0.001, 1234.5678};
  s.sourceKind = 'A';
  s.sourceCount = 2;
  s.sourcePulse[1] = 1, s.sourceMagnitude[1] = 1, s.sourcePhase[1] = 0;
  s.sourcePulse[2] = 3, s.sourceMagnitude[2] = 0.5, s.sourcePhase[2] = -90;
  s.pulseCount = 9;
  s.dialogue.lastListedPoint = 12;
}

std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find("\r\n") + 2); }

TEST(DataFile, DefaultProblemRecordsInTheExactLayout) {
  test::TestContext t;
  ASSERT_EQ(DeriveGeometry(t.s()), 0);
  t.s().dialogue.lastListedPoint = 8;
  // Written out by hand from the record table: fields of 3, 14 and 23 (compact
  // 17) characters, one blank between adjacent numbers, CR LF after each line.
  const std::string expected =
      kBuild.compact ? "  1   7    8\r\n"
                       "  8  1.0000000E-03              1              1\r\n"
                       " 0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00  5.0000000E-01\r\n"
                       " 2.9979245740E+02\r\n"
                       "1\r\n0\r\nA\r\n1\r\n"
                       "4  1.0000000000E+00  0.0000000000E+00\r\n"
                     : "  1   7    8\r\n"
                       "  8  1.00000E-0003              1              1\r\n"
                       " 0.00000E+0000  0.00000E+0000  0.00000E+0000  0.00000E+0000  0.00000E+0000  5.00000E-0001\r\n"
                       " 2.99792457400000E+0002\r\n"
                       "1\r\n0\r\nA\r\n1\r\n"
                       "4  1.00000000000000E+0000  0.00000000000000E+0000\r\n";
  test::ExpectSameLines(DataFileText(t.s()), expected);
}

TEST(DataFile, WrittenThenReadBackGivesTheSameProblemToTheDigitsWritten) {
  for (const char kind : {'A', 'P'}) {
    SCOPED_TRACE(kind);
    test::TestContext a;
    TwoWireProblem(a.s());
    if (kind == 'P') {
      a.s().sourceKind = 'P';
      a.s().waveTheta = 30, a.s().wavePhi = -45, a.s().wavePolarization = 90;
      a.s().waveAmplitude = 2.5, a.s().wavePhase = -90;
    }
    const std::string text = DataFileText(a.s());
    test::TestContext b;
    b.s().pulseCount = 3;
    b.s().dialogue.lastListedPoint = 4;
    ASSERT_EQ(ReadDataText(text, b.s()), "");
    // The pulse count and the listing index are read and not used.
    EXPECT_EQ(b.s().pulseCount, 3);
    EXPECT_EQ(b.s().dialogue.lastListedPoint, 4);
    EXPECT_EQ(WithoutFirstLine(DataFileText(b.s())), WithoutFirstLine(text));

    EXPECT_EQ(b.s().wireCount, 2);
    EXPECT_EQ(b.s().wireEnd1Connection[1], -1);
    EXPECT_EQ(b.s().wireEnd1Connection[2], 1);
    EXPECT_EQ(b.s().wireSegments[2], 6);
    EXPECT_EQ(b.s().wireY2[2], Real(-0.1));
    EXPECT_EQ(b.s().groundPlane, 2);
    EXPECT_EQ(b.s().loadImpedance[1].im, Real(-25.5));
    // 0.00123456789 kept to 6 significant digits (compact build: 8) in a field of 14.
    EXPECT_EQ(b.s().wireRadius[1], Real(kBuild.compact ? 0.0012345679 : 0.00123457));
    // 1234.5678 in a field of 23 (compact: 17) keeps every digit.
    EXPECT_EQ(b.s().loadImpedance[2].im, Real(1234.5678));
    EXPECT_EQ(b.s().frequencyMHz, Real(14.2));
    EXPECT_EQ(b.s().sourceKind, kind);
    if (kind == 'A') {
      EXPECT_EQ(b.s().sourceCount, 2);
      EXPECT_EQ(b.s().sourcePulse[2], 3);
      EXPECT_EQ(b.s().sourcePhase[2], Real(-90));
    } else {
      EXPECT_EQ(b.s().sourceCount, 1);  // not in a plane-wave file: left as it was
      EXPECT_EQ(b.s().wavePhi, Real(-45));
      EXPECT_EQ(b.s().wavePhase, Real(-90));
      EXPECT_EQ(b.s().waveAmplitude, Real(2.5));
    }
  }
}

TEST(DataFile, FreeFormReadingSkipsBlanksAndTrailingTextAndJoinsShortLines) {
  // Two wires, extra blanks and tabs, text after the numbers, a coordinate line
  // cut short that takes the rest from the next line (whose tail is skipped),
  // the pulse count and listing index 9 and -1, and the kind "p".
  const std::string text =
      "2   9  -1   two wires\r\n"
      "  4    1.0E-3  -1    1     wire one\r\n"
      "0 0\t 0\r\n"
      "  0 0 0.25   7 7 7 skipped\r\n"
      "6 .002 1 2\r\n"
      "0 0 .25 .3 -.1 .25\r\n"
      "   14.2   MHz\r\n"
      "2 ground\r\n"
      "1\r\n"
      "  3   50.0     -25.5 ohms\r\n"
      "plane wave\r\n"
      "30 -45 90\r\n"
      "2.5 -90 trailing\r\n";
  test::TestContext t;
  ASSERT_EQ(ReadDataText(text, t.s()), "");
  const ProblemState& s = t.s();
  EXPECT_EQ(s.wireCount, 2);
  EXPECT_EQ(s.wireSegments[1], 4);
  EXPECT_EQ(s.wireRadius[1], Real(0.001));
  EXPECT_EQ(s.wireEnd1Connection[1], -1);
  EXPECT_EQ(s.wireEnd2Connection[1], 1);
  EXPECT_EQ(s.wireZ1[1], Real(0));
  EXPECT_EQ(s.wireZ2[1], Real(0.25));
  EXPECT_EQ(s.wireSegments[2], 6);  // the 7 7 7 after wire 1's coordinates were skipped
  EXPECT_EQ(s.wireRadius[2], Real(0.002));
  EXPECT_EQ(s.wireX2[2], Real(0.3));
  EXPECT_EQ(s.wireY2[2], Real(-0.1));
  EXPECT_EQ(s.frequencyMHz, Real(14.2));
  EXPECT_EQ(s.groundPlane, 2);
  EXPECT_EQ(s.loadCount, 1);
  EXPECT_EQ(s.loadPulse[1], 3);
  EXPECT_EQ(s.loadImpedance[1], (Complex{50, -25.5}));
  EXPECT_EQ(s.sourceKind, 'P');
  EXPECT_EQ(s.waveTheta, Real(30));
  EXPECT_EQ(s.wavePhi, Real(-45));
  EXPECT_EQ(s.wavePolarization, Real(90));
  EXPECT_EQ(s.waveAmplitude, Real(2.5));  // taken from the next line
  EXPECT_EQ(s.wavePhase, Real(-90));
}

TEST(DataFile, LineFeedsAloneEndLinesAsCrLfDoes) {
  test::TestContext a;
  TwoWireProblem(a.s());
  std::string lf = DataFileText(a.s());
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  test::TestContext b;
  ASSERT_EQ(ReadDataText(lf, b.s()), "");
  EXPECT_EQ(WithoutFirstLine(DataFileText(b.s())), WithoutFirstLine(DataFileText(a.s())));
  // Text after the numbers is skipped at the LF, not at a CR that never comes.
  EXPECT_EQ(ReadDataText("1 0 0 tail\n8 0.001 1 1 tail\n0 0 0 0 0 0.5\n300\n1\n0\nA\n1\n4 2 -90\n", b.s()), "");
  EXPECT_EQ(b.s().sourcePhase[1], Real(-90));
  EXPECT_EQ(b.s().sourceMagnitude[1], Real(2));
}

TEST(DataFile, NumbersMissingAtTheEndReadAsZero) {
  test::TestContext t;
  t.s().sourceCount = 3;
  ASSERT_EQ(ReadDataText("1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n2\r\n0\r\n", t.s()), "");
  EXPECT_EQ(t.s().sourceKind, 'A');  // no kind character: voltage sources
  EXPECT_EQ(t.s().sourceCount, 0);
  EXPECT_EQ(t.s().groundPlane, 2);
  // The frequency missing after a cut coordinate line reads as zero, which
  // no problem can use; the line named is the one it should have stood on.
  EXPECT_EQ(ReadDataText("1 7 8\r\n8 0.001 1 1\r\n0 0 0\r\n", t.s()), "LINE 4: FREQUENCY MUST BE ABOVE 0");
}

// Read from a path without a console: the finding comes back as data.
TEST(DataFile, ReadFromAPathGivesItsFindingAsData) {
  test::TempFolder folder;
  test::TestContext t;
  test::WriteWhole(folder / "good.dat", DataFileText(t.s()));
  test::WriteWhole(folder / "bad.dat", "1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n-3\r\n");
  t.s().frequencyMHz = 10;
  const DataFileFinding bad = ReadDataFileAt(folder / "bad.dat", t.s());
  EXPECT_EQ(bad.outcome, DataFileOutcome::kFault);
  EXPECT_EQ(bad.line, 4);
  EXPECT_EQ(bad.message, "FREQUENCY MUST BE ABOVE 0");
  EXPECT_EQ(bad.Text(), "LINE 4: FREQUENCY MUST BE ABOVE 0");
  EXPECT_EQ(ReadDataFileAt(folder / "missing.dat", t.s()).outcome, DataFileOutcome::kCannotOpen);
  EXPECT_EQ(ReadDataFileAt(folder.Path(), t.s()).outcome, DataFileOutcome::kCannotOpen);  // a folder
  EXPECT_EQ(t.s().frequencyMHz, Real(10));                                                // nothing read
  const DataFileFinding good = ReadDataFileAt(folder / "good.dat", t.s());
  EXPECT_TRUE(good.Read()) << good.Text();
  EXPECT_EQ(t.s().frequencyMHz, Real(kLightSpeed));
}

TEST(DataFile, AFaultyFileNamesTheFaultAndItsLineAndChangesNothing) {
  const std::string cap = std::to_string(kCapacity);
  const std::string wireLimit = std::to_string(kBuild.compact ? 50 : 160);
  const std::string tail = "300\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n";
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"1 7 8\r\n8 1.2.3 1 1\r\n0 0 0 0 0 0.5\r\n" + tail, "LINE 2: MALFORMED RADIUS OF WIRE 1"},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0,5\r\n" + tail, "LINE 3: MALFORMED Z2 OF WIRE 1"},
      {"1 7 8\n8 0.001 1 1\n0 0 0 0 0 0.5\n3OO\n1\n0\nA\n1\n4 1 0\n", "LINE 4: MALFORMED FREQUENCY"},
      {"x 7 8\r\n", "LINE 1: MALFORMED NUMBER OF WIRES"},
      {"0 7 8\r\n" + tail, "LINE 1: NUMBER OF WIRES 0 IS OUTSIDE 1.." + wireLimit},
      {"999 7 8\r\n", "LINE 1: NUMBER OF WIRES 999 IS OUTSIDE 1.." + wireLimit},
      {"1 7 8\r\n8 0.001 1.5 1\r\n", "LINE 2: MALFORMED END 1 CONNECTION OF WIRE 1"},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n3\r\n", "LINE 5: ENVIRONMENT 3 IS OUTSIDE 1..2"},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n-300\r\n", "LINE 4: FREQUENCY MUST BE ABOVE 0"},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n1\r\n999\r\n",
       "LINE 6: NUMBER OF LOADS 999 IS OUTSIDE 0.." + cap},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n1\r\n1\r\n0 50 0\r\n",
       "LINE 7: PULSE OF LOAD 1 0 IS OUTSIDE 1.." + cap},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n1\r\n0\r\nA\r\n-1\r\n",
       "LINE 8: NUMBER OF SOURCES -1 IS OUTSIDE 0.." + cap},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n1\r\n0\r\nA\r\n1\r\n4 1 zero\r\n",
       "LINE 9: MALFORMED PHASE OF SOURCE 1"},
      {"1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n300\r\n1\r\n0\r\nP\r\n0 0 0 1e999\r\n",
       "LINE 8: MALFORMED POYNTING AMPLITUDE"},
  };
  for (const Case& c : cases) {
    test::TestContext t;
    TwoWireProblem(t.s());
    const std::string before = DataFileText(t.s());
    EXPECT_EQ(ReadDataText(c.text, t.s()), c.message) << c.text;
    EXPECT_EQ(DataFileText(t.s()), before) << c.message;
  }
}

// The read dialogue: a path, then file names, with the keys that follow.
TEST(DataFileDialogue, ReadsAStoredProblemBackThroughTheFilesMenu) {
  TempFolder folder;
  test::TestContext a;
  TwoWireProblem(a.s());
  a.console.Type("s").Line(folder.Path() + "/").Line("two.dat");
  FilesMenu(a.ctx);
  EXPECT_EQ(a.console.KeysLeft(), 0u);
  EXPECT_TRUE(test::EverShown(a.console, "FILES MENU"));
  // The typed name covers the visible default "NUL" from its N on.
  EXPECT_TRUE(test::EverShown(a.console, "Kovalen Data Output File = two.dat"));
  EXPECT_TRUE(test::EverShown(a.console, "Writing Data Output File!"));
  const std::string stored = test::ReadWhole(folder / "two.dat");
  EXPECT_EQ(stored, DataFileText(a.s()));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"two.dat"});  // no temporary file left

  test::TestContext b;
  b.console.Line(folder.Path() + "/").Line("two.dat");
  ReadDataFile(b.ctx);
  EXPECT_EQ(b.console.KeysLeft(), 0u);
  EXPECT_EQ(b.s().directoryPrefix, folder.Path() + "/");
  EXPECT_TRUE(test::EverShown(b.console, "Kovalen Data Input File = two.dat"));
  EXPECT_EQ(WithoutFirstLine(DataFileText(b.s())), WithoutFirstLine(stored));
}

TEST(DataFileDialogue, AFileThatCannotBeOpenedOrIsFaultyAsksAgainAndAnEmptyNameEnds) {
  TempFolder folder;
  test::WriteWhole(folder / "bad.dat", "1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 zero\r\n");
  test::TestContext t;
  TwoWireProblem(t.s());
  const std::string before = DataFileText(t.s());
  const std::string path = folder.Path() + "/";
  t.console.Line(path).Line("missing.dat").Type("k");  // cannot be opened: a key, then again
  t.console.Line(path).Line("bad.dat").Type("k");      // faulty: its message, a key, then again
  t.console.Line(path).Enter().Type("k");              // no name: a key, and the branch ends
  ReadDataFile(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(test::EverShown(t.console, "I/O Error - Try again after pressing any key"));
  EXPECT_TRUE(test::EverShown(t.console, "LINE 3: MALFORMED Z2 OF WIRE 1 - NOTHING READ"));
  EXPECT_TRUE(test::EverShown(t.console, "Try again after pressing any key"));
  EXPECT_TRUE(test::EverShown(t.console, "NO File specified, press any key to continue"));
  EXPECT_EQ(DataFileText(t.s()), before);
}

// Pins a fault: after a listing long enough to scroll, the wire-count
// prompt stood on row 25, its entry's line end scrolled it to row 24, and a
// refused count was rewritten one row below it with the caret under the
// entry. The prompt is now put on row 24 first, so the refusal, the kept
// value and the caret stay on its own row.
TEST(DataFileDialogue, TheWireCountAfterALongListingKeepsItsOwnRow) {
  TempFolder folder;
  for (int k = 0; k < 110; ++k) test::WriteWhole(folder / ("f" + std::to_string(1000 + k) + ".dat"), "x");
  test::TestContext source;
  test::WriteWhole(folder / "p.dat", DataFileText(source.s()));
  test::TestContext t;
  t.console.Type("F").Line(folder.Path() + "/").Line("p.dat");
  t.console.Line("0").Type("k").Enter();  // a refused count, its key, then Enter keeps 1
  t.console.Enter();                      // the wire's screen accepted
  GeometryEntry(t.ctx, ReadDataFile);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const std::string prompt = kBuild.wireCountShowsLimit ? "NUMBER OF WIRES (<=160) > " : "NUMBER OF WIRES > ";
  // The screen at the refusal: the prompt and the refused entry on row 24,
  // the message two rows above; then the kept value back in the field.
  const std::string refusal = "NUMBER OF WIRES MUST BE 1 TO " + std::to_string(WireLimit(t.s())) + "  PRESS ANY KEY";
  const std::vector<std::string>& shots = t.console.Snapshots();
  std::size_t at = shots.size();
  for (std::size_t k = 0; k < shots.size(); ++k) {
    if (shots[k].find(refusal) != std::string::npos) at = k;
  }
  ASSERT_LT(at + 1, shots.size());
  EXPECT_EQ(test::SnapshotRow(shots[at], 22).substr(0, refusal.size()), refusal);
  EXPECT_EQ(test::SnapshotRow(shots[at], 24).substr(0, prompt.size() + 1), prompt + "0");
  EXPECT_EQ(test::SnapshotRow(shots[at + 1], 24), test::Row80(prompt + "1"));
  EXPECT_EQ(test::SnapshotRow(shots[at + 1], 25), std::string(80, ' '));
}

TEST(DataFileDialogue, AFolderIsNotAFileToRead) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  test::TestContext t;
  t.console.Line(folder.Path() + "/").Line("sub").Type("k").Line("").Enter().Type("k");
  ReadDataFile(t.ctx);
  EXPECT_TRUE(test::EverShown(t.console, "I/O Error - Try again after pressing any key"));
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

TEST(DataFileStore, AnEmptyNameWritesNothing) {
  TempFolder folder;
  test::TestContext t;
  t.console.Type("S").Line(folder.Path() + "/").Enter();
  FilesMenu(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_FALSE(test::EverShown(t.console, "Writing Data Output File!"));
}

TEST(DataFileStore, AnUnwritableFolderGivesAMessageAndWritesNothing) {
  TempFolder folder;
  test::WriteWhole(folder / "plain", "not a folder");
  struct Case {
    std::string prefix, message;
  };
  const Case cases[] = {
      {folder.Path() + "/missing/", "DATA FILE NOT WRITTEN - NO SUCH FOLDER  PRESS ANY KEY"},
      // Even the superuser cannot make a folder of an ordinary file.
      {folder.Path() + "/plain/", "DATA FILE NOT WRITTEN - A PART OF THE PATH IS NOT A FOLDER  PRESS ANY KEY"},
  };
  for (const Case& c : cases) {
    test::TestContext t;
    t.s().directoryPrefix = c.prefix;
    t.console.Line("p.dat").Type("k");
    WriteDataFile(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(test::EverShown(t.console, c.message)) << c.message;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
}

TEST(DataFileStore, AFailedStoreLeavesThePreviousFileIntact) {
  TempFolder folder;
  const std::string target = folder / "keep.dat";
  const std::string previous = "the problem stored before\r\n";
  test::WriteWhole(target, previous);
  test::TestContext t;
  // The system refuses to let the file grow past 16 bytes, as a full disk would.
  std::string error;
  {
    const test::FileSizeLimit limit(16);
    error = StoreFile(target, DataFileText(t.s()));
  }
  EXPECT_EQ(error, "FILE TOO LARGE");
  EXPECT_EQ(test::ReadWhole(target), previous);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.dat"});
}

TEST(DataFileStore, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn) {
  TempFolder folder;
  const mode_t mask = umask(022);
  EXPECT_EQ(StoreFile(folder / "new.dat", "x\r\n"), "");
  test::WriteWhole(folder / "old.dat", "old");
  chmod((folder / "old.dat").c_str(), 0640);
  EXPECT_EQ(StoreFile(folder / "old.dat", "new\r\n"), "");
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat((folder / "new.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(stat((folder / "old.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(test::ReadWhole(folder / "old.dat"), "new\r\n");
}

// Pins a fault: storing over a set-user-ID file gave a set-user-ID data
// file. Only the permission bits of the old file pass to the new one.
TEST(DataFileStore, SpecialModeBitsOfTheOldFileAreNotCopied) {
  TempFolder folder;
  for (const mode_t mode : {04755, 02750, 01644, 06777}) {
    SCOPED_TRACE(mode);
    const std::string target = folder / "special.dat";
    test::WriteWhole(target, "old");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    EXPECT_EQ(StoreFile(target, "new\r\n"), "");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode & 0777);
    EXPECT_EQ(test::ReadWhole(target), "new\r\n");
  }
}

// Runs `body` as a user without privilege: in a child process that takes the
// user and group nobody when this one is root. Returns its exit code, or -1
// with `why` when no such user can be taken.
int AsUnprivilegedUser(const std::function<int()>& body, std::string& why) {
  const pid_t child = fork();
  if (child < 0) {
    why = "fork failed";
    return -1;
  }
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) {
    why = "the child did not end normally";
    return -1;
  }
  if (WEXITSTATUS(status) == 99) {
    why = "no unprivileged user could be taken";
    return -1;
  }
  return WEXITSTATUS(status);
}

// Pins a fault: a user replaced a 0444 file of theirs without a word, since
// the folder's permission allows the rename. A file the user may not write
// is refused with its own message, and stays as it was; a writable one
// beside it is replaced.
TEST(DataFileStore, AFileTheUserMayNotWriteIsNotReplaced) {
  TempFolder folder;
  const std::string home = folder / "home";
  std::filesystem::create_directory(home);
  const std::string locked = home + "/locked.dat", open = home + "/open.dat";
  test::WriteWhole(locked, "kept\r\n");
  test::WriteWhole(open, "old\r\n");
  chmod(locked.c_str(), 0444);
  if (geteuid() == 0) {
    chmod(folder.Path().c_str(), 0755);
    for (const std::string& path : {home, locked, open}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  std::string why;
  const int code = AsUnprivilegedUser(
      [&] {
        if (StoreFile(locked, "new\r\n") != kReadOnlyFileText) return 1;
        if (NotWrittenText("DATA FILE", StoreFile(locked, "new\r\n")) != "FILE IS READ-ONLY - NOT WRITTEN") return 2;
        if (StoreFile(open, "new\r\n") != "") return 3;
        return 0;
      },
      why);
  if (code < 0) GTEST_SKIP() << why;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::ReadWhole(locked), "kept\r\n");
  EXPECT_EQ(test::ReadWhole(open), "new\r\n");
  const std::vector<std::string> names = test::SortedNames(home);
  EXPECT_EQ(names, (std::vector<std::string>{"locked.dat", "open.dat"}));
}

}  // namespace
}  // namespace kov
