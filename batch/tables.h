#pragma once
// The batch program's tables: stable column names (scripts depend on them),
// rows built from solved points, and their CSV, JSON and text forms.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/options.h"
#include "batch/point.h"

namespace kov::batch {

// A cell: empty, a real, an integer or a text.
using Cell = std::variant<std::monostate, double, long, std::string>;
using Row = std::vector<Cell>;

// The column names of each table, in order; every table ends with `error`,
// empty on a solved point and the failure's message on a failed one.
const std::vector<std::string_view>& ColumnsOf(TableKind table);
// The table's name in a JSON document and in --table.
std::string_view TableName(TableKind table);

// The rows of one point in one table. A failed point gives one row holding
// its frequency and its error; so does a pattern that is not defined.
std::vector<Row> RowsOf(TableKind table, const PointResult& point, double z0);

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

// One row as a JSON object keyed by `names`: reals that are not finite and
// empty texts and cells become null, as JSON has no form for them.
nlohmann::ordered_json JsonObject(const std::vector<std::string_view>& names, const Row& row);
// The rows of one table as JSON objects keyed by the column names.
nlohmann::ordered_json JsonRows(TableKind table, const std::vector<Row>& rows);

// The text form of one point's rows of the sweep table, in the report's
// number widths, after the table's heading when `heading`.
std::string SweepText(const PointResult& point, double z0, bool heading);
// "FREQUENCY(MHZ) > " and the point's frequency as the report writes it.
std::string FrequencyLine(const PointResult& point);

}  // namespace kov::batch
