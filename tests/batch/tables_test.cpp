// The tables' forms: CSV quoting, shortest round-trip reals, JSON nulls, and
// the reflection coefficient and SWR against closed forms.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "batch/tables.h"
#include "platform/format.h"
#include "results/source_data.h"

namespace kov::batch {
namespace {

// A comma, a quote, a line feed or a carriage return forces quoting, and a quote inside the field
// is doubled. Spaces, hyphens and full stops do not, so a program message passes through
// unchanged, and an empty field stays empty instead of becoming a pair of quotes.
TEST(BatchTables, CsvQuotesOnlyTheFieldsThatNeedIt) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"WIRE 2 HAS NO RADIUS - NO CURRENTS.", "WIRE 2 HAS NO RADIUS - NO CURRENTS."},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
  // One cell of each kind a row can hold: the monostate writes nothing, which leaves two commas
  // side by side, and the line ends in a bare line feed.
  EXPECT_EQ(CsvLine(Row{1.5, long{4}, std::monostate{}, std::string("x,y")}), "1.5,4,,\"x,y\"\n");
}

// The values take in fractions with no finite binary form, subnormals, the largest double and a
// negative zero, where a fixed number of digits would lose something.
TEST(BatchTables, RealsAreWrittenShortAndReadBackExactly) {
  const double values[] = {0.1,
                           1.0 / 3,
                           300,
                           -0.0,
                           1e-310,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           80.04392919061232,
                           -2.5e-17};
  for (double v : values) {
    const std::string text = ShortestText(v);
    double back = 0;
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer is checked too: the whole text must be the number.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(ec, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size());
    // -0.0 compares equal to 0.0, so the equality below would not notice a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(text.find(','), std::string::npos);  // a '.' decimal point whatever the locale
  }
  EXPECT_EQ(ShortestText(300), "300");
  EXPECT_EQ(ShortestText(std::numeric_limits<double>::infinity()), "inf");
}

// The SWR follows from the reflection magnitude g as (1 + g)/(1 - g): 100 ohms on 50 gives g = 1/3
// and (4/3)/(2/3) = 2. A tolerance of 0 demands the exact value.
TEST(BatchTables, ReflectionAndSwrMatchTheirClosedForms) {
  const struct {
    Complex z;
    double z0, reflection, swr, tolerance;
  } cases[] = {
      {{50, 0}, 50, 0, 1, 0},             // matched
      {{100, 0}, 50, 1.0 / 3, 2, 1e-15},  // |100-50|/|100+50|
      {{25, 0}, 50, 1.0 / 3, 2, 1e-15},   // and its reciprocal
      {{75, 0}, 75, 0, 1, 0},
      // |j50| / |100 + j50| = 1/sqrt(5); SWR (sqrt5 + 1)/(sqrt5 - 1), the golden ratio squared
      {{50, 50}, 50, 1 / std::sqrt(5.0), (3 + std::sqrt(5.0)) / 2, 1e-14},
      {{0, 80}, 50, 1, std::numeric_limits<double>::infinity(), 0},  // a pure reactance reflects all
  };
  for (const auto& c : cases) {
    const Match m = MatchOf(c.z, c.z0);
    EXPECT_NEAR(m.reflection, c.reflection, c.tolerance) << c.z.re << " " << c.z.im;
    // Two infinities differ by NaN, so the infinite case is tested by kind. Elsewhere the SWR gets
    // ten times the tolerance, because its slope 2/(1 - g)^2 magnifies an error in g: about 4.5
    // times at 1/3 and 6.5 times at 1/sqrt(5).
    if (std::isinf(c.swr)) EXPECT_TRUE(std::isinf(m.swr));
    else EXPECT_NEAR(m.swr, c.swr, c.tolerance * 10) << c.z.re << " " << c.z.im;
  }
}

// Only the frequency and the error are set, so the other cells show what each table writes for a
// point without results.
TEST(BatchTables, AFailedPointIsOneRowWithItsFrequencyAndItsError) {
  PointResult p;
  p.frequencyMHz = 301.5;
  p.error = "MATRIX IS SINGULAR - NO CURRENTS.";
  for (TableKind t : {TableKind::kSweep, TableKind::kSource, TableKind::kCurrents, TableKind::kPattern}) {
    const std::vector<Row> rows = RowsOf(t, p, 50);
    ASSERT_EQ(rows.size(), 1u);
    // Cells and column names pair up by position, so the counts must agree before the indexing
    // below means anything.
    ASSERT_EQ(rows[0].size(), ColumnsOf(t).size());
    EXPECT_EQ(ColumnsOf(t).front(), "frequency_mhz");
    EXPECT_EQ(ColumnsOf(t).end()[-2], "error");
    EXPECT_EQ(ColumnsOf(t).back(), "warning");
    EXPECT_EQ(CsvLine(rows[0]).substr(0, 6), "301.5,");
    EXPECT_EQ(std::get<std::string>(rows[0].end()[-2]), p.error);
    // The absent warning is an empty string in the row, yet JSON turns it into null, as checked
    // below.
    EXPECT_EQ(std::get<std::string>(rows[0].back()), "");
    const nlohmann::ordered_json json = JsonRows(t, rows);
    EXPECT_EQ(json[0]["frequency_mhz"], 301.5);
    EXPECT_EQ(json[0]["error"], p.error);
    EXPECT_TRUE(json[0]["warning"].is_null());
    // Column 1 is the first after the frequency; having no result, it must be null and not a zero
    // that reads as data.
    EXPECT_TRUE(json[0][std::string(ColumnsOf(t)[1])].is_null());
  }
}

TEST(BatchTables, JsonHasNoFormForInfinitySoItIsNull) {
  const nlohmann::ordered_json json = JsonRows(TableKind::kCurrents,
                                               {Row{1.0, long{1}, std::numeric_limits<double>::infinity(), 2.0, 3.0,
                                                    4.0, std::string()}});
  EXPECT_TRUE(json[0]["real"].is_null());
  EXPECT_EQ(json[0]["imaginary"], 2.0);
  EXPECT_TRUE(json[0]["error"].is_null());
  // The search covers the whole text, so an infinity written under another key would be caught
  // too.
  EXPECT_EQ(json.dump().find("inf"), std::string::npos);
}

// The writer lays each row out from its cells; the library's dump of the same
// object, which the whole document used to be, is its plain twin.
TEST(BatchTables, AJsonRowIsLaidOutAsTheLibraryDumpsTheSameObject) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows gather the awkward cells: negative zero, a subnormal, both infinities, an empty cell,
  // empty strings, a quote and a newline to escape, a control character and invalid UTF-8.
  const struct {
    TableKind table;
    Row row;
  } cases[] = {
      {TableKind::kCurrents,
       {299.7924574, long{4}, 0.010170550215021648, -0.0048901741847869286, 1.0, -25.5, std::string(), std::string()}},
      {TableKind::kPattern,
       {1e-9, 0.0, -0.0, -999.0, inf, -inf, std::string("FLOATING \"POINT\"\n"), std::string(kov::kNotPhysicalText)}},
      {TableKind::kSource,
       {5e-324, long{-7}, std::monostate{}, 1e300, 50.0, 2.5, 3.0, 4.0, 5.0, 6.0,
        std::string("bytes \xff\xfe not UTF-8"), std::string("\x01")}},
  };
  for (const auto& c : cases) {
    for (std::size_t indent : {0u, 8u}) {
      // The comparison is of text, not of parsed values, so key order, spacing, number form and
      // escapes must all agree, both at the margin and nested 8 deep.
      EXPECT_EQ(JsonRowText(c.table, c.row, indent), JsonText(JsonObject(c.table, c.row), indent)) << indent;
    }
  }
  // Bytes that are not UTF-8 become U+FFFD instead of failing the document.
  EXPECT_NE(JsonRowText(TableKind::kSource, cases[2].row, 0).find("bytes \xef\xbf\xbd\xef\xbf\xbd not"),
            std::string::npos);
}

}  // namespace
}  // namespace kov::batch
