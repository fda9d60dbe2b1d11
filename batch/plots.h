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
// SWR, and R and X, against frequency, one line per source; failed points
// leave a gap.
Chart SwrChart(const std::vector<PointResult>& points, const std::string& fileName, double z0);

// The chosen plot of `points` (one point but for swr) as file contents; an
// empty text when nothing can be drawn, with the reason in `error`.
std::string DrawPlot(PlotKind kind, PictureKind picture, const std::vector<PointResult>& points,
                     const std::string& fileName, double z0, std::string& error);

}  // namespace kov::batch
