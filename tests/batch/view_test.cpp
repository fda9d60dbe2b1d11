// The 3-D view's model and page: the half segments and the pulses that
// carry them (held to the straight wire a joined pair continues), the gain
// in dBi (the half-wave dipole's and, by image theory, the monopole's), the
// data as the page embeds it (escaped, and its arrays read back), and the
// page of a run.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "batch/engine.h"
#include "batch/view_model.h"
#include "batch/view_page.h"
#include "batch_fixture.h"
#include "model/geometry.h"
#include "view_synthetic.h"

namespace kov::batch::test {
namespace {

// A wire as the geometry entry takes it: its ends' typed codes are the
// wire's own number (free), 0 (ground) or the number of the wire it joins.
struct WireSpec {
  double x1, y1, z1, x2, y2, z2;
  int segments;
  int end1, end2;
};

constexpr double kFrequency = 299.7924574;  // a wavelength of 1 m

std::unique_ptr<ProblemState> Problem(const std::vector<WireSpec>& wires, int sourcePulse, bool ground = false) {
  auto s = std::make_unique<ProblemState>();
  InitialiseProblem(*s, 160);
  s->wireCount = static_cast<int>(wires.size());
  for (int i = 1; i <= s->wireCount; ++i) {
    const WireSpec& w = wires[static_cast<std::size_t>(i - 1)];
    s->wireX1[i] = w.x1, s->wireY1[i] = w.y1, s->wireZ1[i] = w.z1;
    s->wireX2[i] = w.x2, s->wireY2[i] = w.y2, s->wireZ2[i] = w.z2;
    s->wireSegments[i] = w.segments;
    s->wireRadius[i] = 0.001;
  }
  for (int i = 1; i <= s->wireCount; ++i) {
    const WireSpec& w = wires[static_cast<std::size_t>(i - 1)];
    s->wireEnd1Connection[i] = StoredConnectionCode(*s, i, 1, w.end1);
    s->wireEnd2Connection[i] = StoredConnectionCode(*s, i, 2, w.end2);
  }
  s->groundPlane = ground ? 2 : 1;
  s->frequencyMHz = kFrequency;
  s->sourcePulse[1] = sourcePulse;
  EXPECT_EQ(AcceptGeometry(*s), "");
  return s;
}

ViewModel Solved(const ProblemState& base, bool pattern = false) {
  Worker work;
  std::unique_ptr<ProblemState> copy = std::make_unique<ProblemState>(base);
  if (pattern) ApplyPattern(SurfacePattern(base.groundPlane == 2), *copy);
  PointRequest request;
  request.currents = true;
  request.pattern = pattern;
  const PointResult point = SolvePoint(*copy, work, kFrequency, request);
  EXPECT_EQ(point.error, "");
  return ViewModelOf(*copy, "test", "test", {point}, 50);
}

// The current of each piece along +z (the pieces of these wires all lie
// on the z axis).
std::vector<Complex> CurrentsAlongZ(const ViewModel& m) {
  std::vector<Complex> out;
  for (const ViewPiece& p : m.pieces) {
    const Complex i = PieceCurrent(p, m.points.front());
    const double sign = p.z2 > p.z1 ? 1 : -1;
    out.push_back({sign * i.re, sign * i.im});
  }
  return out;
}

TEST(BatchView, AJoinedPairOfWiresCarriesTheCurrentOfTheStraightWireItMakes) {
  // Half a metre on the z axis, 8 segments, fed at its centre: once as one
  // wire, once as two of 4 segments joined at the centre (the second wire
  // running on, or running back), where the pulse at the joint spans the
  // last half segment of wire 1. The same structure has the same current
  // at every point; a term of the joint taken the wrong way round would
  // turn one half segment's current over.
  const auto straight = Problem({{0, 0, -0.25, 0, 0, 0.25, 8, 1, 1}}, 4);
  const std::vector<Complex> expected = CurrentsAlongZ(Solved(*straight));
  struct Case {
    const char* name;
    std::vector<WireSpec> wires;
    int sourcePulse;
  };
  const Case cases[] = {
      {"running on", {{0, 0, -0.25, 0, 0, 0, 4, 1, 1}, {0, 0, 0, 0, 0, 0.25, 4, 1, 2}}, 4},
      {"running back", {{0, 0, -0.25, 0, 0, 0, 4, 1, 1}, {0, 0, 0.25, 0, 0, 0, 4, 2, 1}}, 7},
  };
  for (const Case& c : cases) {
    const auto split = Problem(c.wires, c.sourcePulse);
    const ViewModel m = Solved(*split);
    ASSERT_EQ(m.pieces.size(), 16u) << c.name;
    std::vector<Complex> got = CurrentsAlongZ(m);
    // Pieces in the order of z: the second wire's run back is reversed.
    std::vector<std::pair<double, Complex>> byZ;
    for (std::size_t k = 0; k < got.size(); ++k) byZ.push_back({m.pieces[k].z1 + m.pieces[k].z2, got[k]});
    std::sort(byZ.begin(), byZ.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A source on a wire that runs back drives its current the other way:
    // the whole solution may be turned over, but every piece alike.
    // The joint's integrals run over two wires, which the solver takes a
    // little differently from one (the currents agree to some 3e-5); a
    // term turned over would be off by twice the current.
    const double turn = byZ[8].second.re * expected[8].re > 0 ? 1 : -1;
    for (std::size_t k = 0; k < 16; ++k) {
      const double scale = std::abs(expected[k].re) + std::abs(expected[k].im) + 1e-12;
      EXPECT_NEAR(turn * byZ[k].second.re, expected[k].re, 1e-3 * scale) << c.name << " piece " << k;
      EXPECT_NEAR(turn * byZ[k].second.im, expected[k].im, 1e-3 * scale) << c.name << " piece " << k;
    }
    // The outer halves of the free ends carry nothing; every other does.
    EXPECT_EQ(std::abs(byZ[0].second.re) + std::abs(byZ[15].second.re), 0) << c.name;
    for (std::size_t k = 1; k < 15; ++k) EXPECT_GT(std::abs(byZ[k].second.re) + std::abs(byZ[k].second.im), 0);
  }
}

TEST(BatchView, AGroundedEndHasNoPieceBelowTheGroundAndItsSourceStandsOnIt) {
  const auto monopole = Problem({{0, 0, 0, 0, 0, 0.25, 4, 0, 1}}, 1, true);
  const ViewModel m = Solved(*monopole);
  EXPECT_TRUE(m.ground);
  ASSERT_EQ(m.pieces.size(), 8u);
  for (const ViewPiece& p : m.pieces) EXPECT_GE(std::min(p.z1, p.z2), 0);
  // Junctions 0 to 3 carry pulses 1 to 4; piece h touches junction (h+1)/2.
  for (std::size_t h = 0; h < 7; ++h) {
    ASSERT_EQ(m.pieces[h].terms.size(), 1u) << h;
    EXPECT_EQ(m.pieces[h].terms[0].pulse, static_cast<int>((h + 1) / 2) + 1) << h;
  }
  EXPECT_TRUE(m.pieces[7].terms.empty());
  ASSERT_EQ(m.markers.size(), 1u);
  EXPECT_EQ(m.markers[0].kind, MarkerKind::kSource);
  EXPECT_EQ(m.markers[0].z, 0);
  EXPECT_EQ(m.markers[0].value, "1 V at 0\u00b0");
}

TEST(BatchView, BothEndsOfALineAreMarkedAtTheirPulses) {
  auto dipole = Problem({{0, 0, -0.25, 0, 0, 0.25, 8, 1, 1}}, 4);
  TwoPortNetwork line;
  line.end1.pulse = 4;
  line.end2.pulse = 1;
  line.lineImpedance = -50;
  line.lineLength = 0.25;
  dipole->networks = {line};
  ViewModel m;
  SetStructure(*dipole, m);
  ASSERT_EQ(m.markers.size(), 3u);
  for (std::size_t k = 1; k <= 2; ++k) {
    EXPECT_EQ(m.markers[k].kind, MarkerKind::kPort);
    EXPECT_EQ(m.markers[k].label, "line 1 end " + std::to_string(k));
    EXPECT_EQ(m.markers[k].value, "50 ohms, 0.25 m, crossed");
  }
  // Pulse 4 sits at the centre, pulse 1 a segment (1/16 m) above the lower end.
  EXPECT_EQ(m.markers[1].z, 0);
  EXPECT_EQ(m.markers[2].z, -0.25 + 0.0625);
}

TEST(BatchView, GainIsInDbiInFreeSpaceAndOverTheGround) {
  // A thin half-wave dipole: 2.15 dBi broadside (its directivity, 1.64).
  // Its lower half on a perfect ground: by image theory the same field into
  // half the space, 3.01 dB more; nec2c gives 5.15 dBi for this monopole.
  const ViewModel dipole = Solved(*Problem({{0, 0, -0.25, 0, 0, 0.25, 16, 1, 1}}, 8), true);
  const ViewModel monopole = Solved(*Problem({{0, 0, 0, 0, 0, 0.25, 8, 0, 1}}, 1, true), true);
  const ViewPoint& d = dipole.points.front();
  const ViewPoint& m = monopole.points.front();
  ASSERT_TRUE(d.hasLargest);
  ASSERT_TRUE(m.hasLargest);
  EXPECT_NEAR(d.largestGainDbi, 2.15, 0.1);
  EXPECT_NEAR(d.largestZenith, 90, 1e-9);
  EXPECT_NEAR(m.largestGainDbi, 5.15, 0.1);
  EXPECT_NEAR(m.largestGainDbi - d.largestGainDbi, 10 * std::log10(2.0), 0.02);
  // The whole sphere in free space, the half above the ground.
  EXPECT_EQ(d.zenith.size(), 37u);
  EXPECT_EQ(m.zenith.size(), 19u);
  EXPECT_EQ(m.zenith.back(), 90);
  EXPECT_EQ(d.azimuth.size(), 72u);
  EXPECT_EQ(d.gainDbi.size(), 37u * 72u);
  // Along the wire the field is nil: no value there is counted.
  EXPECT_LT(d.gainDbi.front(), d.largestGainDbi - 30);
  // A horizontal dipole a quarter wave over average soil: the soil takes
  // power and reflects less than a perfect ground, so the view shows less
  // gain than over the perfect ground, and no direction below it.
  const auto high = Problem({{-0.25, 0, 0.25, 0.25, 0, 0.25, 16, 1, 1}}, 8, true);
  const ViewModel perfect = Solved(*high, true);
  ProblemState soil = *high;
  soil.ground.kind = GroundKind::kReflection;
  soil.ground.permittivity = 13;
  soil.ground.conductivity = 0.005;
  const ViewModel real = Solved(soil, true);
  ASSERT_TRUE(perfect.points.front().hasLargest);
  ASSERT_TRUE(real.points.front().hasLargest);
  EXPECT_LT(real.points.front().largestGainDbi, perfect.points.front().largestGainDbi - 0.5);
  EXPECT_GT(real.points.front().largestGainDbi, 0);
  EXPECT_EQ(real.points.front().zenith.back(), 90);
  // The page names the ground it shows.
  EXPECT_EQ(perfect.groundText, "a perfect ground");
  EXPECT_EQ(real.groundText, "a real ground (relative permittivity 13, 0.005 S/m, reflection coefficients)");
}

// Base64 (RFC 4648) back to bytes.
std::string Unbase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    buffer = (buffer << 6) | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  return bytes;
}

template <class T, class Bits>
std::vector<T> LittleEndian(const std::string& bytes) {
  std::vector<T> out;
  for (std::size_t at = 0; at + sizeof(T) <= bytes.size(); at += sizeof(T)) {
    Bits v = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) v |= Bits(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    out.push_back(std::bit_cast<T>(v));
  }
  return out;
}

TEST(BatchView, TheEmbeddedDataIsEscapedTextAndItsArraysReadBack) {
  ViewModel m = SyntheticView(2, 3, 3, 4);
  m.name = "Yagi </script><script>alert(1)</script> & \"quoted\" 'single' <!-- \u03a9 \u2028";
  const std::string json = ViewDataJson(m);
  // Nothing HTML reads inside a script element, and ASCII only.
  for (char c : json) {
    EXPECT_TRUE(c != '<' && c != '>' && c != '&') << json;
    EXPECT_TRUE(static_cast<unsigned char>(c) < 128);
  }
  const auto data = nlohmann::json::parse(json);
  EXPECT_EQ(data["name"], m.name);
  EXPECT_EQ(data["markers"]["ports"].size(), 0u);
  // The pieces' ends exactly, the gains as single-precision values.
  const auto xyz = LittleEndian<double, std::uint64_t>(Unbase64(data["pieces"]["xyz"]));
  ASSERT_EQ(xyz.size(), 6 * m.pieces.size());
  for (std::size_t k = 0; k < m.pieces.size(); ++k) {
    EXPECT_EQ(xyz[6 * k + 2], m.pieces[k].z1);
    EXPECT_EQ(xyz[6 * k + 5], m.pieces[k].z2);
  }
  const auto gains = LittleEndian<float, std::uint32_t>(Unbase64(data["points"][0]["pattern"]["gain"]));
  ASSERT_EQ(gains.size(), m.points[0].gainDbi.size());
  for (std::size_t k = 0; k < gains.size(); ++k) EXPECT_EQ(gains[k], static_cast<float>(m.points[0].gainDbi[k]));
  const auto start = LittleEndian<int, std::uint32_t>(Unbase64(data["pieces"]["termStart"]));
  const auto pulse = LittleEndian<int, std::uint32_t>(Unbase64(data["pieces"]["termPulse"]));
  ASSERT_EQ(start.size(), m.pieces.size() + 1);
  for (std::size_t k = 0; k < m.pieces.size(); ++k) {
    ASSERT_EQ(static_cast<std::size_t>(start[k + 1] - start[k]), m.pieces[k].terms.size());
    if (!m.pieces[k].terms.empty()) {
      EXPECT_EQ(pulse[static_cast<std::size_t>(start[k])], m.pieces[k].terms[0].pulse);
    }
  }
  EXPECT_EQ(HtmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
}

TEST(BatchView, TheLibraryIsNamedWhenItsFilesAreMissing) {
  ViewLibraries libraries;
  const std::string error = ReadViewLibraries("/nonexistent/three", libraries);
  EXPECT_NE(error.find("/nonexistent/three/three.min.js cannot be read"), std::string::npos) << error;
  EXPECT_NE(error.find("install the Debian package libjs-three"), std::string::npos) << error;
  ASSERT_EQ(ReadViewLibraries(kThreeDirectory, libraries), "");
  EXPECT_NE(libraries.three.find("REVISION=\"111\""), std::string::npos);
  EXPECT_NE(libraries.orbitControls.find("OrbitControls"), std::string::npos);
}

TEST(BatchView, APageOfTwoThousandPulsesAndAFineGridStaysUnderTenMegabytes) {
  // 20 wires of 101 segments (2,000 pulses), a pattern every degree (181 x
  // 361 directions): the size the page must keep, with the library inline.
  ViewLibraries libraries;
  ASSERT_EQ(ReadViewLibraries(kThreeDirectory, libraries), "");
  const ViewModel m = SyntheticView(20, 101, 181, 361);
  ASSERT_EQ(m.pulseCount, 2000);
  const std::string page = ViewPageText(m, libraries);
  EXPECT_LT(page.size(), 10u * 1000 * 1000);
  // Every array is inside: the data alone is more than the gains' bytes.
  EXPECT_GT(page.size() - libraries.three.size() - libraries.orbitControls.size(), 181u * 361 * 4 * 4 / 3);
}

TEST_F(BatchTest, TheViewOfASweepHoldsEveryPoint) {
  const BatchRun r = Run({"@DIPOLE.DAT", "--view", "--sweep", "290:310:3", "--out", "@V.HTML"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string page = ReadWhole(Path("V.HTML"));
  const std::string open = "<script type=\"application/json\" id=\"kovalen-data\">";
  const std::size_t at = page.find(open);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = page.find("</script>", at);
  const auto data = nlohmann::json::parse(page.substr(at + open.size(), end - at - open.size()));
  ASSERT_EQ(data["points"].size(), 3u);
  // START + i (STOP - START) / (COUNT - 1).
  EXPECT_EQ(data["points"][0]["f"], 290.0);
  EXPECT_EQ(data["points"][1]["f"], 300.0);
  EXPECT_EQ(data["points"][2]["f"], 310.0);
  EXPECT_EQ(data["pulses"], 7);
  EXPECT_EQ(data["markers"]["sources"].size(), 1u);
  // The page forbids itself every request (the browser test sees none).
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // The same page, byte for byte, whatever the number of jobs.
  for (const char* jobs : {"1", "3"}) {
    ASSERT_EQ(Run({"@DIPOLE.DAT", "--view", "--sweep", "290:310:3", "--jobs", jobs, "--out", "@J.HTML"}).code, 0);
    EXPECT_EQ(ReadWhole(Path("J.HTML")), page) << jobs << " jobs";
  }
}

}  // namespace
}  // namespace kov::batch::test
