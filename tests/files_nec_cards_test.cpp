// Every geometry card form through the reader, with the segments NEC-2
// makes of it (the worked examples of the card reference, each checked in
// nec2c), and the program card forms: loads over ranges and per metre, wire
// conductivity, EX 5, several FR cards, ZO and the cards read with a note.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "files/nec/deck.h"
#include "fixture.h"
#include "model/loads.h"

namespace kov {
namespace {

struct Seg {
  long tag;  // checked through the deck's notes only where it matters; kept for the reader of a case
  double a[3], b[3];
};

struct Imported {
  test::TestContext t;
  NecDeck deck;
  std::string error;
};

std::unique_ptr<Imported> Import(const std::string& text) {
  auto r = std::make_unique<Imported>();
  r->error = ReadNecDeck(text, "deck.nec", NecImportOptions{}, r->t.s(), r->deck);
  return r;
}

bool HasNote(const NecDeck& deck, const std::string& part) {
  for (const std::string& n : deck.notes) {
    if (n.find(part) != std::string::npos) return true;
  }
  return false;
}

// The segments of the imported wires in wire order, end 1 to end 2.
std::vector<Seg> SegmentsOf(const ProblemState& s) {
  std::vector<Seg> out;
  for (int i = 1; i <= s.wireCount; ++i) {
    const double p[3] = {ToDouble(s.wireX1[i]), ToDouble(s.wireY1[i]), ToDouble(s.wireZ1[i])};
    const double q[3] = {ToDouble(s.wireX2[i]), ToDouble(s.wireY2[i]), ToDouble(s.wireZ2[i])};
    const int n = s.wireSegments[i];
    for (int k = 0; k < n; ++k) {
      Seg g{0, {}, {}};
      for (int c = 0; c < 3; ++c) {
        g.a[c] = p[c] + k * (q[c] - p[c]) / n;
        g.b[c] = p[c] + (k + 1) * (q[c] - p[c]) / n;
      }
      out.push_back(g);
    }
  }
  return out;
}

// A chain of segments through the points.
std::vector<Seg> Chain(std::initializer_list<std::array<double, 3>> points) {
  std::vector<Seg> out;
  const std::array<double, 3>* previous = nullptr;
  for (const auto& p : points) {
    if (previous != nullptr) out.push_back({0, {(*previous)[0], (*previous)[1], (*previous)[2]}, {p[0], p[1], p[2]}});
    previous = &p;
  }
  return out;
}

TEST(NecCards, GeometryCardsMakeNec2sSegments) {
  struct Case {
    const char* name;
    std::string cards;               // the geometry before GE 0
    std::vector<Seg> segments;       // NEC-2's, in its order; 1e-6 (the examples' digits)
    std::vector<double> radii = {};  // of the wires, when they differ from 0.001
  };
  const double r3 = 1.7320508075688772;
  const std::vector<Case> cases = {
      {"ArcQuarter", "GA 1 4 1 0 90 0.001",
       Chain({{1, 0, 0}, {0.923880, 0, 0.382683}, {0.707107, 0, 0.707107}, {0.382683, 0, 0.923880}, {0, 0, 1}})},
      {"ArcBackwards", "GA 1 3 2 90 -90 0.001", Chain({{0, 0, 2}, {r3, 0, 1}, {r3, 0, -1}, {0, 0, -2}})},
      {"HelixRight", "GH 1 4 0.5 0.5 0.1 0.1 0.1 0.1 0.001",
       Chain({{0.1, 0, 0}, {0, 0.1, 0.125}, {-0.1, 0, 0.25}, {0, -0.1, 0.375}, {0.1, 0, 0.5}})},
      {"HelixLeft", "GH 1 4 0.5 -0.5 0.1 0.1 0.1 0.1 0.001",
       Chain({{0, 0.1, 0}, {0.1, 0, 0.125}, {0, -0.1, 0.25}, {-0.1, 0, 0.375}, {0, 0.1, 0.5}})},
      {"HelixTapered", "GH 1 4 1.0 1.0 0.1 0.2 0.3 0.4 0.001",
       Chain({{0.1, 0, 0}, {0, 0.25, 0.25}, {-0.2, 0, 0.5}, {0, -0.35, 0.75}, {0.3, 0, 1.0}})},
      {"HelixTaperedLeft", "GH 1 4 1.0 -1.0 0.1 0.2 0.3 0.4 0.001",
       Chain({{0, 0.1, 0}, {0.25, 0, 0.25}, {0, -0.2, 0.5}, {-0.35, 0, 0.75}, {0, 0.3, 1.0}})},
      {"HelixPartTurns", "GH 1 5 0.3 0.5 0.1 0.1 0.1 0.1 0.001",
       Chain({{0.1, 0, 0},
              {-0.05, 0.086603, 0.1},
              {-0.05, -0.086603, 0.2},
              {0.1, 0, 0.3},
              {-0.05, 0.086603, 0.4},
              {-0.05, -0.086603, 0.5}})},
      {"Taper",
       "GW 1 4 0 0 0 0 0 1.5 0\nGC 0 0 2 0.001 0.008",
       Chain({{0, 0, 0}, {0, 0, 0.1}, {0, 0, 0.3}, {0, 0, 0.7}, {0, 0, 1.5}}),
       {0.001, 0.002, 0.004, 0.008}},
      {"TaperEvenLengths",
       "GW 1 3 0 0 0 0 0 1.5 0\nGC 0 0 1 0.001 0.004",
       Chain({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1.0}, {0, 0, 1.5}}),
       {0.001, 0.002, 0.004}},
      {"TaperHalving",
       "GW 1 2 0 0 0 0 0 1 0\nGC 0 0 0.5 0.001 0.002",
       Chain({{0, 0, 0}, {0, 0, 0.666667}, {0, 0, 1}}),
       {0.001, 0.002}},
      // x first, then z: Rx takes the wire onto the z axis, where Rz leaves it.
      {"MoveOrder", "GW 1 1 0 1 0 0 2 0 0.001\nGM 0 0 90 0 90 0 0 0", Chain({{0, 0, 1}, {0, 0, 2}})},
      {"MoveCopies",
       "GW 1 1 1 0 0 2 0 0 0.001\nGM 10 2 0 0 90 0 0 0.5",
       {{1, {1, 0, 0}, {2, 0, 0}}, {11, {0, 1, 0.5}, {0, 2, 0.5}}, {21, {-1, 0, 1}, {-2, 0, 1}}}},
      // From the first segment of tag 1 on: the segments after it, whatever their tags.
      {"MoveFromTag",
       "GW 2 1 0 0 0 1 0 0 0.001\nGW 1 1 0 0 1 1 0 1 0.001\nGW 3 1 0 0 2 1 0 2 0.001\nGW 0 1 0 0 3 1 0 3 0.001\n"
       "GM 5 1 0 0 0 0 1 0 1",
       {{2, {0, 0, 0}, {1, 0, 0}},
        {1, {0, 0, 1}, {1, 0, 1}},
        {3, {0, 0, 2}, {1, 0, 2}},
        {0, {0, 0, 3}, {1, 0, 3}},
        {6, {0, 1, 1}, {1, 1, 1}},
        {8, {0, 1, 2}, {1, 1, 2}},
        {0, {0, 1, 3}, {1, 1, 3}}}},
      {"MoveInPlace",
       "GW 1 1 0 0 0 1 0 0 0.001\nGW 0 1 0 0 1 1 0 1 0.001\nGM 5 0 0 0 0 0 0 1",
       {{6, {0, 0, 1}, {1, 0, 1}}, {0, {0, 0, 2}, {1, 0, 2}}}},
      {"Rotations",
       "GW 1 1 1 0 0 1 0 1 0.001\nGW 0 1 2 0 0 2 0 1 0.001\nGR 10 4",
       {{1, {1, 0, 0}, {1, 0, 1}},
        {0, {2, 0, 0}, {2, 0, 1}},
        {11, {0, 1, 0}, {0, 1, 1}},
        {0, {0, 2, 0}, {0, 2, 1}},
        {21, {-1, 0, 0}, {-1, 0, 1}},
        {0, {-2, 0, 0}, {-2, 0, 1}},
        {31, {0, -1, 0}, {0, -1, 1}},
        {0, {0, -2, 0}, {0, -2, 1}}}},
      // z, then y, then x: each image of everything before it.
      {"Reflections",
       "GW 1 1 1 2 3 2 2 3 0.001\nGX 10 111",
       {{1, {1, 2, 3}, {2, 2, 3}},
        {11, {1, 2, -3}, {2, 2, -3}},
        {21, {1, -2, 3}, {2, -2, 3}},
        {31, {1, -2, -3}, {2, -2, -3}},
        {41, {-1, 2, 3}, {-2, 2, 3}},
        {51, {-1, 2, -3}, {-2, 2, -3}},
        {61, {-1, -2, 3}, {-2, -2, 3}},
        {71, {-1, -2, -3}, {-2, -2, -3}}}},
      // An image that meets its wire at the plane is joined to it.
      {"ReflectionJoined", "GW 1 2 0 0 0 0 0 1 0.001\nGX 1 001",
       Chain({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}, {0, 0, 0}, {0, 0, -0.5}, {0, 0, -1}})},
      // nec2c scales every tag; xnec2c's tag range only tag 3.
      {"ScaleAll",
       "GW 1 2 0 0 0 0 0 1 0.001\nGW 3 1 1 0 0 1 0 1 0.001\nGS 0 0 0.5",
       {{1, {0, 0, 0}, {0, 0, 0.25}}, {1, {0, 0, 0.25}, {0, 0, 0.5}}, {3, {0.5, 0, 0}, {0.5, 0, 0.5}}},
       {0.0005, 0.0005}},
      {"ScaleTagRange",
       "GW 1 2 0 0 0 0 0 1 0.001\nGW 3 1 1 0 0 1 0 1 0.001\nGS 3 3 0.5",
       {{1, {0, 0, 0}, {0, 0, 0.5}}, {1, {0, 0, 0.5}, {0, 0, 1}}, {3, {0.5, 0, 0}, {0.5, 0, 0.5}}},
       {0.001, 0.0005}},
      // An end on a junction inside another wire: that wire in two there.
      {"EndOnJunction", "GW 1 4 0 0 -1 0 0 1 0.001\nGW 2 2 0 0 0 1 0 0 0.001",
       Chain({{0, 0, -1}, {0, 0, -0.5}, {0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}, {0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}})},
      // Two wires crossing where both have a junction (nec2c's connection
      // data joins them, as in a mesh of wires): both in two there.
      {"CrossingJunctions", "GW 1 4 0 0 -1 0 0 1 0.001\nGW 2 2 -1 0 0 1 0 0 0.001",
       Chain({{0, 0, -1}, {0, 0, -0.5}, {0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}})},
  };
  // The segments of the joined chain "ReflectionJoined" are the two wires in
  // deck order; the wire of EndOnJunction is cut after its segment 2.
  for (const Case& c : cases) {
    const auto r = Import(c.cards + "\nGE 0\nEN\n");
    ASSERT_EQ(r->error, "") << c.name;
    std::vector<Seg> got = SegmentsOf(r->t.s());
    std::vector<Seg> want = c.segments;
    if (std::string(c.name) == "ReflectionJoined") {
      // The image runs from the plane down: its own end 1 is at z = 0.
      want = Chain({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}});
      const auto image = Chain({{0, 0, 0}, {0, 0, -0.5}, {0, 0, -1}});
      want.insert(want.end(), image.begin(), image.end());
    }
    if (std::string(c.name) == "EndOnJunction") {
      want = Chain({{0, 0, -1}, {0, 0, -0.5}, {0, 0, 0}});
      for (const auto& part :
           {Chain({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}}), Chain({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}})}) {
        want.insert(want.end(), part.begin(), part.end());
      }
      EXPECT_TRUE(HasNote(r->deck, "end 1 of tag 2 meets tag 1 between its segments 2 and 3: that wire is cut in two"));
    }
    if (std::string(c.name) == "CrossingJunctions") {
      want.clear();
      for (const auto& part : {Chain({{0, 0, -1}, {0, 0, -0.5}, {0, 0, 0}}), Chain({{0, 0, 0}, {0, 0, 0.5}, {0, 0, 1}}),
                               Chain({{-1, 0, 0}, {0, 0, 0}}), Chain({{0, 0, 0}, {1, 0, 0}})}) {
        want.insert(want.end(), part.begin(), part.end());
      }
      EXPECT_TRUE(HasNote(r->deck,
                          "tag 2 between its segments 1 and 2 crosses tag 1 between its segments 2 and 3, where NEC-2"
                          " joins them: both wires are cut in two there"));
    }
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (std::size_t k = 0; k < want.size(); ++k) {
      for (int e = 0; e < 3; ++e) {
        EXPECT_NEAR(got[k].a[e], want[k].a[e], 1e-6) << c.name << " segment " << k + 1 << " end 1";
        EXPECT_NEAR(got[k].b[e], want[k].b[e], 1e-6) << c.name << " segment " << k + 1 << " end 2";
      }
    }
    for (std::size_t w = 0; w < c.radii.size(); ++w) {
      EXPECT_NEAR(ToDouble(r->t.s().wireRadius[static_cast<int>(w) + 1]), c.radii[w], 1e-12) << c.name;
    }
  }
}

// The tags a later card finds: a source named by the copy's tag lands on it.
TEST(NecCards, CopiesAreFoundByTheirTags) {
  const auto g = Import("GW 1 2 1 0 0 2 0 0 0.001\nGM 10 2 0 0 90 0 0 0.5\nGE 0\nEX 0 21 1 0 1 0\nEN\n");
  ASSERT_EQ(g->error, "");
  // Copy 2 is wire 3; its one pulse is pulse 3, at (-1.5, 0, 1).
  EXPECT_EQ(g->t.s().sourcePulse[1], 3);
  const ProblemState& s = g->t.s();
  EXPECT_NEAR(ToDouble(s.pointX[CentrePoint(s, 3)]), -1.5, 1e-12);
  EXPECT_NEAR(ToDouble(s.pointZ[CentrePoint(s, 3)]), 1.0, 1e-12);
}

// The wires of the program card tests: a dipole of 11 segments, 0.5 m long
// (segments of 0.5/11 m), radius 1 mm, at 10 MHz; its pulse p sits on
// junction p (both ends free).
std::string Dipole(const std::string& cards, const char* frequency = "FR 0 1 0 0 10 0") {
  return "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\n" + std::string(frequency) + "\n" + cards + "\nEX 0 1 6 0 1 0\nEN\n";
}

// The load of each pulse as (pulse, R, X) at the deck's first frequency.
struct PulseLoad {
  int pulse;
  double r, x;
};

std::vector<PulseLoad> LoadsOf(const ProblemState& s) {
  std::vector<PulseLoad> out;
  for (int k = 1; k <= s.loadCount; ++k) {
    out.push_back({s.loadPulse[k], ToDouble(s.loadImpedance[k].re), ToDouble(s.loadImpedance[k].im)});
  }
  return out;
}

TEST(NecCards, LoadsOverRangesFallHalfOnEachJunctionOfASegment) {
  const double d = 0.5 / 11;  // segment length, m
  const double w = 2 * 3.14159265358979323846 * 10e6;
  struct Case {
    const char* name;
    std::string cards;
    std::vector<PulseLoad> loads;  // by hand
    bool lostNote;                 // a free end's half segment is left out
  };
  const std::vector<Case> cases = {
      // Segments 3 to 5: junctions 2 to 5; the inner ones get two halves.
      {"Range", "LD 4 1 3 5 50 10", {{2, 25, 5}, {3, 50, 10}, {4, 50, 10}, {5, 25, 5}}, false},
      {"Absolute", "LD 4 0 3 5 50 10", {{2, 25, 5}, {3, 50, 10}, {4, 50, 10}, {5, 25, 5}}, false},
      // A whole tag: the end halves at the free ends carry no pulse.
      {"WholeTag",
       "LD 4 1 0 0 8",
       {{1, 8, 0}, {2, 8, 0}, {3, 8, 0}, {4, 8, 0}, {5, 8, 0}, {6, 8, 0}, {7, 8, 0}, {8, 8, 0}, {9, 8, 0}, {10, 8, 0}},
       true},
      // Series inductance per segment: X = w L at 10 MHz, halved at the edges.
      {"SeriesRange", "LD 0 1 1 2 0 1e-6", {{1, 0, w * 1e-6}, {2, 0, w * 1e-6 / 2}}, true},
      // Per metre: R' times the segment length on each segment.
      {"PerMetre", "LD 2 1 6 6 11", {{5, 11 * d / 2, 0}, {6, 11 * d / 2, 0}}, false},
      // Parallel per metre: R' d in parallel with w L' d.
      {"ParallelPerMetre", "LD 3 1 6 6 1000 1e-5", {{5, 0, 0}, {6, 0, 0}}, false},
      // Two cards on one pulse: in series.
      {"TwoCards", "LD 4 1 6 6 10 0\nLD 4 1 6 6 5 2", {{5, 15, 2}}, false},
  };
  for (const Case& c : cases) {
    const auto r = Import(Dipole(c.cards));
    ASSERT_EQ(r->error, "") << c.name;
    std::vector<PulseLoad> want = c.loads;
    if (std::string(c.name) == "ParallelPerMetre") {
      // 1 / (1/(R d) + 1/(j w L d)), half of it on each junction.
      const double rd = 1000 * d, xl = w * 1e-5 * d;
      const double g = 1 / rd, b = -1 / xl, y2 = g * g + b * b;
      want = {{5, g / y2 / 2, -b / y2 / 2}, {6, g / y2 / 2, -b / y2 / 2}};
    }
    const std::vector<PulseLoad> got = LoadsOf(r->t.s());
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].pulse, want[k].pulse) << c.name;
      EXPECT_NEAR(got[k].r, want[k].r, 1e-9 * (1 + std::fabs(want[k].r))) << c.name << " pulse " << want[k].pulse;
      EXPECT_NEAR(got[k].x, want[k].x, 1e-9 * (1 + std::fabs(want[k].x))) << c.name << " pulse " << want[k].pulse;
    }
    EXPECT_EQ(HasNote(r->deck, "their part of the load is left out"), c.lostNote) << c.name;
    const std::size_t pulses = std::string(c.name) == "TwoCards" ? 0 : want.size();
    EXPECT_EQ(HasNote(r->deck, "falls on " + std::to_string(pulses) + " pulses, half of each segment's on each of"),
              pulses != 0)
        << c.name;
  }
}

TEST(NecCards, WireConductivityIsTheRoundWiresInternalImpedance) {
  // Z per metre of a round copper wire (5.8e7 S/m) from the Bessel-function
  // ratio, as the physics note tabulates it.
  struct Case {
    double mhz, radius;
    double re, im;  // ohms per metre
  };
  const Case cases[] = {
      {10, 1e-4, 1.46073, 1.29956},
      {10, 1e-3, 0.132689, 0.131295},
      {7, 1e-3, 0.111244, 0.109846},
      {1e-3, 1e-3, 5.49409e-3, 3.13988e-4},
  };
  for (const Case& c : cases) {
    double re = 0, im = 0;
    WireInternalImpedance(c.radius, 5.8e7, c.mhz, re, im);
    EXPECT_NEAR(re, c.re, 1e-5 * c.re) << c.mhz << " MHz, radius " << c.radius;
    EXPECT_NEAR(im, c.im, 1e-5 * c.im) << c.mhz << " MHz, radius " << c.radius;
  }
  // Where the skin is far thinner than the wire (1 mm at 10 GHz: a/delta
  // 1514), the surface resistance (1 + j) Rs / (2 pi a) plus Rdc / 4.
  const double f = 1e10, a = 1e-3, sigma = 5.8e7, mu0 = 4e-7 * 3.14159265358979323846;
  const double rs = std::sqrt(2 * 3.14159265358979323846 * f * mu0 / (2 * sigma));
  double re = 0, im = 0;
  WireInternalImpedance(a, sigma, f / 1e6, re, im);
  EXPECT_NEAR(re, rs / (2 * 3.14159265358979323846 * a) + 1 / (4 * 3.14159265358979323846 * a * a * sigma), 1e-6 * re);
  EXPECT_NEAR(im, rs / (2 * 3.14159265358979323846 * a), 1e-6 * im);

  // LD 5 on the whole dipole: each pulse takes its two half segments.
  const auto r = Import(Dipole("LD 5 0 0 0 5.8e7"));
  ASSERT_EQ(r->error, "");
  const ProblemState& s = r->t.s();
  ASSERT_EQ(s.loadCount, 10);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(s.loadPulse[k], k);
    EXPECT_NEAR(ToDouble(s.loadImpedance[k].re), 0.132689 * 0.5 / 11, 1e-5 * 0.132689 * 0.5 / 11);
    EXPECT_NEAR(ToDouble(s.loadImpedance[k].im), 0.131295 * 0.5 / 11, 1e-5 * 0.131295 * 0.5 / 11);
  }
  EXPECT_TRUE(HasNote(r->deck, "their part of the load is left out"));
}

TEST(NecCards, ProgramCardFormsAreReadWithTheirNotes) {
  // EX 5 sits on the junction at end 1 of its segment: pulse 5 for segment 6.
  const auto slope = Import("GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 10 0\nEX 5 1 6 0 1 0\nEN\n");
  ASSERT_EQ(slope->error, "");
  EXPECT_EQ(slope->t.s().sourcePulse[1], 5);
  EXPECT_TRUE(HasNote(slope->deck, "EX 5, NEC-2's current-slope source at end 1 of segment 6"));
  EXPECT_FALSE(HasNote(slope->deck, "half a segment"));

  // Several FR cards run one after the other; FR 1 multiplies.
  const auto sweeps = Import(Dipole("FR 1 3 0 0 200 2", "FR 0 3 0 0 100 10"));
  ASSERT_EQ(sweeps->error, "");
  ASSERT_EQ(sweeps->deck.frequencyCount, 6);
  const double expected[] = {100, 110, 120, 200, 400, 800};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ToDouble(NecSweepFrequency(sweeps->deck, i)), expected[i]) << i;
  EXPECT_TRUE(HasNote(sweeps->deck, "a further FR card"));

  // ZO and Z0 give the reference impedance; the cards that change nothing
  // for the problem are skipped with a note; a card after RP acts on the
  // whole run, with a note; NE and NH are kept for the near-field table.
  const auto notes = Import(
      Dipole("RP 0 1 1 1000 90 0 0 0\nGN -1\nZO 450\nEK\nKH 0 0 0 0 0.5\nNE 0 1 1 1 0 0 0\n"
             "NH 0 1 1 1 0 0 0\nCP 1 1 1 2\nPT -1\nPQ -1\nPL 3\nXQ"));
  ASSERT_EQ(notes->error, "") << notes->error;
  ASSERT_TRUE(notes->deck.referenceImpedance.has_value());
  EXPECT_EQ(*notes->deck.referenceImpedance, 450);
  EXPECT_EQ(notes->t.s().groundPlane, 1);
  EXPECT_TRUE(HasNote(notes->deck, "card GN after the RP or XQ card on line 4 acts on the whole run"));
  for (const char* card : {"EK", "KH", "CP", "PT", "PQ", "PL", "XQ"}) {
    EXPECT_TRUE(HasNote(notes->deck, "card " + std::string(card) + " skipped")) << card;
  }
  // NE and NH are the near-field requests, for --table near.
  ASSERT_EQ(notes->deck.nearFields.size(), 2u);
  EXPECT_FALSE(notes->deck.nearFields[0].magnetic);
  EXPECT_TRUE(notes->deck.nearFields[1].magnetic);
  const auto zero = Import(Dipole("Z0 75.5"));
  ASSERT_EQ(zero->error, "");
  EXPECT_EQ(*zero->deck.referenceImpedance, 75.5);
}

}  // namespace
}  // namespace kov
