// kovalen-batch with networks and near fields: a line on a data file against
// line theory over a sweep (with a frequency where the line has no
// admittances), a deck's TL against --line on its data file, the near table
// in its three forms and on any number of threads, the exposure scaling, and
// hostile networks and grids refused with nothing written.

#include <charconv>
#include <cmath>
#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/output.h"
#include "batch_fixture.h"

namespace kov::batch::test {
namespace {

using cd = std::complex<double>;

double Exact(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return v;
}

// The column `name` of a CSV text's rows (the header gives the positions).
std::vector<std::string> Column(const std::string& csv, const std::string& name) {
  const std::vector<CsvFields> rows = CsvRows(csv);
  std::vector<std::string> values;
  if (rows.empty()) return values;
  const auto at = std::find(rows[0].begin(), rows[0].end(), name);
  EXPECT_NE(at, rows[0].end()) << name;
  if (at == rows[0].end()) return values;
  const auto k = static_cast<std::size_t>(at - rows[0].begin());
  for (std::size_t r = 1; r < rows.size(); ++r) values.push_back(rows[r].at(k));
  return values;
}

cd Impedance(const std::string& csv, std::size_t row) {
  return {Exact(Column(csv, "r_ohm").at(row)), Exact(Column(csv, "x_ohm").at(row))};
}

class NetworkRun : public BatchTest {
 protected:
  void Write(const std::string& name, const std::string& text) const { WriteWhole(Path(name), text); }
};

TEST_F(NetworkRun, AShortedStubOnADataFileFollowsLineTheoryOverASweep) {
  // The default dipole (1 m wavelength at the first frequency, fed at pulse
  // 4) with a stub of 50 ohms and 0.25 m from its feed to pulse 1, shorted
  // there by a shunt of 1e10 S. A shorted stub of electrical length t shows
  // j Z0 tan t in parallel with the dipole: at 299.79 MHz it is a quarter
  // wave, open, and leaves the impedance; at 1.5 times that frequency three
  // eighths, -j 50 ohms; at twice it half a wave, where the line has no
  // admittances: that point alone fails, with its message, and the exit
  // status says so.
  const std::vector<std::string> sweep = {"@DIPOLE.DAT", "--sweep", "299.7924574:599.5849148:3", "--format", "csv"};
  const BatchRun plain = Run(sweep);
  ASSERT_EQ(plain.code, 0) << plain.err;
  std::vector<std::string> stub = sweep;
  stub.insert(stub.end(), {"--line", "4,1,50,0.25,0,0,1e10,0"});
  const BatchRun lined = Run(stub);
  EXPECT_EQ(lined.code, 1);
  const std::string halfWave =
      "NETWORK 1 IS A LINE A WHOLE NUMBER OF HALF WAVES LONG: ITS ADMITTANCES ARE INFINITE - NO CURRENTS.";
  EXPECT_NE(lined.err.find("DIPOLE.DAT: 599.5849148 MHz: " + halfWave), std::string::npos) << lined.err;
  ASSERT_EQ(CsvRows(lined.out).size(), 4u);
  EXPECT_TRUE(std::abs(Impedance(lined.out, 0) - Impedance(plain.out, 0)) < 1e-6 * std::abs(Impedance(plain.out, 0)));
  const cd dipole = Impedance(plain.out, 1);
  const cd expected = dipole * cd{0, -50} / (dipole + cd{0, -50});
  EXPECT_LT(std::abs(Impedance(lined.out, 1) - expected), 1e-6 * std::abs(expected)) << Impedance(lined.out, 1);
  EXPECT_EQ(Column(lined.out, "error").at(2), halfWave);
  EXPECT_EQ(Column(lined.out, "r_ohm").at(2), "");

  // The report shows the same impedance as the table, to its four digits.
  const BatchRun report = Run(
      {"@DIPOLE.DAT", "--sweep", "449.6886861:449.6886861:1", "--table", "source", "--line", "4,1,50,0.25,0,0,1e10,0"});
  ASSERT_EQ(report.code, 0) << report.err;
  const std::size_t at = report.out.find("IMPEDANCE = (");
  ASSERT_NE(at, std::string::npos) << report.out;
  const double r = std::stod(report.out.substr(at + 13, 12));
  EXPECT_NEAR(r, Impedance(lined.out, 1).real(), 5e-4 * Impedance(lined.out, 1).real());
}

TEST_F(NetworkRun, ADecksLineIsTheLineOptionOnItsDataFileBitForBit) {
  // The G5RV form: a dipole of 11 segments fed through a crossed line of
  // 300 ohms and 0.3 m from a short source wire. With --segments-even the
  // dipole's centre is pulse 11 and the source wire's pulse is 22; the data
  // file written from the deck, given the same line by --line, is solved to
  // the same digits.
  Write("fed.nec",
        "CM fed dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 0.3 -0.01 0 0.3 0.01 0 0.001\nGE 0\n"
        "FR 0 5 0 0 250 20\nTL 1 6 2 1 -300 0.3\nEX 0 2 1 0 1 0\nEN\n");
  const BatchRun convert = Run({"@fed.nec", "--segments-even", "--to-dat", "@FED.DAT"});
  ASSERT_EQ(convert.code, 0) << convert.err;
  EXPECT_NE(convert.err.find("the data file holds no networks: the deck's TL and NT cards (1 in force) are not kept"),
            std::string::npos)
      << convert.err;
  const BatchRun deck = Run({"@fed.nec", "--segments-even", "--format", "csv", "--table", "currents"});
  const BatchRun file = Run(
      {"@FED.DAT", "--sweep", "250:330:5", "--format", "csv", "--table", "currents", "--line", "11,22,-300,0.3"});
  ASSERT_EQ(deck.code, 0) << deck.err;
  ASSERT_EQ(file.code, 0) << file.err;
  EXPECT_EQ(deck.out, file.out);
  // The line changes the currents: without it the dipole is not fed.
  const BatchRun bare = Run({"@FED.DAT", "--sweep", "250:330:5", "--format", "csv", "--table", "currents"});
  EXPECT_NE(bare.out, file.out);
}

class NearRun : public BatchJobsTest {};

TEST_F(NearRun, TheNearTableListsEveryPointInGridOrderWhateverTheThreads) {
  // 30 x 30 x 3 points across the default dipole (on the z axis from 0 to
  // 0.5 m): more chunks than one thread holds at a time, so they stream.
  const BatchRun a = OnOneAndEightJobs(
      {"@DIPOLE.DAT", "--format", "csv", "--table", "near", "--near-e", "-0.29:0.02:30,-0.29:0.02:30,0:0.25:3"});
  const std::vector<CsvFields> rows = CsvRows(a.out);
  ASSERT_EQ(rows.size(), 1u + 2700u);
  EXPECT_EQ(rows[0], (CsvFields{"frequency_mhz", "x_m", "y_m", "z_m", "ex_re", "ex_im", "ey_re", "ey_im", "ez_re",
                                "ez_im", "e_abs", "error"}));
  // x varies fastest, then y, then z.
  EXPECT_EQ(Exact(rows[1][1]), -0.29);
  EXPECT_EQ(Exact(rows[2][1]), -0.29 + 1 * 0.02);
  EXPECT_EQ(Exact(rows[31][2]), -0.29 + 1 * 0.02);
  EXPECT_EQ(Exact(rows[901][3]), 0.25);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvFields& f = rows[r];
    ASSERT_EQ(f.size(), 12u);
    double sum = 0;
    for (std::size_t k = 4; k < 10; ++k) sum += Exact(f[k]) * Exact(f[k]);
    EXPECT_NEAR(Exact(f[10]), std::sqrt(sum), 1e-15 * std::sqrt(sum)) << r;
    EXPECT_EQ(f[11], "");
  }
}

TEST_F(NearRun, APointWithinTheWireHasAMessageInPlaceOfItsField) {
  const BatchRun a = Run({"@DIPOLE.DAT", "--format", "csv", "--table", "near", "--near-h", "0:0.0005:3,0:0:1,0.1:0:1"});
  ASSERT_EQ(a.code, 0) << a.err;
  const std::vector<CsvFields> rows = CsvRows(a.out);
  ASSERT_EQ(rows.size(), 4u);
  // The wire's radius is 1 mm: 0 and 0.5 mm from its axis lie within it.
  for (std::size_t r = 1; r <= 2; ++r) {
    EXPECT_EQ(rows[r][4], "");
    EXPECT_EQ(rows[r].back(), "THE POINT IS WITHIN THE RADIUS OF WIRE 1 - NO FIELD");
  }
  EXPECT_EQ(Exact(rows[3][1]), 0.001);
  EXPECT_EQ(rows[3].back(), "");
  EXPECT_GT(Exact(rows[3][10]), 0);
}

TEST_F(NearRun, OverARealGroundPointsBelowItHaveAMessageWhateverTheThreads) {
  // The default dipole stands on the ground (z from 0 to 0.5 m): 25 x 10 x 8
  // points from 0.2 m below the ground to 0.5 m above it, over both real
  // grounds, the same rows on one thread and on eight; below the ground no
  // field, on it and above a field.
  for (const char* ground : {"rc:average", "sommerfeld:average"}) {
    SCOPED_TRACE(ground);
    const BatchRun a = OnOneAndEightJobs({"@DIPOLE.DAT", "--ground", ground, "--format", "csv", "--table", "near",
                                          "--near-h", "0.05:0.02:25,-0.1:0.02:10,-0.2:0.1:8"});
    const std::vector<CsvFields> rows = CsvRows(a.out);
    ASSERT_EQ(rows.size(), 1u + 2000u);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const CsvFields& f = rows[r];
      ASSERT_EQ(f.size(), 12u);
      if (Exact(f[3]) < 0) {
        EXPECT_EQ(f[10], "") << r;
        EXPECT_EQ(f[11], "THE POINT IS BELOW THE GROUND - NO FIELD") << r;
      } else {
        EXPECT_GT(Exact(f[10]), 0) << r;
        EXPECT_EQ(f[11], "") << r;
      }
    }
  }
}

TEST_F(NearRun, TheJsonNearTableReadsBackAsTheCsvRows) {
  const std::vector<std::string> request = {"@DIPOLE.DAT",
                                            "--table",
                                            "near",
                                            "--near-e",
                                            "0.1:0.1:3,0:0:1,0:0.2:2",
                                            "--near-h",
                                            "0.1:0.1:3,0:0:1,0:0.2:2",
                                            "--near-h",
                                            "1:0:1,1:0:1,1:0:1"};
  std::vector<std::string> csv = request, json = request;
  csv.insert(csv.end(), {"--format", "csv"});
  json.insert(json.end(), {"--format", "json"});
  const BatchRun c = Run(csv), j = Run(json);
  ASSERT_EQ(c.code, 0) << c.err;
  ASSERT_EQ(j.code, 0) << j.err;
  const std::vector<CsvFields> rows = CsvRows(c.out);
  // The grid asked for twice is listed once; both fields in every row.
  ASSERT_EQ(rows.size(), 1u + 6u + 1u);
  ASSERT_EQ(rows[0].size(), 4u + 7u + 7u + 1u);
  const nlohmann::json document = nlohmann::json::parse(j.out);
  EXPECT_EQ(document["program"], "kovalen-batch");
  const nlohmann::json& near = document["problems"][0]["near"];
  ASSERT_EQ(near.size(), rows.size() - 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t k = 0; k + 1 < rows[0].size(); ++k) {
      EXPECT_EQ(near[r - 1][rows[0][k]].get<double>(), Exact(rows[r][k])) << rows[0][k];
    }
    EXPECT_TRUE(near[r - 1]["error"].is_null());
  }
  // The text form: a heading, then one line per point.
  const BatchRun text = Run(request);
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("|EX|"), std::string::npos);
  EXPECT_NE(text.out.find("|HZ|"), std::string::npos);
}

TEST_F(NearRun, ExposureScalesTheFieldsToTheTransmitterPower) {
  // The fields grow as the root of the power: 100 W against the model's own
  // input power P (the source table's). The power density is the larger of
  // |E|^2 / 2 eta and eta |H|^2 / 2 (peak values), its ratio to the limit
  // the density over 10 W/m2.
  const std::vector<std::string> grid = {"@DIPOLE.DAT",
                                         "--format",
                                         "csv",
                                         "--table",
                                         "near",
                                         "--near-e",
                                         "0.05:0.3:4,0:0:1,0.25:0:1",
                                         "--near-h",
                                         "0.05:0.3:4,0:0:1,0.25:0:1"};
  const BatchRun source = Run({"@DIPOLE.DAT", "--format", "csv"});
  const BatchRun plain = Run(grid);
  std::vector<std::string> exposed = grid;
  exposed.insert(exposed.end(), {"--exposure", "100", "--exposure-limit", "10"});
  const BatchRun scaled = Run(exposed);
  ASSERT_EQ(scaled.code, 0) << scaled.err;
  const double power = Exact(Column(source.out, "power_w").at(0));
  const double factor = std::sqrt(100 / power);
  const double eta = 4 * std::acos(-1.0) * 29.979221;
  for (std::size_t r = 0; r < 4; ++r) {
    const double e = Exact(Column(plain.out, "e_abs").at(r)), h = Exact(Column(plain.out, "h_abs").at(r));
    EXPECT_NEAR(Exact(Column(scaled.out, "e_abs").at(r)), factor * e, 1e-12 * factor * e);
    EXPECT_NEAR(Exact(Column(scaled.out, "h_abs").at(r)), factor * h, 1e-12 * factor * h);
    const double density = std::max(factor * factor * e * e / (2 * eta), eta * factor * factor * h * h / 2);
    EXPECT_NEAR(Exact(Column(scaled.out, "power_density_w_m2").at(r)), density, 1e-12 * density);
    EXPECT_NEAR(Exact(Column(scaled.out, "limit_ratio").at(r)), density / 10, 1e-12 * density);
  }
}

TEST_F(NetworkRun, HostileNetworksAndGridsAreNamedAndNothingIsWritten) {
  Write("dipole.nec", "CM d\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 0.3 -0.01 0 0.3 0.01 0 0.001\nGE 0\n");
  auto deck = [&](const std::string& name, const std::string& program) {
    Write(name, ReadWhole(Path("dipole.nec")) + program + "EX 0 1 6 0 1 0\nEN\n");
    return "@" + name;
  };
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{"@DIPOLE.DAT", "--line", "4,9,50,0.25"},
       1,
       "DIPOLE.DAT: --line 4,9,50,0.25: end 2 is on pulse 9, but the pulses are 1 to 7"},
      {{"@DIPOLE.DAT", "--network", "8,1,0,0,0,0,0,0"},
       1,
       "DIPOLE.DAT: --network 8,1,0,0,0,0,0,0: end 1 is on pulse 8, but the pulses are 1 to 7"},
      {{"@DIPOLE.DAT", "--line", "2,2,50,0.25"}, 2, "--line: '2,2,50,0.25' joins pulse 2 to itself"},
      {{deck("z0.nec", "TL 1 6 1 2 0 1\n")}, 1, "z0.nec:6: TL with Z0 = 0: a line's impedance must not be 0 ohms"},
      {{deck("minus.nec", "TL 1 6 1 2 50 -1\n")},
       1,
       "minus.nec:6: TL length must be 0 (the distance between its segments) or more, not -1"},
      {{deck("self.nec", "TL 1 6 1 6 50 1\n")},
       1,
       "self.nec:6: both ends of the line are on pulse 5: a network joins two different pulses"},
      {{deck("grid.nec", "NE 0 2000 2000 2000 0 0 0 1 1 1\n"), "--table", "near"},
       1,
       "grid.nec:6: NE asks 8000000000 points; at most 10000000 in one request"},
      {{"@DIPOLE.DAT", "--table", "near"},
       1,
       "DIPOLE.DAT: --table near: the problem asks for no near fields (NE or NH cards, --near-e or --near-h)"},
      {{"@DIPOLE.DAT", "--table", "near", "--near-e", "0:1:1000,0:1:1000,0:1:1000"},
       2,
       "--near-e: '0:1:1000,0:1:1000,0:1:1000': 1000000000 points; at most 10000000 in one request"},
      {{"@PLANE.DAT", "--table", "near", "--near-e", "1:0:1,0:0:1,0:0:1", "--exposure", "10"},
       1,
       "PLANE.DAT: --exposure scales the fields to the power of voltage sources; this problem has a plane wave"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--format", "csv", "--out", "@out.csv"});
    const BatchRun r = Run(args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(Path("out.csv"))) << c.message;
  }
}

TEST_F(NearRun, ALongOutputGoesOnToItsStagedFileAsItGrowsAndAppearsWhole) {
  // Bounded memory for a table of millions of rows: the output holds about
  // a megabyte before it writes it on; the target appears only on commit.
  Output out(Path("big.csv"), stdout);
  ASSERT_EQ(out.Open(), "");
  const std::string megabyte(1 << 20, 'x');
  for (int k = 0; k < 3; ++k) out.Write(megabyte);
  std::uintmax_t staged = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    if (entry.path().filename().string().rfind(".kovalen-", 0) == 0) staged = entry.file_size();
  }
  EXPECT_GE(staged, 3u << 20);
  EXPECT_FALSE(std::filesystem::exists(Path("big.csv")));
  out.Write("end\n");
  ASSERT_EQ(out.Commit(), "");
  EXPECT_EQ(std::filesystem::file_size(Path("big.csv")), (3u << 20) + 4u);
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_NE(entry.path().filename().string().rfind(".kovalen-", 0), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace kov::batch::test
