// Faults met while the program runs: a disk that is full or read-only under a
// store or a report, a geometry without pulses, numbers
// that leave the real type in the solve, the excitation or the pattern. Each
// gives a clear message, loses nothing already stored, and the main menu
// comes back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "files/data_file.h"
#include "files_fixture.h"
#include "fixture.h"
#include "front/main_menu.h"
#include "geometry_fixture.h"
#include "model/geometry.h"
#include "platform/format.h"
#include "results/current.h"
#include "results/pattern.h"
#include "screens/current_screen.h"
#include "screens/pattern_screen.h"

namespace kov {
namespace {

// The G command with every default accepted: the default dipole, filled,
// factored and excited with 1 V at pulse 4.
const std::string kDefaultGeometryKeys = "I\r\r\r\r\r\r\r\r";

// Runs the main loop from `first` with `keys` and a final Q; true when every
// key was used and the loop ended at Q.
bool RunSession(test::TestContext& t, char first, const std::string& keys) {
  t.s().dialogue.menuChoice = first;
  t.console.Type(keys).Type("q");
  try {
    RunMainLoop(t.ctx);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the session asked for more keys";
    return false;
  }
  return t.console.KeysLeft() == 0 && t.s().dialogue.menuChoice == 'Q';
}

// A file system of the test's own, mounted at a folder inside a TempFolder
// and taken away again with it.
class Mount {
 public:
  explicit Mount(const std::string& at) : at_(at) { std::filesystem::create_directory(at_); }
  ~Mount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  // A tmpfs of `bytes`; the reason when the machine does not allow it.
  std::string Tmpfs(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::strerror(errno);
    mounted_ = true;
    return {};
  }
  // `from` shown again at this folder, read-only.
  std::string ReadOnlyBind(const std::string& from) {
    if (mount(from.c_str(), at_.c_str(), nullptr, MS_BIND, nullptr) != 0) return std::strerror(errno);
    mounted_ = true;
    if (mount(nullptr, at_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::strerror(errno);
    }
    return {};
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// Fills the file system of `folder` until a write fails.
void FillUp(const std::string& folder) {
  FILE* f = std::fopen((folder + "/filler").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

const std::string kPreviousData = "the problem stored before\r\n";
const std::string kPreviousReport = "the report written before\r\n";

// The store (F S) and the report (F O) into `folder`, whose keep.dat and
// KEEP.TXT hold what an earlier session wrote; each must fail with `reason`,
// leave both files as they were, and give the menu back.
void ExpectStoreAndReportRefused(const std::string& folder, const std::string& reason) {
  {
    test::TestContext t;
    EXPECT_TRUE(RunSession(t, 'F', "S" + folder + "/\rkeep.dat\rk"));
    EXPECT_TRUE(test::EverShown(t.console, "DATA FILE NOT WRITTEN - " + reason + "  PRESS ANY KEY"));
  }
  {
    test::TestContext t;
    // On a full disk the report solves and its commit fails; on a read-only
    // one it is refused at once and the keys left go to the menu.
    EXPECT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys + "FO" + folder + "/\rkeep.txt\rnnnnk"));
    EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - " + reason + "  PRESS ANY KEY"));
  }
  EXPECT_EQ(test::ReadWhole(folder + "/keep.dat"), kPreviousData);
  EXPECT_EQ(test::ReadWhole(folder + "/KEEP.TXT"), kPreviousReport);
}

TEST(FileFaults, AFullDiskRefusesTheStoreAndTheReportAndKeepsThePreviousFiles) {
  test::TempFolder folder;
  Mount disk(folder / "disk");
  const std::string why = disk.Tmpfs(64 * 1024);
  if (!why.empty()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << why
                 << "); a write that fails is covered by the file-size limit test below";
  }
  const std::string at = folder / "disk";
  test::WriteWhole(at + "/keep.dat", kPreviousData);
  test::WriteWhole(at + "/KEEP.TXT", kPreviousReport);
  FillUp(at);
  ExpectStoreAndReportRefused(at, "DISK FULL");
  // No temporary file is left to take the space a later store needs.
  std::filesystem::remove(at + "/filler");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(at)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KEEP.TXT", "keep.dat"}));
}

// The tests run as root, which no permission bits stop; a read-only mount does.
TEST(FileFaults, AReadOnlyFolderRefusesTheStoreAndTheReportAndKeepsThePreviousFiles) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  test::WriteWhole(folder / "real/keep.dat", kPreviousData);
  test::WriteWhole(folder / "real/KEEP.TXT", kPreviousReport);
  Mount view(folder / "view");
  const std::string why = view.ReadOnlyBind(folder / "real");
  if (!why.empty()) GTEST_SKIP() << "no read-only bind mount here (" << why << ")";
  ExpectStoreAndReportRefused(folder / "view", "READ-ONLY DISK");
}

// A write that fails part way, as on a full disk: the file-size limit stops
// the report's commit after the temporary file exists.
TEST(FileFaults, AReportWriteThatFailsKeepsThePreviousReport) {
  test::TempFolder folder;
  test::WriteWhole(folder / "KEEP.TXT", kPreviousReport);
  test::TestContext t;
  ASSERT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys));
  bool ended = false;
  {
    const test::FileSizeLimit limit(100);
    ended = RunSession(t, 'F', "O" + folder.Path() + "/\rkeep.txt\rnnnnk");
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - FILE TOO LARGE  PRESS ANY KEY"));
  EXPECT_EQ(test::ReadWhole(folder / "KEEP.TXT"), kPreviousReport);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"KEEP.TXT"});
}

// One segment with both ends free carries no pulse: the solve, the pattern
// and the report each say so, and the menu returns every time.
TEST(SolveFaults, AGeometryWithoutPulsesIsSaidAtEverySolveAndTheMenuReturns) {
  test::TempFolder folder;
  test::TestContext t;
  // The one segment is half a wavelength long: a notice at the frequency,
  // which takes no key.
  const std::string keys =
      "I\rN1\r\r\r\r\r\r\r\r\r\rY\r\r\rk"
      "Ck"
      "Pk"
      "FO" +
      folder.Path() + "/\rr.txt\rnnkk";
  ASSERT_TRUE(RunSession(t, 'G', keys));
  EXPECT_TRUE(test::EverShown(t.console, "WIRE 1: SEGMENTS OVER 0.1 WAVELENGTH - RESULTS DOUBTFUL"));
  EXPECT_EQ(t.s().pulseCount, 0);
  EXPECT_TRUE(test::EverShown(t.console, "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE.  PRESS ANY KEY"));
  EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - THE PROBLEM HAS NO CURRENTS  PRESS ANY KEY"));
  EXPECT_FALSE(test::EverShown(t.console, "SOURCE MENU"));  // nothing to excite
  EXPECT_FALSE(t.s().currentsSolved);
  EXPECT_TRUE(folder.Names().empty());
}

// A wire without radius has no finite kernel. Pins a fault: the G chain named
// the wire, but C, P and the report, finding the matrix left behind, called
// it singular. Every command that solves now gives the same message.
TEST(SolveFaults, AWireWithoutRadiusGivesOneMessageAtEveryCommand) {
  const std::string message = "WIRE 1 HAS NO RADIUS - NO CURRENTS.  PRESS ANY KEY";
  test::TempFolder folder;
  test::TestContext t;
  t.s().wireRadius[1] = 0;  // kept by the accepted wire screen
  struct Step {
    char command;
    std::string keys;
  } steps[] = {{'G', kDefaultGeometryKeys + "k"},
               {'C', "k"},
               {'P', "k"},
               {'F', "O" + folder.Path() + "/\rr.txt\rnnkk"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    const std::size_t before = t.console.Snapshots().size();
    ASSERT_TRUE(RunSession(t, step.command, step.keys));
    int shown = 0;
    for (std::size_t k = before; k < t.console.Snapshots().size(); ++k) {
      shown += t.console.Snapshots()[k].find(message) != std::string::npos ? 1 : 0;
      EXPECT_EQ(t.console.Snapshots()[k].find("SINGULAR"), std::string::npos);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(t.s().currentsSolved);
  }
  EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - THE PROBLEM HAS NO CURRENTS  PRESS ANY KEY"));
  EXPECT_TRUE(folder.Names().empty());
}

// Numbers a person can type that leave the real type somewhere in the solve:
// the compact build stops its arithmetic with a run-time error, the
// double build carries infinities and NaN into the currents. Pins a
// fault: the compact build ended the program ("run-time error") and the
// double build showed the NaN currents as results. Now both say there
// are no currents, mark the matrix and the currents invalid, and go on.
TEST(SolveFaults, NumbersBeyondTheRealTypeGiveNoCurrentsAndTheMenuReturns) {
  const bool compact = kBuild.compact;
  // The G command's keys with a key for each notice of a doubtful geometry:
  // at the listing (a wire too thin for the arithmetic) and at the frequency
  // (segments longer than a tenth of the wavelength).
  auto geometry = [](const std::string& listing, const std::string& frequency) {
    return "I\r\r" + listing + "\r" + frequency + "\r\r\r\r\r";
  };
  struct Case {
    const char* name;
    void (*setup)(ProblemState&);
    std::string keys;  // the G command and after it; the compact build's fill fails within G already
    std::string message;
  } cases[] = {
      // The source's current overflows: 1e37 V (compact) or 1e307 V.
      {"HugeSourceVoltage", [](ProblemState& s) { s.sourceMagnitude[1] = Real(kBuild.compact ? 1e37 : 1e307); },
       geometry("", "") + "Ck", "FLOATING POINT OVERFLOW - NO CURRENTS."},
      // The currents are numbers, but not the power and the impedance made
      // from them (V I and |I|^2): 1e21 V (compact) or 1e300 V. Pins a fault:
      // kovalen87 showed IMPEDANCE = (NAN + J NAN) and POWER = INF.
      {"SourceWhosePowerOverflows", [](ProblemState& s) { s.sourceMagnitude[1] = Real(kBuild.compact ? 1e21 : 1e300); },
       geometry("", "") + "Ck", "FLOATING POINT OVERFLOW - NO CURRENTS."},
      // A radius whose square vanishes in the type.
      {"VanishingRadius", [](ProblemState& s) { s.wireRadius[1] = Real(kBuild.compact ? 1e-30 : 1e-300); },
       geometry("k", "") + (compact ? "kCk" : "Ck"),
       compact ? "DIVISION BY ZERO - NO CURRENTS." : "FLOATING POINT OVERFLOW - NO CURRENTS."},
      // A wire 1e9 m long and 1 mm thick: the kernel's distances cancel.
      {"WireFarLongerThanItsRadius", [](ProblemState& s) { s.wireZ2[1] = Real(1e9); },
       geometry("k", "k") + (compact ? "kCk" : "Ck"),
       compact ? "INVALID FLOATING POINT OPERATION - NO CURRENTS." : "FLOATING POINT OVERFLOW - NO CURRENTS."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    c.setup(t.s());
    ASSERT_TRUE(RunSession(t, 'G', c.keys));
    EXPECT_TRUE(test::EverShown(t.console, c.message + "  PRESS ANY KEY"));
    EXPECT_FALSE(t.s().matrixFactored);
    EXPECT_FALSE(t.s().currentsSolved);
    EXPECT_FALSE(test::EverShown(t.console, "SOURCE DATA"));
  }
}

// Pins a fault: the compact build's overflow message stood over the menu
// that the substitution's progress line had scrolled up a row. The message
// now stands alone on row 24 of a clear screen, in both builds.
TEST(SolveFaults, TheNoCurrentsMessageStandsOnAClearScreen) {
  test::TestContext t;
  t.s().sourceMagnitude[1] = Real(kBuild.compact ? 1e37 : 1e307);
  ASSERT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys + "Ck"));
  const std::string message = "FLOATING POINT OVERFLOW - NO CURRENTS.  PRESS ANY KEY";
  bool seen = false;
  for (const std::string& screen : t.console.Snapshots()) {
    if (screen.find(message) == std::string::npos) continue;
    seen = true;
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(test::SnapshotRow(screen, row), row == 24 ? test::Row80(message) : std::string(80, ' ')) << row;
    }
  }
  EXPECT_TRUE(seen);
}

// A plane wave whose field does not exist in the compact type (240 pi times
// 1e36 W/m2 is past its largest value): the excitation is refused and asked
// again, so it is never left half built. The coprocessor build has room for
// it and takes it.
TEST(SolveFaults, AnExcitationBeyondTheRealTypeIsRefusedAndAskedAgain) {
  test::TestContext t;
  ASSERT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys));
  // Plane wave, amplitude edited to 1e36; then (compact) the message, and
  // amplitude 2 at the dialogue's second round.
  std::string keys = "PN\r\r\r1e36\r\rY";
  if (kBuild.compact) keys += "kPN\r\r\r2\r\rY";
  ASSERT_TRUE(RunSession(t, 'X', keys + "Cnn"));
  EXPECT_EQ(test::EverShown(t.console, "FLOATING POINT OVERFLOW - EXCITATION TOO LARGE  PRESS ANY KEY"),
            kBuild.compact);
  EXPECT_EQ(t.s().waveAmplitude, Real(kBuild.compact ? 2 : 1e36));
  EXPECT_TRUE(t.s().currentsSolved);
  for (int p = 1; p <= t.s().pulseCount; ++p) {
    EXPECT_TRUE(std::isfinite(ToDouble(t.s().excitation[p].re)) && std::isfinite(ToDouble(t.s().excitation[p].im)));
  }
}

// A zenith increment so large that the running angle leaves the type:
// the pattern command is abandoned with a message, in both builds. Pins a
// fault: kovalen87 went on with infinite angles, printed at -999 dB.
TEST(SolveFaults, APatternAngleBeyondTheRealTypeAbandonsOnlyThatCommand) {
  for (const double start : {0.0, kBuild.compact ? 1e37 : 1e308}) {
    SCOPED_TRACE(start);
    test::TestContext t;
    t.s().pattern.zenithStart = Real(start);
    t.s().pattern.zenithStep = Real(kBuild.compact ? 1e37 : 1e308);
    ASSERT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys + "P\rk"));
    EXPECT_TRUE(test::EverShown(t.console, "FLOATING POINT OVERFLOW - COMMAND ABANDONED  PRESS ANY KEY"));
    EXPECT_FALSE(test::EverShown(t.console, "INF"));
    EXPECT_FALSE(test::EverShown(t.console, "PATTERN PLOT"));
    EXPECT_EQ(t.console.GraphicsFrame(), nullptr);
  }
}

// The pixels set inside a plot frame (columns 31 to 607, rows top to
// bottom, the frame lines excluded) that lie outside the box of a text of
// `length` characters centred on (320, textRow); with `length` 0, every
// pixel set inside the frame.
int InkOutsideText(const Framebuffer& f, int top, int bottom, int textRow, int length) {
  int stray = 0;
  for (int y = top + 1; y < bottom; ++y) {
    for (int x = 32; x < 607; ++x) {
      const bool inText = x >= 320 - 4 * length && x < 320 + 4 * length && y >= textRow - 4 && y < textRow + 4;
      if (f.Get(x, y) && !inText) ++stray;
    }
  }
  return stray;
}

// The keys of the issue that found the fault: a load of -79.860536 ohms on
// pulse 4 of the default dipole, a little more than its radiation
// resistance, makes the input power slightly negative, so every pattern
// value is negative. Pins a fault: the plot scaled them by a fallback
// maximum of 1 to rows of 1e9 and more, and its line drawer walked them for
// ever. Now the frame stays empty but for the reason, and the menu returns.
TEST(PlotFaults, AnActiveLoadThatOutweighsTheRadiationGivesAnEmptyPatternFrame) {
  test::TestContext t;
  ASSERT_TRUE(RunSession(t, 'G', kDefaultGeometryKeys));
  // L: one load, edited to pulse 4, -79.860536 + j0; then P, Y, Y and a key.
  ASSERT_TRUE(RunSession(t, 'L', "1\rN4\r-79.860536\r0\rYPYYk"));
  EXPECT_LT(ToDouble(t.s().normalisingPower), 0);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
  const Framebuffer& f = t.graphics.Frame();
  const std::string why(kPatternNegativeText);
  EXPECT_GT(InkOutsideText(f, 29, 179, 104, 0), 0);
  EXPECT_EQ(InkOutsideText(f, 29, 179, 104, static_cast<int>(why.size())), 0);
  EXPECT_TRUE(f.Get(31, 179) && f.Get(607, 29));  // the frame's corners
  EXPECT_EQ(PatternPlotFault(t.s()), why);
}

// Values that are not numbers have no place in either plot.
TEST(PlotFaults, ValuesThatAreNotNumbersGiveAnEmptyFrame) {
  if (kBuild.compact) GTEST_SKIP() << "the compact build's real holds no infinity or NaN";
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (const double bad : {inf, nan}) {
    SCOPED_TRACE(bad);
    {
      test::TestContext t;
      ASSERT_EQ(DeriveGeometry(t.s()), 0);
      test::SetUniformCurrent(t.s(), {1, 0});
      t.s().current[3] = {Real(bad), 0};
      t.console.Type("k");
      PlotCurrent(t.ctx);
      const std::string why(kCurrentNotFiniteText);
      EXPECT_GT(InkOutsideText(t.graphics.Frame(), 25, 175, 100, 0), 0);
      EXPECT_EQ(InkOutsideText(t.graphics.Frame(), 25, 175, 100, static_cast<int>(why.size())), 0);
    }
    {
      test::TestContext t;
      for (int n = 1; n <= t.s().pattern.zenithCount; ++n) t.s().resultTable[n] = {1, 1};
      t.s().resultTable[5].second = Real(bad);
      t.console.Type("k");
      PlotPattern(t.ctx);
      const std::string why(kPatternNotFiniteText);
      EXPECT_EQ(PatternPlotFault(t.s()), why);
      EXPECT_EQ(InkOutsideText(t.graphics.Frame(), 29, 179, 104, static_cast<int>(why.size())), 0);
    }
  }
}

// A value that vanishes in a whole cut is still drawn, on the bottom line.
TEST(PlotFaults, ACurveOfZerosIsNoFault) {
  test::TestContext t;
  for (int n = 1; n <= t.s().pattern.zenithCount; ++n) t.s().resultTable[n] = {0, 1};
  EXPECT_EQ(PatternPlotFault(t.s()), "");
}

// Round and Trunc of any value are defined: the nearest end of the 32-bit
// range beyond it, 0 for NaN.
TEST(NumberFaults, RoundAndTruncOfAnyValueAreDefined) {
  constexpr long kMost = 2147483647L, kLeast = -2147483647L - 1;
  const double big = kBuild.compact ? 1e38 : 1e300;
  EXPECT_EQ(Round(Real(2.5)), 3);
  EXPECT_EQ(Round(Real(-2.5)), -3);
  EXPECT_EQ(Round(Real(2147483646.6)), kMost);
  EXPECT_EQ(Round(Real(big)), kMost);
  EXPECT_EQ(Round(Real(-big)), kLeast);
  EXPECT_EQ(Trunc(Real(-big)), kLeast);
  EXPECT_EQ(Trunc(Real(-7.9)), -7);
  if (!kBuild.compact) {
    EXPECT_EQ(Round(Real(std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ(Round(Real(std::numeric_limits<double>::infinity())), kMost);
    EXPECT_EQ(Trunc(Real(-std::numeric_limits<double>::infinity())), kLeast);
  }
}

// Pins a fault: a value without digits (NaN, an infinity) was formatted by
// scanning the C library's text for an exponent letter it does not hold,
// past the end of the text.
TEST(FormatFaults, NonFiniteValuesAreNamedInTheirField) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(FormatExponent(nan, 12, 4, 9), "         NAN");
  EXPECT_EQ(FormatExponent(inf, 12, 4, 9), "         INF");
  EXPECT_EQ(FormatExponent(-inf, 12, 2, 7), "        -INF");
  EXPECT_EQ(FormatExponent(nan, 2, 4, 9), "NAN");
  if (!kBuild.compact) {
    EXPECT_EQ(FormatFixed(Real(inf), 13, 5), "          INF");
    EXPECT_EQ(FormatFixed(Real(nan), 13, 5), "          NAN");
  }
}

}  // namespace
}  // namespace kov
