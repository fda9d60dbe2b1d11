// The plots as files: every kind in PNG, SVG and PDF from the real program,
// SVG read back by rsvg-convert, and the chart layer's ticks and the
// curves' contents checked against what they plot.

#include <png.h>

#include <algorithm>
#include <cmath>

#include "batch/chart.h"
#include "batch/plot_library.h"
#include "batch/plots.h"
#include "batch/plots3d.h"
#include "batch/progress_bar.h"
#include "batch_fixture.h"

namespace kov::batch::test {
namespace {

// Width and height from a PNG's IHDR chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
  auto word = [&](std::size_t at) {
    return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
           (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
           (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(BatchTest, EveryPlotIsWrittenInEachKindAndTheSvgReadsBack) {
  const bool haveRsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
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
      std::vector<std::string> args = {"@GROUND.DAT", "--out", "@" + name};
      args.insert(args.end(), plot.args.begin(), plot.args.end());
      const BatchRun r = Run(args);
      ASSERT_EQ(r.code, 0) << plot.args[1] << " " << extension << ": " << r.err;
      EXPECT_EQ(r.out, "");
      const std::string bytes = ReadWhole(Path(name));
      if (std::string(extension) == "png") {
        ASSERT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(PngSize(bytes), plot.size);
      } else if (std::string(extension) == "pdf") {
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
      } else {
        EXPECT_NE(bytes.find("<svg"), std::string::npos);
        if (haveRsvg) {
          const std::string command = "rsvg-convert '" + Path(name) + "' -o '" + Path("svg.png") + "' 2>&1";
          EXPECT_EQ(std::system(command.c_str()), 0) << plot.args[1];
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
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* plot : {"geometry", "pattern3d"}) {
    const BatchRun r = Run({"@long.nec", "--plot", plot, "--out", "@PLOT.pdf"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string command = "pdftotext -layout '" + Path("PLOT.pdf") + "' '" + Path("plot.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadWhole(Path("plot.txt"));
    const std::size_t at = text.find("first line / www");
    ASSERT_NE(at, std::string::npos) << plot << ":\n" << text.substr(0, 600);
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("w\u2026"), std::string::npos) << plot << ": " << line;
    EXPECT_LT(std::count(line.begin(), line.end(), 'w'), 200) << plot << ": " << line;
  }
}

TEST_F(BatchTest, APlotOfAFailedPointIsRefusedAndNoFileIsLeft) {
  // A wire without radius: the point fails, so there is nothing to draw.
  std::ofstream(Path("BARE.DAT"))
      << "  1   7    0\r\n  8  0.0  1  1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n";
  const BatchRun r = Run({"@BARE.DAT", "--plot", "current", "--out", "@PLOT.PNG"});
  EXPECT_EQ(r.code, 1);
  // Told once, when the point fails.
  EXPECT_EQ(r.err, Path("BARE.DAT") + ": WIRE 1 HAS NO RADIUS - NO CURRENTS.\n");
  EXPECT_FALSE(std::filesystem::exists(Path("PLOT.PNG")));
}

TEST_F(BatchTest, WithoutThePlottingLibraryAPlotNamesThePackageAndARunWithoutOneGoesOn) {
  // The program alone in a folder: no ../lib/kovalen, nothing beside it.
  const std::string alone = Path("bin/kovalen-batch");
  std::filesystem::create_directories(Path("bin"));
  std::filesystem::copy_file(KOVALEN_BATCH, alone);
  const std::string plot = "'" + alone + "' '" + Path("DIPOLE.DAT") + "' --plot geometry --out '" + Path("G.PNG") +
                           "' 2>'" + Path("err.txt") + "'";
  EXPECT_EQ(WEXITSTATUS(std::system(plot.c_str())), 1);
  const std::string err = ReadWhole(Path("err.txt"));
  EXPECT_NE(err.find("plots need the plotting library kovalen-plot.so"), std::string::npos) << err;
  EXPECT_NE(err.find("(reinstall the package kovalen)"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(Path("G.PNG")));
  const std::string table = "'" + alone + "' '" + Path("DIPOLE.DAT") + "' --format csv >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(table.c_str())), 0);
}

TEST(BatchPictures, TheGeometryIsColouredByTheCurrentAndThePatternNamesItsLargestGain) {
  // Two pieces of one wire: the feed's (1 mA) and a free end's (none).
  ViewModel m;
  m.file = "X.DAT";
  m.pieces = {{0, 0, 0, 0, 0, 0.1, 1, {{1, 1}}}, {0, 0, 0.1, 0, 0, 0.2, 1, {}}};
  m.markers = {{MarkerKind::kSource, 1, 1, 0, 0, 0, "source 1", ""}, {MarkerKind::kPort, 1, 1, 0, 0, 0, "port 1", ""}};
  ViewPoint p;
  p.frequencyMHz = 145;
  p.currentRe = {0.0006};
  p.currentIm = {-0.0008};
  p.zenith = {0, 90};
  p.azimuth = {0, 180};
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
  EXPECT_EQ(q.gainDbi, p.gainDbi);
  EXPECT_EQ(q.subtitle, "X.DAT at 145 MHz");
  EXPECT_EQ(q.unit, "dBi");
  // Under a plane wave the values are normalised by the wave's amplitude:
  // no gain.
  m.planeWave = true;
  const PatternPicture w = PatternPictureOf(m);
  EXPECT_EQ(w.unit, "dB");
  EXPECT_EQ(w.largestText, "largest 5.13 dB at zenith 90\u00b0, azimuth 0\u00b0");
}

TEST(BatchCharts, TicksAreRoundStepsInsideTheRange) {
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
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12) << c.lo << " " << c.hi;
  }
  EXPECT_TRUE(NiceTicks(1, 1, 5).empty());
  EXPECT_EQ(TickLabel(0.004, 0.002), "0.004");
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
    if (i != 1) points[static_cast<std::size_t>(i)].sources.push_back(row);
  }
  points[1].error = "MATRIX IS SINGULAR - NO CURRENTS.";
  SwrSeries kept(points.size(), 50);
  for (const PointResult& p : points) kept.Add(p);
  const Chart chart = SwrChart(kept.Points(), "X.DAT", 50);
  ASSERT_EQ(chart.panels.size(), 2u);
  const Series& swr = chart.panels[0].series.at(0);
  ASSERT_EQ(swr.y.size(), 3u);
  EXPECT_NEAR(swr.y[0], 2, 1e-14);  // 100 and 25 ohms are both SWR 2 against 50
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
  EXPECT_EQ(s.x, (std::vector<double>{0, 0.25, 0.5}));
  EXPECT_EQ(s.y, (std::vector<double>{0.5, 1, 0}));
  ASSERT_EQ(chart.panels[0].markers.size(), 1u);
  EXPECT_EQ(chart.panels[0].markers[0].label, "wire 2");
}

// The pixels of a PNG as RGB rows, read by libpng.
struct Pixels {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(unsigned x, unsigned y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};
Pixels Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels p;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) == 0) p.rgb.clear();
  return p;
}

// A curve that leaves its panel is cut at the panel's edge: values a hundred
// million times the panel's height (an SWR of 1e8 on a panel up to 10) once
// overflowed cairo's coordinates and came back as lines across the panel.
// Here a curve from SWR 2 up to 1e8 and back down to 2 shows only as its
// two steep flanks at the ends: nothing of its colour stands in the panel
// between a tenth and nine tenths of the way across.
TEST(BatchCharts, ACurveFarAboveItsPanelIsCutAtTheEdgeAndDrawsNothingAcrossIt) {
  for (const double far : {1e3, 1e5, 1e8, 1e300}) {
    Chart chart;
    Panel panel;
    panel.y.min = 1;
    panel.y.max = 10;
    Series s;  // no label: no legend over the panel
    s.x = {0, 0.5, 1, 1.5, 2};
    s.y = {2, far, far / 2, far, 2};
    s.markers = true;
    panel.series.push_back(s);
    chart.panels.push_back(panel);
    std::string error;
    const PlotLibrary* library = LoadPlotLibrary(error);
    ASSERT_NE(library, nullptr) << error;
    const Pixels p = Decode(library->renderChart(chart, ChartFile::kPng));
    ASSERT_EQ(p.width, 1200u);
    ASSERT_EQ(p.height, 800u);
    // The panel in pixels: 78..696 by 56..432 points, at 1200/720 pixels a point.
    const double scale = 1200.0 / 720;
    std::size_t coloured = 0, flank = 0;
    for (unsigned y = static_cast<unsigned>(60 * scale); y < static_cast<unsigned>(428 * scale); ++y) {
      for (unsigned x = static_cast<unsigned>(79 * scale); x < static_cast<unsigned>(695 * scale); ++x) {
        const unsigned char* c = p.At(x, y);
        const bool curve = c[2] > c[0] + 80;  // the first colour of the palette: a strong blue
        const double along = (x / scale - 78) / (696 - 78);
        if (curve && along > 0.1 && along < 0.9) ++coloured;
        if (curve && along < 0.02) ++flank;
      }
    }
    EXPECT_EQ(coloured, 0u) << far;
    EXPECT_GT(flank, 100u) << far;  // the line up from SWR 2 is drawn
  }
}

TEST(BatchProgress, TheBarFillsInProportionAndStaysOneColumnShortOfTheWidth) {
  // 50 columns: "A.DAT [" + the cells + "] n/4 p%" and the time left fill
  // 49, so the cursor never wraps. Half done in 30 s leaves 30 s; a quarter
  // done in 1 s leaves 3 s.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 0, 4, 50, 2), "A.DAT [" + std::string(34, '-') + "] 0/4 0%");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 1, 4, 50, 1),
            "A.DAT [" + std::string(5, '#') + std::string(18, '-') + "] 1/4 25% 0:03 left");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 2, 4, 50, 30),
            "A.DAT [" + std::string(11, '#') + std::string(12, '-') + "] 2/4 50% 0:30 left");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 4, 4, 50, 9), "A.DAT [" + std::string(32, '#') + "] 4/4 100%");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 7, 4, 50, 9), ProgressBar::Line("A.DAT", 4, 4, 50, 9));
  // 1 of 1000 points in 10 s: 999 x 10 s left, 2 h 46 min 30 s.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 1, 1000, 80, 10).substr(56), " 1/1000 0% 2:46:30 left");
  const struct {
    double seconds;
    std::string clock;
  } clocks[] = {{0, "0:00"},     {0.2, "0:01"},     {59, "0:59"},       {61, "1:01"},
                {3599, "59:59"}, {3600, "1:00:00"}, {86399, "23:59:59"}};
  for (const auto& c : clocks) EXPECT_EQ(ProgressBar::Clock(c.seconds), c.clock) << c.seconds;
}

}  // namespace
}  // namespace kov::batch::test
