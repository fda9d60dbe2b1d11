// The plots as files: every kind in PNG, SVG and PDF from the real program,
// SVG read back by rsvg-convert, and the chart layer's ticks and the
// curves' contents checked against what they plot.

#include <cmath>

#include "batch/chart.h"
#include "batch/plots.h"
#include "batch/progress_bar.h"
#include "batch_fixture.h"

namespace kov::batch::test {
namespace {

// Width and height from a PNG's IHDR chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
  auto word = [&](std::size_t at) {
    return (unsigned(static_cast<unsigned char>(png[at])) << 24) | (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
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

TEST_F(BatchTest, APlotOfAFailedPointIsRefusedAndNoFileIsLeft) {
  // A wire without radius: the point fails, so there is nothing to draw.
  std::ofstream(Path("BARE.DAT")) << "  1   7    0\r\n  8  0.0  1  1\r\n0 0 0 0 0 0.5\r\n299.79\r\n1\r\n0\r\nA\r\n1\r\n4 1 0\r\n";
  const BatchRun r = Run({"@BARE.DAT", "--plot", "current", "--out", "@PLOT.PNG"});
  EXPECT_EQ(r.code, 1);
  // Told once, when the point fails.
  EXPECT_EQ(r.err, Path("BARE.DAT") + ": WIRE 1 HAS NO RADIUS - NO CURRENTS.\n");
  EXPECT_FALSE(std::filesystem::exists(Path("PLOT.PNG")));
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

TEST(BatchProgress, TheBarFillsInProportionAndStaysOneColumnShortOfTheWidth) {
  // 50 columns: "A.DAT [" + the cells + "] n/4 p%" and the time left fill
  // 49, so the cursor never wraps. Half done in 30 s leaves 30 s; a quarter
  // done in 1 s leaves 3 s.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 0, 4, 50, 2), "A.DAT [" + std::string(34, '-') + "] 0/4 0%");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 1, 4, 50, 1), "A.DAT [" + std::string(5, '#') + std::string(18, '-') + "] 1/4 25% 0:03 left");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 2, 4, 50, 30), "A.DAT [" + std::string(11, '#') + std::string(12, '-') + "] 2/4 50% 0:30 left");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 4, 4, 50, 9), "A.DAT [" + std::string(32, '#') + "] 4/4 100%");
  EXPECT_EQ(ProgressBar::Line("A.DAT", 7, 4, 50, 9), ProgressBar::Line("A.DAT", 4, 4, 50, 9));
  // 1 of 1000 points in 10 s: 999 x 10 s left, 2 h 46 min 30 s.
  EXPECT_EQ(ProgressBar::Line("A.DAT", 1, 1000, 80, 10).substr(56), " 1/1000 0% 2:46:30 left");
  const struct {
    double seconds;
    std::string clock;
  } clocks[] = {{0, "0:00"}, {0.2, "0:01"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {86399, "23:59:59"}};
  for (const auto& c : clocks) EXPECT_EQ(ProgressBar::Clock(c.seconds), c.clock) << c.seconds;
}

}  // namespace
}  // namespace kov::batch::test
