// The plots as files: every kind in PNG, SVG and PDF from the real program,
// SVG read back by rsvg-convert, and the chart layer's ticks and the
// curves' contents checked against what they plot.

#include <algorithm>
#include <cmath>

#include "batch/chart.h"
#include "batch/plots.h"
#include "batch/plots3d.h"
#include "batch/progress_bar.h"
#include "batch_fixture.h"

namespace kov::batch::test {
namespace {

// Width and height from a PNG's IHDR chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
  // Joins four bytes, most significant first, as PNG stores its numbers. The cast to unsigned char
  // matters where char is signed: 1200 is stored as 00 00 04 B0, and B0 would otherwise widen to a
  // negative value and spoil the upper bits. With it the sum is 4 * 256 + 176 = 1200.
  auto word = [&](std::size_t at) {
    return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
           (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
           (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
  };
  // The signature takes 8 bytes, the chunk's length 4 and its type 4, so the width starts at byte
  // 16 and the height at byte 20. The string must hold at least 24 bytes.
  return {word(16), word(20)};
}

TEST_F(BatchTest, EveryPlotIsWrittenInEachKindAndTheSvgReadsBack) {
  // The converter is optional: where the shell does not find it, the SVG is only searched for its
  // opening tag.
  const bool haveRsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
  // Each row pairs a plot's own arguments with the pixel size expected of its PNG; the size is not
  // compared for SVG or PDF.
  const struct {
    std::vector<std::string> args;
    std::pair<unsigned, unsigned> size;
  } plots[] = {
      {{"--plot", "current"}, {1200, 800}},
      {{"--plot", "pattern", "--pattern", "0:5:73"}, {1200, 800}},
      {{"--plot", "polar", "--pattern", "0:5:73,0:90:2"}, {1000, 1000}},
      {{"--plot", "swr", "--sweep", "250:350:21"}, {1200, 800}},
      {{"--plot", "pattern3d"}, {1200, 900}},
      {{"--plot", "geometry"}, {1200, 900}},
  };
  for (const auto& plot : plots) {
    for (const char* extension : {"png", "svg", "pdf"}) {
      const std::string name = "PLOT." + std::string(extension);
      // A name given with "@" is found again under Path() of the same name, which is how the
      // written file is read below.
      std::vector<std::string> args = {"@GROUND.DAT", "--out", "@" + name};
      // The plot's arguments are appended whole, and element 1 of them is the plot's kind, which
      // the failure messages print.
      args.insert(args.end(), plot.args.begin(), plot.args.end());
      const BatchRun r = Run(args);
      ASSERT_EQ(r.code, 0) << plot.args[1] << " " << extension << ": " << r.err;
      EXPECT_EQ(r.out, "");
      const std::string bytes = ReadWhole(Path(name));
      if (std::string(extension) == "png") {
        // Asserted before the size is read, because PngSize indexes into the header without
        // checking the length.
        ASSERT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(PngSize(bytes), plot.size);
      } else if (std::string(extension) == "pdf") {
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
      } else {
        EXPECT_NE(bytes.find("<svg"), std::string::npos);
        if (haveRsvg) {
          const std::string command = "rsvg-convert '" + Path(name) + "' -o '" + Path("svg.png") + "' 2>&1";
          EXPECT_EQ(std::system(command.c_str()), 0) << plot.args[1];
          // Starts at 1 to step over the signature's first byte, which is not a letter.
          EXPECT_EQ(ReadWhole(Path("svg.png")).substr(1, 3), "PNG");
        }
      }
    }
  }
}

TEST_F(BatchTest, ADecksCommentLinesMakeOneSubtitleLineWithinThePage) {
  // Several comment cards, one of them far wider than the page: the
  // subtitle joins them with " / " and ends in an ellipsis inside the page.
  WriteWhole(Path("long.nec"),
             "CM first line\nCM " + std::string(300, 'w') +
                 "\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\nEN\n");
  // Without the tool the PDF's text cannot be read, so the test is reported as skipped and not as
  // failed.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* plot : {"geometry", "pattern3d"}) {
    const BatchRun r = Run({"@long.nec", "--plot", plot, "--out", "@PLOT.pdf"});
    ASSERT_EQ(r.code, 0) << r.err;
    // -layout keeps words that stand on one line of the page on one line of the text, so that
    // cutting at the newline below yields the subtitle alone.
    const std::string command = "pdftotext -layout '" + Path("PLOT.pdf") + "' '" + Path("plot.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadWhole(Path("plot.txt"));
    // Finding this text shows that both comment cards were joined into one line.
    const std::size_t at = text.find("first line / www");
    ASSERT_NE(at, std::string::npos) << plot << ":\n" << text.substr(0, 600);
    const std::string line = text.substr(at, text.find('\n', at) - at);
    // The ellipsis must directly follow a w, so the cut falls within the long card.
    EXPECT_NE(line.find("w\u2026"), std::string::npos) << plot << ": " << line;
    // The card holds 300 letters; fewer than 200 left shows that the text was shortened and not
    // merely marked.
    EXPECT_LT(std::count(line.begin(), line.end(), 'w'), 200) << plot << ": " << line;
  }
}

TEST_F(BatchTest, APlotOfAFailedPointIsRefusedAndNoFileIsLeft) {
  // A wire without radius: the point fails, so there is nothing to draw.
  std::ofstream(Path("BARE.DAT"))
      << "  1   7    0\r\n  8  0.0  1  1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n";
  const BatchRun r = Run({"@BARE.DAT", "--plot", "current", "--out", "@PLOT.PNG"});
  EXPECT_EQ(r.code, 1);
  // The whole error stream is compared, and the same sentence is expected twice.
  EXPECT_EQ(r.err, Path("BARE.DAT") + ": WIRE 1 HAS NO RADIUS - NO CURRENTS.\n" + Path("BARE.DAT") +
                       ": WIRE 1 HAS NO RADIUS - NO CURRENTS.\n");
  EXPECT_FALSE(std::filesystem::exists(Path("PLOT.PNG")));
}

TEST_F(BatchTest, WithoutThePlottingLibraryAPlotNamesThePackageAndARunWithoutOneGoesOn) {
  // The program alone in a folder: no ../lib/kovalen, nothing beside it.
  const std::string alone = Path("bin/kovalen-batch");
  // The folder has to exist first, since copy_file does not create it.
  std::filesystem::create_directories(Path("bin"));
  std::filesystem::copy_file(KOVALEN_BATCH, alone);
  // The shell command sends the error stream to a file because std::system returns only a status.
  // The single quotes keep paths with spaces in one piece.
  const std::string plot = "'" + alone + "' '" + Path("DIPOLE.DAT") + "' --plot geometry --out '" + Path("G.PNG") +
                           "' 2>'" + Path("err.txt") + "'";
  // std::system returns a wait status, from which WEXITSTATUS takes the program's own exit code.
  EXPECT_EQ(WEXITSTATUS(std::system(plot.c_str())), 1);
  const std::string err = ReadWhole(Path("err.txt"));
  EXPECT_NE(err.find("plots need the plotting library kovalen-plot.so"), std::string::npos) << err;
  EXPECT_NE(err.find("(reinstall the package kovalen)"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(Path("G.PNG")));
  // The same lone copy now prints a table, which shows that the library is needed only once a plot
  // is asked for.
  const std::string table = "'" + alone + "' '" + Path("DIPOLE.DAT") + "' --format csv >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(table.c_str())), 0);
}

TEST(BatchPictures, TheGeometryIsColouredByTheCurrentAndThePatternNamesItsLargestGain) {
  // Two pieces of one wire: the feed's (1 mA) and a free end's (none).
  ViewModel m;
  m.file = "X.DAT";
  // The first piece ends at z = 0.1, where the second begins. The second has an empty list at its
  // end and so carries no current.
  m.pieces = {{0, 0, 0, 0, 0, 0.1, 1, {{1, 1}}}, {0, 0, 0.1, 0, 0, 0.2, 1, {}}};
  m.markers = {{MarkerKind::kSource, 1, 1, 0, 0, 0, "source 1", ""}, {MarkerKind::kPort, 1, 1, 0, 0, 0, "port 1", ""}};
  ViewPoint p;
  p.frequencyMHz = 145;
  p.currentRe = {0.0006};
  p.currentIm = {-0.0008};
  p.zenith = {0, 90};
  p.azimuth = {0, 180};
  // Two zeniths by two azimuths give four gains, with the zenith running fastest: index 1 is
  // zenith 90 at azimuth 0, which agrees with the largest gain set by hand below.
  p.gainDbi = {-999, 5.126, -999, 1};
  p.hasLargest = true;
  p.largestGainDbi = 5.126;
  p.largestZenith = 90;
  p.largestAzimuth = 0;
  m.points.push_back(p);
  const GeometryPicture g = GeometryPictureOf(m);
  ASSERT_EQ(g.pieces.size(), 2u);
  EXPECT_EQ(g.pieces[0].value, 1);
  EXPECT_EQ(g.pieces[1].value, 0);
  EXPECT_NEAR(g.largestCurrentMa, 1, 1e-12);  // |0.6 - j0.8| mA
  ASSERT_EQ(g.markers.size(), 1u);            // the picture draws sources and loads
  EXPECT_TRUE(g.markers[0].source);
  const PatternPicture q = PatternPictureOf(m);
  EXPECT_EQ(q.largestText, "largest 5.13 dBi at zenith 90\u00b0, azimuth 0\u00b0");
  EXPECT_EQ(q.range, 30);
  // The values of -999 pass through unchanged: the range of 30 does not clip the stored gains.
  EXPECT_EQ(q.gainDbi, p.gainDbi);
  EXPECT_EQ(q.subtitle, "X.DAT at 145 MHz");
  EXPECT_EQ(q.unit, "dBi");
  // Under a plane wave the values are normalised by the wave's amplitude:
  // no gain.
  m.planeWave = true;
  // Only the unit changes under a plane wave; the figure 5.13 stays the same.
  const PatternPicture w = PatternPictureOf(m);
  EXPECT_EQ(w.unit, "dB");
  EXPECT_EQ(w.largestText, "largest 5.13 dB at zenith 90\u00b0, azimuth 0\u00b0");
}

TEST(BatchCharts, TicksAreRoundStepsInsideTheRange) {
  // The wanted number is a guide and not a limit: 250 to 350 asks for 8 and gets 11 ticks. Nor
  // must a tick fall on the end of the range, as 0 to 360 in steps of 50 stops at 350.
  const struct {
    double lo, hi;
    int wanted;
    std::vector<double> ticks;
  } cases[] = {
      {0, 360, 8, {0, 50, 100, 150, 200, 250, 300, 350}},
      {250, 350, 8, {250, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350}},
      {-35, 5, 6, {-35, -30, -25, -20, -15, -10, -5, 0, 5}},
      {0, 0.012, 6, {0, 0.002, 0.004, 0.006, 0.008, 0.01, 0.012}},
  };
  for (const auto& c : cases) {
    const std::vector<double> t = NiceTicks(c.lo, c.hi, c.wanted);
    ASSERT_EQ(t.size(), c.ticks.size()) << c.lo << " " << c.hi;
    // Compared with a tolerance because multiples of a step such as 0.002 are not exact in binary.
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12) << c.lo << " " << c.hi;
  }
  // A range without extent has nothing to divide and gives no ticks.
  EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
  // The second argument is the step, and it sets the decimals: three for 0.002, one for 0.5, none
  // for 10.
  EXPECT_EQ(TickLabel(0.004, 0.002), "0.004");
  // A tiny negative remainder stands for zero and must not be labelled "-0.0".
  EXPECT_EQ(TickLabel(-1e-17, 0.5), "0.0");
  EXPECT_EQ(TickLabel(250, 10), "250");
}

TEST(BatchCharts, TheSwrChartPlotsTheClosedFormOfEachImpedanceAndLeavesAGapAtAFailedPoint) {
  std::vector<PointResult> points(3);
  const double r[] = {100, 0, 25};
  for (int i = 0; i < 3; ++i) {
    points[static_cast<std::size_t>(i)].frequencyMHz = 10 + i;
    SourceRow row;
    row.source = 1;
    row.impedance = Complex{r[i], 0};
    // The middle point gets no source row, so its 0 in the table above never reaches the chart.
    if (i != 1) points[static_cast<std::size_t>(i)].sources.push_back(row);
  }
  points[1].error = "MATRIX IS SINGULAR - NO CURRENTS.";
  const Chart chart = SwrChart(points, "X.DAT", 50);
  ASSERT_EQ(chart.panels.size(), 2u);
  const Series& swr = chart.panels[0].series.at(0);
  // The failed point keeps its place in the series, so later values stay at their own frequencies.
  ASSERT_EQ(swr.y.size(), 3u);
  // The reflection is (100 - 50) / (100 + 50) = 1/3, and (1 + 1/3) / (1 - 1/3) = 2. For 25 ohms it
  // is -1/3, with the same magnitude.
  EXPECT_NEAR(swr.y[0], 2, 1e-14);  // 100 and 25 ohms are both SWR 2 against 50
  // NaN compares unequal even to itself, so the gap needs isnan and not an equality check.
  EXPECT_TRUE(std::isnan(swr.y[1]));
  EXPECT_NEAR(swr.y[2], 2, 1e-14);
  EXPECT_EQ(chart.panels[1].series.at(0).y[0], 100);  // R
}

TEST(BatchCharts, TheCurrentChartReadsFromTheFirstWiresEnd) {
  PointResult p;
  p.profile.distance = {0.5, 0.25, 0};  // as the plot walks: from the far end
  p.profile.magnitude = {0, 1, 0.5};
  p.profile.wireEnds = {0.25};
  const Chart chart = CurrentChart(p, "X.DAT");
  const Series& s = chart.panels.at(0).series.at(0);
  // Distances and magnitudes must be reversed together: the 0.5 that came last in the profile
  // belongs to distance 0.
  EXPECT_EQ(s.x, (std::vector<double>{0, 0.25, 0.5}));
  EXPECT_EQ(s.y, (std::vector<double>{0.5, 1, 0}));
  ASSERT_EQ(chart.panels[0].markers.size(), 1u);
  // The mark at 0.25, where the first wire ends, is named after the wire that begins there.
  EXPECT_EQ(chart.panels[0].markers[0].label, "wire 2");
}

TEST(BatchProgress, TheBarFillsInProportionAndStaysOneColumnShortOfTheWidth) {
  // 40 columns: "A.DAT [" + 27 cells + "] n/4" is 39, so the cursor never wraps.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 0, 4, 40), "A.DAT [" + std::string(27, '-') + "] 0/4");
  // Half of 27 cells is 13.5, which is cut down to 13 filled and leaves 14 empty.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 2, 4, 40), "A.DAT [" + std::string(13, '#') + std::string(14, '-') + "] 2/4");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 4, 4, 40), "A.DAT [" + std::string(27, '#') + "] 4/4");
  // A count beyond the total is held at the total, in the bar as well as in the figures.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 7, 4, 40), ProgressBar::Line("A.DAT", 4, 4, 40));
}

}  // namespace
}  // namespace kov::batch::test
