#pragma once
// Charts drawn with cairo into PNG, SVG or PDF: line series on Cartesian
// panels that share one horizontal axis, and curves on a polar grid. Knows
// nothing of antennas: the plots of plots.h fill these records.

#include <optional>
#include <string>
#include <vector>

namespace kov::batch {

enum class LineStyle { kSolid, kDashed, kDotted };

// One curve. A point whose y (or value) is not finite breaks the line there.
struct Series {
  std::string label;
  std::vector<double> x;  // the angle in degrees on a polar chart
  std::vector<double> y;  // the radius value on a polar chart
  LineStyle style = LineStyle::kSolid;
  int colour = 0;  // index into the chart palette
  bool markers = false;
};

struct Axis {
  std::string label;               // with its unit, e.g. "Frequency (MHz)"
  std::optional<double> min, max;  // fixed ends; otherwise from the data
  bool includeZero = false;
};

// A vertical line across a panel at x, with a label at its top.
struct Marker {
  double x = 0;
  std::string label;
};

struct Panel {
  Axis y;
  std::vector<Series> series;
  std::vector<Marker> markers;
  std::optional<double> referenceY;  // a thin horizontal line (e.g. SWR 1)
};

struct Chart {
  std::string title;
  std::string subtitle;
  Axis x;
  std::vector<Panel> panels;  // stacked top to bottom
};

struct PolarChart {
  std::string title;
  std::string subtitle;
  double outer = 0;   // the value at the outer ring (dB)
  double range = 40;  // the value at the centre is outer - range
  double ringStep = 10;
  std::string unit = "dB";
  std::vector<Series> series;  // x: angle in degrees from the top, clockwise
  std::string angleLabel;      // e.g. "zenith angle"
};

enum class ChartFile { kPng, kSvg, kPdf };

// The chart's file contents. PNG at 1200 x 800 pixels (polar 1000 x 1000),
// SVG and PDF at 720 x 480 points (polar 600 x 600).
std::string RenderChart(const Chart& chart, ChartFile kind);
std::string RenderPolarChart(const PolarChart& chart, ChartFile kind);

// The ticks of an axis from lo to hi: round steps of 1, 2 or 5 times a power
// of ten, about `wanted` of them, all within [lo, hi].
std::vector<double> NiceTicks(double lo, double hi, int wanted);
// The range [lo, hi] widened outwards to whole tick steps.
void NiceRange(double& lo, double& hi, int wanted);
// A tick's label: the shortest decimal form at the step's precision.
std::string TickLabel(double value, double step);

}  // namespace kov::batch
