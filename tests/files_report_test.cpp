#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "files/report.h"
#include "files_fixture.h"
#include "fixture.h"
#include "platform/format.h"
#include "results/current.h"
#include "results/pattern.h"
#include "screens/files_menu.h"
#include "solver_fixture.h"

namespace kov {
namespace {

using test::TempFolder;

std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string R(double v, int w) { return FormatReal(Real(v), w); }
std::string Pair(double re, double im) { return "(" + R(re, 12) + " + J " + R(im, 12) + ")"; }

// The default problem as the G command leaves it, with currents set by hand:
// pulse 4 carries 0.008 - j0.006 A under the 1 V source, so that by hand
// P = 1 x 0.008 / 2 = 0.004 W, |I|^2 = 1e-4 and Z = V / I = 80 + j60 ohms.
void DefaultWithCurrents(ProblemState& s) {
  test::DefaultProblem(s);
  for (int p = 1; p <= s.pulseCount; ++p) s.current[p] = Complex{Real(0.001 * p), Real(-0.0005 * p)};
  s.current[4] = Complex{0.008, -0.006};
  s.excitation[4] = Complex{1, 0};
  s.matrixFactored = true;
  s.currentsSolved = true;
}

// The report of the default problem, written out from the report's layout;
// the source-data numbers are those derived by hand above.
std::string DefaultReport(const std::string& dataName, bool eject1, bool eject2) {
  std::string t;
  auto line = [&t](const std::string& text) { t += text + "\r\n"; };
  const std::string frame = B(30) + "********************";
  line(frame);
  line(B(30) + "*     KOVA-LEN     *");
  t += frame + "\r\n\n\r\n";
  line("");
  line("DATA NAME:  " + dataName);
  line("");
  line(B(27) + "**** ANTENNA GEOMETRY ****");
  line("");
  line(B(27) + "----  Wire Segments   ----");
  if (kBuild.compact) {
    line("Wire           End 1                         End 2             #   Wire  Connect");
    line("No.    X         Y         Z         X         Y         Z    Seg  Radius   1  2");
    line("");
    const std::string row = " 1 " + R(0, 9) + " " + R(0, 9) + " " + R(0, 9) + " " + R(0, 9) + " " + R(0, 9) + " " +
                            R(0.5, 9) + " " + " 8 " + R(0.001, 8) + "  1  1";
    EXPECT_EQ(row.size(), 80u);
    line(row);
  } else {
    line("Wire End 1: X              Y              Z       #        Wire    Connection");
    line("No.  End 2: X              Y              Z      Seg      Radius      1   2");
    line("");
    line("  1 " + R(0, 14) + " " + R(0, 14) + " " + R(0, 14) + "   8 " + R(0.001, 14) + "   1   1");
    line("    " + R(0, 14) + " " + R(0, 14) + " " + R(0.5, 14));
  }
  if (eject1) t += "\f";
  line("");
  line("");
  const int wide = kBuild.compact ? 17 : 23;
  line(B(29) + "****PROGRAM CONTROL***");
  line("FREQUENCY(MHZ) > " + R(299.7924574, wide));
  line("WAVELENGTH     = " + R(1.0, wide) + " METERS");
  line("ENVIRONMENT (FREE SPACE / GROUND) > Free Space");
  line("");
  line("");
  line(B(29) + "****     LOADS    ****");
  line("NO. OF LOADS > 0");
  line("");
  line("");
  line(B(29) + "****    SOURCE    ****");
  line("NO. OF EXCITATIONS > 1");
  line("");
  line("PULSE #   VOLTAGE MAGNITUDE   PHASE (DEGREES)");
  line("    4       " + R(1, 12) + "       " + R(0, 12));
  if (eject2) t += "\f";
  line("");
  line(B(29) + "****  SOURCE DATA ****");
  line("PULSE    4   VOLTAGE   = " + Pair(1, 0) + " Volts");
  line(B(12) + " CURRENT   = " + Pair(0.008, -0.006) + " Amps");
  line(B(12) + " IMPEDANCE = " + Pair(80, 60) + " Ohms");
  line("");
  line(B(12) + " POWER     = " + R(0.004, 12) + " Watts");
  t += "\f\r\n";
  return t;
}

// Runs the report from the files menu with the keys given after the path.
void RunReport(test::TestContext& t, const std::string& path, const std::string& name, const std::string& keys) {
  t.console.Type("O").Line(path).Line(name).Type(keys);
  FilesMenu(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

TEST(Report, DefaultProblemToThePrinterLineByLine) {
  struct Case {
    std::string keys;  // page ejects, then the two printout answers
    bool eject1, eject2;
  };
  const Case cases[] = {{"nnnn", false, false}, {"Yy\rn", true, true}, {"\rYNx", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    test::TestContext t;
    DefaultWithCurrents(t.s());
    // The antenna name is asked and taken as typed; the paper prompt takes one key.
    RunReport(t, "", "prn", "Dipole test\r" + std::string("k") + c.keys);
    ASSERT_EQ(t.printer.jobs.size(), 1u);
    test::ExpectSameLines(t.printer.jobs[0], DefaultReport("Dipole test", c.eject1, c.eject2));
    EXPECT_TRUE(test::EverShown(t.console, "Kovalen Output File = prn"));
    EXPECT_TRUE(test::EverShown(t.console, "Enter Name for Antenna Data:  Dipole test"));
    EXPECT_TRUE(test::EverShown(t.console, "Align paper, then press any key:"));
    EXPECT_TRUE(test::EverShown(t.console, "Do You Want a Page Eject? (Y/N)"));
    EXPECT_TRUE(test::EverShown(t.console, "PATTERN PRINTOUT  (Y/N) > "));
    EXPECT_EQ(t.s().normalisingPower, Real(0.004) * Real(1) + Real(0));
  }
}

// A program without a screen hands the report the answers beforehand and
// gets the text the F, O command writes: the same hand-derived report.
TEST(Report, AnswersGivenBeforehandGiveTheSameText) {
  struct Case {
    bool eject1, eject2, currents, pattern;
  };
  for (const Case& c :
       {Case{false, false, false, false}, Case{true, true, false, false}, Case{false, true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.eject1) + std::to_string(c.eject2) + std::to_string(c.currents));
    test::TestContext command, program;
    DefaultWithCurrents(command.s());
    DefaultWithCurrents(program.s());
    std::string keys = std::string(c.eject1 ? "y" : "n") + (c.eject2 ? "Y" : "n") + (c.currents ? "y" : "n") +
                       (c.pattern ? "Y" : "n");
    RunReport(command, "", "PRN", "Dipole\rk" + keys);
    ASSERT_EQ(command.printer.jobs.size(), 1u);
    ReportWriter text;
    ASSERT_TRUE(WriteReportText(program.s(), {"Dipole", c.eject1, c.eject2, c.currents, c.pattern}, text));
    test::ExpectSameLines(text.Text(), command.printer.jobs[0]);
    if (!c.currents && !c.pattern) test::ExpectSameLines(text.Text(), DefaultReport("Dipole", c.eject1, c.eject2));
    EXPECT_EQ(program.s().normalisingPower, command.s().normalisingPower);
  }
  // Without currents nothing is solved on demand: the text stops before them.
  test::TestContext unsolved;
  ReportWriter text;
  EXPECT_FALSE(WriteReportText(unsolved.s(), {"x"}, text));
  EXPECT_EQ(text.Text().find("SOURCE DATA"), std::string::npos);
}

TEST(Report, ToADiskFileUnderTheUpperCasedNameAfterThePrefixAsTyped) {
  TempFolder folder;
  test::TestContext t;
  DefaultWithCurrents(t.s());
  const std::string prefix = folder.Path() + "/";
  RunReport(t, prefix, "out.txt", "nnnn");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"OUT.TXT"});
  test::ExpectSameLines(test::ReadWhole(folder / "OUT.TXT"), DefaultReport(prefix + "OUT.TXT", false, false));
  EXPECT_TRUE(t.printer.jobs.empty());
  EXPECT_FALSE(test::EverShown(t.console, "Enter Name for Antenna Data:"));
}

// Pins a fault: the whole answer was upper-cased, so a folder in it
// ("subdir/r2.txt") was not found on a file system that tells case apart.
// Only the file name after the last '/' or '\' is upper-cased, and the
// printer names are told by that name.
TEST(Report, AFolderInTheAnswerKeepsItsCaseAndOnlyTheFileNameIsUpperCased) {
  EXPECT_EQ(ReportFileName("subdir/r2.txt"), "subdir/R2.TXT");
  EXPECT_EQ(ReportFileName("a\\b/Sub\\out.txt"), "a\\b/Sub\\OUT.TXT");
  EXPECT_EQ(ReportFileName("lpt1"), "LPT1");
  EXPECT_EQ(ReportFileName("dir/"), "dir/");
  EXPECT_TRUE(IsPrinterName(FileNamePart(ReportFileName("sub/prn"))));
  EXPECT_FALSE(IsPrinterName(FileNamePart(ReportFileName("lpt/out.txt"))));
  TempFolder folder;
  std::filesystem::create_directory(folder / "subdir");
  test::TestContext t;
  DefaultWithCurrents(t.s());
  const std::string prefix = folder.Path() + "/";
  RunReport(t, prefix, "subdir/r2.txt", "nnnn");
  EXPECT_FALSE(test::EverShown(t.console, "NOT WRITTEN"));
  EXPECT_EQ(test::ReadWhole(folder / "subdir/R2.TXT").substr(0, 10), std::string(10, ' '));
  EXPECT_NE(test::ReadWhole(folder / "subdir/R2.TXT").find("DATA NAME:  " + prefix + "subdir/R2.TXT\r\n"),
            std::string::npos);
}

// The lines of `text` from the one that equals `first`, `count` of them.
std::vector<std::string> Block(const std::string& text, const std::string& first, std::size_t count) {
  const std::vector<std::string> lines = test::SplitCrLf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == first) {
      return std::vector<std::string>(lines.begin() + static_cast<long>(i),
                                      lines.begin() + static_cast<long>(std::min(lines.size(), i + count)));
    }
  }
  ADD_FAILURE() << "no line [" << first << "]";
  return {};
}

TEST(Report, GroundedWireWithALoadAndASourceOnTheGroundPulse) {
  test::TestContext t;
  ProblemState& s = t.s();
  // A quarter-wave wire grounded at end 1: pulse 1 sits on the ground (codes -1, 1).
  test::SetStoredGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0.001, -1, 1}}, 2);
  ASSERT_TRUE(IsGroundPulse(s, 1));
  s.loadCount = 1;
  s.loadPulse[1] = 2;
  s.loadImpedance[1] = Complex{50, -25.5};
  s.sourceCount = 1;
  s.sourcePulse[1] = 1;
  s.sourceMagnitude[1] = 1;
  s.sourcePhase[1] = 0;
  // The excitation holds twice the entered 1 V on a ground pulse; with
  // I = 0.016 - j0.012 A, f = 2 gives by hand V = 1, P = 2 x 0.016 / 2 / 2 =
  // 0.008 W, |I|^2 = 4e-4, Z.re = 2 x 0.008 / 4e-4 = 40, Z.im = 0.024 / 4e-4 / 2 = 30.
  s.excitation[1] = Complex{2, 0};
  s.current[1] = Complex{0.016, -0.012};
  s.matrixFactored = s.currentsSolved = true;
  RunReport(t, "", "LPT1",
            "name\rk"
            "nnnn");
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  const std::string& text = t.printer.jobs[0];
  const std::vector<std::string> lines = test::SplitCrLf(text);
  // End 1 grounded is printed as 0, the free end 2 as the wire's own number:
  // the last two fields of the wire's (first) line.
  const std::string header = kBuild.compact
                                 ? "No.    X         Y         Z         X         Y         Z    Seg  Radius   1  2"
                                 : "No.  End 2: X              Y              Z      Seg      Radius      1   2";
  const std::vector<std::string> table = Block(text, header, 3);
  ASSERT_EQ(table.size(), 3u);
  const std::string& row = table[2];
  if (kBuild.compact) {
    ASSERT_EQ(row.size(), 80u);
    EXPECT_EQ(row.substr(74), "  0  1");
  } else {
    EXPECT_EQ(row.substr(row.size() - 8), "   0   1");
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ENVIRONMENT (FREE SPACE / GROUND) > Ground"), lines.end());
  EXPECT_EQ(Block(text, "NO. OF LOADS > 1", 4),
            (std::vector<std::string>{"NO. OF LOADS > 1", "", "   PULSE NO.   RESISTANCE    REACTANCE",
                                      B(6) + "  2" + B(5) + R(50, 12) + B(2) + R(-25.5, 12)}));
  EXPECT_EQ(Block(text, B(29) + "****  SOURCE DATA ****", 6),
            (std::vector<std::string>{B(29) + "****  SOURCE DATA ****",
                                      "PULSE    1   VOLTAGE   = " + Pair(1, 0) + " Volts",
                                      B(12) + " CURRENT   = " + Pair(0.016, -0.012) + " Amps",
                                      B(12) + " IMPEDANCE = " + Pair(40, 30) + " Ohms", "",
                                      B(12) + " POWER     = " + R(0.008, 12) + " Watts"}));
  // Over ground the normalising power is twice the one-sided power printed.
  EXPECT_NEAR(ToDouble(s.normalisingPower), 0.016, 1e-12);
}

TEST(Report, PlaneWaveOverGroundListsTheLoadsAndNormalisesByTwiceTheAmplitude) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultWithCurrents(s);
  s.groundPlane = 2;
  s.sourceKind = 'p';  // as read from a data file
  s.waveTheta = 30, s.wavePhi = 45, s.wavePolarization = 0, s.waveAmplitude = 1.5, s.wavePhase = -90;
  s.loadCount = 2;
  s.loadPulse[1] = 1, s.loadImpedance[1] = Complex{50, 0};
  s.loadPulse[2] = 3, s.loadImpedance[2] = Complex{0, -100};
  s.current[1] = Complex{0.01, 0.02};
  s.current[3] = Complex{-0.004, 0.003};
  RunReport(t, "", "PRN",
            "x\rk"
            "nnnn");
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  const std::string& text = t.printer.jobs[0];
  EXPECT_EQ(Block(text, B(29) + "****    SOURCE    ****", 6),
            (std::vector<std::string>{B(29) + "****    SOURCE    ****", "", "PLANE WAVE INCIDENCE:",
                                      "   Incidence from:  Theta, Phi:       30.00000     45.00000",
                                      "   Polarization Angle (From Theta Direction):        0.00000",
                                      "   Poynting Amplitude, Electric Field Phase:        1.50000    -90.00000"}));
  // By hand: V1 = I1 x 50 = 0.5 + j1.0, P1 = (0.5 x 0.01 + 1.0 x 0.02) / 2 = 0.0125;
  // V3 = I3 x (-j100) = 0.3 + j0.4, P3 = (0.3 x -0.004 + 0.4 x 0.003) / 2 = 0.
  EXPECT_EQ(Block(text, B(29) + "****  SOURCE DATA ****", 10),
            (std::vector<std::string>{B(29) + "****  SOURCE DATA ****",
                                      "PULSE    1   VOLTAGE   = " + Pair(0.5, 1.0) + " Volts",
                                      B(12) + " CURRENT   = " + Pair(0.01, 0.02) + " Amps",
                                      B(12) + " IMPEDANCE = " + Pair(50, 0) + " Ohms", "",
                                      "PULSE    3   VOLTAGE   = " + Pair(0.3, 0.4) + " Volts",
                                      B(12) + " CURRENT   = " + Pair(-0.004, 0.003) + " Amps",
                                      B(12) + " IMPEDANCE = " + Pair(0, -100) + " Ohms", "",
                                      B(12) + " POWER     = " + R(0.0125, 12) + " Watts"}));
  EXPECT_EQ(s.normalisingPower, Real(3));
}

TEST(Report, AZeroSourceCurrentPrintsATextInsteadOfAnImpedance) {
  test::TestContext t;
  DefaultWithCurrents(t.s());
  t.s().current[4] = Complex{};
  RunReport(t, "", "PRN",
            "x\rk"
            "nnnn");
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  const std::vector<std::string> block = Block(t.printer.jobs[0], B(29) + "****  SOURCE DATA ****", 6);
  ASSERT_EQ(block.size(), 6u);
  EXPECT_EQ(block[3], B(12) + " IMPEDANCE = UNDEFINED - THE SOURCE CURRENT IS ZERO");
  EXPECT_EQ(block[5], B(12) + " POWER     = " + R(0, 12) + " Watts");
}

TEST(Report, UnsolvedCurrentsAreSolvedFirst) {
  test::TestContext t;
  ProblemState& s = t.s();
  test::DefaultProblem(s);
  test::OneVoltAt(s, 4);
  s.matrixFactored = false;
  RunReport(t, "", "PRN",
            "x\rk"
            "nnnn");
  EXPECT_TRUE(s.matrixFactored);
  EXPECT_TRUE(s.currentsSolved);
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  const std::vector<std::string> block = Block(t.printer.jobs[0], B(29) + "****  SOURCE DATA ****", 6);
  ASSERT_EQ(block.size(), 6u);
  // The printed current is the solution now in the state, and the printed
  // impedance its V / I computed apart: a half-wave dipole of a thin wire.
  const std::complex<double> current = test::ToStd(s.current[4]);
  EXPECT_EQ(block[2], B(12) + " CURRENT   = " + Pair(current.real(), current.imag()) + " Amps");
  const std::complex<double> z = 1.0 / current;
  const double re = std::strtod(block[3].substr(27, 12).c_str(), nullptr);
  const double im = std::strtod(block[3].substr(44, 12).c_str(), nullptr);
  EXPECT_NEAR(re, z.real(), 1e-3 * std::abs(z));
  EXPECT_NEAR(im, z.imag(), 1e-3 * std::abs(z));
  EXPECT_GT(re, 60.0);
  EXPECT_LT(re, 110.0);
  EXPECT_EQ(t.console.RowText(24), std::string(80, ' '));
}

TEST(Report, ValidCurrentsLeaveTheMatrixAlone) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultWithCurrents(s);
  s.matrixRow(1, 1) = Complex{123, 456};
  const Complex before = s.current[2];
  RunReport(t, "", "PRN",
            "x\rk"
            "nnnn");
  EXPECT_EQ(s.matrixRow(1, 1), (Complex{123, 456}));
  EXPECT_EQ(s.current[2], before);
  EXPECT_TRUE(s.currentsSolved);
}

TEST(Report, PrintoutsAppendTheCurrentAndPatternTables) {
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultWithCurrents(s);
  RunReport(t, "", "PRN",
            "x\rk"
            "nnyY");
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  ReportWriter tables;
  WriteCurrentTable(s, tables);
  WriteRadiationPattern(s, tables);
  const std::string& text = t.printer.jobs[0];
  const std::string power = B(12) + " POWER     = " + R(0.004, 12) + " Watts\r\n";
  ASSERT_NE(text.find(power), std::string::npos);
  EXPECT_EQ(text.substr(text.find(power) + power.size()), tables.Text() + "\f\r\n");
  EXPECT_EQ(s.dialogue.answerKey, 'Y');
}

// A report of many pattern cuts goes to its file as it is made, piece by
// piece, never held whole: the file is the text composed whole.
TEST(Report, AReportOfManyCutsReachesItsFileWhole) {
  TempFolder folder;
  test::TestContext t;
  ProblemState& s = t.s();
  DefaultWithCurrents(s);
  s.pattern.azimuthStep = 1;
  s.pattern.azimuthCount = 400;  // 14800 rows, some 1 MB
  RunReport(t, folder.Path() + "/", "cuts.txt", "nnnY");
  const std::string file = test::ReadWhole(folder / "CUTS.TXT");
  ASSERT_GT(file.size(), 1000000u);
  test::TestContext composed;
  DefaultWithCurrents(composed.s());
  composed.s().pattern = s.pattern;
  ReportWriter text;
  ReportAnswers answers{folder.Path() + "/CUTS.TXT"};
  answers.patternTable = true;
  ASSERT_TRUE(WriteReportText(composed.s(), answers, text));
  EXPECT_EQ(file, text.Text());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"CUTS.TXT"});
}

TEST(Report, AnEmptyNameWritesNothingAndAnyOtherMenuKeyStillListsTheFolder) {
  TempFolder folder;
  for (const std::string key : {"o", "x"}) {
    test::TestContext t;
    DefaultWithCurrents(t.s());
    t.console.Type(key).Line(folder.Path() + "/");
    if (key == "o") t.console.Enter();
    FilesMenu(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(test::EverShown(t.console, "Path? "));
    EXPECT_TRUE(t.printer.jobs.empty());
    EXPECT_EQ(t.s().directoryPrefix, folder.Path() + "/");
  }
  EXPECT_TRUE(folder.Names().empty());
}

TEST(Report, AnUnwritableFolderGivesAMessageAndAKeyAndNoReport) {
  TempFolder folder;
  test::WriteWhole(folder / "plain", "x");
  for (const std::string& prefix : {folder.Path() + "/missing/", folder.Path() + "/plain/"}) {
    test::TestContext t;
    DefaultWithCurrents(t.s());
    RunReport(t, prefix, "out.txt", "k");
    EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - ")) << prefix;
    EXPECT_FALSE(test::EverShown(t.console, "Do You Want a Page Eject?"));
    EXPECT_TRUE(t.s().currentsSolved);
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
}

TEST(Report, AnUnwritableFileNameIsRefusedBeforeTheReportStarts) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "OUT.TXT");
  test::TestContext t;
  DefaultWithCurrents(t.s());
  RunReport(t, folder.Path() + "/", "out.txt", "k");
  EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT WRITTEN - THAT NAME IS A FOLDER  PRESS ANY KEY"));
}

// The system printer with a fake spooler on PATH, in the test's own folder.
class FakeSpooler {
 public:
  FakeSpooler() {
    std::filesystem::create_directory(folder_ / "bin");
    const char* path = std::getenv("PATH");
    saved_ = path != nullptr ? path : "";
    setenv("PATH", (folder_ / "bin").c_str(), 1);
  }
  ~FakeSpooler() { setenv("PATH", saved_.c_str(), 1); }
  // A spooler called `name` that keeps its standard input and its arguments.
  void Install(const std::string& name, const std::string& body) {
    const std::string script = folder_ / ("bin/" + name);
    test::WriteWhole(script, "#!/bin/sh\n" + body);
    chmod(script.c_str(), 0755);
  }
  void Recording(const std::string& name) {
    Install(name, "/bin/cat > '" + folder_.Path() + "/received'\necho \"$0 $#\" > '" + folder_.Path() +
                      "/called'\necho request id is 1\n");
  }
  std::string Received() const { return test::ReadWhole(folder_ / "received"); }
  std::string Called() const { return test::ReadWhole(folder_ / "called"); }
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string saved_;
};

TEST(ReportPrinter, LowerCaseLpt1AndLptNamedFilesGoToTheSpooler) {
  for (const std::string name : {"lpt1", "LPT.TXT"}) {
    SCOPED_TRACE(name);
    FakeSpooler spooler;
    spooler.Recording("lp");
    spooler.Recording("lpr");  // present too, but lp comes first
    std::unique_ptr<Printer> printer = MakeSystemPrinter();
    test::TestContext t;
    DefaultWithCurrents(t.s());
    Context ctx{*t.state, t.console, t.progress, t.graphics, *printer, t.workspace};
    t.console.Type("O").Line(spooler.Folder().Path() + "/").Line(name).Type("Dipole\rknnnn");
    FilesMenu(ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    test::ExpectSameLines(spooler.Received(), DefaultReport("Dipole", false, false));
    // Started by its own name with no argument at all.
    EXPECT_EQ(spooler.Called(), spooler.Folder().Path() + "/bin/lp 0\n");
    EXPECT_FALSE(test::EverShown(t.console, "NOT PRINTED"));
    EXPECT_FALSE(test::EverShown(t.console, "request id"));  // its output stays off the screen
    EXPECT_FALSE(std::filesystem::exists(spooler.Folder() / "LPT.TXT"));
  }
}

TEST(ReportPrinter, LprServesWhereLpIsMissing) {
  FakeSpooler spooler;
  spooler.Recording("lpr");
  EXPECT_EQ(MakeSystemPrinter()->Print("page\r\n\f\r\n"), "");
  EXPECT_EQ(spooler.Received(), "page\r\n\f\r\n");
  EXPECT_EQ(spooler.Called(), spooler.Folder().Path() + "/bin/lpr 0\n");
}

TEST(ReportPrinter, ASpoolerThatFailsOrIsMissingGivesAMessageAndAKey) {
  struct Case {
    std::string script, message;
  };
  const Case cases[] = {
      {"/bin/cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n",
       "NOT PRINTED - SPOOLER: LP: THE PRINTER OR CLASS DOES NOT EXIST.  PRESS ANY KEY"},
      // Stops at once without reading: the report must not end the program.
      {"exit 2\n", "NOT PRINTED - THE PRINT SPOOLER REFUSED THE REPORT  PRESS ANY KEY"},
      {"", "NOT PRINTED - NO PRINT SPOOLER (LP OR LPR) FOUND  PRESS ANY KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeSpooler spooler;
    if (!c.script.empty()) spooler.Install("lp", c.script);
    std::unique_ptr<Printer> printer = MakeSystemPrinter();
    test::TestContext t;
    DefaultWithCurrents(t.s());
    Context ctx{*t.state, t.console, t.progress, t.graphics, *printer, t.workspace};
    t.console.Type("o").Line("").Line("PRN").Type(
        "Dipole\rknnnn"
        "k");
    FilesMenu(ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(test::EverShown(t.console, c.message));
  }
}

// Pins a fault: a spooler that never finished froze the program at
// "PATTERN PRINTOUT", keys ignored. One that sleeps without reading a report
// larger than a pipe holds, and one that reads it all and never ends, are
// each ended after the patience: their own process, and nothing else.
TEST(ReportPrinter, ASpoolerThatNeverFinishesIsEndedAfterItsPatience) {
  for (const std::string body : {"exec /bin/sleep 60\n", "/bin/cat > /dev/null\nexec /bin/sleep 60\n"}) {
    SCOPED_TRACE(body);
    FakeSpooler spooler;
    spooler.Install("lp", "echo $$ > '" + spooler.Folder().Path() + "/pid'\n" + body);
    const std::string report(256 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MakeSystemPrinter(std::chrono::milliseconds(500))->Print(report), kPrinterSilentText);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.5);
    EXPECT_LT(seconds, 5);
    const pid_t pid = static_cast<pid_t>(std::stol(test::ReadWhole(spooler.Folder() / "pid")));
    EXPECT_EQ(kill(pid, 0), -1) << "the spooler still runs";
    EXPECT_EQ(errno, ESRCH);
  }
}

// Pins a fault: the spooler inherited the descriptor of the temporary file
// that kept its error output, and would inherit any other this program holds
// open. It gets its standard input, output and error, and nothing else.
TEST(ReportPrinter, TheSpoolerInheritsNoDescriptorButItsStandardThree) {
  FakeSpooler spooler;
  const std::string listing = spooler.Folder() / "fds";
  // ls lists its own descriptors, and the one it reads the list through.
  spooler.Install("lp", "/bin/cat > /dev/null\nexec /bin/ls -l /proc/self/fd > '" + listing + "'\n");
  // Held open without close-on-exec, as a library of this program might.
  const int held = open((spooler.Folder() / "held").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(held, 3);
  EXPECT_EQ(MakeSystemPrinter()->Print("page\r\n"), "");
  close(held);
  std::vector<std::string> inherited;
  std::istringstream lines(test::ReadWhole(listing));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    if (target.starts_with("/proc/") && target.ends_with("/fd")) continue;  // ls's own listing
    inherited.push_back(line.substr(line.rfind(' ', arrow - 1) + 1, arrow - line.rfind(' ', arrow - 1) - 1));
  }
  EXPECT_EQ(inherited, (std::vector<std::string>{"0", "1", "2"})) << test::ReadWhole(listing);
}

// A printer that looks at the screen while it prints.
class WatchedPrinter : public Printer {
 public:
  explicit WatchedPrinter(const Console& console) : console_(console) {}
  std::string Print(std::string_view) override {
    rowWhilePrinting = console_.RowText(24);
    return std::string(kPrinterSilentText);
  }
  std::string rowWhilePrinting;

 private:
  const Console& console_;
};

TEST(ReportPrinter, PrintingIsShownWhileTheSpoolerRunsAndASilentOneIsNamed) {
  test::TestContext t;
  DefaultWithCurrents(t.s());
  WatchedPrinter printer(t.console);
  Context ctx{*t.state, t.console, t.progress, t.graphics, printer, t.workspace};
  t.console.Type("o").Line("").Line("PRN").Type(
      "Dipole\rknnnn"
      "k");
  FilesMenu(ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(printer.rowWhilePrinting, test::Row80("Printing..."));
  EXPECT_TRUE(test::EverShown(t.console, "REPORT NOT PRINTED - PRINTER DID NOT ANSWER  PRESS ANY KEY"));
}

}  // namespace
}  // namespace kov
