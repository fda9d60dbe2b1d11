// NEC-2 card decks in and out: hostile decks refused with their line, the
// card forms nec2c accepts, where sources and loads land, how wire ends are
// joined, loads at the frequency, the export's cards, the round trip, and a
// Yagi deck against the same Yagi typed into the geometry screens.

#include "files/nec/deck.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files_fixture.h"
#include "fixture.h"
#include "front/main_menu.h"
#include "model/geometry.h"
#include "platform/format.h"
#include "solver/networks.h"

namespace kov {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The shortest text that reads back as exactly x.
std::string Text(double x) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, r.ptr);
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A centre-fed dipole of 11 segments; the hostile decks change one line of it.
const char* const kDipole[] = {
    "CM dipole", "CE", "GW 1 11 0 0 -0.25 0 0 0.25 0.001", "GE 0", "FR 0 1 0 0 299.7924574 0", "EX 0 1 6 0 1 0", "EN"};

// The dipole with line `line` (from 1) replaced by `text`, or with `text`
// inserted before it when `insert`; a line of "-" is left out.
std::string Dipole(int line = 0, const std::string& text = {}, bool insert = false) {
  std::string deck;
  for (int k = 1; k <= 7; ++k) {
    if (k == line && insert) deck += text + "\n";
    if (k == line && !insert) {
      if (text != "-") deck += text + "\n";
      continue;
    }
    deck += std::string(kDipole[k - 1]) + "\n";
  }
  return deck;
}

struct Imported {
  test::TestContext t;
  NecDeck deck;
  std::string error;
};

std::unique_ptr<Imported> Import(const std::string& text, bool segmentsEven = false) {
  auto r = std::make_unique<Imported>();
  NecImportOptions options;
  options.segmentsEven = segmentsEven;
  r->error = ReadNecDeck(text, "deck.nec", options, r->t.s(), r->deck);
  return r;
}

bool HasNote(const NecDeck& deck, const std::string& part) {
  for (const std::string& n : deck.notes) {
    if (n.find(part) != std::string::npos) return true;
  }
  return false;
}

// The texts of a deck's CM cards run together, as the wrapped lines read.
std::string CommentText(const std::string& deck) {
  std::string text;
  std::size_t k = 0;
  while (deck.compare(k, 3, "CM ") == 0) {
    const std::size_t end = deck.find('\n', k);
    text += deck.substr(k + 3, end - k - 3) + " ";
    k = end + 1;
  }
  return text;
}

std::string ReadSource(const std::string& name) {
  return test::ReadWhole(std::string(KOVALEN_SOURCE_DIR) + "/tests/validation/" + name);
}

TEST(NecDeck, HostileDecksAreNamedWithTheirLineAndChangeNothing) {
  const std::string pulses = std::to_string(kBuild.compact ? 50 : 160);
  const std::string zenith = std::to_string(kBuild.zenithLimit);
  const std::string perWire = kBuild.compact ? "40" : "100";  // two such wires hold too many pulses
  struct Case {
    std::string deck;
    std::string message;  // after "bad.nec:"
  };
  std::vector<Case> cases;
  // Cards KOVALEN has nothing for: geometry cards before GE, program cards after it.
  const std::pair<const char*, const char*> geometryRefused[] = {
      {"GF", "it reads a numerical Green's function file, which KOVALEN does not have"},
      {"SP", "a surface patch; KOVALEN models wires only: a surface can be a grid of wires"},
      {"SM", "surface patches; KOVALEN models wires only: a surface can be a grid of wires"},
      {"SC", "a corner of a surface patch; KOVALEN models wires only"}};
  for (const auto& [card, why] : geometryRefused) {
    cases.push_back({Dipole(4, std::string(card) + " 1 2 0 0 0", true),
                     "4: card " + std::string(card) + " is not supported (" + why + ")"});
  }
  const std::pair<const char*, const char*> programRefused[] = {
      {"WG", "it writes a numerical Green's function file, which KOVALEN does not have"},
      {"NX", "a second structure in one deck; KOVALEN reads one a deck"}};
  for (const auto& [card, why] : programRefused) {
    cases.push_back({Dipole(6, std::string(card) + " 1 2 3 4", true),
                     "6: card " + std::string(card) + " is not supported (" + why + ")"});
  }
  cases.push_back({Dipole(6, "ZZ 1 2 3 4", true), "6: card ZZ is not supported"});
  const std::string budget = " would make the structure more than 100000 segments, more than any deck KOVALEN reads";
  cases.insert(
      cases.end(),
      {
          {Dipole(6, "EX 4 1 6 0 1 0"),
           "6: card EX is not supported (EX 4, a current source; only the voltage sources EX 0 and 5 and a linear plane"
           " wave)"},
          {Dipole(5, "GN 3 0 0 0 13 0.005", true), "5: card GN 3 is not supported (an unknown ground)"},
          {Dipole(5, "GN 0 0 0 0 -13 0.005", true),
           "5: GN: the relative permittivity of the ground must be a number of at least 1, not -13"},
          {Dipole(5, "GN 0 16 0 0 13 0.005 0 0.001", true),
           "5: GN: a screen of 16 radials needs a radius above 0 m, not 0"},
          {Dipole(5, "GN 2 16 0 0 13 0.005 10 0.001", true),
           "5: GN 2 with radials: a radial screen needs the reflection-coefficient ground, GN 0"},
          {Dipole(6, "GD 0 0 0 0 5 0.001 5 3", true), "6: GD needs a GN 0 or GN 2 card before it"},
          {Dipole(5, "GN 0 0 0 0 13 0.005\nGD 0 0 0 0 5 0.001 5 -3", true),
           "6: GD: the depth of the second medium must be a number of at least 0 m, not -3"},
          {Dipole(5, "GN 2 0 0 0 13 0.005\nRP 1 10 1 1000 0 0 1 0", true),
           "6: card RP is not supported (RP 1; only RP 0, the space-wave pattern, and RP 2 to 6 over a real ground)"},
          {Dipole(6, "EX 2 1 1 0 90 0 0 0 0 0.5"),
           "6: card EX is not supported (EX 2, an elliptic wave; only a linear plane wave)"},
          {Dipole(6, "EX 1 3 1 0 0 0 0 10"),
           "6: EX 1 with 3 directions of incidence is not supported: one direction a deck"},
          {Dipole(7, "EX 1 1 1 0 90 0 0", true), "7: a plane wave and voltage sources in one deck are not supported"},
          // EX 5 sits at end 1 of its segment: a free end carries no pulse.
          {Dipole(6, "EX 5 1 1 0 1 0"),
           "6: the source on tag 1 segment 1 has no pulse to sit on: EX 5 sits at end 1 of the segment, a free end"},
          // Networks and near fields.
          {Dipole(6, "TL 1 6 3 1 50 1", true), "6: the line's end 2 names tag 3, which no GW card has"},
          {Dipole(6, "NT 1 6 1 99 0 0 0 0 0 0", true),
           "6: the network's end 2 names segment 99 of tag 1, which has 11 segments"},
          {Dipole(6, "TL 1 6 1 6 50 1", true),
           "6: both ends of the line are on pulse 5: a network joins two different pulses"},
          {Dipole(6, "TL 1 2 1 9 0 1", true), "6: TL with Z0 = 0: a line's impedance must not be 0 ohms"},
          {Dipole(6, "TL 1 2 1 9 50 -2", true),
           "6: TL length must be 0 (the distance between its segments) or more, not -2"},
          {Dipole(6, "NE 2 1 1 1 0 0 0 0 0 0", true), "6: NE 2 is not a grid: 0 rectangular, 1 spherical"},
          {Dipole(6, "NH 0 -3 1 1 0 0 0 0 0 0", true),
           "6: NH asks -3 points along an axis; each count must be 1 or more"},
          {Dipole(6, "NE 0 5000 5000 1 0 0 0 1 1 1", true),
           "6: NE asks 25000000 points; at most 10000000 in one request"},
          {Dipole(6, "LD 1 1 6 6 0 0 0", true),
           "6: LD 1 with no element is an open circuit, which no impedance can stand for"},
          {Dipole(6, "LD 3 1 1 11 0 0 0", true),
           "6: LD 3 with no element is an open circuit, which no impedance can stand for"},
          {Dipole(6, "LD 9 1 1 1 10", true), "6: card LD is not supported (LD 9, not a load of NEC-2; only LD 0 to 5)"},
          {Dipole(6, "LD 5 1 0 0 0", true), "6: LD 5 conductivity must be above 0 S/m"},
          {Dipole(6, "LD 5 1 0 0 -5.8e7", true), "6: LD 5 conductivity must be above 0 S/m"},
          {Dipole(6, "LD 2 1 3 1 10", true), "6: LD segments 3 to 1 run backwards"},
          {Dipole(6, "LD 0 1 -2 0 10", true), "6: LD segments must be 0 or more"},
          {Dipole(6, "LD 0 1 0 5 10", true), "6: LD names a last segment but no first"},
          {Dipole(6, "LD 4 1 5 99 50", true), "6: the load names segments 5 to 99 of tag 1, which has 11 segments"},
          {Dipole(6, "LD 5 9 0 0 5.8e7", true), "6: the load names tag 9, which no wire has"},
          {Dipole(5, "FR 2 3 0 0 100 1.1"), "5: FR type must be 0 or 1, not 2"},
          {Dipole(5, "FR 1 3 0 0 10 0"),
           "5: FR frequencies must be above 0 MHz and within the numbers KOVALEN can hold"},
          {Dipole(5, "FR 1 3 0 0 10 -2"),
           "5: FR frequencies must be above 0 MHz and within the numbers KOVALEN can hold"},
          {Dipole(5, "FR 1 100 0 0 10 1e10"),
           "5: FR frequencies must be above 0 MHz and within the numbers KOVALEN can hold"},
          {Dipole(5, "FR 0 1 0 0 0 0"), "5: FR frequencies must be above 0 MHz"},
          {Dipole(5, "FR 0 3 0 0 10 -5"), "5: FR frequencies must be above 0 MHz"},
          {Dipole(7, "RP 1 10 1 0 0 0 10 0", true),
           "7: card RP is not supported (RP 1; only RP 0, the space-wave pattern, and RP 2 to 6 over a real ground)"},
          {Dipole(7, "RP 0 400 1 1000 0 0 1 0", true),
           "7: RP asks 400 zenith angles; KOVALEN tabulates at most " + zenith},
          {Dipole(6, "ZO 0", true), "6: ZO reference impedance must be above 0 ohms"},
          {Dipole(6, "Z0 -50", true), "6: Z0 reference impedance must be above 0 ohms"},
          {Dipole(6, "ZO nan", true), "6:4: field 1 of ZO: 'nan' is not a symbol, function or constant"},
          {Dipole(6, "EK 1", true), "6: EK flag must be 0 or -1, not 1"},
          // The geometry cards: missing, zero, negative, huge and NaN fields.
          {Dipole(4, "GA 1 0 1 0 90 0.001", true), "4: GA needs 1 segment or more, not 0"},
          {Dipole(4, "GA 1 4", true), "4: GA arc radius must be above 0"},
          {Dipole(4, "GA 1 4 -1 0 90 0.001", true), "4: GA arc radius must be above 0"},
          {Dipole(4, "GA 1 4 1 30 30 0.001", true), "4: GA angles are the same: the arc has no length"},
          {Dipole(4, "GA 1 4 1 0 400 0.001", true), "4: GA runs over more than a whole turn"},
          {Dipole(4, "GA 1 4 1 0 90 -0.001", true), "4: GA wire radius must be above 0"},
          {Dipole(4, "GA 1 4 nan 0 90 0.001", true), "4:8: field 3 of GA: 'nan' is not a symbol, function or constant"},
          {Dipole(4, "GA 1 9999999 1 0 90 0.001", true), "4: GA" + budget},
          {Dipole(4, "GH 1 8 0.5 0 0.1 0.1 0.1 0.1 0.001", true),
           "4: GH of length 0 is a flat spiral, which NEC-2 does not define"},
          {Dipole(4, "GH 1 8 0 1 0.1 0.1 0.1 0.1 0.001", true), "4: GH turn spacing must not be 0"},
          {Dipole(4, "GH 1 -3 0.5 1 0.1 0.1 0.1 0.1 0.001", true), "4: GH needs 1 segment or more, not -3"},
          {Dipole(4, "GH 1 8 0.5 1 0.1 0.1 0.1 0.1", true), "4: GH wire radius must be above 0"},
          {Dipole(4, "GH 1 8 0.5 1 1e31 0.1 0.1 0.1 0.001", true),
           "4:14: field 5 of GH: '1e31' is beyond the numbers KOVALEN can hold"},
          {Dipole(4, "GC 0 0 2 0.001 0.008", true),
           "4: GC tapers the GW card of radius 0 just before it, and there is none"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 0"),
           "4: the GW card of radius 0 on line 3 needs a GC card after it to taper it"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 0\nGC 0 0 0 0.001 0.008"),
           "4: GC ratio of segment lengths must be above 0"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 0\nGC 0 0 2 0 0.008"), "4: GC radii must be above 0"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 0\nGC 0 0 2 0.001 -1"), "4: GC radii must be above 0"},
          {Dipole(4, "GM 0 -1 0 0 0 0 0 1 0", true), "4: GM copies must be 0 or more, not -1"},
          {Dipole(4, "GM 0 1 0 0 0 1 0 0 7", true), "4: GM starts at tag 7, which no segment has"},
          {Dipole(4, "GM 0 1 0 0 0 0 0 0 0", true), "4: tag 1 lies on tag 1 (line 3)"},
          {Dipole(4, "GM 0 2 0 0 0 1e30 0 0 0", true), "4: GM copies tag 1 beyond the numbers KOVALEN can hold"},
          {Dipole(4, "GM 1 1000000 0 0 0 1 0 0 0", true), "4: GM" + budget},
          {Lines({"GM 1 1 0 0 0 1 0 0", "GE 0", "EN"}), "1: GM has no structure to move: no wire comes before it"},
          {Dipole(4, "GR 1 0", true), "4: GR needs 1 occurrence or more, not 0"},
          {Dipole(4, "GR 1 -5", true), "4: GR needs 1 occurrence or more, not -5"},
          {Dipole(4, "GR 1 1000000", true), "4: GR" + budget},
          // The dipole stands on the z axis: its turned copy lies on it.
          {Dipole(4, "GR 1 2", true), "4: tag 2 lies on tag 1 (line 3)"},
          {Dipole(4, "GX 1 2", true), "4: GX planes are three digits of 0 or 1 (XYZ), not 2"},
          {Dipole(4, "GX 1 -1", true), "4: GX planes are three digits of 0 or 1 (XYZ), not -1"},
          {Dipole(4, "GX 1 100", true), "4: GX reflects tag 1 (line 3), which lies in the plane x = 0, onto itself"},
          {Dipole(4, "GX 1 001", true), "4: tag 2 lies on tag 1 (line 3)"},
          {Dipole(4, "GS 3 1 0.5", true), "4: GS tags 3 to 1 are no range of tags"},
          {Dipole(4, "GS -1 2 0.5", true), "4: GS tags -1 to 2 are no range of tags"},
          // Malformed lines: the column of the fault after the line.
          {Dipole(3, "GW 1 1.5 0 0 -0.25 0 0 0.25 0.001"), "3:6: field 2 of GW: the value 1.5 is not a whole number"},
          {Dipole(3, "GW 1 11 0 0 x 0 0 0.25 0.001"), "3:13: field 5 of GW: 'x' is not a symbol, function or constant"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 nan"),
           "3:28: field 9 of GW: 'nan' is not a symbol, function or constant"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 1e999"),
           "3:28: field 9 of GW: '1e999' is outside the range of numbers"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 1e31"),
           "3:28: field 9 of GW: '1e31' is beyond the numbers KOVALEN can hold"},
          {Dipole(3, "GW 1 11 0 0 -.25e 0 0 0.25 0.001"), "3:14: field 5 of GW: '.25e' is not a number"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 0.001 7"), "3:34: GW has 9 fields; '7' is one too many"},
          {Dipole(3, "GW 1 11 0,001 0 -0.25 0 0 0.25 0.001"),
           "3:32: GW has 9 fields; '0.001' is one too many (a decimal comma? the point is the decimal sign)"},
          {Dipole(3, "GW 1e10 11 0 0 -0.25 0 0 0.25 0.001"),
           "3:4: field 1 of GW: the value 1e+10 is too large for a whole number"},
          // Symbols: a use before the definition, a name nobody defines, a loop
          // (which is a use before a definition), a division by zero, a segment
          // count that is no whole number, a faulty definition.
          {Dipole(3, "GW 1 n 0 0 -0.25 0 0 0.25 0.001\nSY n=11"),
           "3:6: field 2 of GW: 'n' is used before its definition on line 4"},
          {Dipole(3, "SY h=0.25\nGW 1 11 0 0 -h 0 0 hh 0.001"),
           "4:20: field 8 of GW: 'hh' is not a symbol, function or constant"},
          {Dipole(3, "SY a=b+1, b=a\nGW 1 11 0 0 -a 0 0 a 0.001"),
           "3:6: SY: 'b' is used before its definition on line 3"},
          {Dipole(3, "SY d=0\nGW 1 11 0 0 -0.25/d 0 0 0.25 0.001"), "4:18: field 5 of GW: division by zero"},
          {Dipole(3, "SY n=21/2\nGW 1 n 0 0 -0.25 0 0 0.25 0.001"),
           "4:6: field 2 of GW: the value 10.5 is not a whole number"},
          {Dipole(3, "SY 2h=1\n" + std::string(kDipole[2])),
           "3:4: SY: '2h' is not a symbol name (a letter, then letters, digits or '_')"},
          {Dipole(6, "EX 0 1 150% 0 1 0"), "6:8: field 3 of EX: a position of 150% is not on the wire (0% to 100%)"},
          {Dipole(4, "G", true), "4: a card starts with its two-letter name: 'G'"},
          // Messages stay one printable line.
          {Dipole(3, "GW 1 1\x01 0 0 -0.25 0 0 0.25 0.001"), "3:7: field 2 of GW: an operator is missing before '?'"},
          {Dipole(6, "\x1b[ 1 2 3 4", true), "6: card ?[ is not supported"},
          {Dipole(3, "GW 1 11 0 0 " + std::string(100, '7') + "x 0 0 0.25 0.001"),
           "3:113: field 5 of GW: a number and a name need an operator between them: write '" + std::string(40, '7') +
               "...'"},
          {Dipole(7, "-"), "6: the deck ends without an EN card"},
          {Dipole(4, "-"), "4: card FR before GE: the geometry ends with a GE card"},
          {Dipole(5, "GW 2 5 1 0 0 1 0 1 0.001", true), "5: card GW after GE: the geometry ends at the GE card"},
          {Dipole(4, "CM late", true), "4: comment cards CM and CE come before the geometry"},
          {Dipole(3, "-"), "3: the geometry has no GW card: no wires"},
          {Dipole(3, "GW 1 0 0 0 -0.25 0 0 0.25 0.001"), "3: GW needs 1 segment or more, not 0"},
          {Dipole(3, "GW 1 11 0 0 -0.25 0 0 0.25 -0.001"), "3: GW radius must be above 0"},
          {Dipole(3, "GW 1 11 0 0 0.25 0 0 0.25 0.001"), "3: GW ends coincide: the wire has no length"},
          {Dipole(4, "GS 0 0 0", true), "4: GS scale must be above 0"},
          {Dipole(4, "GS 0 0 1e20\nGS 0 0 1e20", true), "5: GS scales tag 1 beyond the numbers KOVALEN can hold"},
          {Dipole(4, "GE 2"), "4: GE flag must be -1, 0 or 1, not 2"},
          // Sources, loads and wires the problem cannot hold.
          {Dipole(6, "EX 0 7 6 0 1 0"), "6: the source names tag 7, which no GW card has"},
          {Dipole(6, "EX 0 1 12 0 1 0"), "6: the source names segment 12 of tag 1, which has 11 segments"},
          {Dipole(6, "LD 4 0 99 99 50", true), "6: the load names segment 99 of the structure, which has 11 segments"},
          {Dipole(5, "GN 1", true), "3: tag 1 goes below the ground plane z = 0"},
          {Dipole(4, "GW 2 7 0 0 0.25 0 0 -0.25 0.002", true), "4: tag 2 lies on tag 1 (line 3)"},
          {Lines({"GW 1 " + perWire + " 0 0 0 0 0 1 0.001", "GW 2 " + perWire + " 1 0 0 1 0 1 0.001", "GE 0", "EN"}),
           "2: the wires need " + std::to_string(2 * (std::stoi(perWire) - 1)) + " pulses; KOVALEN holds at most " +
               pulses},
          {Dipole(3, "GW 1 500 0 0 -0.25 0 0 0.25 0.001"),
           "3: GW has 500 segments, more than the " + pulses + " pulses KOVALEN holds"},
      });
  // The compact build's real type ends near 1.7e38: such a frequency's wave
  // number squared leaves it.
  if (kBuild.compact) {
    cases.push_back(
        {Dipole(5, "FR 0 1 0 0 1e29 0"), "5: the wavelength of this frequency is beyond the real type of this build"});
  }
  std::string manyWires;
  for (int w = 1; w <= std::stoi(pulses) + 1; ++w)
    manyWires += "GW " + std::to_string(w) + " 2 " + std::to_string(w) + " 0 0 " + std::to_string(w) + " 0 1 0.001\n";
  cases.push_back({manyWires + "GE 0\nEN\n", std::to_string(std::stoi(pulses) + 1) + ": more than " + pulses +
                                                 " wires; KOVALEN holds at most " + pulses});

  for (const Case& c : cases) {
    test::TestContext t;
    const std::string before = DataFileText(t.s());
    NecDeck deck;
    deck.notes = {"untouched"};
    const std::string message = ReadNecDeck(c.deck, "bad.nec", NecImportOptions{}, t.s(), deck);
    EXPECT_EQ(message, "bad.nec:" + c.message) << c.deck;
    EXPECT_EQ(DataFileText(t.s()), before) << c.deck;
    EXPECT_EQ(t.s().pattern.zenithCount, 37) << c.deck;
    EXPECT_EQ(deck.notes, std::vector<std::string>{"untouched"}) << c.deck;
  }
}

TEST(NecDeck, RealGroundsComeWithTheirScreenAndSecondMedium) {
  // GN 0 with 16 radials of 10 m and RP 4 (the screen in the pattern); GN 2
  // with a negative conductivity (a fixed loss factor) and a second medium
  // beyond a circle (RP 3); GN 0 with a screen under RP 0, which leaves it
  // out of the pattern as NEC-2 does, and says so.
  const auto screen = Import(Lines({"GW 1 21 0 0 0 0 0 10.70687 0.001", "GE 1", "GN 0 16 0 0 13 0.005 10 0.001",
                                    "FR 0 1 0 0 7 0", "EX 0 1 1 0 1 0", "RP 4 91 1 1000 0 0 1 0", "EN"}));
  ASSERT_EQ(screen->error, "");
  const Ground& g = screen->t.s().ground;
  EXPECT_EQ(screen->t.s().groundPlane, 2);
  EXPECT_EQ(g.kind, GroundKind::kReflection);
  EXPECT_EQ(g.permittivity, 13);
  EXPECT_EQ(g.conductivity, 0.005);
  EXPECT_EQ(g.screen, (RadialScreen{16, 10, 0.001}));
  EXPECT_TRUE(g.screenInFarField);
  EXPECT_EQ(g.medium.shape, CliffShape::kNone);
  const auto cliff = Import(
      Lines({"GW 1 21 0 0 1 0 0 10.70687 0.001", "GE 0", "GN 2 0 0 0 13 -6.4", "GD 0 0 0 0 5 0.001 5 3",
             "FR 0 1 0 0 7 0", "EX 0 1 11 0 1 0", "RP 3 91 1 1000 0 0 1 0", "EN"}));
  ASSERT_EQ(cliff->error, "");
  const Ground& c = cliff->t.s().ground;
  EXPECT_EQ(c.kind, GroundKind::kSommerfeld);
  EXPECT_TRUE(c.lossFixed);
  EXPECT_EQ(c.conductivity, 6.4);
  EXPECT_EQ(c.medium, (SecondMedium{CliffShape::kCircular, 5, 0.001, 5, 3}));
  const auto left = Import(Lines({"GW 1 21 0 0 0 0 0 10.70687 0.001", "GE 1", "GN 0 16 0 0 13 0.005 10 0.001",
                                  "FR 0 1 0 0 7 0", "EX 0 1 1 0 1 0", "RP 0 91 1 1000 0 0 1 0", "EN"}));
  ASSERT_EQ(left->error, "");
  EXPECT_FALSE(left->t.s().ground.screenInFarField);
  EXPECT_TRUE(HasNote(left->deck, "the pattern leaves it out, as NEC-2 does under RP 0"));
  // Written back, the deck carries the same cards.
  std::string text;
  ASSERT_EQ(WriteNecDeck(cliff->t.s(), "cliff.nec", text), "");
  EXPECT_NE(text.find("GN 2 0 0 0 13 -6.4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("GD 0 0 0 0 5 0.001 5 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("RP 3 "), std::string::npos) << text;
}

TEST(NecDeck, TheCardFormsNec2cAcceptsReadAlike) {
  const auto plain = Import(Dipole());
  ASSERT_EQ(plain->error, "");
  const std::string expected = DataFileText(plain->t.s());
  const std::string forms[] = {
      // Fixed columns: name in 1-2, integers in fields of 3 and 5, reals of 10.
      "CM dipole\r\nCE\r\nGW  1   11       0.0       0.0     -0.25       0.0       0.0      0.25     0.001\r\n"
      "GE  0\r\nFR  0    1    0    0 299.7924574       0.0\r\nEX  0    1    6    0       1.0       0.0\r\nEN\r\n",
      "CM dipole\nCE\nGW,1,11,0,0,-0.25,0,0,0.25,0.001\nGE,0\nFR,0,1,0,0,299.7924574,0\nEX,0,1,6,0,1,0\nEN\n",
      "cm dipole\nce\ngw\t1\t11 0 0 -2.5E-1 0 0 +.25 1e-3 ! a wire\n\n   ge 0\nfr 0 1 0 0 299.7924574\nex 0 1 6 0 1.\n"
      "en\nanything after EN is not read\n",
      // No CM lines, trailing fields left out.
      "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE\nFR 0 1 0 0 299.7924574\nEX 0 1 6 0 1\nEN",
      // Whole-line comments; an integer field written with its point.
      "' a 4nec2 comment\nCM dipole\n! another\nCE\n# xnec2c's\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\n"
      "  ' indented\nFR 0 1 0 0 299.7924574 0\nEX 0 1 6.0 0 1 0\nEN\n",
      // Symbols and expressions, blanks inside them, units, functions in
      // degrees, and the centre segment as 50%.
      "CM dipole\nCE\nSY len=0.5, n=11 ' the wire\nSY f = 299.7924574\n"
      "GW 1 n 0 0 -len / 2 0 0 len*SIN(90)/2 1 * MM\nGE 0\nFR 0 1 0 0 f 0\nEX 0 1 50% 0 COS(0) 0\nEN\n",
  };
  for (const std::string& form : forms) {
    const auto r = Import(form);
    ASSERT_EQ(r->error, "") << form;
    EXPECT_EQ(DataFileText(r->t.s()), expected) << form;
  }
}

const std::string kGapDipole =
    "GW 1 1 0 0 -0.025 0 0 0.025 0.001\nGW 2 5 0 0 -0.25 0 0 -0.025 0.001\nGW 3 5 0 0 0.025 0 0 0.25 0.001\n"
    "GE 0\nEX 0 1 1 0 1 0\nEN\n";

TEST(NecDeck, SourcesGoToThePulseNearestTheCentreOfTheirSegment) {
  // Pulses by hand: a wire of n segments with free ends has pulses 1..n-1 on
  // its junctions 1..n-1; a grounded end adds the ground pulse at junction 0.
  struct Case {
    const char* name;
    std::string deck;
    bool even;
    int pulse;       // where the source lands
    double centreZ;  // the z of that pulse's centre point
    int segments;    // of wire 1 after the import
    bool movedNote;  // a note says it moved half a segment
  };
  const std::string dipole10 = "GW 1 10 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";
  const std::string monopole = "GW 1 10 0 0 0 0 0 0.25 0.001\nGE 1\nGN 1\n";
  const Case cases[] = {
      // Odd dipole at its centre segment: of junctions 5 and 6, as near the
      // centre, the lower; half a segment (0.5 / 22 m) below the centre.
      {"OddDipole", Dipole(), false, 5, -0.25 + 5 * 0.5 / 11, 11, true},
      // --segments-even: 22 segments, and the centre of old segment 6 is junction 11.
      {"OddDipoleCut", Dipole(), true, 11, 0, 22, false},
      {"EvenDipoleSegment5", dipole10 + "EX 0 1 5 0 1 0\nEN\n", false, 5, 0, 10, true},
      {"EvenDipoleSegment6", dipole10 + "EX 0 1 6 0 1 0\nEN\n", false, 5, 0, 10, true},
      {"EvenDipoleEndSegment", dipole10 + "EX 0 1 1 0 1 0\nEN\n", false, 1, -0.2, 10, true},
      // A grounded monopole's segment 1 is its base; --segments-even cuts
      // that segment off as a wire of its own and in two, and puts the
      // source on its centre (pulse 2, after the ground pulse), where NEC-2
      // has it.
      {"MonopoleBase", monopole + "EX 0 1 1 0 1 0\nEN\n", false, 1, 0, 10, true},
      {"MonopoleBaseCut", monopole + "EX 0 1 1 0 1 0\nEN\n", true, 2, 0.0125, 2, false},
      // Joined at one end only, a segment goes to its junction towards that end.
      {"MonopoleSegment4", monopole + "EX 0 1 4 0 1 0\nEN\n", false, 4, 0.075, 10, true},
      {"MonopoleSegment4Cut", monopole + "EX 0 1 4 0 1 0\nEN\n", true, 8, 0.0875, 20, false},
      // A wire of one segment with free ends has no pulse: it is cut in two,
      // and its source sits on the one pulse, at the segment's centre.
      {"OneSegmentWire", "GW 1 1 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 1 0 1 0\nEN\n", false, 1, 0, 2, false},
      {"OneSegmentWireCut", "GW 1 1 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 1 0 1 0\nEN\n", true, 1, 0, 2, false},
      // A wire of one segment joined at both ends (a dipole's feed gap
      // between two arms of 5 segments): its source sits on its joint with
      // the lower arm, pulse 5 after that arm's 1..4, half a segment below
      // the gap's centre; --segments-even cuts it in two and puts the source
      // on its own pulse 1, at the centre, where NEC-2 has it.
      {"OneSegmentGap", kGapDipole, false, 5, -0.025, 1, true},
      {"OneSegmentGapCut", kGapDipole, true, 1, 0, 2, false},
  };
  for (const Case& c : cases) {
    const auto r = Import(c.deck, c.even);
    ASSERT_EQ(r->error, "") << c.name;
    const ProblemState& s = r->t.s();
    ASSERT_EQ(s.sourceCount, 1) << c.name;
    EXPECT_EQ(s.sourcePulse[1], c.pulse) << c.name;
    EXPECT_EQ(s.wireSegments[1], c.segments) << c.name;
    EXPECT_NEAR(ToDouble(s.pointZ[CentrePoint(s, s.sourcePulse[1])]), c.centreZ, 1e-9) << c.name;
    EXPECT_EQ(HasNote(r->deck, "half a segment"), c.movedNote) << c.name;
    EXPECT_EQ(ToDouble(s.sourceMagnitude[1]), 1.0) << c.name;
    EXPECT_EQ(ToDouble(s.sourcePhase[1]), 0.0) << c.name;
  }
}

// A cut whose halves come out shorter than the wire's radius says so in its
// note: the gap dipole's 0.05 m gap and a free 0.05 m source wire, cut into
// halves of 0.025 m, of radius 0.03 m (shorter) and 0.02 m (not); the gap
// with --segments-even, the free wire as it is always cut.
TEST(NecDeck, ACutIntoHalvesShorterThanTheRadiusSaysTheThinWireModelFails) {
  const std::string freeWire = "GW 1 1 0 0 -0.025 0 0 0.025 RADIUS\nGE 0\nEX 0 1 1 0 1 0\nEN\n";
  std::string gap = kGapDipole;
  gap.replace(gap.find("0.025 0.001"), 11, "0.025 RADIUS");
  const struct {
    const char* name;
    std::string deck;
    bool even;
    const char* radius;
    bool shorter;
  } cases[] = {{"GapThick", gap, true, "0.03", true},
               {"GapThin", gap, true, "0.02", false},
               {"FreeWireThick", freeWire, false, "0.03", true},
               {"FreeWireThin", freeWire, false, "0.02", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string deck = c.deck;
    deck.replace(deck.find("RADIUS"), 6, c.radius);
    const auto r = Import(deck, c.even);
    ASSERT_EQ(r->error, "");
    EXPECT_EQ(r->t.s().wireSegments[1], 2);
    EXPECT_TRUE(HasNote(r->deck, "deck.nec:1: tag 1 is cut into 2 segments"));
    EXPECT_EQ(HasNote(r->deck, std::string("; its halves, 0.025 m, are shorter than its radius, ") + c.radius +
                                   " m, where the thin-wire model does not hold"),
              c.shorter);
    EXPECT_EQ(HasNote(r->deck, "thin-wire"), c.shorter);
  }
}

TEST(NecDeck, NetworkEndsLandOnPulsesAsSourcesDoWithTheirSegmentsSense) {
  // The dipole of 11 segments (pulses 1..10) and a parallel wire of 4
  // segments 0.3 m away (pulses 11..13 on its junctions 1..3). TL 1 6 2 2:
  // segment 6 of the dipole goes to junction 5, pulse 5, as a source does;
  // segment 2 of the short wire to the junction nearer its centre, 2, pulse
  // 12. Both pulses run the way their segments do.
  const std::string wires = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 4 0.3 0 -0.1 0.3 0 0.1 0.001\nGE 0\n";
  const auto r = Import(wires + "TL 1 6 2 2 -300 0.5 0.001 0.002 0.003 0.004\nEX 0 1 6 0 1 0\nEN\n");
  ASSERT_EQ(r->error, "");
  const ProblemState& s = r->t.s();
  ASSERT_EQ(s.networks.size(), 1u);
  const TwoPortNetwork& line = s.networks[0];
  EXPECT_EQ(line.kind, TwoPortNetwork::Kind::kLine);
  EXPECT_EQ(line.end1.pulse, 5);
  EXPECT_EQ(line.end2.pulse, 12);
  EXPECT_EQ(line.end1.orientation, 1);
  EXPECT_EQ(line.end2.orientation, 1);
  EXPECT_EQ(ToDouble(line.lineImpedance), -300);
  EXPECT_EQ(ToDouble(line.lineLength), 0.5);
  EXPECT_EQ(line.shunt1.re, Real(0.001));
  EXPECT_EQ(line.shunt2.im, Real(0.004));
  EXPECT_TRUE(HasNote(r->deck, "deck.nec:4: the line's end 2 on tag 2 segment 2 sits on pulse 12"));

  // Length 0: the distance between the centres of the two segments, (0, 0,
  // 0) and (0.3, 0, -0.025), as the deck means it (not between the pulses).
  const auto zero = Import(wires + "TL 1 6 2 2 300 0\nEN\n");
  ASSERT_EQ(zero->error, "");
  EXPECT_NEAR(ToDouble(zero->t.s().networks[0].lineLength), std::sqrt(0.09 + 0.025 * 0.025), 1e-9);
  EXPECT_TRUE(HasNote(zero->deck, "the line's length is the distance between the centres of its segments, 0.30104 m"));

  // A wire joined at its end 2 to end 2 of the dipole: segment 11 of the
  // dipole goes to that joint, whose pulse belongs to the later wire and
  // runs from it into the dipole, against the dipole's segments: -1.
  const auto bent = Import(
      "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 4 0.2 0 0.25 0 0 0.25 0.001\nGE 0\n"
      "NT 1 11 1 3 1 2 3 4 5 6\nEN\n");
  ASSERT_EQ(bent->error, "");
  const TwoPortNetwork& nt = bent->t.s().networks[0];
  EXPECT_EQ(nt.kind, TwoPortNetwork::Kind::kAdmittances);
  EXPECT_EQ(nt.end1.orientation, -1);
  EXPECT_EQ(nt.end2.orientation, 1);
  EXPECT_EQ(bent->t.s().pulseWirePlus[nt.end1.pulse], -1);
  EXPECT_EQ(ToDouble(nt.y11.re), 1);
  EXPECT_EQ(ToDouble(nt.y12.im), 4);
  EXPECT_EQ(ToDouble(nt.y22.re), 5);

  // The TL and NT cards form one group: the first after any other card
  // drops those before it, as nec2c reads them; segment -1 drops them all.
  const auto regrouped = Import(wires +
                                "TL 1 6 2 2 300 1\nNT 1 2 2 3 0 0 0 0 0 0\nEX 0 1 6 0 1 0\nTL 1 4 2 1 75 1\nEN\n");
  ASSERT_EQ(regrouped->error, "");
  ASSERT_EQ(regrouped->t.s().networks.size(), 1u);
  EXPECT_EQ(ToDouble(regrouped->t.s().networks[0].lineImpedance), 75);
  EXPECT_TRUE(HasNote(regrouped->deck, "deck.nec:7: card TL after other cards drops the 2 TL and NT cards before it"));
  const auto cleared = Import(wires + "TL 1 6 2 2 300 1\nTL 0 -1\nEN\n");
  ASSERT_EQ(cleared->error, "");
  EXPECT_TRUE(cleared->t.s().networks.empty());

  // The G5RV form: a source wire of one segment, with free ends, joined to
  // the dipole by the line. Cut in two, its one pulse carries the source and
  // the line's end 2, with a note; the dipole's pulses come first.
  const auto g5rv = Import(
      "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 0.3 -0.01 0 0.3 0.01 0 0.001\nGE 0\n"
      "TL 1 6 2 1 300 0.5\nEX 0 2 1 0 1 0\nEN\n");
  ASSERT_EQ(g5rv->error, "");
  const ProblemState& fed = g5rv->t.s();
  EXPECT_EQ(fed.wireSegments[2], 2);
  EXPECT_EQ(fed.pulseCount, 11);
  EXPECT_EQ(fed.sourcePulse[1], 11);
  EXPECT_EQ(fed.networks[0].end2.pulse, 11);
  EXPECT_TRUE(HasNote(g5rv->deck, "deck.nec:2: tag 2 is cut into 2 segments"));
}

TEST(NecDeck, NearFieldCardsKeepTheirGrids) {
  // Counts left blank (0) are 1; NE 1 and NH 1 are spherical (r, phi, theta).
  const auto r = Import(Dipole(7, "NE 0 10 0 3 -1 0 0.5 0.2 0 0.1\nNH 1 2 3 4 5 0 90 1 30 -15", true));
  ASSERT_EQ(r->error, "");
  ASSERT_EQ(r->deck.nearFields.size(), 2u);
  const NearFieldRequest& e = r->deck.nearFields[0];
  const NearFieldRequest& h = r->deck.nearFields[1];
  EXPECT_FALSE(e.magnetic);
  EXPECT_TRUE(h.magnetic);
  EXPECT_EQ(e.grid.kind, NearFieldGrid::Kind::kRectangular);
  EXPECT_EQ(h.grid.kind, NearFieldGrid::Kind::kSpherical);
  const int counts[2][3] = {{10, 1, 3}, {2, 3, 4}};
  const double values[2][6] = {{-1, 0, 0.5, 0.2, 0, 0.1}, {5, 0, 90, 1, 30, -15}};
  for (int g = 0; g < 2; ++g) {
    const NearFieldGrid& grid = (g == 0 ? e : h).grid;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(grid.count[k], counts[g][k]) << g << k;
      EXPECT_EQ(grid.first[k], Real(values[g][k])) << g << k;
      EXPECT_EQ(grid.step[k], Real(values[g][k + 3])) << g << k;
    }
  }
}

TEST(NecDeck, WireEndsThatMeetAreJoinedToTheSmallerWire) {
  // The loop's sides run A-B, B-C, C-D, D-A: each later side's end 1 meets
  // end 2 of the side before (code +c), and end 2 of side 4 meets end 1 of
  // side 1 (+1); side 1 is the one the others join, its codes stay free.
  const auto loop = Import(ReadSource("loop.nec"));
  ASSERT_EQ(loop->error, "");
  const ProblemState& l = loop->t.s();
  const int codes[5][2] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 1}};
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(l.wireEnd1Connection[w], codes[w][0]) << w;
    EXPECT_EQ(l.wireEnd2Connection[w], codes[w][1]) << w;
  }
  EXPECT_EQ(l.pulseCount, 44);  // a closed loop: as many unknowns as segments

  // The ground plane's vertical is fed where five ends meet: it becomes wire
  // 5, after the radials, so that its pulse there is its own (codes -1, 5,
  // joined to end 1 of radial 1) and the only one on its first half segment.
  const auto gp = Import(ReadSource("groundplane.nec"));
  ASSERT_EQ(gp->error, "");
  const ProblemState& g = gp->t.s();
  EXPECT_EQ(ToDouble(g.wireZ2[5]), 0.25);
  for (int w = 2; w <= 5; ++w) EXPECT_EQ(g.wireEnd1Connection[w], -1) << w;
  EXPECT_EQ(g.wireEnd1Connection[1], 1);
  EXPECT_EQ(g.pulseCount, 9 + 3 * 10 + 10);
  EXPECT_EQ(g.sourcePulse[1], 40);
  EXPECT_EQ(g.pulseWireMinus[40], -1);
  EXPECT_EQ(g.pulseWirePlus[40], 5);
  EXPECT_TRUE(HasNote(gp->deck, "deck.nec:4: tag 1 becomes wire 5"));

  // Ends within a thousandth of the shorter segment are joined at their mean
  // position, as NEC-2 joins them: z = (1 + 1.0001) / 2 for both; ends further
  // apart stay free.
  const std::string near = "GW 1 4 0 0 0 0 0 1 0.001\nGW 2 4 0 0 1.0001 1 0 1 0.001\nGE 0\nEN\n";
  const auto joined = Import(near);
  ASSERT_EQ(joined->error, "");
  EXPECT_EQ(joined->t.s().wireEnd1Connection[2], 1);
  EXPECT_NEAR(ToDouble(joined->t.s().wireZ1[2]), 1.00005, 1e-11);
  EXPECT_EQ(joined->t.s().wireZ1[2], joined->t.s().wireZ2[1]);
  EXPECT_TRUE(HasNote(joined->deck, "end 1 of tag 2 is moved 5e-05 m to the mean position of the ends it meets"));
  EXPECT_TRUE(HasNote(joined->deck, "end 2 of tag 1 is moved 5e-05 m to the mean position of the ends it meets"));
  const auto apart = Import("GW 1 4 0 0 0 0 0 1 0.001\nGW 2 4 0 0 1.001 1 0 1 0.001\nGE 0\nEN\n");
  ASSERT_EQ(apart->error, "");
  EXPECT_EQ(apart->t.s().wireEnd1Connection[2], 2);

  // Over ground: GE 1 grounds every end on z = 0 (each wire its own),
  // GE -1 leaves them free; GE 1 without GN is taken as the perfect ground.
  const std::string two = "GW 1 4 0 0 0 0 0 0.25 0.001\nGW 2 4 0 0 0 0.25 0 0.25 0.001\n";
  for (const char* ge : {"GE 1\nGN 1\n", "GE -1\nGN 1\n", "GE 1\n", "GE 0\n"}) {
    const auto r = Import(two + ge + "EN\n");
    ASSERT_EQ(r->error, "") << ge;
    const bool grounded = std::string(ge).substr(0, 4) == "GE 1";
    EXPECT_EQ(r->t.s().groundPlane, std::string(ge) == "GE 0\n" ? 1 : 2) << ge;
    EXPECT_EQ(r->t.s().wireEnd1Connection[1], grounded ? -1 : 1) << ge;
    EXPECT_EQ(r->t.s().wireEnd1Connection[2], grounded ? -2 : -1) << ge;
    EXPECT_EQ(HasNote(r->deck, "with no GN card"), std::string(ge) == "GE 1\n") << ge;
  }
}

TEST(NecDeck, AGridOfWiresCrossingAtTheirJunctionsBecomesOneMesh) {
  // Four wires along x and four along y, 3 segments each, crossing at
  // every junction: joined there, a mesh of 4 x 4 nodes and 2 x 4 x 3
  // segments (24 wires). A node where d segments meet carries d - 1 pulses,
  // so the mesh has 2 E - V = 48 - 16 pulses; unjoined, the wires would have
  // 2 each, 16.
  std::string deck = "CM grid\nCE\n";
  for (int i = 0; i < 4; ++i) {
    const std::string at = std::to_string(i * 0.25);
    deck += "GW " + std::to_string(i + 1) + " 3 0 " + at + " 1 0.75 " + at + " 1 0.001\n";
    deck += "GW " + std::to_string(i + 5) + " 3 " + at + " 0 1 " + at + " 0.75 1 0.001\n";
  }
  const auto r = Import(deck + "GE 0\nEX 0 1 2 0 1 0\nEN\n");
  ASSERT_EQ(r->error, "");
  EXPECT_EQ(r->t.s().wireCount, 24);
  EXPECT_EQ(r->t.s().pulseCount, 48 - 16);
  EXPECT_TRUE(HasNote(r->deck, "where NEC-2 joins them: both wires are cut in two there"));
}

TEST(NecDeck, LoadsTakeTheirImpedanceAtTheFrequency) {
  const double f = 100;  // MHz
  const double omega = 2 * kPi * f * 1e6;
  const double l = 50 / omega;        // 50 ohms at f
  const double c = 1 / (omega * 50);  // -50 ohms at f
  struct Case {
    std::string card;
    double r, x;  // by hand at f
  };
  const Case cases[] = {
      {"LD 4 1 6 6 50 -25.5", 50, -25.5},
      {"LD 0 1 6 0 10 " + Text(l), 10, 50},
      {"LD 0 1 6 6 10 0 " + Text(c), 10, -50},
      {"LD 0 1 6 6 10 " + Text(l) + " " + Text(c), 10, 0},    // series resonance
      {"LD 1 1 6 6 200 " + Text(l) + " " + Text(c), 200, 0},  // parallel resonance: R alone
      {"LD 1 1 6 6 50 " + Text(l), 25, 25},                   // 1 / (1/50 - j/50) = 25 + 25j
      {"LD 1 1 6 6 0 0 " + Text(c), 0, -50},
  };
  for (const Case& k : cases) {
    const auto r = Import(
        Lines({"GW 1 11 0 0 -0.25 0 0 0.25 0.001", "GE 0", "FR 0 3 0 0 100 100", k.card, "EX 0 1 6 0 1 0", "EN"}));
    ASSERT_EQ(r->error, "") << k.card;
    const ProblemState& s = r->t.s();
    ASSERT_EQ(s.loadCount, 1) << k.card;
    EXPECT_EQ(s.loadPulse[1], 5) << k.card;
    EXPECT_NEAR(ToDouble(s.loadImpedance[1].re), k.r, 1e-9 * 50) << k.card;
    EXPECT_NEAR(ToDouble(s.loadImpedance[1].im), k.x, 1e-9 * 50) << k.card;
  }
  // Over the sweep an inductance's reactance grows with the frequency.
  const auto r = Import(Lines({"GW 1 11 0 0 -0.25 0 0 0.25 0.001", "GE 0", "FR 0 3 0 0 100 100",
                               "LD 0 1 6 6 10 " + Text(l), "EX 0 1 6 0 1 0", "EN"}));
  ASSERT_EQ(r->error, "");
  EXPECT_TRUE(HasNote(r->deck, "the load's reactance changes over the FR sweep"));
  ProblemState& s = r->t.s();
  SetNecLoads(r->deck.loads, ToDouble(NecSweepFrequency(r->deck, 2)), s);
  EXPECT_NEAR(ToDouble(s.loadImpedance[1].im), 150, 1e-9 * 150);
  EXPECT_NEAR(ToDouble(s.loadImpedance[1].re), 10, 1e-12);
}

TEST(NecDeck, TheNameSweepPatternAndPlaneWaveAreKept) {
  const auto r = Import(Lines({"CM Yagi for 2 m", "CM second line", "CE built by hand",
                               "GW 1 11 0 0 -0.25 0 0 0.25 0.001", "GE 0", "FR 0 5 0 0 140 2.5", "EX 1 1 1 0 30 45 60",
                               "PT -1", "XQ", "RP 0 19 4 1000 0 15 10 90", "RP 0 37 1 1000 0 0 10 0", "EN"}));
  ASSERT_EQ(r->error, "");
  EXPECT_EQ(r->deck.comments, (std::vector<std::string>{"Yagi for 2 m", "second line", "built by hand"}));
  const ProblemState& s = r->t.s();
  EXPECT_EQ(ToDouble(s.frequencyMHz), 140);
  EXPECT_EQ(r->deck.frequencyCount, 5);
  EXPECT_EQ(ToDouble(NecSweepFrequency(r->deck, 4)), 150);
  // The first RP card is the problem's pattern request; both are kept.
  ASSERT_EQ(r->deck.patterns.size(), 2u);
  EXPECT_EQ(s.pattern.zenithCount, 19);
  EXPECT_EQ(s.pattern.azimuthCount, 4);
  EXPECT_EQ(ToDouble(s.pattern.zenithStep), 10);
  EXPECT_EQ(ToDouble(s.pattern.azimuthStart), 15);
  EXPECT_EQ(ToDouble(s.pattern.azimuthStep), 90);
  EXPECT_EQ(r->deck.patterns[1].zenithCount, 37);
  // NEC-2's plane wave arrives from (theta, phi) with its field eta from the
  // theta direction, as KOVALEN's; its 1 V/m is sqrt(240 pi A) for A = 1/(240 pi).
  EXPECT_EQ(s.sourceKind, 'P');
  EXPECT_EQ(ToDouble(s.waveTheta), 30);
  EXPECT_EQ(ToDouble(s.wavePhi), 45);
  EXPECT_EQ(ToDouble(s.wavePolarization), 60);
  EXPECT_NEAR(std::sqrt(240 * kPi * ToDouble(s.waveAmplitude)), 1.0, test::RealTolerance());
  EXPECT_EQ(ToDouble(s.wavePhase), 0);
  EXPECT_TRUE(HasNote(r->deck, "deck.nec:8: card PT skipped"));
  EXPECT_TRUE(HasNote(r->deck, "deck.nec:9: card XQ skipped"));
}

TEST(NecDeck, TheExportWritesEveryCardOfTheProblem) {
  // The monopole as stored: one grounded wire of 21 segments fed at its
  // ground pulse, at the deck's frequency and single pattern direction.
  const auto r = Import(ReadSource("monopole.nec"));
  ASSERT_EQ(r->error, "");
  ProblemState& s = r->t.s();
  s.loadCount = 1;
  s.loadPulse[1] = 11;  // junction 10: segment 11 stands for it, towards the grounded end
  s.loadImpedance[1] = Complex{Real(50), Real(-25.5)};
  s.sourcePhase[1] = Real(-90);
  std::string deck;
  ASSERT_EQ(WriteNecDeck(s, "MONO.DAT", deck), "");
  const std::string body = deck.substr(deck.find("CE\n"));
  // Every number as the shortest text that reads back as its stored value,
  // the same in both builds although 0.001 and the frequency are not exact
  // in either real type.
  EXPECT_EQ(body,
            "CE\n"
            "GW 1 21 0 0 0 0 0 0.25 0.001\n"
            "GE 1\n"
            "GN 1\n"
            "FR 0 1 0 0 299.7924574 0\n"
            "LD 4 1 11 11 50 -25.5\n"
            "EX 0 1 1 0 0 -1\n"
            "RP 0 1 1 1000 90 0 0 0\n"
            "EN\n")
      << deck;
  EXPECT_EQ(deck.substr(0, 12), "CM MONO.DAT\n");
  EXPECT_NE(deck.find("CM Written by KOVALEN."), std::string::npos);
}

TEST(NecDeck, TheExportNotesWhatNec2WouldReadOtherwise) {
  // Two wires whose ends meet with both ends free: NEC-2 would join them. A
  // source on a pulse the geometry lacks is left out. The file name and the
  // notes are cut into CM cards that NEC-2's columns hold.
  const auto r = Import(
      Lines({"GW 1 4 0 0 0 0 0 1 0.001", "GW 2 4 0 0 1 1 0 1 0.001", "GE 0", "EX 0 1 2 0 1 0", "EN"}));
  ASSERT_EQ(r->error, "");
  ProblemState& s = r->t.s();
  s.wireEnd1Connection[2] = 2;
  ASSERT_EQ(DeriveGeometry(s), 0);
  s.sourceCount = 2;
  s.sourcePulse[2] = 99;
  s.sourceMagnitude[2] = Real(1);
  std::string deck;
  const std::string longName(200, 'N');
  ASSERT_EQ(WriteNecDeck(s, longName, deck), "");
  const std::string comments = CommentText(deck);
  EXPECT_NE(comments.find("end 1 of wire 2 meets end 2 of wire 1 without a joint here; NEC-2 joins them"),
            std::string::npos)
      << deck;
  EXPECT_NE(comments.find("source 2 is on pulse 99, which the geometry does not have: it is left out"),
            std::string::npos)
      << deck;
  // Source 1, on junction 2 of wire 1 (pulse 2), is the only EX card.
  EXPECT_NE(deck.find("\nEX 0 1 2 0 1 0\n"), std::string::npos) << deck;
  EXPECT_EQ(deck.find("\nEX ", deck.find("\nEX ") + 1), std::string::npos) << deck;
  for (std::size_t k = 0; k < deck.size();) {
    const std::size_t end = deck.find('\n', k);
    EXPECT_LE(end - k, 132u) << deck.substr(k, end - k);
    k = end + 1;
  }
}

// Import, export, import again: the same data file.
void ExpectRoundTrip(const std::string& name, const std::string& text, bool even) {
  const auto first = Import(text, even);
  // Cut in two, the largest decks need more pulses than the compact build holds.
  if (kBuild.compact && first->error.find("KOVALEN holds at most") != std::string::npos) return;
  ASSERT_EQ(first->error, "") << name;
  std::string deck;
  ASSERT_EQ(WriteNecDeck(first->t.s(), name, deck), "") << name;
  EXPECT_EQ(CommentText(deck).find("reads back"), std::string::npos) << deck;
  const auto second = Import(deck);
  ASSERT_EQ(second->error, "") << name << "\n" << deck;
  EXPECT_EQ(DataFileText(second->t.s()), DataFileText(first->t.s())) << name << "\n" << deck;
}

TEST(NecDeck, ExportedNetworksReadBackOnTheirPulses) {
  // The bent pair's NT end 1 runs against its segment: written as the swap of
  // one end (Y12 negated), it reads back on the same pulses with the same
  // admittances between them. A line of length 0 is written with its length.
  const auto r = Import(
      "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 4 0.2 0 0.25 0 0 0.25 0.001\nGW 3 4 0.3 0 -0.1 0.3 0 0.1 0.001\nGE 0\n"
      "NT 1 11 3 2 1 2 3 4 5 6\nTL 2 2 3 3 -75 0 0.001 0 0 0.002\nEX 0 1 6 0 1 0\nEN\n");
  ASSERT_EQ(r->error, "");
  const ProblemState& s = r->t.s();
  ASSERT_EQ(s.networks.size(), 2u);
  ASSERT_EQ(s.networks[0].end1.orientation * s.networks[0].end2.orientation, -1);
  std::string text;
  ASSERT_EQ(WriteNecDeck(s, "pair", text), "");
  const auto back = Import(text);
  ASSERT_EQ(back->error, "");
  const ProblemState& b = back->t.s();
  ASSERT_EQ(b.networks.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const TwoPortNetwork& x = s.networks[k];
    const TwoPortNetwork& y = b.networks[k];
    EXPECT_EQ(y.end1.pulse, x.end1.pulse) << k;
    EXPECT_EQ(y.end2.pulse, x.end2.pulse) << k;
    EXPECT_EQ(y.end1.orientation * y.end2.orientation * ToDouble(y.y12.im),
              x.end1.orientation * x.end2.orientation * ToDouble(x.y12.im))
        << k;
  }
  EXPECT_EQ(ToDouble(b.networks[0].y11.im), 2);
  EXPECT_EQ(ToDouble(b.networks[0].y22.re), 5);
  EXPECT_EQ(ToDouble(b.networks[1].lineLength), ToDouble(LineLength(s, s.networks[1])));
  EXPECT_EQ(ToDouble(b.networks[1].lineImpedance), -75);
  EXPECT_EQ(b.networks[1].shunt2.im, Real(0.002));
}

TEST(NecDeck, ExportThenImportGivesBackTheDataFile) {
  for (const char* name : {"dipole11.nec", "dipole21.nec", "dipole41.nec", "monopole.nec", "yagi3.nec", "loop.nec",
                           "groundplane.nec", "invertedl.nec", "planewave.nec"}) {
    ExpectRoundTrip(name, ReadSource(name), false);
    const std::string text = ReadSource(name);
    if (text.find("GE 1") == std::string::npos) ExpectRoundTrip(name, text, true);
  }
  // With --segments-even a source on a grounded wire's first segment sits at
  // the centre of that segment, cut off as a wire of two segments: no
  // segment reads back as that inner junction (segment 1 is the foot,
  // segment 2 the joint), and the written deck says so.
  for (const char* name : {"monopole.nec", "invertedl.nec"}) {
    const auto cut = Import(ReadSource(name), true);
    ASSERT_EQ(cut->error, "") << name;
    std::string deck;
    ASSERT_EQ(WriteNecDeck(cut->t.s(), name, deck), "") << name;
    EXPECT_NE(CommentText(deck).find("source 1 at pulse 2 has no segment that reads back as that pulse"),
              std::string::npos)
        << deck;
  }
  // A source of phase 45 comes back through re + j im to the digits stored.
  ExpectRoundTrip("phase", Dipole(6, "EX 0 1 6 0 0.3535533905932738 0.3535533905932737"), false);
}

TEST(NecDeck, StoredProblemsComeBackApartFromWhatTheExportNoteNames) {
  const std::string suffix = kBuild.compact ? "-48.dat" : "-87.dat";
  const std::string corpus = std::string(KOVALEN_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_data_file/";
  for (const char* file : {"default-dipole", "plane-wave-load", "grounded-two-wire-loads"}) {
    test::TestContext t;
    ASSERT_EQ(ReadDataText(test::ReadWhole(corpus + file + suffix), t.s()), "") << file;
    ASSERT_EQ(DeriveGeometry(t.s()), 0) << file;
    std::string deck;
    ASSERT_EQ(WriteNecDeck(t.s(), file, deck), "") << file;
    const auto back = Import(deck);
    ASSERT_EQ(back->error, "") << file << "\n" << deck;
    ProblemState& s = t.s();
    if (s.sourceKind == 'P') {
      // NEC-2's plane wave is 1 V/m at phase 0; the note names both values.
      EXPECT_NE(CommentText(deck).find("Poynting amplitude 2.5 and phase -10 are not carried"), std::string::npos)
          << deck;
      s.waveAmplitude = Real(1 / (240 * kPi));
      s.wavePhase = Real(0);
    }
    if (std::string(file) == "grounded-two-wire-loads") {
      // Load 1 sits on pulse 2, junction 1 of a wire joined at both ends
      // (grounded below, wire 2 above): segment 1 stands for the ground
      // pulse and segment 2 for junction 2, so no segment names it.
      EXPECT_NE(CommentText(deck).find("load 1 at pulse 2 has no segment that reads back as that pulse; it is on"
                                       " segment 1 of tag 1"),
                std::string::npos)
          << deck;
      s.loadPulse[1] = 1;
    }
    s.dialogue.lastListedPoint = s.pulseCount > 0 ? CentrePoint(s, s.pulseCount) : -1;
    EXPECT_EQ(DataFileText(back->t.s()), DataFileText(s)) << file << "\n" << deck;
  }
}

// The keys that type one wire into its screen: N, then every field.
std::string WireKeys(int segments, const double (&ends)[6], int wire, const char* radius) {
  auto field = [](double v) { return Text(v) + "\r"; };
  std::string k = "N" + std::to_string(segments) + "\r";
  for (int e = 0; e < 2; ++e) {
    for (int c = 0; c < 3; ++c) k += field(ends[3 * e + c]);
    k += std::to_string(wire) + "\r";  // the wire's own number: no connection
  }
  return k + radius + "\r" + "\r";
}

// The report of a session: F, O into `folder`, page ejects N, current
// printout Y, pattern printout N; then Q.
std::string ReportKeys(const test::TempFolder& folder) { return "FO" + folder.Path() + "/\rYAGI.TXT\rNNYNQ"; }

std::string RunSession(test::TestContext& t, const std::string& keys, const test::TempFolder& folder) {
  t.console.Type(keys);
  RunMainLoop(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const std::string report = test::ReadWhole(folder / "YAGI.TXT");
  std::filesystem::remove(folder / "YAGI.TXT");
  return report;
}

TEST(NecDeck, YagiDeckSolvesAsTheSameYagiTypedIntoTheGeometryScreens) {
  test::TempFolder folder;
  // Typed: the three elements of yagi3.nec, 11 segments each and free ends;
  // the source at pulse 15, junction 5 of the driven element (wire 2 holds
  // pulses 11 to 20), which the import's note names for its segment 6.
  test::TestContext typed;
  std::string keys = "I3\r";
  keys += WireKeys(11, {-0.2, 0, -0.25, -0.2, 0, 0.25}, 1, "0.001");
  keys += WireKeys(11, {0, 0, -0.235, 0, 0, 0.235}, 2, "0.001");
  keys += WireKeys(11, {0.15, 0, -0.22, 0.15, 0, 0.22}, 3, "0.001");
  keys += "Y";                 // THIS GEOMETRY OK?
  keys += "\r";                // PROGRAM CONTROL: 299.7924574 MHz, free space
  keys += "\r";                // NO. OF LOADS: 0
  keys += "A\rN15\r1\r0\r\r";  // one source: pulse 15, 1 V, phase 0
  const std::string typedReport = RunSession(typed, keys + ReportKeys(folder), folder);

  // Imported: the same deck, then the excitation accepted as it stands.
  test::TestContext imported;
  NecDeck deck;
  ASSERT_EQ(ReadNecDeck(ReadSource("yagi3.nec"), "yagi3.nec", NecImportOptions{}, imported.s(), deck), "");
  EXPECT_TRUE(HasNote(deck, "yagi3.nec:9: the source on tag 2 segment 6 sits on pulse 15"));
  imported.s().dialogue.menuChoice = 'X';
  const std::string importedReport = RunSession(imported, "A\r\r" + ReportKeys(folder), folder);

  ASSERT_NE(typedReport.find("CURRENT DATA"), std::string::npos);
  EXPECT_NE(typedReport.find("\n   30   "), std::string::npos);  // the table's last pulse
  EXPECT_EQ(importedReport, typedReport);
}

}  // namespace
}  // namespace kov
