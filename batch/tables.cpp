#include "batch/tables.h"

#include <cmath>
#include <limits>

#include "platform/complex.h"
#include "platform/format.h"
#include "results/source_data.h"

namespace kov::batch {
namespace {

const std::vector<std::string_view> kSweepColumns = {"frequency_mhz", "source", "pulse",   "v_re",  "v_im",
                                                     "i_re",          "i_im",   "r_ohm",   "x_ohm", "abs_z_ohm",
                                                     "reflection",    "swr",    "power_w", "error"};
const std::vector<std::string_view> kSourceColumns = {"frequency_mhz", "source", "pulse", "v_re",    "v_im", "i_re",
                                                      "i_im",          "r_ohm",  "x_ohm", "power_w", "error"};
const std::vector<std::string_view> kCurrentColumns = {"frequency_mhz", "pulse", "real", "imaginary",
                                                       "magnitude",     "phase", "error"};
const std::vector<std::string_view> kPatternColumns = {"frequency_mhz", "zenith",   "azimuth",        "horizontal_db",
                                                       "vertical_db",   "total_db", "horizontal_dbi", "vertical_dbi",
                                                       "gain_dbi",      "error"};

// A row of `width` cells with the frequency first and `error` last.
Row FailedRow(std::size_t width, const PointResult& point, const std::string& error) {
  Row row(width);
  row.front() = ToDouble(point.frequencyMHz);
  row.back() = error;
  return row;
}

Real Magnitude(const Complex& c) { return ComplexMagnitude(c); }

}  // namespace

const std::vector<std::string_view>& ColumnsOf(TableKind table) {
  switch (table) {
    case TableKind::kSource: return kSourceColumns;
    case TableKind::kCurrents: return kCurrentColumns;
    case TableKind::kPattern: return kPatternColumns;
    default: return kSweepColumns;
  }
}

std::string_view TableName(TableKind table) {
  switch (table) {
    case TableKind::kSource: return "source";
    case TableKind::kCurrents: return "currents";
    case TableKind::kPattern: return "pattern";
    default: return "sweep";
  }
}

Match MatchOf(const Complex& z, double z0) {
  const Real minus = Magnitude(Complex{z.re - z0, z.im});
  const Real plus = Magnitude(Complex{z.re + z0, z.im});
  const double r = ToDouble(minus / plus);
  const double swr = r < 1 ? (1 + r) / (1 - r) : std::numeric_limits<double>::infinity();
  return {r, swr};
}

std::vector<Row> RowsOf(TableKind table, const PointResult& point, double z0) {
  const std::size_t width = ColumnsOf(table).size();
  if (!point.error.empty()) return {FailedRow(width, point, point.error)};
  std::vector<Row> rows;
  const double f = ToDouble(point.frequencyMHz);
  switch (table) {
    case TableKind::kCurrents:
      for (const CurrentRow& c : point.currents) {
        rows.push_back({f, long{c.pulse}, ToDouble(c.current.re), ToDouble(c.current.im), ToDouble(c.magnitude),
                        ToDouble(c.phase), std::string()});
      }
      break;
    case TableKind::kPattern:
      if (!point.patternError.empty()) return {FailedRow(width, point, point.patternError)};
      for (const PatternRow& p : point.pattern) {
        rows.push_back({f, ToDouble(p.zenith), ToDouble(p.azimuth), ToDouble(p.horizontalDb), ToDouble(p.verticalDb),
                        ToDouble(p.totalDb), ToDouble(p.horizontalDbi), ToDouble(p.verticalDbi), ToDouble(p.gainDbi),
                        std::string()});
      }
      break;
    default:
      for (const SourceRow& s : point.sources) {
        Row row = {f,
                   long{s.source},
                   long{s.pulse},
                   ToDouble(s.voltage.re),
                   ToDouble(s.voltage.im),
                   ToDouble(s.current.re),
                   ToDouble(s.current.im)};
        if (s.zeroCurrent) {
          row.insert(row.end(), table == TableKind::kSource ? 2 : 5, std::monostate{});
        } else {
          row.push_back(ToDouble(s.impedance.re));
          row.push_back(ToDouble(s.impedance.im));
          if (table != TableKind::kSource) {
            const Match m = MatchOf(s.impedance, z0);
            row.push_back(ToDouble(Magnitude(s.impedance)));
            row.push_back(m.reflection);
            row.push_back(m.swr);
          }
        }
        row.push_back(ToDouble(s.power));
        row.push_back(s.zeroCurrent ? "IMPEDANCE " + std::string(kNoImpedanceText) : std::string());
        rows.push_back(std::move(row));
      }
      break;
  }
  return rows;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string CsvLine(const std::vector<std::string_view>& names) {
  std::string line;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(names[i]);
  }
  return line + '\n';
}

std::string CsvLine(const Row& row) {
  std::string line;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line += ',';
    const Cell& cell = row[i];
    if (const double* d = std::get_if<double>(&cell)) line += ShortestText(*d);
    else if (const long* n = std::get_if<long>(&cell)) line += std::to_string(*n);
    else if (const std::string* s = std::get_if<std::string>(&cell)) line += CsvField(*s);
  }
  return line + '\n';
}

nlohmann::ordered_json JsonObject(const std::vector<std::string_view>& names, const Row& row) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < row.size() && i < names.size(); ++i) {
    const std::string key(names[i]);
    const Cell& cell = row[i];
    if (const double* d = std::get_if<double>(&cell)) {
      object[key] = std::isfinite(*d) ? nlohmann::ordered_json(*d) : nlohmann::ordered_json();
    } else if (const long* n = std::get_if<long>(&cell)) {
      object[key] = *n;
    } else if (const std::string* s = std::get_if<std::string>(&cell)) {
      object[key] = s->empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(*s);
    } else {
      object[key] = nullptr;
    }
  }
  return object;
}

nlohmann::ordered_json JsonRows(TableKind table, const std::vector<Row>& rows) {
  const std::vector<std::string_view>& names = ColumnsOf(table);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Row& row : rows) out.push_back(JsonObject(names, row));
  return out;
}

std::string SweepText(const PointResult& point, double z0, bool heading) {
  std::string text;
  if (heading) {
    text += "   FREQUENCY  SRC PULSE  RESISTANCE   REACTANCE         |Z|  REFLECTION         SWR       POWER\n";
    text += "       (MHZ)                  (OHMS)      (OHMS)      (OHMS)                            (WATTS)\n\n";
  }
  const std::string f = FormatReal(point.frequencyMHz, 12);
  if (!point.error.empty()) return text + f + "  " + point.error + "\n";
  for (const SourceRow& s : point.sources) {
    text += f + FormatInt(s.source, 5) + FormatInt(s.pulse, 6);
    if (s.zeroCurrent) {
      text += "  " + std::string(kNoImpedanceText) + "\n";
      continue;
    }
    const Match m = MatchOf(s.impedance, z0);
    for (Real v : {s.impedance.re, s.impedance.im, Magnitude(s.impedance), Real(m.reflection), Real(m.swr), s.power}) {
      text += FormatReal(v, 12);
    }
    text += '\n';
  }
  return text;
}

std::string FrequencyLine(const PointResult& point) {
  return "FREQUENCY(MHZ) > " + FormatReal(point.frequencyMHz, kBuild.reportFrequencyWidth) + "\n";
}

}  // namespace kov::batch
