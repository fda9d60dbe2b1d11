/*
 * Checks the number parsers directly, then the prompts through a scripted console. A prompt test
 * places the cursor, queues the keys, makes the call, and then looks at the returned value, the
 * screen cells and the cursor. Keys have to be queued before the call that reads them. Within one
 * test the console carries over, so a later call starts from the cursor and keys the earlier one
 * left.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/format.h"
#include "platform/prompts.h"

namespace kov {
namespace {

struct RealCase {
  const char* text;
  bool ok;
  double value;  // when ok
  int position;  // when refused: 1-based column of the caret
};

// A refused text must report where it fails: "1,5" at the comma, column 2, and the incomplete "1e"
// one past its end, column 3. A number too large is marked at its exponent letter, so "  -1e999"
// gives column 5.
TEST(ParseReal, AcceptsOnlyTheDecimalGrammar) {
  // 1e39 is out of range for Real in the compact build only, so its expected result depends on the
  // build.
  const bool compact = kBuild.compact;
  const RealCase cases[] = {
      {"1e-3", true, 1e-3, 0}, {"-2.5", true, -2.5, 0},   {"   7", true, 7, 0},        {".5", true, 0.5, 0},
      {"5.", true, 5, 0},      {"+1E+2", true, 100, 0},   {"1.5 ", false, 0, 4},       {"1,5", false, 0, 2},
      {"1e", false, 0, 3},     {"inf", false, 0, 1},      {"nan", false, 0, 1},        {"0x1p3", false, 0, 2},
      {"1e999", false, 0, 2},  {"  -1e999", false, 0, 5}, {"-", false, 0, 2},          {"1e+", false, 0, 4},
      {"   ", false, 0, 4},    {"1.2.3", false, 0, 4},    {"1e39", !compact, 1e39, 2}, {"-1.7e38", true, -1.7e38, 0},
  };
  for (const RealCase& c : cases) {
    Real v = 42;
    int position = 0;
    const bool ok = ParseReal(c.text, v, position);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      // The tolerance is relative, so 1e-3 and -1.7e38 must agree to equally many digits.
      EXPECT_NEAR(ToDouble(v), c.value, std::abs(c.value) * 1e-11) << c.text;
    }
    if (!ok && !c.ok) {
      EXPECT_EQ(position, c.position) << c.text;
    }
  }
}

// Overflow is reported at the digit that leaves the range: 12345 still fits, so "123456" fails at
// column 6. "$8000" is refused at column 5, not wrapped to -32768.
TEST(ParseInteger, SixteenBitDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    int value, position;
  } cases[] = {
      {"42", true, 42, 0},    {"-32768", true, -32768, 0}, {"32767", true, 32767, 0}, {"$7FFF", true, 32767, 0},
      {"$1a", true, 26, 0},   {"  12", true, 12, 0},       {"32768", false, 0, 5},    {"-32769", false, 0, 6},
      {"$8000", false, 0, 5}, {"123456", false, 0, 6},     {"12a", false, 0, 3},      {"1 ", false, 0, 2},
      {"$", false, 0, 2},     {"1.0", false, 0, 2},        {"", false, 0, 1},
  };
  for (const auto& c : cases) {
    int v = 99;
    int position = 0;
    const bool ok = ParseInteger(c.text, v, position);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    if (!ok && !c.ok) {
      EXPECT_EQ(position, c.position) << c.text;
    }
  }
}

TEST(ReadReal, EnterKeepsTheValueAndTheCursorStaysOnTheRow) {
  ScriptedConsole console;
  console.GotoXY(20, 7);
  console.Enter();
  Real v = 3.5;
  ReadReal(console, v);
  EXPECT_EQ(ToDouble(v), 3.5);
  EXPECT_EQ(console.WhereX(), 20);
  EXPECT_EQ(console.WhereY(), 7);

  console.Line("-2.5");
  ReadReal(console, v);
  EXPECT_EQ(ToDouble(v), -2.5);
  EXPECT_EQ(console.WhereX(), 24);  // just after the typed text
  EXPECT_EQ(console.WhereY(), 7);
}

TEST(ReadReal, RejectedEntryMarksTheCaretAndLeavesZero) {
  ScriptedConsole console;
  console.GotoXY(10, 5);
  console.Line("1.5 ").Enter();  // trailing blank refused, then Enter keeps 0
  Real v = 8;
  ReadReal(console, v);
  EXPECT_EQ(ToDouble(v), 0.0);
  // Position 4 in an entry begun at column 10 is screen column 10 + 4 - 1 = 13.
  EXPECT_EQ(console.CellAt(13, 5).ch, '^');
  EXPECT_EQ(console.Text(10, 5, 3), "1.5");

  console.GotoXY(10, 6);
  console.Line("1e").Line("12");  // incomplete: caret one past the text
  ReadReal(console, v);
  // The accepted "12" fills only columns 10 and 11, so the caret at column 12 survives it.
  EXPECT_EQ(console.CellAt(12, 6).ch, '^');
  EXPECT_EQ(ToDouble(v), 12.0);
}

TEST(ReadInteger, OutOfRangeIsRefusedLikeAMalformedEntry) {
  ScriptedConsole console;
  console.GotoXY(27, 9);
  console.Line("40000").Line("3");
  int n = 5;
  ReadInteger(console, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(console.CellAt(31, 9).ch, '^');  // on the fifth digit, which overflows
}

TEST(ReadLine, BackspaceEditingAndCapacity) {
  ScriptedConsole console;
  console.GotoXY(1, 3);
  console.Type("\b\b12\b3").Enter();  // Backspace on an empty line does nothing
  EXPECT_EQ(console.ReadLine(255), "13");
  EXPECT_EQ(console.Text(1, 3, 3), "13 ");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 4);

  console.Type(std::string(300, 'x')).Enter();
  // The 45 surplus characters are swallowed, not left queued; otherwise the next ReadLine would
  // begin with them.
  EXPECT_EQ(console.ReadLine(255).size(), 255u);

  console.Type("4").Extended(scan::kLeft).Extended(scan::kF1).Type("2").Enter();
  EXPECT_EQ(console.ReadLine(40), "42");  // extended keys do nothing in a line
}

TEST(ConfirmData, OnlyNOrLowerCaseNMeansNo) {
  ScriptedConsole console;
  console.Type("n");
  EXPECT_FALSE(ConfirmData(console, 1, 13));
  // The row still shows the default Y although n was typed: the answer is not echoed.
  EXPECT_EQ(console.RowText(13).substr(0, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
  EXPECT_EQ(console.WhereX(), 32);  // on the default Y
  ASSERT_FALSE(console.Delays().empty());
  EXPECT_EQ(console.Delays().back(), 200);

  console.Enter();
  EXPECT_TRUE(ConfirmData(console, 1, 13));
  console.Type("N");
  EXPECT_FALSE(ConfirmData(console, 1, 13));
  // An extended key answers yes and takes its scan code along ('N' is 49).
  console.Extended(49).Type("x");
  EXPECT_TRUE(ConfirmData(console, 1, 13));
  EXPECT_EQ(console.ReadKey(), 'x');
}

TEST(Helpers, SignUpperAndMagnitude) {
  // Zero counts as positive.
  EXPECT_EQ(SignOf(Real(0)), 1);
  EXPECT_EQ(SignOf(Real(-0.5)), -1);
  EXPECT_EQ(SignOf(Real(2)), 1);
  EXPECT_EQ(UpperText("lpt1.txt a:\\"), "LPT1.TXT A:\\");
  EXPECT_EQ(ToDouble(ComplexMagnitude({Real(3), Real(-4)})), 5.0);
}

TEST(EditField, WaitsBlanksReadsAndRewrites) {
  ScriptedConsole console;
  console.GotoXY(1, 7);
  console.Write("FREQUENCY(MHZ) >  2.998E+0002 rest");
  console.Line("14.2");
  Real f = 299.7924574;
  EditRealField(console, 18, 7, f, kClearToEndOfLine, 12, After::ClearLine);
  EXPECT_EQ(ToDouble(f), ToDouble(Real(14.2)));
  // The number takes columns 18 to 29, and the 51 blanks are columns 30 to 80, where "rest" stood.
  EXPECT_EQ(console.RowText(7).substr(17), FormatReal(Real(14.2), 12) + std::string(51, ' '));

  console.GotoXY(1, 8);
  console.Write("PULSE  12 next");
  console.Enter();
  int pulse = 12;
  // The field is columns 7 to 9, so rewriting 12 in width 3 leaves "next" untouched.
  EditIntegerField(console, 7, 8, pulse, 3, 3, After::Blank);
  EXPECT_EQ(pulse, 12);
  EXPECT_EQ(console.RowText(8).substr(0, 14), "PULSE  12 next");
}

}  // namespace
}  // namespace kov
