/*
 * Plays scripted keystrokes into the loads dialogue, then checks the problem state, the text shown
 * and where input was read. The context derives the geometry before the dialogue runs, because the
 * highest load count and pulse number it accepts come from the number of pulses. The dialogue
 * reads a count, then shows one screen per load that is either accepted or edited. Checking that
 * no keys are left over pins the exact number of prompts.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/geometry.h"
#include "model/loads.h"
#include "model_dialogue_fixture.h"
#include "platform/format.h"
#include "screens/loads_dialogue.h"

namespace kov {
namespace {

using test::DialogueContext;

double D(Real x) { return ToDouble(x); }

// The default wire: 7 pulses.
struct LoadsContext : DialogueContext {
  LoadsContext() { DeriveGeometry(s()); }
};

TEST(LoadsDialogue, CountZeroSkipsTheLoadScreensAndClearsTheFlags) {
  LoadsContext t;
  // Both flags start true so that the checks below can see the dialogue clear them.
  t.s().matrixFactored = true;
  t.s().currentsSolved = true;
  t.console.Line("0");
  LoadsDialogue(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(t.console.EverShowed(1, 5, std::string(32, ' ') + "**** Loads ****"));
  EXPECT_TRUE(t.console.EverShowed(1, 7, "NO. OF LOADS (<=  7) > 0"));
  // The prompt starts in column 1 and takes 23 characters, so the count is read in column 24.
  EXPECT_EQ(t.console.reads[0].column, 24);
  EXPECT_EQ(t.console.reads[0].row, 7);
  EXPECT_EQ(t.s().loadCount, 0);
  EXPECT_FALSE(t.s().matrixFactored);
  EXPECT_FALSE(t.s().currentsSolved);
}

TEST(LoadsDialogue, EachLoadIsEditedInPlaceOnItsOwnScreen) {
  LoadsContext t;
  t.console.Type("2\r");
  // N rejects the data shown and opens the three fields; the last Enter takes the offered Y.
  t.console.Type("N4\r50\r-25\r\r");       // load 1: edited, then accepted
  // A bare Enter keeps a field: the first edit leaves the resistance at 0, and the second passes
  // through all three fields unchanged.
  t.console.Type("N7\r\r1e3\rN\r\r\r\r");  // load 2: edited twice
  LoadsDialogue(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const ProblemState& s = t.s();
  EXPECT_EQ(s.loadCount, 2);
  EXPECT_EQ(s.loadPulse[1], 4);
  EXPECT_EQ(D(s.loadImpedance[1].re), 50.0);
  EXPECT_EQ(D(s.loadImpedance[1].im), -25.0);
  EXPECT_EQ(s.loadPulse[2], 7);
  EXPECT_EQ(D(s.loadImpedance[2].re), 0.0);
  EXPECT_EQ(D(s.loadImpedance[2].im), 1000.0);
  EXPECT_TRUE(t.console.EverShowed(1, 5, std::string(27, ' ') + "**** Load No. 1 Set ****"));
  EXPECT_TRUE(t.console.EverShowed(1, 5, std::string(27, ' ') + "**** Load No. 2 Set ****"));
  // A never-set load shows pulse 0 and zero impedance in the three fields.
  const std::string zero = FormatReal(Real(0), 12);
  EXPECT_TRUE(t.console.EverShowed(1, 7, "PULSE NO., RESISTANCE, REACTANCE >   0 " + zero + " " + zero + " "));
  // After the edit the fields hold the values in their display forms.
  EXPECT_TRUE(t.console.EverShowed(36, 7, "  4 " + FormatReal(Real(50), 12) + " " + FormatReal(Real(-25), 12)));
  EXPECT_TRUE(t.console.EverShowed(1, 9, "IS THIS DATA CORRECT?  (Y/N) > Y"));
  // The prompt fills 35 columns. Pulse takes 36 to 38, resistance 40 to 51 and reactance starts at
  // 53, with a blank between fields. Each search begins from the read found before it, which
  // checks the order too.
  const int pulse = t.console.FirstReadAt(36, 7);
  ASSERT_GE(pulse, 0);
  const int resistance = t.console.FirstReadAt(40, 7, static_cast<std::size_t>(pulse));
  ASSERT_GE(resistance, 0);
  EXPECT_GE(t.console.FirstReadAt(53, 7, static_cast<std::size_t>(resistance)), 0);
}

TEST(LoadsDialogue, LoweringAndRaisingTheCountKeepsTheLoadsAbove) {
  LoadsContext t;
  ProblemState& s = t.s();
  s.loadCount = 3;
  for (int k = 1; k <= 3; ++k) {
    s.loadPulse[k] = k + 1;
    s.loadImpedance[k] = Complex{Real(10 * k), Real(-k)};
  }
  t.console.Type("1\r\r");
  LoadsDialogue(t.ctx);
  EXPECT_EQ(s.loadCount, 1);
  // One Enter ends the count and three accept the loads, so loads 2 and 3 must come back without
  // retyping.
  t.console.Type("3\r\r\r\r");
  LoadsDialogue(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(s.loadCount, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s.loadPulse[k], k + 1);
    EXPECT_EQ(D(s.loadImpedance[k].re), 10.0 * k);
    EXPECT_EQ(D(s.loadImpedance[k].im), -1.0 * k);
  }
  EXPECT_TRUE(t.console.EverShowed(36, 7, "  4 " + FormatReal(Real(30), 12) + " " + FormatReal(Real(-3), 12)));
}

// In each key string the space dismisses the message. A refused pulse returns straight to the
// pulse field, so no second N is typed.
TEST(LoadsDialogue, Refusals) {
  struct Case {
    const char* name;
    int pulses;  // 7: the default wire; 0: a geometry without pulses
    std::string keys;
    std::string message;
    int loadCount, firstPulse;
  } cases[] = {
      {"CountAbovePulses", 7, "8\r 1\rN3\r\r\r\r", "NO. OF LOADS MUST BE AT MOST 7", 1, 3},
      {"PulseAboveCount", 7, "1\rN8\r 2\r\r\r\r", "PULSE NO. MUST BE 1 TO 7", 1, 2},
      {"PulseZeroTyped", 7, "1\rN0\r 5\r\r\r\r", "PULSE NO. MUST BE 1 TO 7", 1, 5},
      // A never-set load sits at pulse 0; accepting it at once is refused.
      {"NeverSetLoadAccepted", 7, "1\r\r 6\r\r\r\r", "PULSE NO. MUST BE 1 TO 7", 1, 6},
      // Loads kept from a geometry that had pulses: none fit now.
      {"LoadsKeptWithoutPulses", 0, "\r 0\r", "NO. OF LOADS MUST BE AT MOST 0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadsContext t;
    if (c.pulses == 0) {
      t.s().pulseCount = 0;
      t.s().loadCount = 2;
    }
    t.console.Type(c.keys);
    // Running out of keys is caught here so that one failing case does not stop the rest.
    try {
      LoadsDialogue(t.ctx);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue asked for more keys";
    }
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(t.console.EverShowed(1, 24, c.message + "  PRESS ANY KEY")) << c.message;
    EXPECT_EQ(t.s().loadCount, c.loadCount);
    if (c.loadCount > 0) {
      EXPECT_EQ(t.s().loadPulse[1], c.firstPulse);
    }
  }
}

}  // namespace
}  // namespace kov
