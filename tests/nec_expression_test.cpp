// Symbols and expressions in deck fields: values worked by hand (degrees in
// the trigonometry, wire gauges from the gauge table, units), every fault
// with its message and column, SY cards, integer and segment fields, and
// the field splitter on the card forms decks write and on every card of the
// example decks.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/nec/expression.h"

namespace kov::nec {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Symbols for the tables: f = 14.1, lam = 299.8/f, n = 21, half = 0.5,
// made through an SY card.
SymbolTable Symbols() {
  SymbolTable symbols;
  const SymbolCard card = DefineSymbols("SY f=14.1, lam=299.8/f, n=21, half=0.5", 2, symbols);
  EXPECT_FALSE(card.fault.Failed()) << card.fault.what;
  return symbols;
}

RealValue Real(std::string_view text, const SymbolTable& symbols = SymbolTable{}) {
  return EvaluateReal({text, 1}, symbols);
}

TEST(NecExpression, ValuesWorkedByHand) {
  const SymbolTable symbols = Symbols();
  struct Case {
    const char* text;
    double expected;
    double tolerance;  // absolute; 0: exact
  };
  const Case cases[] = {
      // Numbers as nec2c reads reals; a sign is the operator.
      {"1", 1, 0},
      {"1E0", 1, 0},
      {"1.E-3", 0.001, 0},
      {"+.001", 0.001, 0},
      {".5", 0.5, 0},
      {"-2.5e+2", -250, 0},
      // Precedence and grouping: ^ over the sign over * / over + -.
      {"2+3*4", 14, 0},
      {"(2+3)*4", 20, 0},
      {"2^3*2", 16, 0},
      {"2^3^2", 512, 0},  // 2^(3^2), grouped to the right
      {"-2^2", -4, 0},    // -(2^2)
      {"(-2)^2", 4, 0},
      {"2^-1", 0.5, 0},
      {"-2^-2", -0.25, 0},
      {"(-8)^(1/3*3)", -8, 0},  // a whole exponent of a negative base
      {"8/2/2", 2, 0},
      {"7-2-1", 4, 0},
      {"2*-3", -6, 0},
      {"--3", 3, 0},
      {"-3*2", -6, 0},
      {" 2 *\t( 1 + 2 ) ", 6, 0},
      // Trigonometry in degrees: exact at the multiples of 90.
      {"SIN(30)", 0.5, 1e-15},
      {"sin(150)", 0.5, 1e-15},
      {"SIN(390)", 0.5, 1e-15},
      {"COS(60)", 0.5, 1e-15},
      {"COS(90)", 0, 0},
      {"SIN(180)", 0, 0},
      {"SIN(-90)", -1, 0},
      {"COS(-720)", 1, 0},
      {"COS(270)", 0, 0},
      {"TAN(45)", 1, 1e-15},
      {"TAN(-135)", 1, 1e-15},
      {"ATN(1)", 45, 1e-13},
      {"ATN(SQR(3))", 60, 1e-13},
      {"ATN(-1E300)", -90, 1e-13},
      // The other functions.
      {"SQR(16)", 4, 0},
      {"SQRT(2)*SQRT(2)", 2, 1e-15},
      {"EXP(0)", 1, 0},
      {"EXP(1)", 2.718281828459045, 1e-15},
      {"LOG(EXP(2))", 2, 1e-15},
      {"LOG10(1000)", 3, 1e-15},
      {"ABS(-2.5)", 2.5, 0},
      {"SGN(-7)", -1, 0},
      {"SGN(0)", 0, 0},
      {"SGN(0.1)", 1, 0},
      {"INT(-2.5)", -3, 0},  // floor
      {"INT(2.7)", 2, 0},
      {"FIX(-2.5)", -2, 0},  // towards zero
      {"MOD(7,3)", 1, 0},
      {"MOD(-7,3)", -1, 0},  // the sign of the dividend
      {"MOD(7.5, 2)", 1.5, 0},
      {"MAX(1, 5, 3)", 5, 0},
      {"MIN(4,-2,7)", -2, 0},
      {"MAX(2,1)", 2, 0},
      {"Min ( 3 , 4 )", 3, 0},
      // Constants and units.
      {"PI", kPi, 0},
      {"2*pi", 2 * kPi, 0},
      {"5*MM", 0.005, 1e-18},
      {"2.5*cm", 0.025, 1e-18},
      {"12*IN", 0.3048, 1e-15},
      {"FT", 0.3048, 0},
      {"10*PF", 1e-11, 1e-26},
      {"NF", 1e-9, 0},
      {"UF", 1e-6, 0},
      {"NH", 1e-9, 0},
      {"uh", 1e-6, 0},
      // Wire gauges: the radius is half of the gauge table's diameter
      // 0.127 mm * 92^((36 - n)/39); #36 is 0.127 mm across and #0000 (n = -3)
      // 0.127 * 92 = 11.684 mm; the others from the published radius table
      // (mm, four or five digits).
      {"#36", 0.0635e-3, 1e-18},
      {"#0000", 5.842e-3, 1e-15},
      {"#000", 5.2019e-3, 1e-6},  // 0.4096 inch across
      {"#00", 4.6330e-3, 1e-6},   // 0.3648 inch across
      {"#0", 4.1257e-3, 5e-8},
      {"#4", 2.5947e-3, 5e-8},
      {"#8", 1.6318e-3, 5e-8},
      {"#10", 1.2941e-3, 5e-8},
      {"#12", 1.0263e-3, 5e-8},
      {"#14", 0.8139e-3, 5e-8},
      {"#16", 0.6454e-3, 5e-8},
      {"#18", 0.5118e-3, 5e-8},
      {"#20", 0.4059e-3, 5e-8},
      {"AWG_12", 1.0263e-3, 5e-8},
      {"2*#14", 1.6278e-3, 1e-7},
      // Symbols, case-blind.
      {"lam/4", 299.8 / 14.1 / 4, 1e-14},
      {"LAM*F", 299.8, 1e-12},
      {"N-1", 20, 0},
      {"Half*2^2", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RealValue v = Real(c.text, symbols);
    ASSERT_FALSE(v.fault.Failed()) << v.fault.what;
    if (c.tolerance == 0) {
      EXPECT_EQ(v.value, c.expected);
    } else {
      EXPECT_NEAR(v.value, c.expected, c.tolerance);
    }
  }
}

TEST(NecExpression, FaultsCarryTheirColumnAndMessage) {
  SymbolTable symbols;
  symbols.Define("len", 2);
  symbols.Declare("SY later=1, LEN=3", 2,
                  12);  // len has a value: no longer "declared"
  struct Case {
    const char* text;
    int column;  // the field starts at column 10
    const char* what;
  };
  const Case cases[] = {
      {"1/0", 11, "division by zero"},
      {"len/(2-2)", 13, "division by zero"},
      {"MOD(5, 0)", 10, "division by zero"},
      {"0^-1", 11, "division by zero (0 to a negative power)"},
      {"(-8)^(1/3)", 14, "a negative number to a fractional power"},
      {"SQR(-4)", 10, "the square root of a negative number"},
      {"1+LOG(0)", 12, "the logarithm of a number that is not positive"},
      {"LOG10(-1)", 10, "the logarithm of a number that is not positive"},
      {"TAN(90)", 10, "TAN of an odd multiple of 90 degrees"},
      {"TAN(-270)", 10, "TAN of an odd multiple of 90 degrees"},
      {"EXP(1000)", 10, "the result of 'EXP' is beyond the range of numbers"},
      {"1E200*1E200", 15, "the result of '*' is beyond the range of numbers"},
      {"10^400", 12, "the result of '^' is beyond the range of numbers"},
      {"1E308+1E308", 15, "the result of '+' is beyond the range of numbers"},
      {"1E999", 10, "'1E999' is outside the range of numbers"},
      {"1D-3", 11, "a D exponent is not read: write '1E-3'"},
      {"2.5d12", 13, "a D exponent is not read: write '2.5E12'"},
      {"5mm", 11, "a number and a name need an operator between them: write '5*mm'"},
      {"1.2.3", 10, "'1.2.3' is not a number"},
      {"1E", 10, "'1E' is not a number"},
      {"3+1e+", 12, "'1e' is not a number"},
      {".", 10, "'.' is not a number"},
      {"2*", 12, "a value is missing at the end"},
      {"", 10, "a value is missing"},
      {"  ", 10, "a value is missing"},
      {"(1+2", 10, "'(' is not closed"},
      {"SIN(1", 13, "'(' is not closed"},
      {"1+2)", 13, "')' without '('"},
      {"2 3", 12, "an operator is missing before '3'"},
      {"1 b=2", 12, "an operator is missing before 'b=2'"},
      {"50%", 12, "'%' marks a segment position and ends only a segment field"},
      {"FOO+1", 10, "'FOO' is not a symbol, function or constant"},
      {"2*later", 12, "'later' is used before its definition on line 12"},
      {"SIN 30", 10, "'SIN' needs its argument in parentheses"},
      {"sin(1,2)", 10, "'SIN' takes one value"},
      {"MOD(1)", 10, "'MOD' takes two values"},
      {"MAX(1)", 10, "'MAX' takes two or more values"},
      {"PI(2)", 10, "'PI' is not a function"},
      {"len (2)", 10, "'len' is not a function"},
      {"#41", 10, "'#41' is not a wire gauge (#0000 to #40)"},
      {"#012", 10, "'#012' is not a wire gauge (#0000 to #40)"},
      {"#00000", 10, "'#00000' is not a wire gauge (#0000 to #40)"},
      {"#", 10, "'#' is not a wire gauge (#0000 to #40)"},
      {"AWG_41", 10, "'AWG_41' is not a symbol, function or constant"},
      {"1+$", 12, "'$' where a value is expected"},
      {"1+\x01", 12, "'?' where a value is expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RealValue v = EvaluateReal({c.text, 10}, symbols);
    EXPECT_EQ(v.fault.what, c.what);
    EXPECT_EQ(v.fault.column, c.column);
    EXPECT_EQ(v.value, 0);
  }
}

TEST(NecExpression, LengthAndNestingAreBounded) {
  const auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
  // A field nests one level for the whole and one per parenthesis.
  RealValue v = Real(nested(kDeepestNesting - 1));
  EXPECT_FALSE(v.fault.Failed()) << v.fault.what;
  EXPECT_EQ(v.value, 1);
  v = Real(nested(kDeepestNesting));
  EXPECT_EQ(v.fault.what, "the expression nests deeper than 100 levels");
  EXPECT_EQ(v.fault.column, kDeepestNesting + 1);
  v = Real(std::string(2 * kDeepestNesting, '-') + "1");
  EXPECT_EQ(v.fault.what, "the expression nests deeper than 100 levels");
  std::string powers = "1";
  for (int k = 0; k < kDeepestNesting; ++k) powers += "^1";
  EXPECT_EQ(Real(powers).fault.what, "the expression nests deeper than 100 levels");
  // 10^5 parentheses on one card: one field, refused by its length without
  // descending into it.
  const std::string line = "GW 1 1 " + nested(100000);
  const std::vector<FieldText> fields = SplitFields(line, 2);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[2].text.size(), 200001u);
  v = EvaluateReal(fields[2], SymbolTable{});
  EXPECT_EQ(v.fault.what, "an expression longer than 1000 characters is not read");
  EXPECT_EQ(v.fault.column, 8);
  EXPECT_FALSE(Real(std::string(kLongestExpression - 1, ' ') + "1").fault.Failed());
}

TEST(NecExpression, SymbolCards) {
  SymbolTable symbols;
  struct Step {
    const char* line;
    const char* name;  // a symbol to look at after the card
    double value;
    std::vector<std::string> redefined;
  };
  const Step steps[] = {
      {"SY f=14.1, lam=299.8/f, h=lam/4", "h", 299.8 / 14.1 / 4, {}},
      {"SY rad = 2 * mm", "RAD", 0.002, {}},
      {"sy Mast_2=10.5 'mast height, in metres", "mast_2", 10.5, {}},
      {"SY big=MAX(1, 2, 3)! biggest", "big", 3, {}},
      {"SY len=1, LEN=len*2", "len", 2, {"LEN"}},  // the later value holds
      {"SY h=h+1, f=f", "H", 299.8 / 14.1 / 4 + 1, {"h", "f"}},
      {"SY a=1,", "a", 1, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    const SymbolCard card = DefineSymbols(s.line, 2, symbols);
    ASSERT_FALSE(card.fault.Failed()) << card.fault.what;
    EXPECT_EQ(card.redefined, s.redefined);
    ASSERT_NE(symbols.Value(s.name), nullptr);
    EXPECT_NEAR(*symbols.Value(s.name), s.value, 1e-14);
  }
  EXPECT_EQ(symbols.Value("nothing"), nullptr);
}

TEST(NecExpression, SymbolCardFaults) {
  struct Case {
    const char* line;
    int column;
    const char* what;
  };
  const Case cases[] = {
      {"SY 1a=2", 4, "'1a' is not a symbol name (a letter, then letters, digits or '_')"},
      {"SY a b=2", 4, "'a b' is not a symbol name (a letter, then letters, digits or '_')"},
      {"SY =2", 4, "a definition needs a name before '='"},
      {"SY x=1, pi=3", 9, "'pi' is the name of a function or constant"},
      {"SY Sin=1", 4, "'Sin' is the name of a function or constant"},
      {"SY mm=1", 4, "'mm' is the name of a function or constant"},
      {"SY AWG_12=1", 4, "'AWG_12' is the name of a function or constant"},
      {"SY x=1, a", 9, "a definition is NAME=EXPRESSION, not 'a'"},
      {"SY a= 'nothing", 5, "no expression after 'a='"},
      {"SY", 3, "an SY card defines NAME=EXPRESSION, NAME=EXPRESSION..."},
      {"SY , ,", 3, "an SY card defines NAME=EXPRESSION, NAME=EXPRESSION..."},
      {"SY a=b", 6, "'b' is not a symbol, function or constant"},
      {"SY self=self+1", 9, "'self' is used before its definition on line 7"},
      {"SY a=2, b=a/(a-2)", 12, "division by zero"},
      {"SY a=1 b=2", 8, "an operator is missing before 'b=2'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SymbolTable symbols;
    symbols.Declare(c.line, 2, 7);
    const SymbolCard card = DefineSymbols(c.line, 2, symbols);
    EXPECT_EQ(card.fault.what, c.what);
    EXPECT_EQ(card.fault.column, c.column);
  }
  // A use ahead of its card names the card; once defined, the name has its
  // value; a name no card defines is unknown.
  SymbolTable symbols;
  symbols.Declare("SY h = 10, w=2*h", 2, 9);
  symbols.Declare("SY h=20", 2, 30);
  EXPECT_EQ(symbols.DeclaredOn("H"), 9);
  EXPECT_EQ(Real("h", symbols).fault.what, "'h' is used before its definition on line 9");
  EXPECT_EQ(Real("q", symbols).fault.what, "'q' is not a symbol, function or constant");
  ASSERT_FALSE(DefineSymbols("SY h = 10, w=2*h", 2, symbols).fault.Failed());
  EXPECT_EQ(symbols.DeclaredOn("h"), 0);
  EXPECT_EQ(Real("W", symbols).value, 20);
}

TEST(NecExpression, IntegerAndSegmentFields) {
  const SymbolTable symbols = Symbols();
  struct Case {
    const char* text;
    long value;
    const char* what;  // "" when taken
    int column;        // of the fault; the field starts at column 5
  };
  const Case integers[] = {
      {"4", 4, "", 0},
      {"-3", -3, "", 0},
      {"+7", 7, "", 0},
      {"4.0", 4, "", 0},
      {"0.3/0.1", 3, "", 0},  // 2.9999999999999996 in doubles
      {"n*2", 42, "", 0},
      {"2147483647", 2147483647, "", 0},
      {"4.5", 0, "the value 4.5 is not a whole number", 5},
      {"n/2", 0, "the value 10.5 is not a whole number", 5},
      {"3+1E-6", 0, "the value 3.000001 is not a whole number", 5},
      {"1E10", 0, "the value 1e+10 is too large for a whole number", 5},
      {"-2147483648", 0, "the value -2147483648 is too large for a whole number", 5},
      {"1/0", 0, "division by zero", 6},
  };
  for (const Case& c : integers) {
    SCOPED_TRACE(c.text);
    const IntegerValue v = EvaluateInteger({c.text, 5}, symbols);
    EXPECT_EQ(v.fault.what, c.what);
    EXPECT_EQ(v.fault.column, c.column);
    EXPECT_EQ(v.value, c.value);
  }

  struct Segment {
    const char* text;
    bool percent;
    double number;  // the segment, or the percentage
    const char* what;
  };
  const Segment segments[] = {
      {"7", false, 7, ""},
      {"50%", true, 50, ""},
      {"100%", true, 100, ""},
      {"0%", true, 0, ""},
      {"half*100% ", true, 50, ""},
      {"(n+4)%", true, 25, ""},
      {"150%", false, 0, "a position of 150% is not on the wire (0% to 100%)"},
      {"-1%", false, 0, "a position of -1% is not on the wire (0% to 100%)"},
      {"%", false, 0, "a value is missing"},
      {"2.5", false, 0, "the value 2.5 is not a whole number"},
      {"5%%", false, 0, "'%' marks a segment position and ends only a segment field"},
  };
  for (const Segment& c : segments) {
    SCOPED_TRACE(c.text);
    const SegmentValue v = EvaluateSegment({c.text, 1}, symbols);
    EXPECT_EQ(v.fault.what, c.what);
    EXPECT_EQ(v.percent, c.percent);
    EXPECT_EQ(c.percent ? v.percentage : static_cast<double>(v.value), c.number);
  }

  // The segment that holds the point at P per cent: floor(P/100 * NS) + 1,
  // at most NS.
  struct At {
    double percentage;
    long segments, expected;
  };
  const At at[] = {{50, 21, 11}, {50, 20, 11}, {0, 5, 1},  {100, 5, 5}, {99.9, 5, 5},
                   {20, 5, 2},   {19.9, 5, 1}, {50, 1, 1}, {30, 10, 4}, {75, 0, 0}};
  for (const At& a : at) {
    EXPECT_EQ(SegmentAtPercent(a.percentage, a.segments), a.expected) << a.percentage << "% of " << a.segments;
  }
}

// The fields' texts, joined with '|', and their columns.
std::string Texts(const std::vector<FieldText>& fields) {
  std::string out;
  for (const FieldText& f : fields) out += (out.empty() ? "" : "|") + std::string(f.text);
  return out;
}

TEST(NecExpression, FieldSplitterOnTheFormsDecksWrite) {
  struct Case {
    const char* line;
    const char* fields;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"GW 1 n 0 0 -len/2 0 0 len/2 rad", "1|n|0|0|-len/2|0|0|len/2|rad", {4, 6, 8, 10, 12, 19, 21, 23, 29}},
      {"GW 1, 9, 0, 0, h - 1, 0, 0, h + 1, #14", "1|9|0|0|h - 1|0|0|h + 1|#14", {4, 7, 10, 13, 16, 23, 26, 29, 36}},
      {"GW 1 21 0 0 h-lam/4 0 0 h rad", "1|21|0|0|h-lam/4|0|0|h|rad", {4, 6, 9, 11, 13, 21, 23, 25, 27}},
      {"FR 0 nf 0 0 f-0.5 0.05", "0|nf|0|0|f-0.5|0.05", {4, 6, 9, 11, 13, 19}},
      {"GW 1 9 0 0 0 0 0 5 0.001 'feed wire", "1|9|0|0|0|0|0|5|0.001", {}},
      {"GW 1 9 0 0 0 0 0 5 0.001 !feed, wire", "1|9|0|0|0|0|0|5|0.001", {}},
      {"GW 1 21 0 0 0 0 0 5 #12 # AWG 12", "1|21|0|0|0|0|0|5|#12", {}},
      {"GW 1 21 0 0 0 0 0 5 #12#comment", "1|21|0|0|0|0|0|5|#12", {}},
      {"EX 0 1 50% 0 1 0", "0|1|50%|0|1|0", {4, 6, 8, 12, 14, 16}},
      {"GW 2 5 0.5 *(a-b)+ c 0 0 0 0 0 1", "2|5|0.5 *(a-b)+ c|0|0|0|0|0|1", {4, 6, 8, 22, 24, 26, 28, 30, 32}},
      {"GW\t1\t5\t0\t0\t0\t0\t0\t1\t0.001\r", "1|5|0|0|0|0|0|1|0.001", {4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"GW 1 5 SIN (30) COS( 60 ) 0 x* 2 y /2 1", "1|5|SIN (30)|COS( 60 )|0|x* 2|y /2|1", {}},
      {"GW 1 5 (a) (b) a -b a - b a- b a -  b 2 ^ 3", "1|5|(a)|(b)|a|-b|a - b|a- b|a -  b|2 ^ 3", {}},
      {"GW 1 5 MAX(1, 2) MIN ( 3 ,4 ),-1", "1|5|MAX(1, 2)|MIN ( 3 ,4 )|-1", {}},
      {",,1,,2 , ,3,", "1|2|3", {3, 6, 11}},
      {"GW 1 5 (a, b 'x", "1|5|(a, b", {}},  // unclosed: the rest of the line, for the evaluator to refuse
      {"GW 1 5 a) b", "1|5|a)|b", {}},
      {"GE", "", {}},
      {"GE   ' end", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string_view line = c.line;
    const std::vector<FieldText> fields = SplitFields(line, 2);
    EXPECT_EQ(Texts(fields), c.fields);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      EXPECT_EQ(line.substr(static_cast<std::size_t>(fields[k].column - 1), fields[k].text.size()), fields[k].text);
      if (k < c.columns.size()) {
        EXPECT_EQ(fields[k].column, c.columns[k]) << k;
      }
    }
    if (!c.columns.empty()) {
      EXPECT_EQ(fields.size(), c.columns.size());
    }
  }

  // A comma between two digits, with no blank, is marked for the card's
  // decimal-comma check; one with a blank after it is not.
  const std::vector<FieldText> comma = SplitFields("GW 1 5 0,001 0, 002 a,3", 2);
  ASSERT_EQ(Texts(comma), "1|5|0|001|0|002|a|3");
  const bool expected[] = {false, false, false, true, false, false, false, false};
  for (std::size_t k = 0; k < comma.size(); ++k) EXPECT_EQ(comma[k].commaBetweenDigits, expected[k]) << k;

  // A whole card through the splitter and the evaluator, against the values
  // written out by hand: h = 10, lam = 20, #14 = 0.8139 mm.
  SymbolTable symbols;
  ASSERT_FALSE(DefineSymbols("SY h=10, lam=2*h", 2, symbols).fault.Failed());
  const std::vector<FieldText> gw = SplitFields("GW 1, 2*h/2, 0, 0, h - lam/4, 0, 0, h + lam/4, #14", 2);
  const double values[] = {1, 10, 0, 0, 5, 0, 0, 15, 0.8139e-3};
  ASSERT_EQ(gw.size(), 9u);
  for (std::size_t k = 0; k < gw.size(); ++k) {
    const RealValue v = EvaluateReal(gw[k], symbols);
    ASSERT_FALSE(v.fault.Failed()) << v.fault.what;
    EXPECT_NEAR(v.value, values[k], 5e-8) << gw[k].text;
  }
  // A fault inside a field is reported at its column in the line.
  const std::vector<FieldText> bad = SplitFields("GW 1 9 0 0 h - 1/(h-10) 0 0 1 .001", 2);
  ASSERT_GE(bad.size(), 5u);
  const RealValue v = EvaluateReal(bad[4], symbols);
  EXPECT_EQ(v.fault.what, "division by zero");
  EXPECT_EQ(v.fault.column, 17);
}

// Every card of the example decks (numbers only, blanks between them) splits
// as the blanks and commas alone split it, at the right columns, and each
// field evaluates to exactly the number its text reads as.
TEST(NecExpression, FieldSplitterOnTheExampleDecks) {
  const std::filesystem::path folder = "/usr/share/doc/xnec2c/examples";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no example decks in " << folder;
  int cards = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".nec") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 2 || line.starts_with("CM") || line.starts_with("CE")) continue;
      SCOPED_TRACE(entry.path().filename().string() + ": " + line);
      std::vector<std::string> plain;
      for (std::size_t k = 2; k < line.size();) {
        const std::size_t start = line.find_first_not_of(" \t,\r", k);
        if (start == std::string::npos) break;
        k = line.find_first_of(" \t,\r", start);
        plain.push_back(line.substr(start, k == std::string::npos ? std::string::npos : k - start));
      }
      const std::vector<FieldText> fields = SplitFields(line, 2);
      ASSERT_EQ(fields.size(), plain.size());
      for (std::size_t k = 0; k < fields.size(); ++k) {
        ASSERT_EQ(fields[k].text, plain[k]);
        ASSERT_EQ(line.compare(static_cast<std::size_t>(fields[k].column - 1), plain[k].size(), plain[k]), 0);
        const std::string digits = plain[k][0] == '+' ? plain[k].substr(1) : plain[k];
        double expected = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), expected);
        const RealValue v = EvaluateReal(fields[k], SymbolTable{});
        ASSERT_FALSE(v.fault.Failed()) << v.fault.what;
        ASSERT_EQ(v.value, expected);
      }
      ++cards;
    }
  }
  EXPECT_GT(cards, 1000);  // the 75 decks hold some thousands of cards
}

}  // namespace
}  // namespace kov::nec
