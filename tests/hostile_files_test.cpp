// Hostile data files through the read dialogue of the geometry entry's file
// branch: truncated, binary, huge, negative and over-capacity counts, NaN and
// infinity texts, a line of a megabyte, a file past any data file's size.
// Each is named with its line and "NOTHING READ", the problem stays exactly
// as it was, and the dialogue asks again until an empty name ends it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/data_file.h"
#include "files_fixture.h"
#include "fixture.h"
#include "platform/format.h"
#include "screens/data_file_dialogue.h"

namespace kov {
namespace {

// Everything the reader may write, as text: the stored form of the problem
// with either kind of excitation.
std::string InputText(ProblemState& s) {
  const char kind = s.sourceKind;
  s.sourceKind = 'A';
  std::string text = DataFileText(s);
  s.sourceKind = 'P';
  text += DataFileText(s);
  s.sourceKind = kind;
  return text + kind;
}

const std::string kWire = "1 7 8\r\n8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n";

TEST(HostileFiles, EachIsNamedWithItsLineAndChangesNothing) {
  const std::string cap = std::to_string(kCapacity);
  const std::string over = std::to_string(kCapacity + 1);
  const int wireLimit = kBuild.compact ? 50 : 160;
  const std::string wires = std::to_string(wireLimit);
  // Beyond the real type of the build: strtod's range, or the compact 1.7e38.
  const std::string tooLarge = kBuild.compact ? "1e39" : "1e400";
  const std::string megabyteOfOnes(1 << 20, '1');
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // as the reader's rules give it, before " - NOTHING READ"
  };
  const Case cases[] = {
      {"Empty", "", "LINE 1: NUMBER OF WIRES 0 IS OUTSIDE 1.." + wires},
      {"OnlyAnEndOfFileMark",
       "\x1a"
       "2 7 8\r\n",
       "LINE 1: NUMBER OF WIRES 0 IS OUTSIDE 1.." + wires},
      // Cut inside the radius's exponent.
      {"TruncatedInANumber", "1 7 8\r\n8 1.0E-", "LINE 2: MALFORMED RADIUS OF WIRE 1"},
      // Cut inside the second load: its pulse is missing, so it reads as 0.
      {"TruncatedInTheLoads", kWire + "300\r\n1\r\n2\r\n4 50", "LINE 7: PULSE OF LOAD 2 0 IS OUTSIDE 1.." + cap},
      {"BinaryWithANul", std::string("\0\x01\xff\xfe 7 8\r\n", 8), "LINE 1: MALFORMED NUMBER OF WIRES"},
      {"BinaryHighBytes", "\xff\xfe\x80\r\n", "LINE 1: MALFORMED NUMBER OF WIRES"},
      {"WireCountPast16Bits", "99999 7 8\r\n", "LINE 1: MALFORMED NUMBER OF WIRES"},
      {"WireCountLargest16Bit", "32767 7 8\r\n", "LINE 1: NUMBER OF WIRES 32767 IS OUTSIDE 1.." + wires},
      {"WireCountNegative", "-1 7 8\r\n", "LINE 1: NUMBER OF WIRES -1 IS OUTSIDE 1.." + wires},
      {"WireCountOneOverTheTables", std::to_string(wireLimit + 1) + " 7 8\r\n",
       "LINE 1: NUMBER OF WIRES " + std::to_string(wireLimit + 1) + " IS OUTSIDE 1.." + wires},
      {"LoadCountOverTheTables", kWire + "300\r\n1\r\n" + over + "\r\n",
       "LINE 6: NUMBER OF LOADS " + over + " IS OUTSIDE 0.." + cap},
      {"LoadPulseOverTheTables", kWire + "300\r\n1\r\n1\r\n" + over + " 50 0\r\n",
       "LINE 7: PULSE OF LOAD 1 " + over + " IS OUTSIDE 1.." + cap},
      {"SourceCountOverTheTables", kWire + "300\r\n1\r\n0\r\nA\r\n" + over + "\r\n",
       "LINE 8: NUMBER OF SOURCES " + over + " IS OUTSIDE 0.." + cap},
      {"SourceCountNegative", kWire + "300\r\n1\r\n0\r\nA\r\n-3\r\n",
       "LINE 8: NUMBER OF SOURCES -3 IS OUTSIDE 0.." + cap},
      {"SourcePulseNegative", kWire + "300\r\n1\r\n0\r\nA\r\n1\r\n-4 1 0\r\n",
       "LINE 9: PULSE OF SOURCE 1 -4 IS OUTSIDE 1.." + cap},
      {"NanRadius", "1 7 8\r\n8 nan 1 1\r\n", "LINE 2: MALFORMED RADIUS OF WIRE 1"},
      {"NaNCoordinate", "1 7 8\r\n8 0.001 1 1\r\n0 NaN 0 0 0 0.5\r\n", "LINE 3: MALFORMED Y1 OF WIRE 1"},
      {"InfFrequency", kWire + "inf\r\n", "LINE 4: MALFORMED FREQUENCY"},
      {"InfinityPhase", kWire + "300\r\n1\r\n0\r\nA\r\n1\r\n4 1 -Infinity\r\n", "LINE 9: MALFORMED PHASE OF SOURCE 1"},
      {"MagnitudeBeyondTheType", kWire + "300\r\n1\r\n0\r\nA\r\n1\r\n4 " + tooLarge + " 0\r\n",
       "LINE 9: MALFORMED MAGNITUDE OF SOURCE 1"},
      {"PlaneWaveNanTheta", kWire + "300\r\n1\r\n0\r\nP\r\nNAN 0 0 1 0\r\n", "LINE 8: MALFORMED PLANE-WAVE THETA"},
      {"ZeroFrequency", kWire + "0.0E+00\r\n", "LINE 4: FREQUENCY MUST BE ABOVE 0"},
      {"AMegabyteLineOfDigits", megabyteOfOnes + "\r\n", "LINE 1: MALFORMED NUMBER OF WIRES"},
      // A megabyte of blanks, then a number too large for its line.
      {"AMegabyteLineBeforeANumber", kWire + std::string(1 << 20, ' ') + "1" + std::string(400, '0') + "\r\n",
       "LINE 4: MALFORMED FREQUENCY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    test::WriteWhole(folder / "hostile.dat", c.text);
    test::TestContext t;
    const std::string before = InputText(t.s());
    const std::string path = folder.Path() + "/";
    // The hostile file and its key, then an empty name and its key.
    t.console.Line(path).Line("hostile.dat").Type("k").Line(path).Enter().Type("k");
    try {
      ReadDataFile(t.ctx);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue asked for more keys";
    }
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(test::EverShown(t.console, c.message + " - NOTHING READ")) << c.message;
    EXPECT_TRUE(test::EverShown(t.console, "Try again after pressing any key"));
    EXPECT_EQ(InputText(t.s()), before);
    EXPECT_EQ(ReadDataText(c.text, t.s()), c.message);  // the same fault read directly
  }
}

// A file past the largest data file is not read at all; a sparse file makes
// one without writing its 17 MB.
TEST(HostileFiles, AFilePastAnyDataFilesSizeIsNotRead) {
  test::TempFolder folder;
  test::WriteWhole(folder / "huge.dat", kWire);
  ASSERT_EQ(truncate((folder / "huge.dat").c_str(), 17 * 1024 * 1024), 0);
  test::TestContext t;
  const std::string before = InputText(t.s());
  t.console.Line(folder.Path() + "/").Line("huge.dat").Type("k").Line("").Enter().Type("k");
  ReadDataFile(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(test::EverShown(t.console, "FILE TOO LARGE FOR A DATA FILE - NOTHING READ"));
  EXPECT_EQ(InputText(t.s()), before);
}

// Reading is free-form: a megabyte of blanks before a number, or of text
// after a line's last number, is skipped, and the file reads as its numbers.
TEST(HostileFiles, AMegabyteOfBlanksOrTrailingTextIsSkippedAsAnyOtherFreeFormText) {
  const std::string megabyte(1 << 20, ' ');
  const std::string text = "2 0 0 " + std::string(1 << 20, 'x') + "\r\n" + megabyte +
                           "8 0.001 1 1\r\n0 0 0 0 0 0.5\r\n" +
                           "3 0.002 2 2\r\n1 0 0 1 0 1\r\n146\r\n1\r\n0\r\nA\r\n0\r\n";
  test::TestContext t;
  ASSERT_EQ(ReadDataText(text, t.s()), "");
  EXPECT_EQ(t.s().wireCount, 2);
  EXPECT_EQ(t.s().wireSegments[2], 3);
  EXPECT_EQ(t.s().wireRadius[2], Real(0.002));
  EXPECT_EQ(t.s().wireZ2[2], Real(1));
  EXPECT_EQ(t.s().frequencyMHz, Real(146));
  EXPECT_EQ(t.s().sourceCount, 0);
}

}  // namespace
}  // namespace kov
