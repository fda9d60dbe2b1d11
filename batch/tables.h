#pragma once
// The batch program's tables: stable column names (scripts depend on them),
// rows built from solved points, their CSV, JSON and text forms, and the
// writers that put rows out as they come, so that a run's memory does not
// grow with the rows it writes. Every table's columns and every writer live
// here: a new column or table is added in this one place.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/options.h"
#include "batch/output.h"
#include "batch/point.h"

namespace kov::batch {

// A cell: empty, a real, an integer or a text.
using Cell = std::variant<std::monostate, double, long, std::string>;
using Row = std::vector<Cell>;

// The column names of each table, in order; every table ends with `error`,
// empty on a solved point and the failure's message on a failed one, and
// `warning`, empty unless the point's results are not physical (its words
// then, as the text report and standard error give them).
const std::vector<std::string_view>& ColumnsOf(TableKind table);
// The table's name in a JSON document and in --table.
std::string_view TableName(TableKind table);
// The four tables in the order a JSON problem holds them.
inline constexpr TableKind kJsonTables[] = {TableKind::kSource, TableKind::kCurrents, TableKind::kPattern,
                                            TableKind::kSweep};

// The rows of one point in one table. A failed point gives one row holding
// its frequency and its error; so does a pattern that is not defined.
std::vector<Row> RowsOf(TableKind table, const PointResult& point, double z0);
// The pattern table's rows of `rows` (a part of the point's pattern computed
// apart from it), with the point's frequency and pattern warning.
std::vector<Row> PatternRowsOf(const PointResult& point, const std::vector<PatternRow>& rows);

// The reflection coefficient's magnitude |(Z - Z0) / (Z + Z0)| and the SWR
// (1 + |r|) / (1 - |r|), infinite when |r| reaches 1.
struct Match {
  double reflection;
  double swr;
};
Match MatchOf(const Complex& z, double z0);

// CSV (RFC 4180 quoting, '.' decimal point, LF line ends).
std::string CsvLine(const std::vector<std::string_view>& names);
std::string CsvLine(const Row& row);
// A text field as CSV writes it: quoted when it holds a comma, a quote, a
// CR or an LF, with every quote doubled.
std::string CsvField(std::string_view text);

// One row as a JSON object keyed by `names` (or by the table's column
// names): reals that are not finite, empty texts and empty cells become
// null, as JSON has no form for them.
nlohmann::ordered_json JsonObject(const std::vector<std::string_view>& names, const Row& row);
nlohmann::ordered_json JsonObject(TableKind table, const Row& row);
// The rows of one table as JSON objects keyed by the column names.
nlohmann::ordered_json JsonRows(TableKind table, const std::vector<Row>& rows);
// JsonText(JsonObject(table, row), indent), written straight from the cells
// (a row is a flat object, so its layout is fixed).
std::string JsonRowText(TableKind table, const Row& row, std::size_t indent);
// A JSON value as the document writes it, two spaces a level, standing
// `indent` spaces in (its lines after the first moved in by as many); bytes
// of a text that are not UTF-8 are replaced by U+FFFD.
std::string JsonText(const nlohmann::ordered_json& value, std::size_t indent);

// The text form of one point's rows of the sweep table, in the report's
// number widths, after the table's heading when `heading`.
std::string SweepText(const PointResult& point, double z0, bool heading);
// "FREQUENCY(MHZ) > " and the point's frequency as the report writes it.
std::string FrequencyLine(const PointResult& point);

// What a JSON problem says of itself before its tables.
struct ProblemHeading {
  std::string file;
  double z0 = 50;
  char sourceKind = 'A';
};

// Puts the rows of a run's tables out as they come.
class TableWriter {
 public:
  virtual ~TableWriter() = default;
  // A data file's rows follow, and are complete.
  virtual void BeginProblem(const ProblemHeading& heading) = 0;
  virtual void Rows(TableKind table, const std::vector<Row>& rows) = 0;
  virtual void EndProblem() = 0;
  // Every data file is done: the output's closing text.
  virtual void Finish() = 0;
};

// One table of one data file as CSV: the header line of the table of the
// first rows (when `header`), then the rows; the caller gives it the rows of
// that one table only.
std::unique_ptr<TableWriter> NewCsvWriter(Output& out, bool header);
// The whole JSON document: {"program", "version", "problems": [...]}, each
// problem with every table, laid out as a two-space indented dump. The
// source table is written as it comes; the others are kept in temporary
// files (not memory) until their problem ends.
std::unique_ptr<TableWriter> NewJsonWriter(Output& out, std::string_view program, std::string_view version);

}  // namespace kov::batch
