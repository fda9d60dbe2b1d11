/*
 * Turns solved points into table rows and writes them as CSV, JSON or plain text. RowsOf lays out
 * the cells in the order of the column lists, and the CSV and JSON functions pair cell and name by
 * position alone. A TableWriter expects BeginProblem, then Rows as often as needed, then
 * EndProblem for each problem, and Finish once at the end. The CSV writer passes rows straight on.
 * The JSON writer streams its first table and keeps the others back until the problem ends,
 * because their rows may arrive interleaved while the document holds one table after another.
 */
#include "batch/tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "platform/complex.h"
#include "platform/format.h"
#include "results/source_data.h"

namespace kov::batch {
namespace {

// RowsOf must push its cells in this same order. A new column needs a cell at the matching place,
// and one that depends on the impedance also changes the number of empty cells for a zero current.
// Error and warning stay last because EndRow appends them.
const std::vector<std::string_view> kSweepColumns = {"frequency_mhz", "source", "pulse",   "v_re",  "v_im",
                                                     "i_re",          "i_im",   "r_ohm",   "x_ohm", "abs_z_ohm",
                                                     "reflection",    "swr",    "power_w", "error", "warning"};
const std::vector<std::string_view> kSourceColumns = {"frequency_mhz", "source",  "pulse", "v_re",
                                                      "v_im",          "i_re",    "i_im",  "r_ohm",
                                                      "x_ohm",         "power_w", "error", "warning"};
const std::vector<std::string_view> kCurrentColumns = {"frequency_mhz", "pulse", "real",  "imaginary",
                                                       "magnitude",     "phase", "error", "warning"};
const std::vector<std::string_view> kPatternColumns = {"frequency_mhz", "zenith",   "azimuth",        "horizontal_db",
                                                       "vertical_db",   "total_db", "horizontal_dbi", "vertical_dbi",
                                                       "gain_dbi",      "error",    "warning"};

// The two cells every row ends with.
void EndRow(Row& row, const std::string& error, const std::string& warning) {
  // Empty text stands for no message: it becomes an empty field in CSV and null in JSON.
  row.emplace_back(error);
  row.emplace_back(warning);
}

// A row's warning: the point's own, then the geometry's.
std::string WarningOf(const std::string& own, const PointResult& point) {
  if (point.geometryWarning.empty()) return own;
  return own.empty() ? point.geometryWarning : own + "; " + point.geometryWarning;
}

// A row of the table's width with the frequency first, then empty cells,
// then the error.
Row FailedRow(std::size_t width, const PointResult& point, const std::string& error, const std::string& warning) {
  // Two cells are left for EndRow. A failed pattern row, 11 columns wide, starts as 9 cells, of
  // which only the frequency is filled.
  Row row(width - 2);
  row.front() = ToDouble(point.frequencyMHz);
  EndRow(row, error, warning);
  return row;
}

Real Magnitude(const Complex& c) { return ComplexMagnitude(c); }

}  // namespace

const std::vector<std::string_view>& ColumnsOf(TableKind table) {
  switch (table) {
    case TableKind::kSource: return kSourceColumns;
    case TableKind::kCurrents: return kCurrentColumns;
    case TableKind::kPattern: return kPatternColumns;
    // A kind without a case gets the sweep's columns, and TableName falls back the same way, so
    // name and columns stay in step.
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

// The reflection is |z - z0| / |z + z0|, and the standing wave ratio follows from it. For z = 100
// + 0i and z0 = 50 that is 50 / 150 = 1/3, and (4/3) / (2/3) = 2.
Match MatchOf(const Complex& z, double z0) {
  const Real minus = Magnitude(Complex{z.re - z0, z.im});
  const Real plus = Magnitude(Complex{z.re + z0, z.im});
  const double r = ToDouble(minus / plus);
  // A pure reactance gives r = 1 and a negative resistance more than 1, where the formula would
  // divide by zero or turn negative. The comparison is false for NaN too, so that also ends as
  // infinity.
  const double swr = r < 1 ? (1 + r) / (1 - r) : std::numeric_limits<double>::infinity();
  return {r, swr};
}

// Takes the rows apart from the point, so a caller can convert a pattern piece by piece. It looks
// at neither point.error nor point.patternError; RowsOf tests both before it calls this.
std::vector<Row> PatternRowsOf(const PointResult& point, const std::vector<PatternRow>& rows) {
  std::vector<Row> out;
  out.reserve(rows.size());
  const double f = ToDouble(point.frequencyMHz);
  for (const PatternRow& p : rows) {
    Row row = {f,
               ToDouble(p.zenith),
               ToDouble(p.azimuth),
               ToDouble(p.horizontalDb),
               ToDouble(p.verticalDb),
               ToDouble(p.totalDb),
               ToDouble(p.horizontalDbi),
               ToDouble(p.verticalDbi),
               ToDouble(p.gainDbi)};
    EndRow(row, std::string(), WarningOf(point.patternWarning, point));
    out.push_back(std::move(row));
  }
  return out;
}

// A failed point gives one row in whichever table is asked for. Otherwise there is one row per
// current, direction or source, and none at all when the point holds none.
std::vector<Row> RowsOf(TableKind table, const PointResult& point, double z0) {
  const std::size_t width = ColumnsOf(table).size();
  // This row carries no warning, not even the geometry's.
  if (!point.error.empty()) return {FailedRow(width, point, point.error, std::string())};
  std::vector<Row> rows;
  const double f = ToDouble(point.frequencyMHz);
  switch (table) {
    case TableKind::kCurrents:
      for (const CurrentRow& c : point.currents) {
        Row row = {
            f, long{c.pulse}, ToDouble(c.current.re), ToDouble(c.current.im), ToDouble(c.magnitude), ToDouble(c.phase)};
        EndRow(row, std::string(), WarningOf(point.warning, point));
        rows.push_back(std::move(row));
      }
      break;
    case TableKind::kPattern:
      // Only the pattern table reads patternError, so the same point can still fill the other
      // tables.
      if (!point.patternError.empty())
        return {FailedRow(width, point, point.patternError, WarningOf(point.patternWarning, point))};
      return PatternRowsOf(point, point.pattern);
    // The sweep and source tables share this loop and differ only in the cells between the current
    // and the power.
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
          // Empty cells hold the places of r_ohm and x_ohm, and in the sweep also of abs_z_ohm,
          // reflection and swr. Without them the power would slide under r_ohm.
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
        // A zero current is reported as an error, yet the row keeps its voltage, current and
        // power.
        EndRow(row, s.zeroCurrent ? "IMPEDANCE " + std::string(kNoImpedanceText) : std::string(),
               WarningOf(point.warning, point));
        rows.push_back(std::move(row));
      }
      break;
  }
  return rows;
}

// Quotes a field only where a comma, a quote or a line break would split it, and doubles the
// quotes inside: 2" pipe becomes "2"" pipe".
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
  // A guess that saves reallocations; a longer line simply grows.
  line.reserve(32 * row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line += ',';
    const Cell& cell = row[i];
    // An empty cell matches none of these branches and leaves nothing between its commas.
    if (const double* d = std::get_if<double>(&cell)) AppendShortestText(line, *d);
    else if (const long* n = std::get_if<long>(&cell)) line += std::to_string(*n);
    else if (const std::string* s = std::get_if<std::string>(&cell)) line += CsvField(*s);
  }
  line += '\n';
  return line;
}

// ordered_json keeps the keys in the order they are added, which is the column order. The loop
// stops at the shorter of names and row.
nlohmann::ordered_json JsonObject(const std::vector<std::string_view>& names, const Row& row) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < row.size() && i < names.size(); ++i) {
    const std::string key(names[i]);
    const Cell& cell = row[i];
    if (const double* d = std::get_if<double>(&cell)) {
      // JSON has no infinity or NaN, so the swr of a total reflection becomes null.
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

nlohmann::ordered_json JsonObject(TableKind table, const Row& row) { return JsonObject(ColumnsOf(table), row); }

nlohmann::ordered_json JsonRows(TableKind table, const std::vector<Row>& rows) {
  // Made an array explicitly, since a default value would be null and no rows must give [].
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Row& row : rows) out.push_back(JsonObject(table, row));
  return out;
}

// Builds by hand the text of the row's JsonObject, so that no object is needed for each row. The
// opening brace gets no margin, as the caller has already placed it; the cells stand at indent + 2
// and the closing brace at indent.
std::string JsonRowText(TableKind table, const Row& row, std::size_t indent) {
  const std::vector<std::string_view>& names = ColumnsOf(table);
  const std::string margin(indent + 2, ' ');
  std::string text = "{";
  for (std::size_t i = 0; i < row.size() && i < names.size(); ++i) {
    text += i == 0 ? "\n" : ",\n";
    text += margin;
    text += '"';
    // Names go in unescaped, which holds as long as they are plain letters and underscores like
    // the lists above.
    text += names[i];
    text += "\": ";
    const Cell& cell = row[i];
    if (const double* d = std::get_if<double>(&cell)) {
      // The library's own dump keeps the digits the same as in JsonObject.
      text += std::isfinite(*d) ? nlohmann::ordered_json(*d).dump() : "null";
    } else if (const long* n = std::get_if<long>(&cell)) {
      text += std::to_string(*n);
    } else if (const std::string* t = std::get_if<std::string>(&cell); t != nullptr && !t->empty()) {
      text += JsonText(*t, 0);
    } else {
      text += "null";
    }
  }
  // Only the opening brace is there, so no cell was written.
  if (text.size() == 1) return "{}";
  text += '\n';
  text.append(indent, ' ');
  return text + '}';
}

std::string JsonText(const nlohmann::ordered_json& value, std::size_t indent) {
  // The replace handler puts a substitute character for bytes that are not UTF-8, such as in a
  // file name; the default handler would throw.
  const std::string text = value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (indent == 0) return text;
  const std::string margin(indent, ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    out += c;
    // Line breaks inside strings are escaped by dump, so each one met here belongs to the layout
    // and can take the margin.
    if (c == '\n') out += margin;
  }
  return out;
}

std::string SweepText(const PointResult& point, double z0, bool heading) {
  std::string text;
  if (heading) {
    // The headings follow the field widths used below: 12 for the frequency, 5 and 6 for source
    // and pulse, then six fields of 12.
    text += "   FREQUENCY  SRC PULSE  RESISTANCE   REACTANCE         |Z|  REFLECTION         SWR       POWER\n";
    text += "       (MHZ)                  (OHMS)      (OHMS)      (OHMS)                            (WATTS)\n\n";
  }
  const std::string f = FormatReal(point.frequencyMHz, 12);
  // The error takes the place of the source lines, and no warning line follows it.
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
  // Printed once after the point's sources, where the tables repeat it on every row.
  const std::string warning = WarningOf(point.warning, point);
  if (!warning.empty()) text += f + "  " + warning + "\n";
  return text;
}

std::string FrequencyLine(const PointResult& point) {
  return "FREQUENCY(MHZ) > " + FormatReal(point.frequencyMHz, kBuild.reportFrequencyWidth) + "\n";
}

// ------------------------------------------------------------------ writers

namespace {

class CsvWriter final : public TableWriter {
 public:
  CsvWriter(Output& out, bool header) : out_(out), header_(header) {}

  void BeginProblem(const ProblemHeading&) override {}
  void Rows(TableKind table, const std::vector<Row>& rows) override {
    // The table is known only once rows arrive, so the header waits for the first call. It is
    // written even if that call brings no rows, and not again for later problems.
    if (header_) out_.Write(CsvLine(ColumnsOf(table)));
    header_ = false;
    for (const Row& row : rows) out_.Write(CsvLine(row));
  }
  void EndProblem() override {}
  void Finish() override {}

 private:
  Output& out_;
  bool header_;
};

// Text kept for later: in memory up to a limit, then in an unnamed
// temporary file, which goes when it is closed (or the program ends).
class Spill {
 public:
  Spill() = default;
  // A copy would close the same file a second time.
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void Write(std::string_view text) {
    text_ += text;
    if (text_.size() >= kInMemory) Store();
  }
  // Hands everything kept to `out`, in order, and forgets it.
  void MoveTo(Output& out) {
    // Text still in memory is newer than what the file holds, so it is appended first and the
    // final Write then has nothing left to add. Without a file everything is in memory, and that
    // Write hands it on.
    if (file_ != nullptr) {
      Store();
      // C requires a flush or a seek between writing and reading one stream. The flush also brings
      // out a write error that buffering had delayed.
      if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) Failed(errno);
      std::string piece(kInMemory, '\0');
      for (std::size_t n; (n = std::fread(piece.data(), 1, piece.size(), file_)) > 0;) {
        out.Write(std::string_view(piece.data(), n));
      }
      // fread returns 0 at the end and on failure alike; only ferror tells them apart.
      if (std::ferror(file_)) Failed(errno);
      std::fclose(file_);
      // Keeps the destructor from closing it again and lets the next problem start a new file.
      file_ = nullptr;
    }
    out.Write(text_);
    text_.clear();
  }

 private:
  // 262144 bytes, both the limit that sends text to the file and the size of the pieces read back.
  static constexpr std::size_t kInMemory = 1 << 18;

  [[noreturn]] static void Failed(int error) {
    throw std::runtime_error("the temporary file of the JSON tables: " + FileErrorText(error));
  }

  // An unnamed file in $TMPDIR (or /tmp), which no one else can open.
  static std::FILE* OpenTemporary() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
    // Not every file system supports O_TMPFILE. The fallback creates a named file and unlinks it
    // at once; the data stays reachable through the open descriptor.
    int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::string name = std::string(folder) + "/.kovalen-json-XXXXXX";
      fd = mkostemp(name.data(), O_CLOEXEC);
      if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0) Failed(errno);
    std::FILE* file = fdopen(fd, "w+");
    if (file == nullptr) {
      // close may overwrite errno.
      const int error = errno;
      close(fd);
      Failed(error);
    }
    return file;
  }

  void Store() {
    if (file_ == nullptr) file_ = OpenTemporary();
    // The text is cleared only after all of it was taken; a short write throws.
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) Failed(errno);
    text_.clear();
  }

  std::string text_;
  std::FILE* file_ = nullptr;
};

// The layout nlohmann's dump(2) gives the whole document, written piece by
// piece: an array's elements each on their own lines after "[", separated
// by ",", the "]" on a line of its own; an empty array as "[]".
class JsonWriter final : public TableWriter {
 public:
  // The opening of the document goes out on construction, so Finish has to follow even when there
  // are no problems.
  JsonWriter(Output& out, std::string_view program, std::string_view version) : out_(out) {
    out_.Write("{\n  \"program\": " + JsonText(std::string(program), 0) +
               ",\n  \"version\": " + JsonText(std::string(version), 0) + ",\n  \"problems\": [");
  }

  void BeginProblem(const ProblemHeading& heading) override {
    out_.Write(std::string(problems_++ == 0 ? "" : ",") + "\n    {\n      \"file\": " + JsonText(heading.file, 0) +
               ",\n      \"z0_ohm\": " + JsonText(heading.z0, 0) +
               ",\n      \"source_kind\": " + JsonText(heading.sourceKind == 'A' ? "voltage" : "plane_wave", 0));
    for (std::size_t t = 0; t < std::size(kJsonTables); ++t) {
      rows_[t] = 0;
      // Each later table's piece begins with the comma that parts it from the one before, and is
      // held back together with its rows.
      Put(t, ",\n      \"" + std::string(TableName(kJsonTables[t])) + "\": [");
    }
  }

  void Rows(TableKind table, const std::vector<Row>& rows) override {
    const std::size_t t = IndexOf(table);
    for (const Row& row : rows) {
      // The first row follows the bracket directly and later ones a comma. Eight spaces place the
      // opening brace, and the 8 passed on lines up the closing one.
      Put(t, std::string(rows_[t]++ == 0 ? "\n" : ",\n") + "        " + JsonRowText(table, row, 8));
    }
  }

  void EndProblem() override {
    for (std::size_t t = 0; t < std::size(kJsonTables); ++t) {
      Put(t, rows_[t] == 0 ? "]" : "\n      ]");
      // The bracket must be in the spill before it is moved. Going up through t puts the tables
      // out in the order of kJsonTables, and each emptied spill is ready for the next problem.
      if (t > 0) spills_[t].MoveTo(out_);
    }
    out_.Write("\n    }");
  }

  void Finish() override { out_.Write(problems_ == 0 ? "]\n}\n" : "\n  ]\n}\n"); }

 private:
  static std::size_t IndexOf(TableKind table) {
    for (std::size_t t = 0; t < std::size(kJsonTables); ++t) {
      if (kJsonTables[t] == table) return t;
    }
    // A kind not listed in kJsonTables goes to the last table, so the index always fits the
    // arrays.
    return std::size(kJsonTables) - 1;
  }
  // The first table is written straight on; the others wait their turn.
  void Put(std::size_t t, std::string_view text) {
    if (t == 0) out_.Write(text);
    else spills_[t].Write(text);
  }

  Output& out_;
  std::size_t problems_ = 0;
  // Rows so far in the current problem, which decide the separators and whether a table closes as
  // [].
  std::array<std::size_t, std::size(kJsonTables)> rows_{};
  std::array<Spill, std::size(kJsonTables)> spills_;
};

}  // namespace

// Both writers keep a reference to `out`, which must outlive them.
std::unique_ptr<TableWriter> NewCsvWriter(Output& out, bool header) { return std::make_unique<CsvWriter>(out, header); }

std::unique_ptr<TableWriter> NewJsonWriter(Output& out, std::string_view program, std::string_view version) {
  return std::make_unique<JsonWriter>(out, program, version);
}

}  // namespace kov::batch
