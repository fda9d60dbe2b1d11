#pragma once
// The near-field table: the fields of a solved problem on the grids a run
// asks for (a deck's NE and NH cards, --near-e and --near-h), the points
// shared among threads and written in their order, a bounded number of them
// held at a time, so that a grid of a million points streams.
//
// Columns: frequency_mhz, x_m, y_m, z_m, then for E ex_re, ex_im, ey_re,
// ey_im, ez_re, ez_im, e_abs (V/m) and for H the same with h (A/m), then
// with --exposure power_density_w_m2 and with --exposure-limit limit_ratio,
// and error. A run that asks for both fields gives both in every row (the
// two come from the same integrals).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "batch/point.h"
#include "batch/tables.h"
#include "model/problem_state.h"
#include "results/near_field.h"

namespace kov::batch {

// What one problem's near-field table holds.
struct NearPlan {
  std::vector<NearFieldGrid> grids;  // every grid asked for, once, in the order first asked
  bool electric = false;
  bool magnetic = false;
  double exposureWatts = 0;  // 0: the fields as solved
  double exposureLimit = 0;  // 0: no ratio column
};

// The plan for the requests of a deck and of the command line.
NearPlan PlanNearFields(const std::vector<NearFieldRequest>& requests, const Options& o);

// The table's column names.
std::vector<std::string_view> NearColumns(const NearPlan& plan);

// The rows' text in one of the formats: CSV lines, JSON objects (one a line,
// after the first joined by a comma), or the text table's lines.
class NearWriter {
 public:
  NearWriter(const NearPlan& plan, Format format, std::function<void(std::string_view)> write)
      : plan_(plan), format_(format), write_(std::move(write)) {}
  // The CSV header line or the text table's heading.
  std::string Heading() const;
  // The rows of `solved` (a problem solved at `point`'s frequency, whose
  // source rows give its input power) on every grid, computed on `threads`
  // threads; a frequency that failed gives one row with its error.
  // `tick(done, total)` counts the points finished.
  void WritePoint(const ProblemState& solved, const PointResult& point, int threads,
                  const std::function<void(std::size_t, std::size_t)>& tick = {});
  // The error of a whole frequency (the solve failed, or its fields cannot
  // be scaled) as its one row.
  void WriteFailure(double frequencyMHz, const std::string& error);

 private:
  // The row's text, after a separator for JSON (the emitter drops it before
  // the document's first row).
  std::string RowText(const Row& row) const;
  void Emit(std::string text);
  const NearPlan& plan_;
  Format format_;
  std::function<void(std::string_view)> write_;
  bool firstRow_ = true;
};

// The number of points of a plan's grids.
long long NearPointCount(const NearPlan& plan);

}  // namespace kov::batch
