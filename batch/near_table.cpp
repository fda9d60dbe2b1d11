/*
 * Turns near-field requests into a plan of distinct grids and writes the field at each grid point
 * as a CSV, JSON or text row. NearColumns fixes the order of a row's cells; WritePoint fills them
 * in that order and RowText finds them again by position, so the three must change together. For a
 * solved frequency, WritePoint cuts each grid into chunks, has threads compute and format them,
 * and passes the finished texts through Emit to the output. A frequency that has failed, or whose
 * fields cannot be scaled, gets a single failure entry from WriteFailure instead of its grids.
 */
#include "batch/near_table.h"

#include <algorithm>
#include <cmath>

#include "batch/sweep.h"
#include "model/constants.h"
#include "platform/format.h"
#include "solver/near_ground.h"

namespace kov::batch {
namespace {

// Points a thread takes at a time, and chunks held at a time per thread: at
// most about 25 000 rows wait to be written, whatever the grid.
constexpr long long kChunkPoints = 256;
// Four chunks of 256 points make 1024 rows per thread in one window, so 8 threads work through
// 8192 rows before the next window starts.
constexpr std::size_t kChunksPerThread = 4;

// The free-space wave impedance of the far field's constants, ohms.
const double kEta = 4 * 3.14159265358979323846 * kFieldFactor;

// The comparison is exact, with no tolerance, and looks at the description rather than the points:
// two grids of one point whose steps are 0 and 1 name the same place but count as different, and
// both are written. The negated equality also makes a NaN differ from everything.
bool SameGrid(const NearFieldGrid& a, const NearFieldGrid& b) {
  if (a.kind != b.kind) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(a.first[i] == b.first[i]) || !(a.step[i] == b.step[i]) || a.count[i] != b.count[i]) return false;
  }
  return true;
}

// AddField pushes its seven values in the order of these names; a name moved here without its
// value would mislabel the cells.
const std::vector<std::string_view> kElectric = {"ex_re", "ex_im", "ey_re", "ey_im", "ez_re", "ez_im", "e_abs"};
const std::vector<std::string_view> kMagnetic = {"hx_re", "hx_im", "hy_re", "hy_im", "hz_re", "hz_im", "h_abs"};

// Cells put in place one by one (GCC 12 warns falsely of a variant copied
// from an initializer list).
void Push(Row& row, double value) { row.emplace_back(std::in_place_type<double>, value); }
void Push(Row& row, std::string text) { row.emplace_back(std::in_place_type<std::string>, std::move(text)); }

// The scale multiplies amplitudes, so the magnitude takes it once, like the components, and any
// power derived from the field grows with its square.
void AddField(Row& row, const FieldVector& v, double scale) {
  const double values[7] = {scale * ToDouble(v.x.re),           scale * ToDouble(v.x.im), scale * ToDouble(v.y.re),
                            scale * ToDouble(v.y.im),           scale * ToDouble(v.z.re), scale * ToDouble(v.z.im),
                            scale * ToDouble(FieldMagnitude(v))};
  for (const double value : values) Push(row, value);
}

// |c| and its phase in degrees for the text table.
std::string Polar(double re, double im) {
  // A zero component gets phase 0 outright, since atan2 of a zero over a negative zero would give
  // 180 degrees.
  const double phase = re == 0 && im == 0 ? 0 : std::atan2(im, re) / kDegree;
  // The widths 12 and 9 are those Heading gives to a component and its PHASE column.
  return FormatReal(Real(std::sqrt(im * im + re * re)), 12) + FormatFixed(Real(phase), 9, 2);
}

}  // namespace

// The given requests come before those of the options, and the grids are written in that order.
// The field kinds are kept for the plan as a whole, not per grid: E asked on one grid and H on
// another gives both fields on both grids.
NearPlan PlanNearFields(const std::vector<NearFieldRequest>& requests, const Options& o) {
  NearPlan plan;
  std::vector<NearFieldRequest> all = requests;
  for (const NearFieldOption& n : o.nearFields) all.push_back(n.request);
  for (const NearFieldRequest& r : all) {
    (r.magnetic ? plan.magnetic : plan.electric) = true;
    // E and H asked on the same grid share one entry, so each point is computed once and its row
    // holds both fields.
    const bool known = std::any_of(plan.grids.begin(), plan.grids.end(),
                                   [&](const NearFieldGrid& g) { return SameGrid(g, r.grid); });
    if (!known) plan.grids.push_back(r.grid);
  }
  // Zero stands for an option not given; the tests for a value above 0 further down decide on the
  // extra columns and the scaling.
  plan.exposureWatts = o.exposureWatts.value_or(0);
  plan.exposureLimit = o.exposureLimit.value_or(0);
  return plan;
}

// The error comes last in every layout, which lets RowText find it with row.back() and the failure
// rows pad up to it. E alone gives 4 + 7 + 1 = 12 columns; both fields with density and ratio give
// 4 + 14 + 2 + 1 = 21.
std::vector<std::string_view> NearColumns(const NearPlan& plan) {
  std::vector<std::string_view> names = {"frequency_mhz", "x_m", "y_m", "z_m"};
  if (plan.electric) names.insert(names.end(), kElectric.begin(), kElectric.end());
  if (plan.magnetic) names.insert(names.end(), kMagnetic.begin(), kMagnetic.end());
  if (plan.exposureWatts > 0) names.push_back("power_density_w_m2");
  if (plan.exposureLimit > 0) names.push_back("limit_ratio");
  names.push_back("error");
  return names;
}

// Counts after duplicate grids have been merged, so it equals the number of rows of a frequency
// that is solved and scaled.
long long NearPointCount(const NearPlan& plan) {
  long long n = 0;
  for (const NearFieldGrid& g : plan.grids) n += GridPointCount(g);
  return n;
}

// WritePoint calls this only for the text table, above the rows of each frequency it can write; it
// does not write the CSV header. JSON has no heading and gets an empty text.
std::string NearWriter::Heading() const {
  if (format_ == Format::kCsv) return CsvLine(NearColumns(plan_));
  if (format_ != Format::kText) return {};
  // Three columns of 12 characters, matching the coordinates in RowText; the units line starts
  // with the same 36 characters left blank.
  std::string line = "        X(M)        Y(M)        Z(M)";
  std::string units = "                                    ";
  // Both lines grow by the same width at each call, which keeps every unit under its name.
  auto add = [&](const char* name, int width, const char* unit) {
    line += FormatText(name, width);
    units += FormatText(unit, width);
  };
  // Field 0 is electric and 1 magnetic, the order in which NearColumns lists them and RowText
  // reads them.
  for (int field = 0; field < 2; ++field) {
    if (field == 0 ? !plan_.electric : !plan_.magnetic) continue;
    const char* unit = field == 0 ? "(V/M)" : "(A/M)";
    static const char* const kComponents[2][3] = {{"|EX|", "|EY|", "|EZ|"}, {"|HX|", "|HY|", "|HZ|"}};
    for (const char* component : kComponents[field]) {
      add(component, 12, unit);
      add("PHASE", 9, "(DEG)");
    }
    add(field == 0 ? "|E|" : "|H|", 12, unit);
  }
  if (plan_.exposureWatts > 0) add("DENSITY", 12, "(W/M2)");
  if (plan_.exposureLimit > 0) add("RATIO", 12, "");
  return line + "\n" + units + "\n\n";
}

// Changes no member, so the worker threads of WritePoint can format their rows at the same time;
// the handling of the first row is left to Emit.
std::string NearWriter::RowText(const Row& row) const {
  switch (format_) {
    case Format::kCsv: return CsvLine(row);
    // Every object brings the separator before it, so a thread need not know whether its row is
    // the first of the output.
    case Format::kJson: return ",\n      " + JsonObject(NearColumns(plan_), row).dump();
    case Format::kText: break;
  }
  // The text table: the point, then each field's components as magnitude
  // and phase and its size; or the point and its error.
  std::string text;
  // Cell 0, the frequency, is skipped because the text table shows it once above the rows.
  for (std::size_t i = 1; i <= 3; ++i) text += FormatReal(Real(std::get<double>(row[i])), 12);
  const std::string& error = std::get<std::string>(row.back());
  // Must return before the field cells are read: in a row with an error they are blank, and
  // std::get<double> would throw on them.
  if (!error.empty()) return text + "  " + error + "\n";
  // With both fields, E takes cells 4 to 10 and H 11 to 17, leaving k at 18 for the density; with
  // one field, k ends at 11.
  std::size_t k = 4;
  for (int field = 0; field < 2; ++field) {
    if (field == 0 ? !plan_.electric : !plan_.magnetic) continue;
    for (int c = 0; c < 3; ++c, k += 2) text += Polar(std::get<double>(row[k]), std::get<double>(row[k + 1]));
    text += FormatReal(Real(std::get<double>(row[k++])), 12);
  }
  // Density and ratio, where present; the bound stops short of the last cell, which is the error
  // text.
  for (; k + 1 < row.size(); ++k) text += FormatReal(Real(std::get<double>(row[k])), 12);
  return text + "\n";
}

// Drops the comma and line break in front of the first JSON row of the whole output. firstRow_
// lasts from one frequency to the next, so later chunks keep their separator. Calls must come one
// at a time and in output order.
void NearWriter::Emit(std::string text) {
  if (format_ == Format::kJson && firstRow_ && text.size() >= 2) text.erase(0, 2);
  firstRow_ = false;
  write_(text);
}

// One entry stands for the whole frequency. In CSV and JSON the coordinates and fields stay blank:
// of 12 columns, the frequency and the error are filled and 10 are empty.
void NearWriter::WriteFailure(double frequencyMHz, const std::string& error) {
  const std::size_t width = NearColumns(plan_).size();
  Row row;
  Push(row, frequencyMHz);
  while (row.size() + 1 < width) row.emplace_back();
  Push(row, error);
  // The text form bypasses RowText, which would read the blank coordinates as numbers.
  if (format_ == Format::kText) {
    Emit("FREQUENCY(MHZ) > " + FormatReal(Real(frequencyMHz), kBuild.reportFrequencyWidth) + "\n" + error + "\n\n");
    return;
  }
  Emit(RowText(row));
}

// All checks that can fail the whole frequency come before the heading is written, so a failure
// never leaves a heading without rows. In that case tick is not called either.
void NearWriter::WritePoint(const ProblemState& solved, const PointResult& point, int threads,
                            const std::function<void(std::size_t, std::size_t)>& tick) {
  const double f = ToDouble(point.frequencyMHz);
  if (!point.error.empty()) return WriteFailure(f, point.error);
  double scale = 1;
  if (plan_.exposureWatts > 0) {
    if (solved.sourceKind != 'A') {
      return WriteFailure(
          f, "--exposure SCALES THE FIELDS TO THE POWER OF VOLTAGE SOURCES; THIS PROBLEM HAS A PLANE WAVE");
    }
    double power = 0;
    for (const SourceRow& s : point.sources) power += ToDouble(s.power);
    // Written as a negation so that a NaN sum is refused along with zero and negative power; the
    // division and square root below need a positive number.
    if (!(power > 0)) return WriteFailure(f, "THE SOURCES TAKE IN NO POWER - NO FIELDS TO SCALE");
    // Power goes with the square of the amplitude: for 100 W wanted and 4 W taken in, the fields
    // are multiplied by 5 and the densities by 25.
    scale = std::sqrt(plan_.exposureWatts / power);
  }
  // Declared before the source, which is given only a bare pointer to it, so that the ground is
  // destroyed after the source.
  const std::unique_ptr<NearFieldGround> ground = MakeNearFieldGround(solved);
  const NearFieldSource source(solved, ground.get());
  if (format_ == Format::kText) {
    Emit("FREQUENCY(MHZ) > " + FormatReal(Real(f), kBuild.reportFrequencyWidth) + "\n\n" + Heading());
  }
  const std::size_t total = static_cast<std::size_t>(NearPointCount(plan_));
  const std::size_t width = NearColumns(plan_).size();
  std::size_t done = 0;
  // The floor of one thread keeps the window above zero; a zero step would leave the loop over the
  // chunks without an end.
  const std::size_t window = kChunksPerThread * static_cast<std::size_t>(std::max(threads, 1));
  for (const NearFieldGrid& grid : plan_.grids) {
    const long long points = GridPointCount(grid);
    // Rounds up, so 600 points make 3 chunks: two of 256 and a last one of 88.
    const std::size_t chunks = static_cast<std::size_t>((points + kChunkPoints - 1) / kChunkPoints);
    for (std::size_t start = 0; start < chunks; start += window) {
      const std::size_t count = std::min(window, chunks - start);
      // Runs on the worker threads: it reads the shared source and plan and builds its own text,
      // leaving done and the output to emit. It holds start by reference, so its window must be
      // finished before start moves on.
      std::function<std::string(std::size_t, int)> work = [&](std::size_t i, int) {
        std::string text;
        const long long from = static_cast<long long>(start + i) * kChunkPoints;
        // The last chunk is cut at the end of the grid; for 600 points it covers 512 to 599.
        const long long to = std::min(points, from + kChunkPoints);
        for (long long index = from; index < to; ++index) {
          const Point3 r = GridPoint(grid, index);
          Row row;
          row.reserve(width);
          for (const double value : {f, ToDouble(r.x), ToDouble(r.y), ToDouble(r.z)}) Push(row, value);
          const NearFieldValue v = source.At(r);
          // A point with no field still gets its row, with its coordinates and the reason, so the
          // row count matches the grid and the other points go on.
          if (v.insideWire != 0) {
            while (row.size() + 1 < width) row.emplace_back();
            Push(row, "THE POINT IS WITHIN THE RADIUS OF WIRE " + std::to_string(v.insideWire) + " - NO FIELD");
            text += RowText(row);
            continue;
          }
          if (v.belowGround) {
            while (row.size() + 1 < width) row.emplace_back();
            Push(row, "THE POINT IS BELOW THE GROUND - NO FIELD");
            text += RowText(row);
            continue;
          }
          if (plan_.electric) AddField(row, v.e, scale);
          if (plan_.magnetic) AddField(row, v.h, scale);
          if (plan_.exposureWatts > 0) {
            // The plane-wave equivalent of E and of H (peak values, so
            // |E|^2 / 2 eta and eta |H|^2 / 2), whichever is larger.
            const double e = scale * ToDouble(FieldMagnitude(v.e));
            // Both fields enter the density even when the plan prints only one of them.
            const double h = scale * ToDouble(FieldMagnitude(v.h));
            // With eta about 377 ohms, a peak E of 10 V/m gives 100 / 754, about 0.133 W/m2;
            // against a limit of 10 the ratio is then 0.0133.
            const double density = std::max(e * e / (2 * kEta), kEta * h * h / 2);
            Push(row, density);
            if (plan_.exposureLimit > 0) Push(row, density / plan_.exposureLimit);
          }
          // The empty error cell is required: it fills the last column, and RowText reads it as a
          // string to tell a good row from a failed one.
          Push(row, std::string());
          text += RowText(row);
        }
        return text;
      };
      // The chunks have to arrive here one after another in index order, since this writes the
      // output and updates done without a lock.
      std::function<void(std::size_t, std::string&)> emit = [&](std::size_t i, std::string& text) {
        Emit(std::move(text));
        const long long from = static_cast<long long>(start + i) * kChunkPoints;
        // Adds the points really in the chunk, 88 for the last of 600, so done reaches total
        // exactly after the last grid.
        done += static_cast<std::size_t>(std::min(points, from + kChunkPoints) - from);
        if (tick) tick(done, total);
      };
      RunInOrder<std::string>(count, threads, work, emit);
    }
  }
}

}  // namespace kov::batch
