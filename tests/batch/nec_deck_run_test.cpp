// kovalen-batch with NEC-2 card decks: a run straight from a deck (its FR
// sweep, RP ranges and loads of L and C used), the conversions --to-dat and
// --to-nec through the staged file, and their failures and usage faults.

#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/engine.h"
#include "batch_fixture.h"
#include "model/environment.h"
#include "platform/format.h"
#include "solver/solve.h"

namespace kov::batch::test {
namespace {

const char* const kYagi = "yagi3.nec";

class NecDeckRun : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    std::filesystem::copy_file(std::filesystem::path(KOVALEN_SOURCE_DIR) / "tests/validation" / kYagi, dir_ / kYagi);
  }
  void Write(const std::string& name, const std::string& text) const { WriteWhole(Path(name), text); }
  // The dipole of 11 segments with the cards `program` after GE.
  void WriteDipole(const std::string& name, const std::string& program) const {
    Write(name, "CM dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\n" + program + "EN\n");
  }
};

// The first `n` fields of a CSV row, with their commas.
std::string Fields(const std::string& row, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n && at != std::string::npos; ++k) at = row.find(',', at == 0 ? 0 : at + 1);
  return row.substr(0, at + 1);
}

// Field k (from 0) of a CSV row as a number.
double Number(const std::string& row, int k) { return std::stod(CsvRows(row).front().at(static_cast<std::size_t>(k))); }

// The CSV lines after the header.
std::vector<std::string> Rows(const std::string& csv) {
  std::vector<std::string> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

TEST_F(NecDeckRun, ADeckAndTheDataFileWrittenFromItSolveAlike) {
  const BatchRun convert = Run({"--from-nec", "@yagi3.nec", "--to-dat", "@YAGI.DAT"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(convert.out, "");
  // The import's note names where the source went.
  EXPECT_NE(convert.err.find("yagi3.nec:9: the source on tag 2 segment 6 sits on pulse 15"), std::string::npos)
      << convert.err;
  const BatchRun fromDeck = Run({"@yagi3.nec", "--format", "csv", "--table", "currents"});
  const BatchRun fromFile = Run({"@YAGI.DAT", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(fromDeck.code, 0) << fromDeck.err;
  ASSERT_EQ(fromFile.code, 0) << fromFile.err;
  EXPECT_EQ(Rows(fromDeck.out).size(), 30u);  // three wires of 11 segments, free ends: 10 pulses each
  EXPECT_EQ(fromDeck.out, fromFile.out);
}

TEST_F(NecDeckRun, AJointOfUnequalRadiiIsSeenOnEachSurfaceFromADeckAndOnTheMeanFromItsDataFile) {
  // A 5 mm whip fed where it stands on a cross of four 48 mm arms. From the
  // deck the joint's pulse is observed on each wire's own surface, from the
  // data file written from it as the interactive programs observe it, on
  // the mean radius: the data file's currents are the engine's with the
  // interactive reading, to the bit, and the conversion says they differ.
  Write("whip.nec",
        "CM whip on a fat cross\nCE\nGW 1 4 0 0 0 1.5 0 0 0.048\nGW 2 4 0 0 0 -1.5 0 0 0.048\n"
        "GW 3 4 0 0 0 0 1.5 0 0.048\nGW 4 4 0 0 0 0 -1.5 0 0.048\nGW 5 10 0 0 0 0 0 5 0.005\nGE 0\n"
        "FR 0 1 0 0 13 0\nEX 0 5 1 0 1 0\nEN\n");
  const BatchRun convert = Run({"--from-nec", "@whip.nec", "--to-dat", "@WHIP.DAT"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_NE(convert.err.find("of different radii meet at pulse"), std::string::npos) << convert.err;
  const BatchRun fromDeck = Run({"@whip.nec", "--format", "csv", "--table", "currents"});
  const BatchRun fromFile = Run({"@WHIP.DAT", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(fromDeck.code, 0) << fromDeck.err;
  ASSERT_EQ(fromFile.code, 0) << fromFile.err;

  ProblemState s;
  InitialiseProblem(s, 160);
  ASSERT_EQ(ReadProblem(Path("WHIP.DAT"), s), "");
  ASSERT_FALSE(s.surfaceRadiiAtJoints);
  DeriveElectricalConstants(s);
  SolverWorkspace workspace;
  SilentProgress progress;
  ASSERT_TRUE(SolveProblem(s, progress, workspace, SolveOptions{ExcitationSource::kFromSources}).Solved());
  const std::vector<std::string> file = Rows(fromFile.out), deck = Rows(fromDeck.out);
  ASSERT_EQ(file.size(), static_cast<std::size_t>(s.pulseCount));
  ASSERT_EQ(deck.size(), file.size());
  double largestChange = 0;
  for (int p = 1; p <= s.pulseCount; ++p) {
    const std::string& row = file[static_cast<std::size_t>(p - 1)];
    EXPECT_EQ(Number(row, 2), ToDouble(s.current[p].re)) << row;
    EXPECT_EQ(Number(row, 3), ToDouble(s.current[p].im)) << row;
    const std::complex<double> a(Number(row, 2), Number(row, 3));
    const std::complex<double> b(Number(deck[static_cast<std::size_t>(p - 1)], 2),
                                 Number(deck[static_cast<std::size_t>(p - 1)], 3));
    largestChange = std::max(largestChange, std::abs(a - b) / std::abs(a));
  }
  // The mean radius put the feed's resistance at about half the surface
  // reading's (7.3 against 13.5 ohms): the currents move by tens of per cent.
  EXPECT_GT(largestChange, 0.1);
}

TEST_F(NecDeckRun, ADipoleOfShortSegmentsKeepsItsReactanceFromADeck) {
  // 15.4 m of 0.5 mm radius at 7.1 MHz, fed at its centre; at 400 segments
  // a segment is a thousandth of a wavelength (k x segment = 0.0057). nec2c
  // (a black box) gives -452.18j, -444.47j and -443.83j at 21, 201 and 401
  // segments, settling. With sub-intervals a fifth of their distance wide
  // the reactance left that course as the segments shortened (-447j at 20,
  // -423j at 400 segments: the charges' potentials, some 3e4 times the
  // currents' here, carried the rule's error of a thousandth); a deck gets
  // the finer rule, and the engine without it still drifts.
  auto write = [&](int segments) {
    const std::string name = "short" + std::to_string(segments) + ".nec";
    Write(name, "CM dipole\nCE\nGW 1 " + std::to_string(segments) +
                    " 0 -7.7 0 0 7.7 0 0.0005\nGE 0\nFR 0 1 0 0 7.1 0\nEX 0 1 " + std::to_string(segments / 2) +
                    " 0 1 0\nEN\n");
    return name;
  };
  auto reactance = [&](const std::string& name) {
    const BatchRun r = Run({"@" + name, "--format", "csv", "--table", "sweep"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> rows = Rows(r.out);
    return rows.size() == 1 ? Number(rows[0], 8) : std::nan("");
  };
  const std::string coarse = write(20), fine = write(400);
  const double x20 = reactance(coarse), x400 = reactance(fine);
  const double nec2 = -443.83;
  EXPECT_LT(std::abs(x400 - nec2), 0.01 * std::abs(nec2)) << x400;
  EXPECT_LT(std::abs(x400 - x20), 0.01 * std::abs(x20)) << x20 << " " << x400;

  // The same deck through the engine: with the finer rule the batch
  // program's reactance, without it (the interactive programs' rule) the
  // drift.
  double withRule = 0, without = 0;
  for (const bool finer : {true, false}) {
    ProblemState s;
    InitialiseProblem(s, 400);
    NecDeck deck;
    ASSERT_EQ(ReadDeckProblem(Path(fine), NecImportOptions{}, s, deck), "");
    ASSERT_FALSE(s.finerRuleAtShortSegments);
    s.finerRuleAtShortSegments = finer;
    s.surfaceRadiiAtJoints = true;
    DeriveElectricalConstants(s);
    SolverWorkspace workspace;
    SilentProgress progress;
    ASSERT_TRUE(SolveProblem(s, progress, workspace, SolveOptions{ExcitationSource::kFromSources}).Solved());
    const std::complex<double> z = 1.0 / std::complex<double>(ToDouble(s.current[200].re), ToDouble(s.current[200].im));
    (finer ? withRule : without) = z.imag();
  }
  EXPECT_NEAR(withRule, x400, 1e-9 * std::abs(x400));
  EXPECT_GT(std::abs(without - nec2), 0.03 * std::abs(nec2)) << without;

  // A data file written from the deck is solved with the interactive
  // programs' rule, and the conversion says so; the 20 segments (k x segment
  // 0.11) are not short for the rule.
  const BatchRun convert = Run({"--from-nec", "@" + fine, "--to-dat", "@SHORT.DAT"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_NE(convert.err.find("wire 1's segments are shorter than 0.03 / k"), std::string::npos) << convert.err;
  EXPECT_NEAR(reactance("SHORT.DAT"), without, 1e-9 * std::abs(without));
  const BatchRun long20 = Run({"--from-nec", "@" + coarse, "--to-dat", "@LONG.DAT"});
  ASSERT_EQ(long20.code, 0) << long20.err;
  EXPECT_EQ(long20.err.find("shorter than 0.03 / k"), std::string::npos) << long20.err;
}

TEST_F(NecDeckRun, ADataFileWrittenAsADeckSolvesAlike) {
  const BatchRun convert = Run({"@DIPOLE.DAT", "--to-nec", "@dipole.nec"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_EQ(convert.out, "");
  const std::string deck = ReadWhole(dir_ / "dipole.nec");
  EXPECT_EQ(deck.rfind("CM " + Path("DIPOLE.DAT") + "\n", 0), 0u) << deck;
  EXPECT_NE(deck.find("\nGW 1 8 0 0 0 0 0 0.5 0.001\n"), std::string::npos) << deck;
  const BatchRun fromDeck = Run({"@dipole.nec", "--format", "csv"});
  const BatchRun fromFile = Run({"@DIPOLE.DAT", "--format", "csv"});
  ASSERT_EQ(fromDeck.code, 0) << fromDeck.err;
  EXPECT_EQ(fromDeck.out, fromFile.out);
}

TEST_F(NecDeckRun, TheDeckSweepIsTheRunsSweepPointForPoint) {
  // FR 0 3 0 0 290 10: 290, 300 and 310 MHz, each point the same digits as
  // a deck of that frequency alone. The series inductance of 50 / (2 pi 300
  // MHz) H is taken at every point's frequency, so the deck of 300 MHz alone
  // has it as R + jX = 10 + 50j.
  const double l = 50 / (2 * 3.14159265358979323846 * 300e6);
  char inductance[40];
  std::snprintf(inductance, sizeof inductance, "%.17g", l);
  WriteDipole("sweep.nec", "FR 0 3 0 0 290 10\nLD 0 1 6 6 10 " + std::string(inductance) + "\nEX 0 1 6 0 1 0\n");
  WriteDipole("one.nec", "FR 0 1 0 0 300 0\nLD 4 1 6 6 10 50\nEX 0 1 6 0 1 0\n");
  const BatchRun sweep = Run({"@sweep.nec", "--format", "csv"});
  ASSERT_EQ(sweep.code, 0) << sweep.err;
  const std::vector<std::string> rows = Rows(sweep.out);
  ASSERT_EQ(rows.size(), 3u) << sweep.out;
  EXPECT_EQ(rows[0].substr(0, 4), "290,");
  EXPECT_EQ(rows[2].substr(0, 4), "310,");
  EXPECT_NE(sweep.err.find("the load's reactance changes over the FR sweep"), std::string::npos) << sweep.err;
  const BatchRun one = Run({"@one.nec", "--format", "csv", "--table", "sweep"});
  ASSERT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(Rows(one.out).size(), 1u);
  // The same point but for the reactance's last digits (2 pi f L is not 50
  // exactly in doubles): the frequency and the source's pulse agree, and
  // the impedances to 9 digits.
  const std::string alone = Rows(one.out)[0];
  EXPECT_EQ(Fields(rows[1], 3), Fields(alone, 3));
  EXPECT_EQ(Fields(rows[1], 3), "300,1,5,");
  for (int column : {7, 8}) {  // r_ohm, x_ohm
    EXPECT_NEAR(Number(rows[1], column), Number(alone, column), 1e-9 * std::abs(Number(alone, column))) << column;
  }
  // At 290 MHz the inductance is 50 x 290 / 300 ohms, not the 50 of 300.
  WriteDipole("low.nec", "FR 0 1 0 0 290 0\nLD 4 1 6 6 10 48.333333333333333\nEX 0 1 6 0 1 0\n");
  const BatchRun low = Run({"@low.nec", "--format", "csv", "--table", "sweep"});
  ASSERT_EQ(low.code, 0) << low.err;
  for (int column : {7, 8}) {
    EXPECT_NEAR(Number(rows[0], column), Number(Rows(low.out)[0], column), 1e-9 * std::abs(Number(rows[0], column)));
  }
  // --sweep overrides the deck's.
  const BatchRun given = Run({"@sweep.nec", "--format", "csv", "--sweep", "295:305:2"});
  ASSERT_EQ(given.code, 0) << given.err;
  EXPECT_EQ(Rows(given.out).size(), 2u);
}

TEST_F(NecDeckRun, TheDeckPatternRangesAreThePatterns) {
  // RP 0 3 2 1000 0 0 45 90: zenith 0, 45, 90 in the cuts at azimuth 0 and 90.
  WriteDipole("pattern.nec",
              "FR 0 1 0 0 299.7924574 0\nEX 0 1 6 0 1 0\nRP 0 3 2 1000 0 0 45 90\nRP 0 37 1 1000 0 0 10 0\n");
  const BatchRun r = Run({"@pattern.nec", "--format", "csv", "--table", "pattern"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;
  EXPECT_EQ(Fields(rows[2], 3), "299.7924574,90,0,");
  EXPECT_EQ(Fields(rows[3], 3), "299.7924574,0,90,");
  EXPECT_NE(r.err.find("the pattern is that of the first of its 2 RP cards"), std::string::npos) << r.err;
  // --pattern overrides the deck's.
  const BatchRun given = Run({"@pattern.nec", "--format", "csv", "--table", "pattern", "--pattern", "0:90:2"});
  ASSERT_EQ(given.code, 0) << given.err;
  EXPECT_EQ(Rows(given.out).size(), 4u);
}

TEST_F(NecDeckRun, SegmentsEvenPutsTheFeedOnAPulse) {
  const BatchRun plain = Run({"@yagi3.nec", "--format", "csv"});
  const BatchRun even = Run({"@yagi3.nec", "--segments-even", "--format", "csv"});
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(even.code, 0) << even.err;
  // The driven element of 22 segments carries pulses 11 to 31, its centre 21.
  EXPECT_EQ(Fields(Rows(plain.out)[0], 3), "299.7924574,1,15,");
  EXPECT_EQ(Fields(Rows(even.out)[0], 3), "299.7924574,1,21,");
  EXPECT_NE(even.err.find("tag 2 is cut into 22 segments"), std::string::npos) << even.err;
}

TEST_F(NecDeckRun, AFaultyDeckOrTargetWritesNothingAndLeavesTheOldFile) {
  WriteDipole("bad.nec", "FR 0 1 0 0 299.7924574 0\nZZ 1 2 0 0\nEX 0 1 6 0 1 0\n");
  Write("OLD.DAT", "the file that was there\n");
  const BatchRun bad = Run({"@bad.nec", "--to-dat", "@OLD.DAT"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, Path("bad.nec") + ":6: card ZZ is not supported\n");
  EXPECT_EQ(ReadWhole(dir_ / "OLD.DAT"), "the file that was there\n");
  const BatchRun run = Run({"@bad.nec"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");

  const BatchRun missing = Run({"@none.nec", "--to-dat", "@NEW.DAT"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, Path("none.nec") + ": NO SUCH FILE OR DIRECTORY\n");
  const BatchRun folder = Run({"@DIPOLE.DAT", "--to-nec", "@no/such/folder/x.nec"});
  EXPECT_EQ(folder.code, 1);
  EXPECT_EQ(folder.err.rfind("kovalen-batch: " + Path("no/such/folder/x.nec") + ": ", 0), 0u) << folder.err;
  const std::vector<std::string> names = SortedNames(dir_);
  EXPECT_EQ(names,
            (std::vector<std::string>{"DIPOLE.DAT", "GROUND.DAT", "OLD.DAT", "PLANE.DAT", "bad.nec", "yagi3.nec"}));
}

// A parallel L and C of 1 uH and 1 pF resonate at 1 / (2 pi sqrt(LC)),
// 159.15494309189535 MHz: the ideal circuit is open there (its impedance
// 0/0), which a data file or a deck cannot hold, nor can the 2e39 ohms of a
// 1e30 H coil at that frequency (beyond the 1e30 that a card's field may
// give). Refused on import, by name, for runs and conversions alike; at a
// later point of the sweep the point fails with the cause.
TEST_F(NecDeckRun, ALoadNoNumberCanHoldIsRefusedByItsCause) {
  char resonance[40];
  std::snprintf(resonance, sizeof resonance, "%.17g", 1 / (2 * 3.14159265358979323846 * std::sqrt(1e-18)) / 1e6);
  const std::string f(resonance);
  ASSERT_EQ(f, "159.15494309189535");
  WriteDipole("open.nec", "LD 1 1 3 3 0 1e-6 1e-12\nFR 0 1 0 0 " + f + " 0\nEX 0 1 6 0 1 0\n");
  WriteDipole("huge.nec", "LD 0 1 3 3 0 1e30 0\nFR 0 1 0 0 " + f + " 0\nEX 0 1 6 0 1 0\n");
  const struct {
    std::string deck, message;
  } refused[] = {
      {"open.nec", ":5: the load's parallel L and C resonate at " + f +
                       " MHz: the ideal circuit is open there, which no load can be (give it a resistance)\n"},
      {"huge.nec", ":5: the load's impedance at " + f + " MHz is beyond the numbers KOVALEN can hold\n"},
  };
  for (const auto& c : refused) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"@" + c.deck, "--to-dat", "@OUT.DAT"},
                                                 std::vector<std::string>{"@" + c.deck, "--to-nec", "@out.nec"},
                                                 std::vector<std::string>{"@" + c.deck, "--format", "csv"}}) {
      const BatchRun r = Run(args);
      EXPECT_EQ(r.code, 1) << c.deck;
      EXPECT_EQ(r.err, Path(c.deck) + c.message) << args[1];
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("OUT.DAT")));
  EXPECT_FALSE(std::filesystem::exists(Path("out.nec")));

  // 10 MHz below, then at the resonance: the first point is solved.
  WriteDipole("later.nec", "LD 1 1 3 3 0 1e-6 1e-12\nFR 0 2 0 0 149.15494309189535 10\nEX 0 1 6 0 1 0\n");
  const BatchRun sweep = Run({"@later.nec", "--format", "csv"});
  EXPECT_EQ(sweep.code, 1);
  const std::vector<CsvFields> rows = CsvRows(sweep.out);
  ASSERT_EQ(rows.size(), 3u) << sweep.out;
  const std::string open = "LOAD 1: OPEN CIRCUIT - ITS PARALLEL L AND C RESONATE AT THIS FREQUENCY";
  EXPECT_EQ(rows[1][13], "");
  EXPECT_EQ(rows[2][0], f);
  EXPECT_EQ(rows[2][13], open);
  EXPECT_NE(sweep.err.find(Path("later.nec") + ": " + f + " MHz: " + open + "\n"), std::string::npos) << sweep.err;
}

// Two EX cards on one segment: the note says the later is taken, and the
// run is then that of a deck with the later card alone, the same to the
// byte in every table (one source; its power, and so the gain, not doubled).
TEST_F(NecDeckRun, TheLaterOfTwoSourcesOnOneSegmentIsTheOnlyOne) {
  WriteDipole("twice.nec", "FR 0 1 0 0 299.7924574 0\nEX 0 1 6 0 1 0\nEX 0 1 6 0 2 0.5\n");
  WriteDipole("later.nec", "FR 0 1 0 0 299.7924574 0\nEX 0 1 6 0 2 0.5\n");
  const BatchRun twice = Run({"@twice.nec", "--format", "json"});
  const BatchRun later = Run({"@later.nec", "--format", "json"});
  ASSERT_EQ(twice.code, 0) << twice.err;
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_NE(twice.err.find(Path("twice.nec") + ":7: a second source on pulse 5: KOVALEN takes the later one\n"),
            std::string::npos)
      << twice.err;
  auto withoutName = [](std::string json, const std::string& name) {
    return json.replace(json.find(name), name.size(), "DECK");
  };
  EXPECT_EQ(withoutName(twice.out, Path("twice.nec")), withoutName(later.out, Path("later.nec")));
  EXPECT_EQ(CsvRows(Run({"@twice.nec", "--format", "csv"}).out).size(), 2u);
}

// A deck saved with a UTF-8 byte-order mark, or with the CR line ends of old
// Macs, reads as the same deck with plain LF line ends.
TEST_F(NecDeckRun, ADeckWithAByteOrderMarkOrCrLineEndsReadsAsAPlainOne) {
  const std::string cards =
      "CM dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.79 0\nEX 0 1 6 0 1 0\nEN\n";
  std::string cr = cards;
  for (char& c : cr) {
    if (c == '\n') c = '\r';
  }
  Write("plain.nec", cards);
  Write("bom.nec", "\xEF\xBB\xBF" + cards);
  Write("cr.nec", cr);
  Write("bomcr.nec", "\xEF\xBB\xBF" + cr);
  const BatchRun plain = Run({"@plain.nec", "--format", "csv"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  for (const char* name : {"bom.nec", "cr.nec", "bomcr.nec"}) {
    const BatchRun r = Run({"@" + std::string(name), "--format", "csv"});
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, plain.out) << name;
    // The notes name the same lines.
    std::string err = r.err;
    for (std::size_t at; (at = err.find(name)) != std::string::npos;)
      err.replace(at, std::string(name).size(), "plain.nec");
    EXPECT_EQ(err, plain.err) << name;
  }
}

TEST_F(NecDeckRun, ConversionsKeepWhatTheirTargetCanHold) {
  // Two FR cards, two RP cards, a load of L over a range, wire conductivity
  // and ZO.
  WriteDipole("rich.nec",
              "FR 0 46 0 0 290 0.5\nFR 1 2 0 0 400 1.5\nLD 0 1 3 4 1 1e-8\nLD 5 1 0 0 5.8e7\nEX 0 1 6 0 1 0\n"
              "RP 0 19 1 1000 0 0 10 0\nRP 0 1 37 1000 90 0 0 10\nZO 75\n");
  const BatchRun nec = Run({"@rich.nec", "--to-nec", "@back.nec"});
  ASSERT_EQ(nec.code, 0) << nec.err;
  const std::string deck = ReadWhole(dir_ / "back.nec");
  for (const char* card :
       {"\nFR 0 46 0 0 290 0.5\n", "\nFR 1 2 0 0 400 1.5\n", "\nLD 0 1 3 4 1 1e-08 0\n", "\nLD 5 1 0 0 5.8e+07 0 0\n",
        "\nRP 0 19 1 1000 0 0 10 0\n", "\nRP 0 1 37 1000 90 0 0 10\n"}) {
    EXPECT_NE(deck.find(card), std::string::npos) << card << deck;
  }
  EXPECT_NE(deck.find("ZO card"), std::string::npos) << deck;
  // Read back, the deck sweeps the same 48 frequencies with the same loads.
  const BatchRun first = Run({"@rich.nec", "--format", "csv"});
  const BatchRun again = Run({"@back.nec", "--format", "csv", "--z0", "75"});
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(Rows(first.out).size(), 48u);
  EXPECT_EQ(first.out, again.out);

  // The data file holds one frequency and the loads' values there: each
  // loss is said.
  const BatchRun dat = Run({"@rich.nec", "--to-dat", "@RICH.DAT"});
  ASSERT_EQ(dat.code, 0) << dat.err;
  for (const char* lost :
       {"the other 47 of the FR sweep are not kept", "the RP card's angles are not kept",
        "the inductances, capacitances and wire conductivities are not kept", "ZO's 75 ohms is not kept"}) {
    EXPECT_NE(dat.err.find(lost), std::string::npos) << lost << "\n" << dat.err;
  }
}

TEST_F(NecDeckRun, TheDecksReferenceImpedanceIsTheDefaultOfZ0) {
  WriteDipole("zo.nec", "FR 0 1 0 0 299.7924574 0\nEX 0 1 6 0 1 0\nZO 450\n");
  const BatchRun deck = Run({"@zo.nec", "--format", "json"});
  ASSERT_EQ(deck.code, 0) << deck.err;
  EXPECT_NE(deck.out.find("\"z0_ohm\": 450"), std::string::npos) << deck.out;
  const BatchRun given = Run({"@zo.nec", "--format", "json", "--z0", "50"});
  ASSERT_EQ(given.code, 0) << given.err;
  EXPECT_NE(given.out.find("\"z0_ohm\": 50"), std::string::npos) << given.out;
  // The SWR against 450 ohms of the dipole's R + jX, by hand from the sweep row.
  const BatchRun sweep = Run({"@zo.nec", "--sweep", "299.7924574:299.7924574:1", "--format", "csv"});
  ASSERT_EQ(sweep.code, 0) << sweep.err;
  const double r = Number(Rows(sweep.out)[0], 7), x = Number(Rows(sweep.out)[0], 8);
  const double rho = std::hypot(r - 450, x) / std::hypot(r + 450, x);
  EXPECT_NEAR(Number(Rows(sweep.out)[0], 11), (1 + rho) / (1 - rho), 1e-9 * (1 + rho) / (1 - rho));
}

TEST_F(NecDeckRun, ConversionsRefuseTheOptionsOfARun) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"@DIPOLE.DAT", "--to-dat", "@X.DAT"},
       "--to-dat writes a data file from a NEC-2 deck (DECK.nec or --from-nec DECK)"},
      {{"@yagi3.nec", "--to-dat", "@X.DAT", "--sweep", "290:310:3"},
       "--to-dat converts and solves nothing: leave out the options of a run"},
      {{"@yagi3.nec", "--to-nec", "@x.nec", "--format", "csv"},
       "--to-nec converts and solves nothing: leave out the options of a run"},
      {{"@yagi3.nec", "@DIPOLE.DAT", "--to-nec", "@x.nec"}, "--to-nec converts one file at a time"},
      {{"@yagi3.nec", "--to-dat", "@X.DAT", "--to-nec", "@x.nec"}, "--to-dat and --to-nec: one conversion at a time"},
      {{"@DIPOLE.DAT", "--segments-even"}, "--segments-even is for NEC-2 decks (DECK.nec or --from-nec DECK)"},
      {{"--from-nec="}, "--from-nec: the file name is empty"},
  };
  for (const Case& c : cases) {
    const BatchRun r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_EQ(r.err, "kovalen-batch: " + c.message + "\nTry 'kovalen-batch --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(NecDeckRun, ALoopWhoseTwoFeetMeetOnTheSommerfeldGroundAgreesWithNec2) {
  // A diamond loop standing on the ground (12, 0.01 S/m) at 1.8 MHz, both
  // feet at the origin, fed at one foot with 470 ohms at the other. The
  // half built by a reflection (GX) solves as the explicit loop. Expected:
  // nec2c 1.3 on the explicit deck, 490.79 + j81.25 ohms, within the band of
  // the examples (R 15 %, X 10 ohms + 15 % of |Z|). nec2c gives 960.79 +
  // j81.25 for the GX deck: it solves one cell of the symmetric structure
  // and so puts the load on the mirrored foot too, in series with the source
  // (the explicit deck with both feet loaded gives the same numbers).
  const std::string cards = "GE 1\nEX 0 4 1 0 1 0\nLD 4 2 1 1 470 0\nGN 2 0 0 0 12 0.01\nFR 0 1 0 0 1.8 0\nEN\n";
  Write("explicit.nec",
        "CM loop\nCE\nGW 1 8 0 0 8.5 5 0 1.5 1.5e-3\nGW 2 5 0 0 0 5 0 1.5 1.5e-3\n"
        "GW 3 8 0 0 8.5 -5 0 1.5 1.5e-3\nGW 4 5 0 0 0 -5 0 1.5 1.5e-3\n" +
            cards);
  Write("reflected.nec", "CM loop\nCE\nGW 1 8 0 0 8.5 5 0 1.5 1.5e-3\nGW 2 5 0 0 0 5 0 1.5 1.5e-3\nGX 2 100\n" + cards);
  const BatchRun a = Run({"@explicit.nec", "--format", "csv"});
  const BatchRun b = Run({"@reflected.nec", "--format", "csv"});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  ASSERT_EQ(Rows(a.out).size(), 1u) << a.out;
  EXPECT_EQ(Rows(a.out), Rows(b.out));
  const std::complex<double> z(Number(Rows(a.out).front(), 7), Number(Rows(a.out).front(), 8));
  const std::complex<double> nec2(490.79, 81.25);
  EXPECT_LT(std::abs(z.real() - nec2.real()), 0.15 * nec2.real()) << z;
  EXPECT_LT(std::abs(z.imag() - nec2.imag()), 10 + 0.15 * std::abs(nec2)) << z;
}

TEST_F(NecDeckRun, WithSegmentsEvenAFeedOnAGroundedSegmentSitsAtItsCentre) {
  // A short thick vertical over the perfect ground (2.2 m of 2 cm radius at
  // 10 MHz, 0.07 wavelength) fed with 3.85 uH in series on the segment at
  // its foot, standing on either end. NEC-2 applies both at the centre of
  // that segment; on the ground pulse at the foot, half a segment lower, the
  // current is larger and the impedance lower: 1.98 - j202.5 ohms against
  // nec2c's 2.65 - j261.2 at 6 segments. Expected: nec2c 1.3, a black box,
  // on the same decks; the band of the standard antennas (R 10 %, X 10
  // ohms and 5 % of |Z|).
  struct Case {
    int segments;
    bool standsOnEnd2;
    std::complex<double> nec2;
  };
  const Case cases[] = {{6, false, {2.65, -261.18}}, {12, false, {2.33, -225.50}}, {6, true, {2.65, -261.18}}};
  for (const Case& c : cases) {
    const std::string n = std::to_string(c.segments);
    const std::string foot = c.standsOnEnd2 ? n : "1";
    Write("short.nec", "CM short vertical\nCE\nGW 1 " + n + (c.standsOnEnd2 ? " 0 0 2.2 0 0 0" : " 0 0 0 0 0 2.2") +
                           " 0.02\nGE 1\nGN 1\nFR 0 1 0 0 10 0\nEX 0 1 " + foot + " 0 1 0\nLD 0 1 " + foot + " " +
                           foot + " 0 3.85e-6 0\nEN\n");
    const BatchRun r = Run({"@short.nec", "--segments-even", "--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("segment " + foot + " of tag 1, on the ground, is cut off its wire and in two"),
              std::string::npos)
        << r.err;
    const std::complex<double> z(Number(Rows(r.out).front(), 7), Number(Rows(r.out).front(), 8));
    EXPECT_LT(std::abs(z.real() - c.nec2.real()), 0.10 * c.nec2.real()) << c.segments << " segments: " << z;
    EXPECT_LT(std::abs(z.imag() - c.nec2.imag()), 10 + 0.05 * std::abs(c.nec2)) << c.segments << " segments: " << z;
  }
  // Over the Sommerfeld ground the ground pulse's current is tied to the
  // next pulse's, and a source on either acts on the pair: the wire stays
  // as the deck has it, six pulses on six segments.
  const BatchRun sommerfeld = Run(
      {"@short.nec", "--segments-even", "--ground", "sommerfeld:80,4", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(sommerfeld.code, 0) << sommerfeld.err;
  EXPECT_EQ(sommerfeld.err.find("is cut off its wire"), std::string::npos) << sommerfeld.err;
  EXPECT_EQ(Rows(sommerfeld.out).size(), 6u) << sommerfeld.out;
}

TEST_F(NecDeckRun, RealGroundsThatCannotBeSolvedOrStoredAreRefusedByName) {
  // A wire below the ground surface, free space under a grounded wire, a
  // data file asked to hold a real ground: each a message, nothing written.
  Write("below.nec", "CM below\nCE\nGW 1 11 0 0 -1 0 0 5 0.001\nGE 0\nFR 0 1 0 0 14 0\nEX 0 1 6 0 1 0\nEN\n");
  Write("grounded.nec",
        "CM grounded\nCE\nGW 1 11 0 0 0 0 0 5 0.001\nGE 1\nGN 1\nFR 0 1 0 0 14 0\nEX 0 1 1 0 1 0\nEN\n");
  const BatchRun below = Run({"@below.nec", "--ground", "rc:average"});
  EXPECT_EQ(below.code, 1);
  EXPECT_NE(below.err.find("below.nec: wire 1 lies below the ground surface, which a real ground cannot take"),
            std::string::npos)
      << below.err;
  EXPECT_EQ(below.out, "");
  const BatchRun free = Run({"@grounded.nec", "--ground", "free"});
  EXPECT_EQ(free.code, 1);
  EXPECT_NE(free.err.find("grounded.nec: wire 1 has an end on the ground: free space cannot take it"),
            std::string::npos)
      << free.err;
  const BatchRun toDat = Run({"@grounded.nec", "--ground", "sommerfeld:average", "--to-dat", "@G.DAT"});
  EXPECT_EQ(toDat.code, 1);
  EXPECT_NE(toDat.err.find("a data file holds free space or the perfect ground only, not this real ground"),
            std::string::npos)
      << toDat.err;
  EXPECT_FALSE(std::filesystem::exists(Path("G.DAT")));
  // The grounded wire on a reflection-coefficient ground without a screen is
  // solved with a warning that the method does not hold there.
  const BatchRun warned = Run({"@grounded.nec", "--ground", "rc:average", "--format", "csv"});
  EXPECT_EQ(warned.code, 0) << warned.err;
  EXPECT_NE(warned.err.find(
                "warning: wire 1 touches the ground, where the reflection-coefficient ground is outside its "
                "method"),
            std::string::npos)
      << warned.err;
  const BatchRun screened = Run(
      {"@grounded.nec", "--ground", "rc:average", "--screen", "16,10,0.001", "--format", "csv"});
  EXPECT_EQ(screened.code, 0) << screened.err;
  EXPECT_EQ(screened.err.find("warning:"), std::string::npos) << screened.err;
}

// The report of a problem larger than the interactive programs' tables (the
// pattern's 361 entries): every pulse's row, each the CSV's current rounded.
TEST_F(NecDeckRun, TheReportOfALargeProblemHasEveryPulsesRow) {
  Write("long.nec", "GW 1 401 0 0 -10 0 0 10 0.001\nGE 0\nFR 0 1 0 0 7.3 0\nEX 0 1 201 0 1 0\nEN\n");
  const BatchRun text = Run({"@long.nec"});
  ASSERT_EQ(text.code, 0) << text.err;
  const BatchRun csv = Run({"@long.nec", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  const std::vector<CsvFields> currents = CsvRows(csv.out);
  ASSERT_EQ(currents.size(), 401u);
  std::istringstream in(text.out.substr(text.out.find("CURRENT DATA")));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line) && rows.size() < 400;) {
    if (line.size() > 5 && std::isdigit(static_cast<unsigned char>(line[4])) != 0) rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 400u);
  for (std::size_t p = 1; p <= 400; ++p) {
    const std::string magnitude = FormatReal(std::stod(currents[p].at(4)), 17);
    EXPECT_EQ(rows[p - 1].substr(0, 5), " " + FormatInt(static_cast<int>(p), 4));
    EXPECT_NE(rows[p - 1].find(magnitude), std::string::npos) << rows[p - 1];
  }
}

TEST_F(NecDeckRun, AProblemLargerThanTheInteractiveTablesHasItsWholeTextReportAndReadsBackFromItsDataFile) {
  // A centre-fed wire of 402 segments: 401 pulses, more than the results
  // table of the interactive programs holds. Symmetric about its centre
  // (pulse 201), its first and last pulses carry the same current.
  Write("long.nec", "CM long wire\nCE\nGW 1 402 0 0 -2 0 0 2 0.001\nGE 0\nEX 0 1 201 0 1 0\nFR 0 1 0 0 299.8 0\nEN\n");
  const BatchRun report = Run({"@long.nec"});
  ASSERT_EQ(report.code, 0) << report.err;
  const std::size_t table = report.out.find("CURRENT DATA");
  ASSERT_NE(table, std::string::npos) << report.out.substr(0, 2000);
  // The magnitude column of each pulse's row.
  std::map<int, std::string> magnitude;
  std::istringstream in(report.out.substr(table));
  for (std::string line; std::getline(in, line) && line.find("RADIATION") == std::string::npos;) {
    std::istringstream words(line);
    int pulse = 0;
    std::string re, im, mag;
    if (words >> pulse >> re >> im >> mag) magnitude[pulse] = mag;
  }
  ASSERT_EQ(magnitude.size(), 401u);
  EXPECT_EQ(magnitude.rbegin()->first, 401);
  EXPECT_EQ(magnitude[1], magnitude[401]);
  EXPECT_EQ(magnitude[2], magnitude[400]);
  // Written as a data file, the same problem reads back and solves alike.
  const BatchRun convert = Run({"--from-nec", "@long.nec", "--to-dat", "@LONG.DAT"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  const BatchRun fromDeck = Run({"@long.nec", "--format", "csv", "--table", "currents"});
  const BatchRun fromFile = Run({"@LONG.DAT", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(fromFile.code, 0) << fromFile.err;
  EXPECT_EQ(Rows(fromFile.out).size(), 401u);
  EXPECT_EQ(fromFile.out, fromDeck.out);
}

}  // namespace
}  // namespace kov::batch::test
