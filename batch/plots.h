#pragma once
// The batch program's four plots, built from solved points as charts.

#include <string>
#include <vector>

#include "batch/chart.h"
#include "batch/options.h"
#include "batch/point.h"

namespace kov::batch {

// The current magnitude along the wires, wire boundaries marked.
Chart CurrentChart(const PointResult& point, const std::string& fileName);
// Horizontal and vertical pattern (dB) against the zenith angle, per cut.
Chart PatternChart(const PointResult& point, const std::string& fileName);
// The pattern of every cut on a polar grid of zenith angles, in dB below
// the cut's largest total.
PolarChart PolarPatternChart(const PointResult& point, const std::string& fileName);
// What the SWR chart keeps of a point: its frequency and each source's
// impedance (a point that failed has no sources).
struct SwrSource {
  int source = 0;
  Complex impedance;
  bool zeroCurrent = false;
};
struct SwrPoint {
  double frequencyMHz = 0;
  bool solved = false;
  std::vector<SwrSource> sources;
};
SwrPoint SwrPointOf(const PointResult& point);

// The points of an SWR chart, gathered as the sweep runs. A sweep of up to
// kSwrPointsKept points is kept whole; a longer one (its length is known
// beforehand) is kept as an envelope: the points fall in kSwrBins runs of
// neighbours, and of each run the first and last points, those of its
// least and greatest SWR, R and X and its first failed point stay, in order.
// A run is narrower than a pixel of the picture, which so stays the same
// to within a pixel, and the memory does not grow with the sweep.
inline constexpr std::size_t kSwrPointsKept = 20000;
inline constexpr std::size_t kSwrBins = 2000;
class SwrSeries {
 public:
  // `expected`: the sweep's number of points.
  SwrSeries(std::size_t expected, double z0);
  void Add(const PointResult& point);
  // The kept points, in sweep order.
  const std::vector<SwrPoint>& Points();

 private:
  void CloseRun();

  std::size_t expected_;
  double z0_;
  std::size_t added_ = 0;
  std::vector<SwrPoint> kept_;
  std::vector<SwrPoint> run_;  // the present run of neighbours, when binned
  std::size_t runEnd_ = 0;     // the first point after the present run
};

// SWR, and R and X, against frequency, one line per source; failed points
// leave a gap.
Chart SwrChart(const std::vector<SwrPoint>& points, const std::string& fileName, double z0);

// The most azimuth cuts a pattern or polar plot draws, each a curve of its
// own in the legend.
inline constexpr int kPlotCuts = 36;

// The chosen plot as file contents: of `point` for current, pattern and
// polar, of `swr` for swr. An empty text when nothing can be drawn, with
// the reason in `error`.
std::string DrawPlot(PlotKind kind, PictureKind picture, const PointResult* point, const std::vector<SwrPoint>& swr,
                     const std::string& fileName, double z0, std::string& error);

}  // namespace kov::batch
