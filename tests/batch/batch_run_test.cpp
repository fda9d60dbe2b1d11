// Whole runs of the batch program on data files: the numbers against the
// engine's own, the same output whatever the jobs and shards, the JSON
// document read back, and every failure with its message, its exit code and
// no partial file.

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "batch/engine.h"
#include "batch/sweep.h"
#include "batch_fixture.h"
#include "model/geometry_check.h"
#include "platform/complex.h"
#include "platform/format.h"
#include "platform/report_writer.h"
#include "results/current.h"
#include "results/far_field.h"
#include "results/pattern.h"
#include "results/source_data.h"
#include "tests/solver_fixture.h"

namespace kov::batch::test {
namespace {

using Fields = CsvFields;

double Exact(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return v;
}

// The default dipole (the corpus file holds exactly the default problem)
// solved by the engine directly, as the interactive C command does.
struct EngineDipole {
  EngineDipole() {
    InitialiseProblem(*s, 160);
    kov::test::DefaultProblem(*s);
    kov::test::OneVoltAt(*s, 4);
    solved = kov::test::Solve(*s);
    s->normalisingPower = NormalisingPowerOf(*s);
  }
  std::unique_ptr<ProblemState> s = std::make_unique<ProblemState>();
  bool solved = false;
};

// The rows of a report table (lines of numbers after a heading).
std::vector<std::string> ReportRows(const std::string& text, std::size_t fields) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::size_t n = 0;
    bool numbers = true;
    for (std::string w; words >> w; ++n) numbers = numbers && (std::isdigit(static_cast<unsigned char>(w.back())) != 0);
    if (numbers && n == fields) rows.push_back(line);
  }
  return rows;
}

TEST_F(BatchTest, CurrentsInCsvAreTheEngineCurrentsExactlyAndRoundToTheReportRows) {
  EngineDipole engine;
  ASSERT_TRUE(engine.solved);
  const BatchRun run = Run({"@DIPOLE.DAT", "--format", "csv", "--table", "currents"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<Fields> rows = CsvRows(run.out);
  ASSERT_EQ(rows.front(),
            (Fields{"frequency_mhz", "pulse", "real", "imaginary", "magnitude", "phase", "error", "warning"}));
  ASSERT_EQ(rows.size(), 1u + static_cast<std::size_t>(engine.s->pulseCount));

  ReportWriter report;
  WriteCurrentTable(*engine.s, report);
  const std::vector<std::string> reportRows = ReportRows(report.Text(), 5);
  ASSERT_EQ(reportRows.size(), 7u);
  for (int p = 1; p <= engine.s->pulseCount; ++p) {
    const Fields& f = rows[static_cast<std::size_t>(p)];
    const Complex& i = engine.s->current[p];
    EXPECT_EQ(Exact(f[0]), 299.7924574);
    EXPECT_EQ(f[1], std::to_string(p));
    EXPECT_EQ(Exact(f[2]), i.re);
    EXPECT_EQ(Exact(f[3]), i.im);
    EXPECT_EQ(Exact(f[4]), ComplexMagnitude(i));
    EXPECT_EQ(Exact(f[5]), CurrentPhase(i));
    EXPECT_EQ(f[6], "");
    EXPECT_EQ(f[7], "");
    // The report rounds exactly these doubles.
    const std::string row = " " + FormatInt(p, 4) + "   " + FormatReal(Exact(f[2]), 17) + " " +
                            FormatReal(Exact(f[3]), 17) + " " + FormatReal(Exact(f[4]), 17) + " " +
                            FormatReal(Exact(f[5]), 17);
    EXPECT_EQ(row, reportRows[static_cast<std::size_t>(p - 1)]);
  }
}

TEST_F(BatchTest, PatternInCsvIsTheEngineFarFieldExactlyAndRoundsToTheReportRows) {
  PatternWorkspace pattern;
  EngineDipole engine;
  ASSERT_TRUE(engine.solved);
  const BatchRun run = Run({"@DIPOLE.DAT", "--format", "csv", "--table", "pattern", "--pattern", "0:15:25,0:45:2"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<Fields> rows = CsvRows(run.out);
  ASSERT_EQ(rows.front(), (Fields{"frequency_mhz", "zenith", "azimuth", "horizontal_db", "vertical_db", "total_db",
                                  "horizontal_dbi", "vertical_dbi", "gain_dbi", "error", "warning"}));
  ASSERT_EQ(rows.size(), 1u + 50u);

  ProblemState& s = *engine.s;
  s.pattern.zenithStart = 0, s.pattern.zenithStep = 15, s.pattern.zenithCount = 25;
  s.pattern.azimuthStart = 0, s.pattern.azimuthStep = 45, s.pattern.azimuthCount = 2;
  ReportWriter report;
  WriteRadiationPattern(s, report);
  const std::vector<std::string> reportRows = ReportRows(report.Text(), 4);
  ASSERT_EQ(reportRows.size(), 50u);
  std::size_t k = 1;
  for (int cut = 0; cut < 2; ++cut) {
    const AzimuthTrig trig = AzimuthTrigOf(45.0 * cut);
    for (int n = 1; n <= 25; ++n, ++k) {
      const Fields& f = rows[k];
      const double zenith = Exact(f[1]);
      const FarFieldValue v = FarFieldAt(s, zenith, trig, n, pattern);
      EXPECT_EQ(Exact(f[2]), 45.0 * cut);
      EXPECT_EQ(Exact(f[3]), v.horizontalDb);
      EXPECT_EQ(Exact(f[4]), v.verticalDb);
      // A vertical wire has no horizontal field: the total is the vertical.
      EXPECT_EQ(f[3], "-999");
      EXPECT_EQ(Exact(f[5]), v.verticalDb);
      // In free space the normalising power is the input power: the gain in
      // dBi is the same number.
      EXPECT_EQ(f[6], f[3]);
      EXPECT_EQ(f[7], f[4]);
      EXPECT_EQ(f[8], f[5]);
      const std::string row = FormatReal(zenith, 17) + " " + FormatReal(Exact(f[2]), 17) + " " +
                              FormatReal(Exact(f[3]), 17) + " " + FormatReal(Exact(f[4]), 17);
      EXPECT_EQ(row, reportRows[k - 1]);
    }
  }
}

TEST_F(BatchJobsTest, SweepOutputIsTheSameByteForByteOnOneThreadOrEightAndAPointAloneAgrees) {
  const BatchRun a = OnOneAndEightJobs({"@GROUND.DAT", "--sweep", "100:400:31", "--format", "csv"});
  // Two sources per point.
  const std::vector<Fields> rows = CsvRows(a.out);
  ASSERT_EQ(rows.size(), 1u + 31u * 2u);
  // Point 10 (200 MHz) run on its own gives the same rows.
  const BatchRun alone = Run({"@GROUND.DAT", "--sweep", "200:200:1", "--format", "csv", "--no-header"});
  EXPECT_EQ(CsvRows(alone.out), (std::vector<Fields>{rows[21], rows[22]}));
  EXPECT_EQ(rows[21][0], "200");
}

TEST_F(BatchJobsTest, APatternOfManyCutsIsTheSameOnOneThreadOrEight) {
  // One frequency: the cuts share the threads; the zenith and azimuth angles
  // still advance by repeated addition, so 0.1-degree steps show any change
  // in the order of the additions.
  const BatchRun a = OnOneAndEightJobs(
      {"@GROUND.DAT", "--format", "csv", "--table", "pattern", "--pattern", "0:0.1:37,0.3:0.1:24"});
  const std::vector<Fields> rows = CsvRows(a.out);
  ASSERT_EQ(rows.size(), 1u + 37u * 24u);
  double azimuth = 0.3;
  for (std::size_t cut = 0; cut < 24; ++cut, azimuth += 0.1) {
    double zenith = 0;
    for (std::size_t n = 0; n < 37; ++n, zenith += 0.1) {
      EXPECT_EQ(Exact(rows[1 + cut * 37 + n][1]), zenith);
      EXPECT_EQ(Exact(rows[1 + cut * 37 + n][2]), azimuth);
    }
  }
}

TEST_F(BatchJobsTest, APatternTooLargeToHoldIsWrittenAsItsHeldTwinWouldBe) {
  // 361 x 182 rows are more than a point holds: they are made cut by cut as
  // they are written. Their first 180 cuts are the rows of 361 x 180, which
  // a point holds whole.
  const std::string held = "0:0.5:361,0:1:180", streamed = "0:0.5:361,0:1:182";
  ASSERT_LE(361u * 180u, kHeldPatternRows);
  ASSERT_GT(361u * 182u, kHeldPatternRows);
  const BatchRun a = OnOneAndEightJobs({"@DIPOLE.DAT", "--format", "csv", "--table", "pattern", "--pattern", held});
  const BatchRun b = OnOneAndEightJobs({"@DIPOLE.DAT", "--format", "csv", "--table", "pattern", "--pattern", streamed});
  ASSERT_EQ(CsvRows(a.out).size(), 1 + 361u * 180u);
  ASSERT_EQ(CsvRows(b.out).size(), 1 + 361u * 182u);
  EXPECT_EQ(b.out.substr(0, a.out.size()), a.out);
}

// The text of a point whose pattern is made as it is written is the text
// the point holds otherwise, piece by piece.
TEST(BatchEngine, AReportStreamedInPiecesIsTheReportHeldWhole) {
  EngineDipole engine;
  ASSERT_TRUE(engine.solved);
  ProblemState& s = *engine.s;
  s.pattern.zenithStart = 0, s.pattern.zenithStep = 1, s.pattern.zenithCount = 361;
  s.pattern.azimuthStart = 0, s.pattern.azimuthStep = 15, s.pattern.azimuthCount = 24;  // 8664 rows: 600 kB of text
  for (TextPart part : {TextPart::kReport, TextPart::kPattern}) {
    PointRequest request;
    request.text = part;
    request.dataName = "D.DAT";
    Worker worker;
    const PointResult whole = SolvePoint(s, worker, 299.7924574, request);
    ASSERT_TRUE(whole.error.empty());
    ASSERT_GT(whole.text.size(), 500000u);
    PointResult streamed;
    const int rows = worker.state->matrixRow.Rows();
    ASSERT_GT(rows, 0);
    DeferPattern(*worker.state, streamed);
    ASSERT_TRUE(streamed.solved);
    // The kept copy has no matrix; the solver keeps its own for the next point.
    EXPECT_EQ(streamed.solved->matrixRow.Rows(), 0);
    EXPECT_EQ(worker.state->matrixRow.Rows(), rows);
    std::string text;
    int pieces = 0;
    StreamPointText(streamed, request, [&](std::string_view piece) {
      text += piece;
      ++pieces;
    });
    EXPECT_GT(pieces, 4);
    EXPECT_EQ(text, whole.text);
  }
}

// The cores go to points first, then within them; a memory too small for
// one solve on every core gets one solve on fewer threads before a refusal.
TEST(BatchEngine, TheRunsShapeSharesTheCoresAsTheMemoryAllows) {
  constexpr long long kPlenty = 1LL << 40;
  const RunShape many = ShapeOfRun(7, 100, 4, kPlenty);
  EXPECT_EQ(many.workers, 4);
  EXPECT_EQ(many.threads, (std::vector<int>{1, 1, 1, 1}));
  const RunShape few = ShapeOfRun(7, 3, 8, kPlenty);
  EXPECT_EQ(few.workers, 3);
  EXPECT_EQ(few.threads, (std::vector<int>{3, 3, 2}));

  const RunShape all = ShapeOfRun(7, 1, 4, kPlenty);
  ASSERT_EQ(all.workers, 1);
  ASSERT_EQ(all.threads, std::vector<int>{4});
  const RunShape one = ShapeOfRun(7, 1, 1, kPlenty);
  ASSERT_EQ(one.workers, 1);
  // Each thread's stack and tables: a memory just short of four threads'
  // solve holds three.
  const long long perThread = all.bytes - ShapeOfRun(7, 1, 3, kPlenty).bytes;
  ASSERT_GT(perThread, 0);
  const RunShape three = ShapeOfRun(7, 1, 4, all.bytes - 1);
  EXPECT_EQ(three.workers, 1);
  EXPECT_EQ(three.threads, std::vector<int>{3});
  EXPECT_EQ(three.bytes, all.bytes - perThread);
  const RunShape single = ShapeOfRun(7, 1, 4, one.bytes);
  EXPECT_EQ(single.threads, std::vector<int>{1});
  const RunShape none = ShapeOfRun(7, 1, 4, one.bytes - 1);
  EXPECT_EQ(none.workers, 0);
  EXPECT_EQ(none.bytes, one.bytes);  // the message names one thread's solve
}

TEST_F(BatchTest, ShardsMergedByFrequencyAreTheWholeSweep) {
  const std::vector<std::string> sweep = {"@DIPOLE.DAT", "--sweep", "250:350:11", "--format", "csv", "--no-header"};
  const BatchRun whole = Run(sweep);
  ASSERT_EQ(whole.code, 0);
  std::map<double, std::string> merged;
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    std::vector<std::string> args = sweep;
    args.insert(args.end(), {"--shard", shard});
    const BatchRun part = Run(args);
    ASSERT_EQ(part.code, 0);
    std::istringstream in(part.out);
    for (std::string line; std::getline(in, line);) merged[Exact(line.substr(0, line.find(',')))] += line + "\n";
  }
  std::string joined;
  for (const auto& [f, lines] : merged) joined += lines;
  EXPECT_EQ(joined, whole.out);
}

TEST_F(BatchTest, TheJsonDocumentReadsBackWithEveryTableUnderItsCsvNames) {
  const BatchRun json = Run({"@DIPOLE.DAT", "--sweep", "290:310:3", "--format", "json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["program"], "kovalen-batch");
  ASSERT_EQ(doc["problems"].size(), 1u);
  const nlohmann::json& problem = doc["problems"][0];
  EXPECT_EQ(problem["file"], Path("DIPOLE.DAT"));
  for (const char* table : {"source", "currents", "pattern", "sweep"}) {
    const BatchRun csv = Run({"@DIPOLE.DAT", "--sweep", "290:310:3", "--format", "csv", "--table", table});
    const std::vector<Fields> rows = CsvRows(csv.out);
    const nlohmann::json& objects = problem[table];
    ASSERT_EQ(objects.size() + 1, rows.size()) << table;
    for (std::size_t r = 0; r < objects.size(); ++r) {
      ASSERT_EQ(objects[r].size(), rows[0].size()) << table;
      for (std::size_t c = 0; c < rows[0].size(); ++c) {
        const nlohmann::json& value = objects[r].at(rows[0][c]);
        const std::string& cell = rows[r + 1][c];
        if (cell.empty()) EXPECT_TRUE(value.is_null()) << table << " " << rows[0][c];
        else if (value.is_number()) EXPECT_EQ(value.get<double>(), Exact(cell)) << table << " " << rows[0][c];
        else EXPECT_EQ(value.get<std::string>(), cell);
      }
    }
  }
}

TEST_F(BatchTest, AFailedSweepPointIsMarkedInEveryFormatAndTheOthersAreSolved) {
  // At 1e300 MHz the wave number overflows: the interactive program's words.
  const std::string message = "FLOATING POINT OVERFLOW - NO CURRENTS.";
  const BatchRun csv = Run({"@DIPOLE.DAT", "--sweep", "300:1e300:2", "--format", "csv"});
  EXPECT_EQ(csv.code, 1);
  // At that frequency the segments are also far too long: a doubt told first.
  EXPECT_EQ(csv.err, Path("DIPOLE.DAT") + ": warning: " + GeometryFindingText({GeometryDoubt::kLongSegments, 1}) +
                         "\n" + Path("DIPOLE.DAT") + ": 1e+300 MHz: " + message + "\n");
  const std::vector<Fields> rows = CsvRows(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  // The error and the warning end every row.
  const std::size_t error = rows[0].size() - 2;
  ASSERT_EQ(rows[0][error], "error");
  EXPECT_EQ(rows[1][0], "300");
  EXPECT_EQ(rows[1][error], "");
  EXPECT_EQ(rows[2].front(), "1e+300");
  EXPECT_EQ(rows[2][error], message);
  EXPECT_EQ(rows[2].back(), "");
  EXPECT_EQ(rows[2][7], "");

  const BatchRun json = Run({"@DIPOLE.DAT", "--sweep", "300:1e300:2", "--format", "json"});
  EXPECT_EQ(json.code, 1);
  const nlohmann::json sweep = nlohmann::json::parse(json.out)["problems"][0]["sweep"];
  EXPECT_TRUE(sweep[0]["error"].is_null());
  EXPECT_EQ(sweep[1]["error"], message);

  const BatchRun text = Run({"@DIPOLE.DAT", "--sweep", "300:1e300:2"});
  EXPECT_EQ(text.code, 1);
  EXPECT_NE(text.out.find(" 1.000E+0300  " + message), std::string::npos) << text.out;
}

TEST_F(BatchTest, NumericalFailuresSayWhatTheInteractiveProgramSays) {
  struct Case {
    std::string name, file, message;
  };
  const Case cases[] = {
      // One segment with both ends free carries no pulse; no source then.
      // (5 cm, so that its segment is short against the wavelength.)
      {"NOPULSE.DAT", "  1   0    0\r\n  1  1E-3 1 1\r\n0 0 0 0 0 0.05\r\n299.79\r\n1\r\n0\r\nA\r\n0\r\n",
       "THIS GEOMETRY HAS NO PULSES - NOTHING TO SOLVE."},
      {"BARE.DAT", "  1   7    0\r\n  8  0 1 1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n",
       "WIRE 1 HAS NO RADIUS - NO CURRENTS."},
  };
  for (const Case& c : cases) {
    std::ofstream(Path(c.name), std::ios::binary) << c.file;
    const BatchRun text = Run({"@" + c.name});
    EXPECT_EQ(text.code, 1) << c.name;
    EXPECT_EQ(text.err, Path(c.name) + ": " + c.message + "\n");
    const BatchRun csv = Run({"@" + c.name, "--sweep", "100:200:2", "--format", "csv"});
    EXPECT_EQ(csv.code, 1);
    EXPECT_EQ(csv.err,
              Path(c.name) + ": 100 MHz: " + c.message + "\n" + Path(c.name) + ": 200 MHz: " + c.message + "\n");
    const std::vector<Fields> rows = CsvRows(csv.out);
    ASSERT_EQ(rows.size(), 3u);
    const std::size_t error = rows[0].size() - 2;
    EXPECT_EQ(rows[1][error], c.message);
    EXPECT_EQ(rows[2][error], c.message);
  }
}

TEST_F(BatchTest, AProblemTheScreensWouldRefuseIsNamedInTheirWords) {
  // The dipole's records with one thing changed: what the geometry, loads or
  // excitation screen would refuse when accepted as it stands.
  const std::string wire = "  1   7    0\r\n  8  1E-3 1 1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n";
  const struct {
    std::string records, refusal;
  } cases[] = {
      {"  1   7    0\r\n  8  1E-3 1 1\r\n0 0 0.5 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n0\r\n",
       "WIRE 1: WIRE HAS ZERO LENGTH - ENDS MUST DIFFER"},
      {wire + "1\r\n9 50 0\r\nA\r\n0\r\n", "LOAD 1: PULSE NO. MUST BE 1 TO 7"},
      {wire + "0\r\nA\r\n2\r\n4 1 0\r\n8 1 0\r\n", "SOURCE 2: PULSE MUST BE 1 TO 7."},
      {wire + "0\r\nP\r\n90 0 0 -1 0\r\n", "POYNTING AMPLITUDE MUST NOT BE NEGATIVE."},
  };
  for (const auto& c : cases) {
    std::ofstream(Path("REFUSED.DAT"), std::ios::binary) << c.records;
    const BatchRun r = Run({"@REFUSED.DAT", "--format", "csv"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, Path("REFUSED.DAT") + ": " + c.refusal + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A problem the thin-wire method models badly is still solved, with the
// interactive program's words for each doubt on standard error: a wire of
// 8 segments of 62.5 mm with a radius of 50 mm (segment/radius 1.25, under
// the bound of 2), and at 600 MHz segments of 0.125 wavelength (over 0.1).
TEST_F(BatchTest, DoubtsAboutTheGeometryAreToldAndTheProblemIsSolved) {
  const std::string wire = "  1   7    0\r\n  8  5E-2 1 1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n";
  std::ofstream(Path("THICK.DAT"), std::ios::binary) << wire;
  const std::string thick = GeometryFindingText({GeometryDoubt::kThickWire, 1});
  const std::string longSegments = GeometryFindingText({GeometryDoubt::kLongSegments, 1});

  BatchRun r = Run({"@THICK.DAT", "--format", "csv"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, Path("THICK.DAT") + ": warning: " + thick + "\n");
  EXPECT_EQ(CsvRows(r.out).size(), 2u);

  r = Run({"@THICK.DAT", "--sweep", "200:600:3", "--format", "csv"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            Path("THICK.DAT") + ": warning: " + thick + "\n" + Path("THICK.DAT") + ": warning: " + longSegments + "\n");
  EXPECT_EQ(CsvRows(r.out).size(), 4u);
}

// Results no antenna could give are solved, flagged in the warning column of
// the rows they concern and told on standard error, and the exit stays 0.
// What flags them is found here independently from the rows themselves: a
// negative input power (R < 0 at 1e-9 MHz, where the wire is far shorter
// than the method can model); a pattern whose gain averaged over the sphere
// (the trapezoid rule on the table's own rows) is more than 1.1 (a 0.5 m
// wire of 1 m radius); a negative power from an active load, which leaves
// no pattern in dB (every value -999, the "no field" value). The fat wire's
// segments (0.5 m in 8) are shorter than its radius: every row's warning
// ends with that, told once on standard error.
TEST_F(BatchTest, ResultsThatAreNotPhysicalAreFlaggedInEveryTableAndOnStandardError) {
  const std::string dipole = ReadWhole(Path("DIPOLE.DAT"));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = dipole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  WriteWhole(Path("LOW.DAT"), replaced(" 2.99792457400000E+0002", " 1.00000000000000E-0009"));
  WriteWhole(Path("FAT.DAT"), replaced("  8  1.00000E-0003", "  8  1.00000E+0000"));
  WriteWhole(Path("ACTIVE.DAT"), replaced("\r\n0\r\nA\r\n", "\r\n1\r\n3 -200 0\r\nA\r\n"));
  const std::string notPhysical = "RESULTS ARE NOT PHYSICAL - CHECK THE GEOMETRY";
  const std::string negative = "PATTERN UNDEFINED - THE NORMALISING POWER IS NEGATIVE";
  const std::string sphere = "0:10:19,0:30:12";
  const std::string shortSegments = "WIRE 1: SEGMENTS SHORTER THAN THE RADIUS - THE THIN-WIRE MODEL DOES NOT HOLD";
  auto cell = [](const std::string& own, const std::string& geometry) {
    return geometry.empty() ? own : own.empty() ? geometry : own + "; " + geometry;
  };

  // The sphere average of the gain from the pattern rows (zenith by 10
  // degrees from 0 to 180 in each of twelve cuts).
  auto sphereAverage = [](const std::vector<Fields>& rows) {
    double sum = 0;
    for (std::size_t cut = 0; cut < 12; ++cut) {
      for (std::size_t n = 1; n < 19; ++n) {
        auto g = [&](std::size_t k) {
          const Fields& f = rows[1 + cut * 19 + k];
          const double t = Exact(f[1]) * 3.14159265358979323846 / 180;
          return std::pow(10.0, Exact(f[5]) / 10) * std::sin(t);
        };
        sum += (g(n - 1) + g(n)) / 2 * (10 * 3.14159265358979323846 / 180);
      }
    }
    return sum / 2 / 12;
  };

  const struct {
    std::string file;
    std::string sourceWarning, patternWarning, geometry;
  } cases[] = {{"DIPOLE.DAT", "", "", ""},
               {"LOW.DAT", notPhysical, notPhysical, ""},
               {"FAT.DAT", "", notPhysical, shortSegments},
               {"ACTIVE.DAT", "", negative, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const BatchRun source = Run({"@" + c.file, "--format", "csv"});
    const BatchRun pattern = Run({"@" + c.file, "--format", "csv", "--table", "pattern", "--pattern", sphere});
    ASSERT_EQ(source.code, 0) << source.err;
    ASSERT_EQ(pattern.code, 0) << pattern.err;
    const std::vector<Fields> sources = CsvRows(source.out), directions = CsvRows(pattern.out);
    ASSERT_EQ(sources.size(), 2u);
    ASSERT_EQ(directions.size(), 1u + 19 * 12);
    // What the rows show, reckoned here.
    const bool negativePower = Exact(sources[1][9]) < 0;
    const bool activeLoad = c.file == "ACTIVE.DAT";
    const double average = sphereAverage(directions);
    EXPECT_EQ(c.sourceWarning == notPhysical, negativePower && !activeLoad);
    if (c.patternWarning == negative) {
      EXPECT_TRUE(negativePower);
      for (std::size_t k = 1; k < directions.size(); ++k) EXPECT_EQ(directions[k][5], "-999");
    } else {
      EXPECT_EQ(c.patternWarning == notPhysical, negativePower || average > 1.1) << average;
    }
    EXPECT_EQ(sources[1].back(), cell(c.sourceWarning, c.geometry));
    for (std::size_t k = 1; k < directions.size(); ++k) {
      ASSERT_EQ(directions[k].back(), cell(c.patternWarning, c.geometry)) << k;
    }
    // Standard error: the source's warning with the source table, the
    // pattern's with the pattern table, as the geometry doubts are told.
    const std::string prefix = Path(c.file) + ": warning: ";
    EXPECT_EQ(source.err.find(prefix + notPhysical + "\n") != std::string::npos, !c.sourceWarning.empty())
        << source.err;
    if (!c.patternWarning.empty()) {
      EXPECT_NE(pattern.err.find(prefix + c.patternWarning + "\n"), std::string::npos) << pattern.err;
    } else {
      EXPECT_EQ(pattern.err.find("PHYSICAL"), std::string::npos) << pattern.err;
    }
    // The geometry's warning once, before the points.
    for (const BatchRun* run : {&source, &pattern}) {
      const std::size_t at = run->err.find("SHORTER THAN THE RADIUS");
      EXPECT_EQ(at != std::string::npos, !c.geometry.empty()) << run->err;
      if (!c.geometry.empty()) {
        EXPECT_NE(run->err.find(prefix + c.geometry + "\n"), std::string::npos) << run->err;
        EXPECT_EQ(run->err.find("SHORTER THAN THE RADIUS", at + 1), std::string::npos) << run->err;
      }
    }

    // The JSON document's tables say the same.
    const BatchRun json = Run({"@" + c.file, "--format", "json", "--pattern", sphere});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json problem = nlohmann::json::parse(json.out)["problems"][0];
    for (const char* table : {"source", "currents", "sweep"}) {
      for (const nlohmann::json& row : problem[table]) {
        const std::string expected = cell(c.sourceWarning, c.geometry);
        if (expected.empty()) EXPECT_TRUE(row["warning"].is_null()) << table;
        else EXPECT_EQ(row["warning"], expected) << table;
      }
    }
    for (const nlohmann::json& row : problem["pattern"]) {
      const std::string expected = cell(c.patternWarning, c.geometry);
      if (expected.empty()) ASSERT_TRUE(row["warning"].is_null());
      else ASSERT_EQ(row["warning"], expected);
    }
  }
  // In a sweep the warning names its frequency, as a failure does.
  const BatchRun sweep = Run({"@LOW.DAT", "--sweep", "1e-9:2e-9:2", "--format", "csv"});
  EXPECT_EQ(sweep.code, 0);
  EXPECT_NE(sweep.err.find(Path("LOW.DAT") + ": 1e-09 MHz: warning: " + notPhysical + "\n"), std::string::npos)
      << sweep.err;
}

TEST_F(BatchTest, FailuresGiveTheirMessageAndExitCodeAndLeaveNoFile) {
  std::ofstream(Path("BAD.DAT")) << "  1   7    0\r\n  x\r\n";
  std::ofstream(Path("OLD.CSV")) << "kept\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"@BAD.DAT", "--format", "csv", "--out", "@OUT.CSV"}, 1, Path("BAD.DAT") + ":2: MALFORMED SEGMENTS OF WIRE 1\n"},
      {{"@MISSING.DAT", "--out", "@OUT.CSV"}, 1, Path("MISSING.DAT") + ": NO SUCH FILE OR DIRECTORY\n"},
      {{"@DIPOLE.DAT", "--frobnicate", "--out", "@OUT.CSV"},
       2,
       "kovalen-batch: unknown option --frobnicate\nTry 'kovalen-batch --help' for more information.\n"},
      {{"@DIPOLE.DAT", "--sweep", "290:310:0", "--out", "@OUT.CSV"},
       2,
       "kovalen-batch: --sweep: COUNT must be at least 1, not 0\nTry 'kovalen-batch --help' for more information.\n"},
      {{"@DIPOLE.DAT", "@BAD.DAT", "--format", "json", "--out", "@OUT.CSV"},
       1,
       Path("BAD.DAT") + ":2: MALFORMED SEGMENTS OF WIRE 1\n"},
      {{"@BAD.DAT", "--format", "csv", "--out", "@OLD.CSV"}, 1, Path("BAD.DAT") + ":2: MALFORMED SEGMENTS OF WIRE 1\n"},
      {{"@BAD.DAT", "--plot", "polar", "--out", "@OUT.PNG"}, 1, Path("BAD.DAT") + ":2: MALFORMED SEGMENTS OF WIRE 1\n"},
      {{"@DIPOLE.DAT", "--out", "@NOFOLDER/OUT.CSV"},
       1,
       "kovalen-batch: " + Path("NOFOLDER/OUT.CSV") + ": NO SUCH FOLDER\n"},
  };
  for (const Case& c : cases) {
    const BatchRun r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Nothing but the data files and the file that was there before.
    const std::vector<std::string> names = SortedNames(dir_);
    EXPECT_EQ(names, (std::vector<std::string>{"BAD.DAT", "DIPOLE.DAT", "GROUND.DAT", "OLD.CSV", "PLANE.DAT"}));
    EXPECT_EQ(ReadWhole(Path("OLD.CSV")), "kept\n");
  }
}

TEST_F(BatchTest, AnOutFileAppearsWholeWhenTheRunSucceeds) {
  const BatchRun r = Run({"@DIPOLE.DAT", "--sweep", "290:310:21", "--format", "csv", "--out", "@OUT.CSV"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const BatchRun stdoutRun = Run({"@DIPOLE.DAT", "--sweep", "290:310:21", "--format", "csv"});
  EXPECT_EQ(ReadWhole(Path("OUT.CSV")), stdoutRun.out);
}

TEST_F(BatchTest, EitherBuildsFileWithCrLfOrLfGivesTheSameNumbers) {
  // The compact build writes two exponent digits and fewer fraction digits;
  // for the default dipole every value still reads back the same.
  std::filesystem::copy_file(std::filesystem::path(KOVALEN_SOURCE_DIR) /
                                 "tests/fuzz/corpus/fuzz_data_file/default-dipole-48.dat",
                             Path("DIPOLE48.DAT"));
  std::string lf = ReadWhole(Path("DIPOLE.DAT"));
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  std::ofstream(Path("DIPOLELF.DAT"), std::ios::binary) << lf;
  const std::vector<std::string> options = {"--sweep", "290:310:5", "--format", "csv", "--table", "currents"};
  auto run = [&](const std::string& name) {
    std::vector<std::string> args = {"@" + name};
    args.insert(args.end(), options.begin(), options.end());
    return Run(args);
  };
  const BatchRun a = run("DIPOLE.DAT"), b = run("DIPOLE48.DAT"), c = run("DIPOLELF.DAT");
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(c.out, a.out);
}

TEST_F(BatchTest, AFaultyFileAmongOthersIsNamedAndTheOthersAreStillDone) {
  std::ofstream(Path("BAD.DAT")) << "  1   7    0\r\n  8  1E-3 1 1\r\n0 0 0 0 0 0.5\r\n299.79\r\n3\r\n";
  const BatchRun r = Run({"@DIPOLE.DAT", "@BAD.DAT", "@GROUND.DAT", "--format", "json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, Path("BAD.DAT") + ":5: ENVIRONMENT 3 IS OUTSIDE 1..2\n");
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["problems"].size(), 2u);
  EXPECT_EQ(doc["problems"][0]["file"], Path("DIPOLE.DAT"));
  EXPECT_EQ(doc["problems"][1]["file"], Path("GROUND.DAT"));
  EXPECT_EQ(doc["problems"][1]["sweep"].size(), 2u);  // its two sources
}

TEST_F(BatchTest, MoreJobsThanTheCoresCanUseAreCutAndTheCutIsSaid) {
  const BatchRun one = Run({"@DIPOLE.DAT", "--sweep", "290:310:5", "--format", "csv", "--jobs", "1"});
  const BatchRun many = Run({"@DIPOLE.DAT", "--sweep", "290:310:5", "--format", "csv", "--jobs", "100000"});
  ASSERT_EQ(many.code, 0) << many.err;
  EXPECT_EQ(many.out, one.out);
  const std::string most = std::to_string(kThreadsPerCore * Cores());
  EXPECT_EQ(many.err, "kovalen-batch: --jobs 100000: solving on at most " + most + " threads (" +
                          std::to_string(kThreadsPerCore) + " for each of the " + std::to_string(Cores()) +
                          " cores)\n");
  EXPECT_EQ(one.err, "");
}

TEST_F(BatchTest, AnOutputThatNamesAnInputFileIsRefused) {
  const std::string before = ReadWhole(Path("DIPOLE.DAT"));
  std::filesystem::create_hard_link(Path("DIPOLE.DAT"), Path("LINK.DAT"));
  const struct {
    std::vector<std::string> args;
    std::string target, input;
  } cases[] = {
      {{"@DIPOLE.DAT", "--format", "csv", "--out", "@DIPOLE.DAT"}, "DIPOLE.DAT", "DIPOLE.DAT"},
      {{"@GROUND.DAT", "@DIPOLE.DAT", "--format", "json", "--out", "@LINK.DAT"}, "LINK.DAT", "DIPOLE.DAT"},
      {{"@DIPOLE.DAT", "--to-nec", "@LINK.DAT"}, "LINK.DAT", "DIPOLE.DAT"},
  };
  for (const auto& c : cases) {
    const BatchRun r = Run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "kovalen-batch: " + Path(c.target) + " is the input file " + Path(c.input) +
                         ": it would be replaced; write to another name\n");
    EXPECT_EQ(ReadWhole(Path("DIPOLE.DAT")), before);
  }
}

TEST_F(BatchTest, AStandardOutputThatTakesNothingIsToldAndGivesExit1) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
        std::vector<std::string>{"@DIPOLE.DAT", "--format", "csv"}}) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::vector<std::string> named = args;
    for (std::string& a : named) {
      if (a[0] == '@') a = Path(a.substr(1));
    }
    std::vector<std::string_view> views(named.begin(), named.end());
    std::FILE* err = std::tmpfile();
    const int code = RunBatch(views, full, err);
    std::fclose(full);
    EXPECT_EQ(code, 1) << args[0];
    EXPECT_EQ(Slurp(err), "kovalen-batch: standard output: DISK FULL\n") << args[0];
  }
}

TEST_F(BatchTest, ControlCharactersOfAFileNameShowAsQuestionMarksInTheReport) {
  const std::string name = "A\x1b[2J\tB.DAT";
  std::filesystem::copy_file(Path("DIPOLE.DAT"), Path(name));
  const BatchRun r = Run({"@" + name});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("DATA NAME:  " + Path("A?[2J?B.DAT") + "\n"), std::string::npos);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

// A character device or a pipe cannot be replaced through a staged file: it
// is written straight, as standard output is.
TEST_F(BatchTest, ACharacterDeviceOrAPipeIsWrittenStraight) {
  const BatchRun null = Run({"@DIPOLE.DAT", "--format", "csv", "--out", "/dev/null"});
  EXPECT_EQ(null.code, 0) << null.err;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  ASSERT_EQ(mkfifo(Path("PIPE").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadWhole(Path("PIPE")); });
  const BatchRun piped = Run({"@DIPOLE.DAT", "--sweep", "290:310:21", "--format", "csv", "--out", "@PIPE"});
  reader.join();
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(received, Run({"@DIPOLE.DAT", "--sweep", "290:310:21", "--format", "csv"}).out);
  EXPECT_EQ(SortedNames(dir_), (std::vector<std::string>{"DIPOLE.DAT", "GROUND.DAT", "PIPE", "PLANE.DAT"}));
}

TEST_F(BatchTest, HelpAndVersionGoToStandardOutput) {
  const BatchRun help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kovalen-batch", 0), 0u);
  const BatchRun version = Run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, VersionText());
  EXPECT_EQ(version.out.rfind("kovalen-batch (KOVALEN) ", 0), 0u);
}

}  // namespace
}  // namespace kov::batch::test
