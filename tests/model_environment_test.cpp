#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/environment.h"
#include "model/geometry.h"
#include "model_dialogue_fixture.h"
#include "platform/format.h"
#include "screens/environment_dialogue.h"
#include "screens/geometry_dialogue.h"

namespace kov {
namespace {

using test::DialogueContext;

double D(Real x) { return ToDouble(x); }

// 2 pi / wavelength and its square over two, in double, for comparison
// within the build's rounding.
void ExpectConstantsOf(const ProblemState& s, double wavelength) {
  const double tol = test::RealTolerance();
  EXPECT_NEAR(D(s.wavelength), wavelength, wavelength * tol);
  EXPECT_NEAR(D(s.impedanceScale), 4.77783352 * wavelength, 4.77783352 * wavelength * tol);
  const double k = 2 * M_PI / wavelength;
  EXPECT_NEAR(D(s.waveNumber), k, k * tol);
  EXPECT_NEAR(D(s.halfWaveNumberSquared), k * k / 2, k * k * tol);
}

TEST(ProgramControl, DefaultFrequencyShowsOneMetreAndAcceptingClearsTheFlags) {
  DialogueContext t;
  ProblemState& s = t.s();
  s.matrixFactored = true;
  s.currentsSolved = true;
  t.console.Enter();
  ProgramControl(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(t.console.RowText(5).substr(0, 53), std::string(28, ' ') + "**** PROGRAM CONTROL ****");
  // 299.7924574 MHz: the exponent form rounds it at width 12 to 3 fraction
  // digits (kovalen87) or 5 (compact); the wavelength is exactly 1 (x / x).
  EXPECT_EQ(t.console.RowText(7).substr(0, 29),
            kBuild.compact ? "FREQUENCY(MHZ) >  2.99792E+02" : "FREQUENCY(MHZ) >  2.998E+0002");
  EXPECT_EQ(t.console.RowText(9).substr(0, 17 + kBuild.wavelengthWidth + 7),
            kBuild.compact ? "WAVELENGTH     =  1.0000000000E+00 METERS"
                           : "WAVELENGTH     =  1.00000000000000E+0000 METERS");
  EXPECT_EQ(t.console.RowText(11).substr(0, 49), "ENVIRONMENT (F>ree space / G>round) > Free Space ");
  EXPECT_EQ(t.console.RowText(13).substr(0, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
  EXPECT_EQ(t.console.reads[0].column, 32);  // on the default Y
  EXPECT_EQ(D(s.wavelength), 1.0);
  ExpectConstantsOf(s, 1.0);
  EXPECT_EQ(s.groundPlane, 1);
  EXPECT_FALSE(s.matrixFactored);
  EXPECT_FALSE(s.currentsSolved);
}

TEST(ProgramControl, EnvironmentChoice) {
  struct Case {
    const char* name;
    int groundBefore;
    std::string keys;
    int groundAfter;
    int choiceReads;  // keys read at the choice field (39, 11)
    const char* line11;
  } cases[] = {
      // 100 MHz and 'g': ground; the second pass offers no choice.
      {"LowerCaseGChoosesGround", 1, "N100\rgN\r\r", 2, 1, "ENVIRONMENT (F>ree space / G>round) > Ground"},
      {"OtherKeyKeepsFreeSpace", 1, "N100\rx\r", 1, 1, "ENVIRONMENT (F>ree space / G>round) > Free Space"},
      {"UpperCaseGChoosesGround", 1, "N100\rG\r", 2, 1, "ENVIRONMENT (F>ree space / G>round) > Ground"},
      // A grounded geometry: the fixed line, and 'F' only answers the question.
      {"GroundedGeometryHasNoChoice", 2, "N100\rF", 2, 0, "ENVIRONMENT HAS A z=0 Ground Plane."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueContext t;
    t.s().groundPlane = c.groundBefore;
    // The default wire raised off z = 0, where a free end on the ground
    // plane would be a doubt of its own (below).
    t.s().wireZ1[1] = Real(0.1);
    t.s().wireZ2[1] = Real(0.6);
    t.console.Type(c.keys);
    ProgramControl(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_EQ(t.s().groundPlane, c.groundAfter);
    int reads = 0;
    for (const auto& r : t.console.reads) reads += (r.column == 39 && r.row == 11) ? 1 : 0;
    EXPECT_EQ(reads, c.choiceReads);
    const std::string line = c.line11;
    EXPECT_EQ(t.console.RowText(11), line + std::string(80 - line.size(), ' '));
    // 299.7924574 / 100 metres.
    ExpectConstantsOf(t.s(), 2.997924574);
    EXPECT_EQ(t.console.Text(18, 9, kBuild.wavelengthWidth),
              FormatReal(Real(299.7924574) / Real(100), kBuild.wavelengthWidth));
  }
}

// A zero, negative or unusable frequency is refused like a malformed number:
// caret on its first character, read again, and (the value then being 0) an
// empty line refused too.
TEST(ProgramControl, FrequencyRefusals) {
  const std::string huge = kBuild.compact ? "1e30" : "1e300";  // wave number squared beyond the type
  struct Case {
    const char* name;
    std::string entry;
    int caretColumn;
  } cases[] = {
      {"Zero", "0", 18},        {"Negative", "-5", 18}, {"NegativeAfterBlanks", "  -5", 20},
      {"Malformed", "1,5", 19}, {"TooHigh", huge, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueContext t;
    t.console.Type("N" + c.entry + "\r\r50\r\r\r");
    ProgramControl(t.ctx);
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    // Three entries at (18, 7): the refused one, the refused empty line, 50.
    int starts = 0;
    for (const auto& r : t.console.reads) starts += (r.column == 18 && r.row == 7) ? 1 : 0;
    EXPECT_EQ(starts, 3);
    EXPECT_TRUE(t.console.EverShowed(c.caretColumn, 7, "^"));
    EXPECT_EQ(D(t.s().frequencyMHz), 50.0);
    ExpectConstantsOf(t.s(), 299.7924574 / 50);
  }
}

// The geometry entry grounds the environment; the dialogue then offers no
// choice, and a new entry starts from free space again.
TEST(ProgramControl, GroundedWireEndFixesTheEnvironmentLine) {
  DialogueContext t;
  t.s().wireEnd1Connection[1] = -1;  // the default wire standing on the ground
  t.console.Type("I\r\r");
  GeometryEntry(t.ctx);
  ASSERT_EQ(t.s().groundPlane, 2);
  t.console.Type("N\rF");  // the frequency kept; F only answers the question
  ProgramControl(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(t.console.Text(1, 11, 36), "ENVIRONMENT HAS A z=0 Ground Plane. ");
  EXPECT_EQ(t.console.FirstReadAt(39, 11), -1);
  EXPECT_EQ(t.s().groundPlane, 2);
  // Free ends again: the next entry leaves free space and the choice returns.
  t.s().wireEnd1Connection[1] = 1;
  t.console.Type("I\r\r\r");
  GeometryEntry(t.ctx);
  ProgramControl(t.ctx);
  EXPECT_EQ(t.s().groundPlane, 1);
  EXPECT_EQ(t.console.Text(1, 11, 48), "ENVIRONMENT (F>ree space / G>round) > Free Space");
}

TEST(ProgramControl, KeptZeroFrequencyIsRefusedWhenAccepted) {
  DialogueContext t;
  t.s().frequencyMHz = 0;  // a data file's missing number reads as zero
  t.console.Type("Y 10\r\r\r");
  ProgramControl(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(t.console.EverShowed(1, 24, "FREQUENCY MUST BE ABOVE ZERO  PRESS ANY KEY"));
  // No wavelength exists for it: the field stayed blank until 10 was typed.
  EXPECT_TRUE(t.console.EverShowed(
      1, 9, "WAVELENGTH     = " + std::string(static_cast<std::size_t>(kBuild.wavelengthWidth), ' ') + " METERS"));
  ExpectConstantsOf(t.s(), 29.97924574);
}

}  // namespace
}  // namespace kov
