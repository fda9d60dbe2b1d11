// Hostile keys at every kind of prompt: extended keys (cursor and function
// keys) at single-key questions, menus, plot key waits, line entries and the
// in-place field edits; Backspace on an empty line; lines of 255 characters
// and more; out-of-range and negative counts. Each is refused, ignored or
// taken as the default, the dialogue ends with every key fed consumed, and
// the problem comes out as a clean session would leave it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/data_file.h"
#include "files_fixture.h"
#include "fixture.h"
#include "front/main_menu.h"
#include "model/geometry.h"
#include "model/loads.h"
#include "platform/format.h"
#include "screens/geometry_dialogue.h"
#include "screens/loads_dialogue.h"

namespace kov {
namespace {

// The keys of a session, written with three placeholders:
//   '~'  a single-key answer: Enter in the clean session, an extended key in
//        the hostile one (both must take the question's default);
//   '`'  an extended key inside a line or at an in-place field: nothing in
//        the clean session (the line editor must ignore it);
//   '#'  Backspace on an empty line: nothing in the clean session.
void Feed(ScriptedConsole& console, const std::string& keys, int scan, bool hostile) {
  for (char k : keys) {
    if (k == '~') {
      if (hostile) {
        console.Extended(scan);
      } else {
        console.Enter();
      }
    } else if (k == '`' || k == '#') {
      if (hostile && k == '`') console.Extended(scan);
      if (hostile && k == '#') console.Type("\b");
    } else {
      console.Type(std::string(1, k));
    }
  }
}

// What a session leaves behind that matters: the stored form of the problem,
// the solve flags, the results and the files it wrote.
struct Outcome {
  std::string problem;
  bool factored = false, solved = false;
  std::vector<std::string> currents;
  std::string power;
  int plots = 0;
  std::string dataFile, report;
  std::size_t keysLeft = 0;
  bool exhausted = false;
};

Outcome RunSession(const std::string& keys, int scan, bool hostile, const test::TempFolder& folder) {
  test::TestContext t;
  t.s().directoryPrefix = folder.Path() + "/";
  Feed(t.console, keys, scan, hostile);
  Outcome o;
  try {
    ShowTitle(t.ctx);
    RunMainLoop(t.ctx);
  } catch (const ScriptExhausted&) {
    o.exhausted = true;
  }
  o.keysLeft = t.console.KeysLeft();
  o.problem = DataFileText(t.s());
  o.factored = t.s().matrixFactored;
  o.solved = t.s().currentsSolved;
  for (int p = 1; p <= t.s().pulseCount; ++p) {
    o.currents.push_back(FormatReal(t.s().current[p].re, 23) + FormatReal(t.s().current[p].im, 23));
  }
  o.power = FormatReal(t.s().normalisingPower, 23);
  o.plots = t.console.GraphicsSessions();
  o.dataFile = test::ReadWhole(folder / "a.dat");
  o.report = test::ReadWhole(folder / "R.TXT");
  std::filesystem::remove(folder / "a.dat");
  std::filesystem::remove(folder / "R.TXT");
  return o;
}

// One whole session over every kind of prompt. Commented by where the keys go.
std::string EveryPromptSession(const std::string& folder) {
  std::string k;
  k += "~";                     // title: any key
  k += "~";                     // geometry: Input Data or File? (default I)
  k += "`#\r";                  // NUMBER OF WIRES: an in-place field, kept
  k += "~~";                    // the wire's question, THIS GEOMETRY OK?
  k += "~";                     // PROGRAM CONTROL: IS THIS DATA CORRECT?
  k += "#`\r";                  // NO. OF LOADS: kept at 0
  k += "~`\r~";                 // SOURCE MENU (kind kept), NO. OF EXCITATIONS, its question
  k += "~";                     // main menu: no command
  k += "C~~~";                  // source data, CURRENT PRINTOUT (N), CURRENT PLOT (Y), the plot's key
  k += "P~~~";                  // pattern choice accepted, PATTERN PLOT (Y), the plot's key
  k += "EN#`1`50\r~~";          // frequency 150 typed around extended keys; environment key; accepted
  k += "L#`1\rN`4\r#5`0\r\r~";  // one load at pulse 4 of 50 ohms
  k += "X~`\rN`3\r#2\r\r~";     // the source moved to pulse 3 with 2 V
  k += "C~~~";
  k += "FS`" + folder + "/\ra`.dat\r";       // store: the path and the name with extended keys
  k += "FO" + folder + "/`\r#r`.txt\r~~~~";  // report: name, page ejects, printouts
  k += "q";
  return k;
}

TEST(HostileKeys, ExtendedKeysAndEmptyBackspaceAtEveryPromptLeaveTheSessionAsEnterWould) {
  test::TempFolder folder;
  const std::string keys = EveryPromptSession(folder.Path());
  const Outcome clean = RunSession(keys, 0, false, folder);
  ASSERT_FALSE(clean.exhausted);
  ASSERT_EQ(clean.keysLeft, 0u);
  // The clean session did what its keys say, so the comparison means something.
  ASSERT_TRUE(clean.solved);
  ASSERT_EQ(clean.plots, 3);
  ASSERT_NE(clean.problem.find("1.50000"), std::string::npos);
  ASSERT_FALSE(clean.dataFile.empty());
  ASSERT_FALSE(clean.report.empty());
  for (int scan : {scan::kF1, scan::kUp, scan::kLeft, scan::kDelete, scan::kPageDown, scan::kF1 + 9}) {
    SCOPED_TRACE("scan code " + std::to_string(scan));
    const Outcome hostile = RunSession(keys, scan, true, folder);
    EXPECT_FALSE(hostile.exhausted) << "a scan code was taken for a key of its own";
    EXPECT_EQ(hostile.keysLeft, 0u) << "the session ended early";
    EXPECT_EQ(hostile.problem, clean.problem);
    EXPECT_EQ(hostile.factored, clean.factored);
    EXPECT_EQ(hostile.solved, clean.solved);
    EXPECT_EQ(hostile.currents, clean.currents);
    EXPECT_EQ(hostile.power, clean.power);
    EXPECT_EQ(hostile.plots, clean.plots);
    EXPECT_EQ(hostile.dataFile, clean.dataFile);
    EXPECT_EQ(hostile.report, clean.report);
  }
}

// Long lines at a field: the editor keeps at most the line's capacity (255
// for a real, 40 for an integer), the caret lands on the offending character
// even when the line wrapped past column 80, and the next entry is taken.
TEST(HostileKeys, LongLinesAtFieldsAreCutToTheirCapacityAndRefusedWithTheCaret) {
  struct Case {
    const char* name;
    char command;
    std::string keys;  // up to and including the refused line
    std::string then;  // the good entry and the rest of the dialogue
    int caretColumn, caretRow;
    Real frequency;
    int loadCount, loadPulse;
  };
  const std::string digits255(255, '9');  // 1e255: beyond the wave number's square, or the type
  std::string commas(300, ',');
  commas[0] = '1';
  const Case cases[] = {
      // The caret on the first digit: the value is refused as a whole.
      {"FrequencyOf255Digits", 'E', "N" + digits255 + "\r", "50\r\r\r", 18, 7, Real(50), 0, 0},
      // 300 characters typed: 255 kept; the caret on the first comma at column 19.
      {"FrequencyWithACommaAfter300Keys", 'E', "N" + commas + "\r", "50\r\r\r", 19, 7, Real(50), 0, 0},
      // 45 fives at the load count (capacity 40): 55555 is past 32767, caret on the fifth.
      {"LoadCountOf45Digits", 'L', std::string(45, '5') + "\r", "1\r", 28, 7, Real(299.7924574), 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    t.s().pulseCount = 7;  // the default wire's pulses, for the load limit
    t.console.Type(c.keys).Type(c.then);
    if (c.loadCount == 1) t.console.Type("N4\r\r\r\r");  // the load's screen: pulse 4, accepted
    try {
      RunCommand(t.ctx, c.command);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue asked for more keys";
    }
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    bool caret = false;
    for (const std::string& screen : t.console.Snapshots()) {
      const std::size_t at = static_cast<std::size_t>(c.caretRow - 1) * 81 +
                             static_cast<std::size_t>(c.caretColumn - 1);
      caret = caret || screen[at] == '^';
    }
    EXPECT_TRUE(caret) << "no caret at (" << c.caretColumn << ", " << c.caretRow << ")";
    EXPECT_EQ(t.s().frequencyMHz, c.frequency);
    EXPECT_EQ(t.s().loadCount, c.loadCount);
    if (c.loadCount == 1) {
      EXPECT_EQ(t.s().loadPulse[1], 4);
    }
  }
}

// Integer entries outside 16 bits or written in the wrong form, at the wire
// count: each is refused (caret or message) and the count is asked again.
TEST(HostileKeys, WireCountsOutsideTheRangeAreRefusedAndAskedAgain) {
  const std::string tooMany = std::to_string((kBuild.compact ? 50 : 160) + 1);
  struct Case {
    std::string entry;
    bool caret;  // refused by the conversion, else by the count's own message
  } cases[] = {{"-1", false},   {"0", false},  {tooMany, false}, {"32768", true}, {"-32769", true},
               {"$FFFF", true}, {"1.0", true}, {"1e1", true},    {"- 1", true},   {"$", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    test::TestContext t;
    // I at the opening question, the refused entry (and a key for a message),
    // then 1 wire accepted at its question.
    t.console.Type("I").Line(c.entry);
    if (!c.caret) t.console.Type("k");
    t.console.Line("1").Type("Y");
    try {
      GeometryEntry(t.ctx);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue asked for more keys";
    }
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_EQ(t.s().wireCount, 1);
    EXPECT_EQ(t.s().pulseCount, 7);
    EXPECT_EQ(test::EverShown(t.console, "NUMBER OF WIRES MUST BE 1 TO"), !c.caret);
  }
}

// A negative load count means no loads, as a count of 0 does; what the
// program then stores must read back. Pins a fault: the count was written as
// typed and the reader refused its own file ("NUMBER OF LOADS -5 IS OUTSIDE").
TEST(HostileKeys, ANegativeLoadCountMeansNoLoadsAndItsStoredProblemReadsBack) {
  test::TestContext t;
  t.s().pulseCount = 7;
  t.console.Line("-5");
  LoadsDialogue(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_FALSE(test::EverShown(t.console, "Load No."));  // no load screen came
  test::TestContext back;
  back.s().loadCount = 3;
  EXPECT_EQ(ReadDataText(DataFileText(t.s()), back.s()), "");
  EXPECT_EQ(back.s().loadCount, 0);
}

}  // namespace
}  // namespace kov
