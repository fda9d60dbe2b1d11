// The console's progress line counts its numbers up in place and shows the
// terminal at most once a frame; what it leaves on the screen must be what
// writing every number whole leaves, and its last state must be shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/console_progress.h"
#include "platform/format.h"
#include "platform/scripted_console.h"

namespace kov {
namespace {

// One call on the progress line, or a write by someone else on its row.
struct Step {
  enum Kind { kStart, kNumber, kOther } kind;
  int column = 0, value = 0, width = 0;
  std::string text;
};

std::vector<Step> Counting(int column, int from, int to, int width) {
  std::vector<Step> steps;
  for (int v = from; v <= to; ++v) steps.push_back({Step::kNumber, column, v, width, {}});
  return steps;
}

std::vector<Step> Then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The fill's pattern: the row at column 29, then every column at 44.
std::vector<Step> RowsAndColumns(int n) {
  std::vector<Step> steps{{Step::kStart, 0, 0, 0, " Matrix Computation:  Row =       Column ="}};
  for (int i = 1; i <= n; ++i) {
    steps.push_back({Step::kNumber, 29, i, 4, {}});
    steps = Then(steps, Counting(44, 1, n, 4));
  }
  return steps;
}

TEST(ConsoleProgressLine, LeavesWhatWritingEveryNumberWholeLeaves) {
  const Step start{Step::kStart, 0, 0, 0, " Elimination on Row = "};
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"carries up to four digits", Then({start}, Counting(23, 1, 1234, 4))},
      {"beyond its width", Then({start}, Counting(23, 9990, 10012, 4))},
      {"the fill's two counters", RowsAndColumns(23)},
      {"back and down",
       Then(Then({start}, Counting(23, 1, 15, 4)),
            {{Step::kNumber, 23, 3, 4, {}}, {Step::kNumber, 23, 2, 4, {}}, {Step::kNumber, 23, 3, 4, {}}})},
      {"other widths", Then(Then({start}, Counting(23, 7, 12, 2)), Counting(23, 13, 15, 3))},
      {"negative", Then({start}, Counting(23, -12, 3, 4))},
      // Ending in column 80 moves to a new line, which scrolls the screen.
      {"in the last columns", Then({start}, Counting(77, 1, 12, 4))},
      {"written over meanwhile",
       Then(Then(Then({start}, Counting(23, 1, 14, 4)), {{Step::kOther, 24, 0, 0, "x"}}), Counting(23, 15, 23, 4))},
      {"a new line", Then(Then(Then({start}, Counting(23, 1, 19, 4)), {start}), Counting(23, 20, 31, 4))},
  };
  for (const Case& c : cases) {
    ScriptedConsole shown, plain;
    ConsoleProgress progress(shown);
    for (ScriptedConsole* console : {&shown, &plain}) {
      console->ClrScr();
      console->WriteLn("the screen above the progress line");
    }
    int k = 0;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kStart:
          progress.Start(step.text);
          plain.GotoXY(1, kScreenRows);
          plain.Write(step.text);
          plain.ClrEol();
          break;
        case Step::kNumber:
          progress.Number(step.column, step.value, step.width);
          plain.GotoXY(step.column, kScreenRows);
          plain.Write(FormatInt(step.value, step.width));
          break;
        case Step::kOther:
          for (ScriptedConsole* console : {&shown, &plain}) {
            console->GotoXY(step.column, kScreenRows);
            console->Write(step.text);
          }
          break;
      }
      ++k;
      ASSERT_EQ(shown.ScreenText(), plain.ScreenText()) << c.name << ", step " << k;
      ASSERT_EQ(shown.WhereX(), plain.WhereX()) << c.name << ", step " << k;
      ASSERT_EQ(shown.WhereY(), plain.WhereY()) << c.name << ", step " << k;
    }
    progress.EndLine();
    plain.WriteLn();
    EXPECT_EQ(shown.ScreenText(), plain.ScreenText()) << c.name;
  }
}

TEST(ConsoleProgressLine, ItsLastStateIsShownBeforeTheLineEnds) {
  ScriptedConsole console;
  ConsoleProgress progress(console);
  progress.Start(" Forward Substitution on Element = ");
  for (int k = 2; k <= 160; ++k) progress.Number(36, k, 4);
  const std::size_t before = console.Snapshots().size();
  progress.EndLine();
  ASSERT_EQ(console.Snapshots().size(), before + 1);
  // The screen as shown, before the line end scrolls it: row 25 (its 25th
  // line of 81 characters with the line break) ends at element 160.
  const std::string row25 = test::SnapshotRow(console.Snapshots().back(), 25);
  EXPECT_EQ(row25, " Forward Substitution on Element =  160" + std::string(41, ' '));
}

}  // namespace
}  // namespace kov
