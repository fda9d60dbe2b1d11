// The example antennas shipped in examples/: each is read through the
// geometry command's file branch, solved and reported through the files menu
// exactly as a person would do it, and the feed impedance in the report must
// lie in the band that theory and an independent program give for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files_fixture.h"
#include "fixture.h"
#include "front/main_menu.h"
#include "results/far_field.h"

namespace kov {
namespace {

struct Solved {
  double r = 0, x = 0;            // feed impedance from the report, ohms
  double beamDb = 0, backDb = 0;  // the chosen component towards the horizon
};

// The IMPEDANCE line of the report's SOURCE DATA block, "(re + J im)".
bool ParseImpedance(const std::string& report, Solved& z) {
  const std::string key = " IMPEDANCE = (";
  const std::size_t at = report.find(key);
  if (at == std::string::npos) return false;
  const std::size_t j = report.find(" + J ", at);
  if (j == std::string::npos) return false;
  z.r = std::stod(report.substr(at + key.size(), j - at - key.size()));
  z.x = std::stod(report.substr(j + 5));
  return true;
}

struct Example {
  const char* file;
  double rLow, rHigh, xLow, xHigh;  // feed impedance, ohms
  double beamAzimuth;               // degrees, on the horizon (zenith 90)
  bool horizontal;                  // the component that carries the beam
  double beamLow, beamHigh;         // its level in dB as the program shows it
  double frontToBackMin;            // dB against azimuth + 180; 0: not asked
};

// Reads e.file from examples/, accepts every dialogue of the geometry command
// with Enter, then F, O writes a report without the optional tables; the
// beam is then taken from the far field of the solved currents.
Solved SolveExample(const Example& e, std::string& report) {
  PatternWorkspace pattern;
  const std::string name = e.file;
  test::TempFolder folder;
  std::filesystem::copy_file(std::string(KOVALEN_SOURCE_DIR) + "/examples/" + name, folder / name);
  test::TestContext t;
  t.console.Type("x");                                       // the title's key
  t.console.Type("f").Line(folder.Path() + "/").Line(name);  // G: from a file
  // Wire count, one question per wire, the listing, the frequency, loads,
  // source menu and sources: fewer than 40 keys for every example; the rest
  // fall on the main menu, where Enter is no command.
  t.console.Type(std::string(40, '\r'));
  t.console.Type("fo").Line(folder.Path() + "/").Line("r.txt").Type("nnnn");
  t.console.Type("q");
  ShowTitle(t.ctx);
  RunMainLoop(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  report = test::ReadWhole(folder / "R.TXT");
  Solved z;
  EXPECT_TRUE(ParseImpedance(report, z)) << "no impedance in the report\n" << report;
  auto level = [&](double azimuth) {
    const FarFieldValue v = FarFieldAt(t.s(), 90, AzimuthTrigOf(Real(azimuth)), 1, pattern);
    return static_cast<double>(e.horizontal ? v.horizontalDb : v.verticalDb);
  };
  z.beamDb = level(e.beamAzimuth);
  z.backDb = level(e.beamAzimuth + 180);
  return z;
}

// Where each expectation comes from. Over a ground plane the program doubles
// the normalising power (the image radiates as much again), so its levels lie
// 3.01 dB below the gains over ground that NEC-2 gives.
// - dipole: a thin half-wave dipole is 73 + j42.5 by the induced-EMF method
//   (exactly half a wavelength, the reactance not yet tuned out); NEC-2 gives
//   84.8 + j48.0 for this radius (length/diameter 250) with 21 segments. Its
//   broadside directivity is 1.64, 2.15 dBi.
// - monopole: by image theory half the dipole, 36.5 + j21 (NEC-2 42.1 +
//   j24.5), and the dipole's level on the horizon.
// - invert-l: the vertical 6 m carries the lower part of a quarter-wave
//   standing wave (kh = 0.893 rad at 7.1 MHz), so R = 40 sin^2(kh) = 24 ohm
//   over perfect ground; the 4.5 m top brings it near resonance. NEC-2:
//   24.1 - j3.8 and 4.82 dBi on the horizon.
// - yagi: a three-element Yagi with 0.2 and 0.15 wavelength spacing is
//   typically 20 to 35 ohm; NEC-2 gives 31.8 - j0.4, 8.0 dBi forward and a
//   front-to-back ratio of 30 dB.
// - loop: a square loop just over a wavelength round is 100 to 140 ohm at
//   resonance, with about 3.4 dBi broadside; NEC-2 gives 129.6 + j6.1 and
//   3.37 dBi for this one.
// - gndplane: radials drooping 45 degrees raise the quarter-wave ground
//   plane from about 22 ohm (flat radials) to about 50; NEC-2 gives 52.3 +
//   j2.1 and 2.18 dBi on the horizon.
// The bands are wide enough for the coarse segmentation of the examples
// (6 to 10 segments a wire, about 20 a wavelength).
constexpr Example kExamples[] = {
    {"dipole.dat", 70, 95, 30, 60, 0, false, 1.8, 2.5, 0},    {"monopole.dat", 35, 48, 15, 30, 0, false, 1.8, 2.5, 0},
    {"invert-l.dat", 18, 32, -40, 40, 0, false, 1.2, 2.4, 0}, {"yagi.dat", 20, 40, -40, 40, 0, true, 6.5, 9.5, 15},
    {"loop.dat", 100, 150, -60, 60, 90, true, 2.5, 4.2, 0},   {"gndplane.dat", 40, 65, -40, 40, 0, false, 1.5, 2.8, 0},
};

TEST(Examples, EachIsReadSolvedAndReportedWithTheImpedanceTheoryExpects) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.file);
    std::string report;
    const Solved z = SolveExample(e, report);
    EXPECT_GE(z.r, e.rLow);
    EXPECT_LE(z.r, e.rHigh);
    EXPECT_GE(z.x, e.xLow);
    EXPECT_LE(z.x, e.xHigh);
    EXPECT_GE(z.beamDb, e.beamLow);
    EXPECT_LE(z.beamDb, e.beamHigh);
    if (e.frontToBackMin > 0) {
      EXPECT_GE(z.beamDb - z.backDb, e.frontToBackMin);
    }
  }
}

}  // namespace
}  // namespace kov
