/*
 * Turns solved points into charts and has them drawn. DrawPlot picks the chart by kind, checks
 * that there is enough to plot and calls the loaded library's function table; where a check fails
 * it returns an empty string with the reason in error. The current and pattern charts each read
 * one PointResult. A sweep goes another way: SwrSeries takes its points one at a time through Add,
 * thins a long sweep run by run, and Points gives the list that SwrChart takes. Missing values
 * travel as NaN, except in the polar chart, where they become a very low number.
 */
#include "batch/plots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "batch/plot_library.h"
#include "batch/tables.h"
#include "files/directory_listing.h"
#include "platform/format.h"
#include "results/far_field.h"

namespace kov::batch {
namespace {

// Stands for a missing value. std::isfinite is false for it, so the search for the largest value
// and the clamping to the floor both pass over it.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

std::string AtFrequency(const std::string& fileName, double f) {
  return ShownName(fileName) + " at " + ShortestText(f) + " MHz";
}

// The cuts of a pattern, in order, each with its rows.
std::vector<std::vector<const PatternRow*>> Cuts(const PointResult& point) {
  // The rows are pointers into point.pattern, so the result holds only while that vector is left
  // alone. With a cut size of 3, seven rows give cuts of 3, 3 and 1. A size of zero or less counts
  // as 1, which also keeps the modulo from dividing by zero. No cut is empty, so callers may use
  // front().
  std::vector<std::vector<const PatternRow*>> cuts;
  const std::size_t size = point.patternCutSize > 0 ? static_cast<std::size_t>(point.patternCutSize) : 1;
  for (std::size_t i = 0; i < point.pattern.size(); ++i) {
    if (i % size == 0) cuts.emplace_back();
    cuts.back().push_back(&point.pattern[i]);
  }
  return cuts;
}

// A dB value for a plot: kNoPatternDb (no field) breaks the line.
double PlotDb(double db) { return db <= kNoPatternDb ? kGap : db; }

}  // namespace

Chart CurrentChart(const PointResult& point, const std::string& fileName) {
  Chart chart;
  chart.title = "Current magnitude along the wires";
  chart.subtitle = AtFrequency(fileName, point.frequencyMHz);
  chart.x.label = "Distance along the wires (m)";
  Panel panel;
  panel.y.label = "Current (A)";
  panel.y.includeZero = true;
  Series s;
  s.label = "|I|";
  // The walk runs from the far end; the chart reads from wire 1's end 1.
  for (std::size_t k = point.profile.distance.size(); k-- > 0;) {
    s.x.push_back(point.profile.distance[k]);
    s.y.push_back(point.profile.magnitude[k]);
  }
  s.markers = true;
  panel.series.push_back(std::move(s));
  int wire = 1;
  // The count is raised before it is printed, so the first mark reads "wire 2".
  for (Real end : point.profile.wireEnds) panel.markers.push_back({end, "wire " + std::to_string(++wire)});
  chart.panels.push_back(std::move(panel));
  return chart;
}

Chart PatternChart(const PointResult& point, const std::string& fileName) {
  Chart chart;
  chart.title = "Radiation pattern against the zenith angle";
  chart.subtitle = AtFrequency(fileName, point.frequencyMHz);
  chart.x.label = "Zenith angle (degrees)";
  Panel panel;
  panel.y.label = "Gain (dBi)";
  double best = -std::numeric_limits<double>::infinity();
  const auto cuts = Cuts(point);
  int colour = 0;
  for (const auto& cut : cuts) {
    Series h, v;
    const std::string at = cuts.size() > 1 ? ", azimuth " + ShortestText(cut.front()->azimuth) + "\u00b0"
                                           : std::string();
    h.label = "horizontal" + at;
    v.label = "vertical" + at;
    // Each cut takes two colour numbers: 0 and 1 for the first, 2 and 3 for the second.
    h.colour = colour;
    v.colour = colour + 1;
    v.style = LineStyle::kDashed;
    colour += 2;
    for (const PatternRow* r : cut) {
      h.x.push_back(r->zenith);
      v.x.push_back(r->zenith);
      h.y.push_back(PlotDb(r->horizontalDbi));
      v.y.push_back(PlotDb(r->verticalDbi));
      for (double y : {h.y.back(), v.y.back()}) {
        if (std::isfinite(y)) best = std::max(best, y);
      }
    }
    for (Series* s : {&h, &v}) {
      // A line made of gaps alone stays in the chart, and its label tells why nothing is drawn.
      if (std::none_of(s->y.begin(), s->y.end(), [](double y) { return std::isfinite(y); })) s->label += " (no field)";
    }
    panel.series.push_back(std::move(h));
    panel.series.push_back(std::move(v));
  }
  // Forty decibels below the largest value: deep nulls would hide the lobes.
  if (std::isfinite(best)) {
    // A largest value of 7.2 gives a top of 10 and a floor of -30. With no finite value at all the
    // axis keeps its default limits.
    const double top = std::ceil(best / 5) * 5;
    panel.y.max = top;
    panel.y.min = top - 40;
    for (Series& s : panel.series) {
      for (double& y : s.y) {
        // Values under the floor are raised to it, so a deep null runs along the bottom edge; gaps
        // stay gaps.
        if (std::isfinite(y)) y = std::max(y, top - 40);
      }
    }
  }
  chart.panels.push_back(std::move(panel));
  return chart;
}

PolarChart PolarPatternChart(const PointResult& point, const std::string& fileName) {
  PolarChart chart;
  chart.title = "Radiation pattern in the plane of the cut";
  chart.subtitle = AtFrequency(fileName, point.frequencyMHz);
  chart.angleLabel = "Zenith angle (0\u00b0 up); dB below the largest total of the cut";
  double best = -std::numeric_limits<double>::infinity();
  for (const PatternRow& r : point.pattern) {
    // The reference is taken over the rows of all cuts, so that they share one scale.
    if (r.totalDb > kNoPatternDb) best = std::max(best, double(r.totalDb));
  }
  if (!std::isfinite(best)) best = 0;
  const auto cuts = Cuts(point);
  int colour = 0;
  for (const auto& cut : cuts) {
    const std::string at = cuts.size() > 1 ? ", azimuth " + ShortestText(cut.front()->azimuth) + "\u00b0"
                                           : std::string();
    Series total, h, v;
    total.label = "total" + at;
    h.label = "horizontal" + at;
    v.label = "vertical" + at;
    total.colour = colour;
    h.colour = colour + 1;
    v.colour = colour + 2;
    h.style = LineStyle::kDashed;
    v.style = LineStyle::kDotted;
    colour += 3;
    // With a largest total of 5, a horizontal value of 2 becomes -3. No field becomes -1e9 and not
    // a gap, so the visibility test below can treat it like any value too weak to show.
    auto relative = [&](double db) { return db <= kNoPatternDb ? -1e9 : db - best; };
    for (const PatternRow* r : cut) {
      for (Series* s : {&total, &h, &v}) s->x.push_back(r->zenith);
      total.y.push_back(relative(r->totalDb));
      h.y.push_back(relative(r->horizontalDb));
      v.y.push_back(relative(r->verticalDb));
    }
    // A component that is nowhere above the centre of the grid is left out.
    for (Series* s : {&total, &h, &v}) {
      const bool visible = std::any_of(s->y.begin(), s->y.end(), [&](double y) { return y > -chart.range; });
      // The colours were given out before this test, so leaving out one component does not shift
      // those of the others.
      if (visible) chart.series.push_back(std::move(*s));
    }
  }
  return chart;
}

// Copies only what the SWR chart needs, so a sweep need not hold the currents and pattern rows of
// its points. A point without an error text counts as solved.
SwrPoint SwrPointOf(const PointResult& point) {
  SwrPoint p;
  p.frequencyMHz = ToDouble(point.frequencyMHz);
  p.solved = point.error.empty();
  for (const SourceRow& s : point.sources) p.sources.push_back({s.source, s.impedance, s.zeroCurrent});
  return p;
}

SwrSeries::SwrSeries(std::size_t expected, double z0) : expected_(expected), z0_(z0) {}

void SwrSeries::Add(const PointResult& point) {
  SwrPoint p = SwrPointOf(point);
  const std::size_t i = added_++;
  // The expected count decides, not the number added so far: a short sweep keeps every point and
  // never opens a run.
  if (expected_ <= kSwrPointsKept) {
    kept_.push_back(std::move(p));
    return;
  }
  if (i >= runEnd_) {
    CloseRun();
    // Run b holds the points from b * expected / kSwrBins on.
    const std::size_t bin = i * kSwrBins / expected_;
    // The division rounds up to the first index of the next run. With 10 points expected and 4
    // runs the ends are 3, 5, 8 and 10: index 3 falls in bin 3 * 4 / 10 = 1, whose end is (2 * 10
    // + 3) / 4 = 5.
    runEnd_ = ((bin + 1) * expected_ + kSwrBins - 1) / kSwrBins;
  }
  run_.push_back(std::move(p));
}

// Thins the open run to the points that shape the curves. Points are flagged first and moved
// afterwards in one pass, so a point chosen for several reasons is kept once and the order of the
// sweep is unchanged.
void SwrSeries::CloseRun() {
  if (run_.empty()) return;
  std::vector<bool> keep(run_.size(), false);
  keep.front() = keep.back() = true;
  // Per source: the extremes of each curve.
  std::map<int, std::array<std::pair<std::size_t, double>, 6>> extremes;  // min and max of SWR, R, X
  bool failed = false;
  for (std::size_t k = 0; k < run_.size(); ++k) {
    const SwrPoint& p = run_[k];
    // Catches the first failed point of the run. A later one is judged by its sources like any
    // other, so with none it is dropped unless it is the run's last.
    if (!p.solved && !failed) {
      keep[k] = failed = true;
      continue;
    }
    for (const SwrSource& s : p.sources) {
      if (s.zeroCurrent) {
        keep[k] = true;  // a gap in the curve
        continue;
      }
      const double values[3] = {MatchOf(s.impedance, z0_).swr, ToDouble(s.impedance.re), ToDouble(s.impedance.im)};
      auto [at, fresh] = extremes.try_emplace(s.source);
      for (int c = 0; c < 3; ++c) {
        auto& low = at->second[static_cast<std::size_t>(2 * c)];
        auto& high = at->second[static_cast<std::size_t>(2 * c + 1)];
        // The array starts as zeros, so a source's first values must replace them; otherwise a
        // resistance that stays above 0 would never set its minimum. The strict comparisons keep
        // the earliest of equal values.
        if (fresh || values[c] < low.second) low = {k, values[c]};
        if (fresh || values[c] > high.second) high = {k, values[c]};
      }
    }
  }
  for (const auto& [source, list] : extremes) {
    for (const auto& [k, value] : list) keep[k] = true;
  }
  for (std::size_t k = 0; k < run_.size(); ++k) {
    if (keep[k]) kept_.push_back(std::move(run_[k]));
  }
  run_.clear();
}

// Add closes a run only when the next one begins, so the last run is closed here; without that the
// end of a thinned sweep would be missing. A second call finds the run empty and changes nothing.
const std::vector<SwrPoint>& SwrSeries::Points() {
  CloseRun();
  return kept_;
}

Chart SwrChart(const std::vector<SwrPoint>& points, const std::string& fileName, double z0) {
  Chart chart;
  chart.title = "SWR and feed impedance against frequency";
  chart.subtitle = ShownName(fileName) + " (SWR against " + ShortestText(z0) + " \u03a9)";
  chart.x.label = "Frequency (MHz)";
  Panel swr, impedance;
  swr.y.label = "SWR";
  swr.referenceY = 1;
  impedance.y.label = "Impedance (\u03a9)";
  impedance.referenceY = 0;
  // One line per source (by its number), across every point.
  std::map<int, std::array<Series, 3>> bySource;
  double largestSwr = 1;
  for (const SwrPoint& p : points) {
    // Creates the entry for each source before any value is stored, so that a source absent from
    // the first points still gets a gap there.
    for (const SwrSource& s : p.sources) bySource[s.source];
  }
  for (auto& [k, series] : bySource) {
    const std::string which = bySource.size() > 1 ? " (source " + std::to_string(k) + ")" : std::string();
    series[0].label = "SWR" + which;
    series[1].label = "R" + which;
    series[2].label = "X" + which;
    // Colours follow the source's number, not its place in the map: source 1 has 0 to 2, source 2
    // has 3 to 5.
    series[0].colour = 0 + 3 * (k - 1);
    series[1].colour = 1 + 3 * (k - 1);
    series[2].colour = 2 + 3 * (k - 1);
    series[2].style = LineStyle::kDashed;
    for (Series& s : series) s.markers = points.size() <= 60;
  }
  for (const SwrPoint& p : points) {
    for (auto& [k, series] : bySource) {
      const SwrSource* row = nullptr;
      for (const SwrSource& s : p.sources) {
        if (s.source == k) row = &s;
      }
      // The frequency goes in for gaps too, which keeps x and y the same length.
      for (Series& s : series) s.x.push_back(p.frequencyMHz);
      if (row == nullptr || row->zeroCurrent) {
        for (Series& s : series) s.y.push_back(kGap);
        continue;
      }
      const Match m = MatchOf(row->impedance, z0);
      series[0].y.push_back(m.swr);
      // An infinite SWR is passed over here, so only a finite value above 10 sets the panel's
      // upper limit.
      if (std::isfinite(m.swr)) largestSwr = std::max(largestSwr, m.swr);
      series[1].y.push_back(ToDouble(row->impedance.re));
      series[2].y.push_back(ToDouble(row->impedance.im));
    }
  }
  for (auto& [k, series] : bySource) {
    swr.series.push_back(series[0]);
    impedance.series.push_back(series[1]);
    impedance.series.push_back(series[2]);
  }
  // SWR from 1; above 10 the curve leaves the panel (a poor match anyway).
  swr.y.min = 1;
  if (largestSwr > 10) swr.y.max = 10;
  chart.panels.push_back(std::move(swr));
  chart.panels.push_back(std::move(impedance));
  return chart;
}

std::string DrawPlot(PlotKind kind, PictureKind picture, const PointResult* point, const std::vector<SwrPoint>& swr,
                     const std::string& fileName, double z0, std::string& error) {
  const ChartFile file = picture == PictureKind::kSvg   ? ChartFile::kSvg
                         : picture == PictureKind::kPdf ? ChartFile::kPdf
                                                        : ChartFile::kPng;
  // This call sets error each time, to an empty text on success, so nothing left from an earlier
  // plot remains in it.
  const PlotLibrary* library = LoadPlotLibrary(error);
  if (library == nullptr) return {};
  // These locals hide the namespace's functions of the same names, so the calls below go through
  // the table. Calling the functions directly would tie the program itself to the drawing code.
  const auto RenderChart = library->renderChart;
  const auto RenderPolarChart = library->renderPolarChart;
  if (kind == PlotKind::kSwr) {
    // One solved point is enough; failed points among the others do not stop the plot.
    const bool any = std::any_of(swr.begin(), swr.end(), [](const SwrPoint& p) { return p.solved; });
    if (!any) {
      error = swr.empty() ? "NOTHING TO PLOT" : "NO POINT OF THE SWEEP WAS SOLVED - NOTHING TO PLOT";
      return {};
    }
    return RenderChart(SwrChart(swr, fileName, z0), file);
  }
  if (point == nullptr) {
    error = "NOTHING TO PLOT";
    return {};
  }
  if (!point->error.empty()) {
    error = point->error;
    return {};
  }
  if (kind == PlotKind::kCurrent) {
    if (point->profile.distance.size() < 2) {
      error = "A CURRENT PLOT NEEDS AT LEAST TWO PULSES";
      return {};
    }
    return RenderChart(CurrentChart(*point, fileName), file);
  }
  // The current plot has returned by now, so an error in the pattern alone does not prevent it.
  if (!point->patternError.empty()) {
    error = point->patternError;
    return {};
  }
  if (point->pattern.size() < 2) {
    error = "A PATTERN PLOT NEEDS AT LEAST TWO ZENITH ANGLES";
    return {};
  }
  if (kind == PlotKind::kPattern) return RenderChart(PatternChart(*point, fileName), file);
  return RenderPolarChart(PolarPatternChart(*point, fileName), file);
}

}  // namespace kov::batch
