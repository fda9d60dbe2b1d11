/*
 * Drives the title screen, main menu, command loop and currents check through a scripted console
 * whose keys are queued beforehand, then examines the screen cells, the recorded snapshots and the
 * problem state. Keys must be queued before the call that reads them, and a count of zero keys
 * left afterwards shows that the call consumed them. Text positions are 1-based column and row.
 * Snapshots serve where a later screen replaces the one of interest.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "front/commands.h"
#include "front/main_menu.h"
#include "kovalen_version.h"
#include "model/environment.h"
#include "model/geometry.h"

namespace kov {
namespace {

TEST(MainMenu, TitleShowsTheFramedNameAndWaitsForAKey) {
  test::TestContext t;
  t.console.Type("x");
  ShowTitle(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  // In the PC character set 219 is the full block, 223 the upper half block and 220 the lower half
  // block, so the frame is 18 half blocks between two full ones, 20 columns in all.
  const std::string full(1, static_cast<char>(219));
  EXPECT_EQ(t.console.Text(31, 10, 20), full + std::string(18, static_cast<char>(223)) + full);
  EXPECT_EQ(t.console.Text(31, 11, 20), full + "     KOVA-LEN     " + full);
  EXPECT_EQ(t.console.Text(31, 17, 20), full + std::string(18, static_cast<char>(220)) + full);
  // Only the frame's edges are compared on these rows, columns 31 and 50; the text between them
  // depends on the build and release.
  for (int row = 13; row <= 16; ++row) {
    EXPECT_EQ(t.console.Text(31, row, 1), full);
    EXPECT_EQ(t.console.Text(50, row, 1), full);
  }
  EXPECT_EQ(t.console.Text(1, 23, 25), "Press any key to continue");
  EXPECT_EQ(t.console.CellAt(31, 10).attr, 15);
}

// The version credit and the date come from the release set in the build,
// not from the day of compiling, each centred between the full blocks.
TEST(MainMenu, TitleCreditsShowTheReleaseVersionAndDate) {
  test::TestContext t;
  t.console.Type("x");
  ShowTitle(t.ctx);
  auto inner = [&](int row) { return t.console.Text(32, row, 18); };
  // An odd number of spare columns puts the extra blank on the right: 13 characters in 18 columns
  // leave 2 and 3. An all-blank row fails, because its left margin is npos and its right margin
  // 18.
  auto centred = [](const std::string& text) {
    const std::size_t left = text.find_first_not_of(' ');
    const std::size_t right = text.size() - 1 - text.find_last_not_of(' ');
    return left == right || left + 1 == right;
  };
  const std::string version = inner(13);
  EXPECT_NE(version.find(kReleaseVersion), std::string::npos) << version;
  EXPECT_NE(version.find(kBuild.compact ? "(48)" : "(87)"), std::string::npos) << version;
  EXPECT_TRUE(centred(version)) << "[" << version << "]";
  const std::string date = inner(16);
  // Ten characters centred in 18 columns begin after (18 - 10) / 2 = 4 blanks.
  EXPECT_EQ(date.substr(4, 10), kReleaseDate);
  EXPECT_TRUE(centred(date)) << "[" << date << "]";
  EXPECT_EQ(std::string(kReleaseDate).size(), 10u);
}

TEST(MainMenu, FrameLinesAndTheUpperCasedKey) {
  test::TestContext t;
  t.console.Type("c");
  EXPECT_EQ(MainMenu(t.ctx), 'C');
  ASSERT_FALSE(t.console.Delays().empty());
  EXPECT_EQ(t.console.Delays().back(), 500);
  const char full = static_cast<char>(219);
  EXPECT_EQ(t.console.Text(13, 2, 54), full + std::string(52, static_cast<char>(223)) + full);
  EXPECT_EQ(t.console.Text(13, 5, 54), full + std::string(52, static_cast<char>(220)) + full);
  EXPECT_EQ(t.console.Text(13, 22, 54), full + std::string(52, static_cast<char>(220)) + full);
  EXPECT_EQ(t.console.Text(13, 4, 54), full + std::string(52, ' ') + full);
  EXPECT_EQ(t.console.Text(35, 3, 12), "KOVALEN MENU");
  const char* lines[] = {"Input Geometry           - G", "Change Environment       - E", "Change Loads             - L",
                         "Files (Output)           - F", "Define Excitations       - X", "Solve for Currents       - C",
                         "Display Pattern          - P", "QUIT                     - Q"};
  // The entries stand on every second row, from 7 to 7 + 2 * 7 = 21, just above the frame's bottom
  // edge on row 22.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.console.Text(26, 7 + 2 * i, 28), lines[i]);
  EXPECT_EQ(t.console.Text(1, 24, 14), "Your Choice:  ");
}

TEST(MainMenu, UnknownKeysRedrawTheMenuUntilQ) {
  test::TestContext t;
  t.s().dialogue.menuChoice = 'Z';  // start from a command that does nothing
  t.console.Type("z1").Extended(scan::kF1).Type("q");
  RunMainLoop(t.ctx);
  EXPECT_EQ(t.s().dialogue.menuChoice, 'Q');
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(Farewell(t.ctx), kFarewellLine);
  EXPECT_EQ(t.console.Text(16, 10, 28), std::string(kFarewellLine).substr(0, 28));
  EXPECT_EQ(t.console.WhereY(), 23);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

TEST(SolveCommands, AWireWithoutRadiusIsNamedNotSolved) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireRadius[1] = 0;
  // A zero radius passes the geometry derivation, so the refusal below comes from the currents
  // check itself.
  ASSERT_EQ(DeriveGeometry(s), 0);
  DeriveElectricalConstants(s);
  t.console.Type("x");  // the key that takes the message away
  EXPECT_FALSE(EnsureCurrents(t.ctx));
  EXPECT_FALSE(s.currentsSolved);
  // The key dismisses the message, so it is sought in the snapshots rather than on the final
  // screen.
  bool named = false;
  for (const std::string& screen : t.console.Snapshots()) {
    named = named || screen.find("WIRE 1 HAS NO RADIUS - NO CURRENTS.") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace kov

namespace kov {
namespace {

// The whole start of a session on the scripted console: the title, then the
// geometry command with every default accepted (9 answers), then Q.
TEST(MainMenu, TitleLeadsStraightIntoTheGeometryCommandThenTheMenu) {
  test::TestContext t;
  t.console.Type("x");
  ShowTitle(t.ctx);
  t.console.Type(std::string(9, '\r')).Type("q");
  RunMainLoop(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const auto& shots = t.console.Snapshots();
  // Gives the index of the earliest snapshot containing the text, or -1 if none does; a smaller
  // index means an earlier screen.
  auto first = [&](const char* text) {
    for (std::size_t i = 0; i < shots.size(); ++i) {
      if (shots[i].find(text) != std::string::npos) return static_cast<long>(i);
    }
    return -1L;
  };
  const long geometry = first("ANTENNA GEOMETRY:  Input Data or File? (I/F)   I");
  const long menu = first("KOVALEN MENU");
  // Both texts must have been found before their order is compared, since a missing one gives -1
  // and would count as earlier than every real screen.
  ASSERT_GE(geometry, 0);
  ASSERT_GE(menu, 0);
  EXPECT_LT(geometry, menu);  // the menu only after the first geometry chain
  EXPECT_LT(first("THIS GEOMETRY OK?"), first("SOURCE MENU"));
  // The default wire has 8 segments and free ends, which leaves 7 inner junctions, one pulse on
  // each.
  EXPECT_EQ(t.s().pulseCount, 7);
  // The opening chain factors the matrix before the menu appears, but the currents stay unsolved
  // because no solve command was given.
  EXPECT_TRUE(t.s().matrixFactored);
  EXPECT_FALSE(t.s().currentsSolved);
  EXPECT_EQ(t.s().dialogue.menuChoice, 'Q');
}

}  // namespace
}  // namespace kov
