// The pulse map against the geometry's own numbering: every pulse sits on the
// junction of its wire that the map names, and the map finds it there again.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixture.h"
#include "geometry_fixture.h"
#include "model/pulse_map.h"

namespace kov {
namespace {

TEST(PulseMap, EveryPulseSitsOnTheJunctionTheMapNames) {
  struct Case {
    const char* name;
    std::function<void(ProblemState&)> geometry;
    std::vector<int> pulses;    // of each wire, by hand: segments + 1 less one for each free end
    std::vector<bool> carries;  // end 1 and end 2 of each wire carry a pulse
  };
  const std::vector<Case> cases = {
      // A free dipole: junctions 1..7 of 8 segments.
      {"Dipole",
       [](ProblemState& s) {
         test::SetTypedGeometry(s, {{0, 0, -0.25, 0, 0, 0.25, 8}});
       },
       {7},
       {false, false}},
      // A monopole: its grounded end adds the ground pulse on junction 0.
      {"Monopole",
       [](ProblemState& s) {
         test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 0.25, 4, 0}});
       },
       {4},
       {true, false}},
      // An L: wire 2 joined to end 2 of wire 1 puts its pulse there, on
      // wire 2's junction 0; wire 1's end 2 carries it without owning it.
      {"L",
       [](ProblemState& s) {
         test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 1, 4}, {0, 0, 1, 1, 0, 1, 3, 1}});
       },
       {3, 3},
       {false, true, true, false}},
      // A loop of three sides, closed back on wire 1's end 1.
      {"Triangle",
       [](ProblemState& s) {
         test::SetTypedGeometry(s, {{0, 0, 0, 1, 0, 0, 2}, {1, 0, 0, 0, 1, 0, 2, 1}, {0, 1, 0, 0, 0, 0, 2, 2, 1}});
       },
       {1, 2, 3},
       {true, true, true, true, true, true}},
      // One segment between two joints.
      {"ShortLink",
       [](ProblemState& s) {
         test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 1, 2},
                                    {0, 0, 1, 0, 0, 1.5, 1, 1, -1},
                                    {0, 0, 1.5, 0, 0, 2.5, 2, 2, -1}});
       },
       {1, 1, 2},
       {false, true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    test::TestContext t;
    ProblemState& s = t.s();
    c.geometry(s);
    const PulseMap map(s);
    int total = 0;
    for (int i = 1; i <= s.wireCount; ++i) {
      EXPECT_EQ(PulsesOfWire(s, i), c.pulses[static_cast<std::size_t>(i - 1)]) << c.name << " wire " << i;
      EXPECT_EQ(map.First(i), total + 1) << c.name << " wire " << i;
      total += PulsesOfWire(s, i);
      for (int e = 1; e <= 2; ++e) {
        EXPECT_EQ(map.EndCarriesPulse(i, e), c.carries[static_cast<std::size_t>(2 * i + e - 3)])
            << c.name << " wire " << i << " end " << e;
      }
    }
    ASSERT_EQ(total, s.pulseCount) << c.name;
    for (int p = 1; p <= s.pulseCount; ++p) {
      // The geometry puts pulse p's centre on point p + 2w - 1 of its own wire w.
      const PulseMap::Junction j = map.JunctionOf(p);
      ASSERT_EQ(j.wire, OwnWire(s, p)) << c.name << " pulse " << p;
      const int n = s.wireSegments[j.wire];
      const Point3 centre = GeometryPoint(s, CentrePoint(s, p));
      const Point3 a = WireEnd(s, j.wire, 1), b = WireEnd(s, j.wire, 2);
      EXPECT_NEAR(ToDouble(centre.x), ToDouble(a.x + (b.x - a.x) * Real(j.k) / Real(n)), 1e-9) << c.name << " " << p;
      EXPECT_NEAR(ToDouble(centre.y), ToDouble(a.y + (b.y - a.y) * Real(j.k) / Real(n)), 1e-9) << c.name << " " << p;
      EXPECT_NEAR(ToDouble(centre.z), ToDouble(a.z + (b.z - a.z) * Real(j.k) / Real(n)), 1e-9) << c.name << " " << p;
      EXPECT_EQ(map.PulseAt(j.wire, j.k), p) << c.name << " pulse " << p;
    }
    // A free end has no pulse of its own wire.
    for (int i = 1; i <= s.wireCount; ++i) {
      for (int e = 1; e <= 2; ++e) {
        if (!IsFreeEnd(i, EndCode(s, i, e))) continue;
        EXPECT_EQ(map.PulseAt(i, e == 1 ? 0 : s.wireSegments[i]), 0) << c.name << " wire " << i << " end " << e;
      }
    }
  }
}

}  // namespace
}  // namespace kov
