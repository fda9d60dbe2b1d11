#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "model/geometry.h"

namespace kov {
namespace {

double D(Real x) { return ToDouble(x); }

TEST(DeriveGeometry, DefaultWireHasSevenPulsesOnNinePoints) {
  test::TestContext t;
  ProblemState& s = t.s();
  ASSERT_EQ(DeriveGeometry(s), 0);
  EXPECT_EQ(s.pulseCount, 7);
  for (int m = 1; m <= 9; ++m) EXPECT_DOUBLE_EQ(D(s.pointZ[m]), 0.0625 * (m - 1)) << m;
  for (int p = 1; p <= 7; ++p) {
    EXPECT_EQ(s.pulseWireMinus[p], 1);
    EXPECT_EQ(s.pulseWirePlus[p], 1);
    EXPECT_EQ(CentrePoint(s, p), p + 1);
  }
  EXPECT_DOUBLE_EQ(D(s.wireCosZ[1]), 1.0);
  EXPECT_DOUBLE_EQ(D(s.wireSegmentLength[1]), 0.0625);
}

TEST(DeriveGeometry, GroundedEndMirrorsTheFirstJunction) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireEnd1Connection[1] = StoredConnectionCode(s, 1, 1, 0);
  EXPECT_EQ(s.wireEnd1Connection[1], -1);
  ASSERT_EQ(DeriveGeometry(s), 0);
  EXPECT_EQ(s.pulseCount, 8);
  EXPECT_TRUE(IsGroundPulse(s, 1));
  EXPECT_EQ(CentrePoint(s, 1), 2);
  EXPECT_DOUBLE_EQ(D(s.pointZ[1]), -0.0625);
  EXPECT_DOUBLE_EQ(D(s.pointZ[2]), 0.0);
}

TEST(DeriveGeometry, TwoCollinearWiresShareAJunctionPulse) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireCount = 2;
  s.wireZ2[1] = 1;
  s.wireSegments[1] = 2;
  s.wireZ1[2] = 1;
  s.wireZ2[2] = 2;
  s.wireSegments[2] = 2;
  s.wireRadius[2] = 0.001;
  s.wireEnd1Connection[2] = StoredConnectionCode(s, 2, 1, 1);
  EXPECT_EQ(s.wireEnd1Connection[2], 1);  // on end 2 of wire 1: the other end
  ASSERT_EQ(DeriveGeometry(s), 0);
  EXPECT_EQ(s.pulseCount, 3);
  EXPECT_EQ(s.pulseWireMinus[2], 1);
  EXPECT_EQ(s.pulseWirePlus[2], 2);
  const double z[] = {0, 0.5, 1, 0.5, 1, 1.5, 2};
  for (int m = 1; m <= 7; ++m) EXPECT_DOUBLE_EQ(D(s.pointZ[m]), z[m - 1]) << m;
  EXPECT_EQ(CentrePoint(s, 2), 5);
}

TEST(DeriveGeometry, OneSegmentWires) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireSegments[1] = 1;  // both ends free: no pulse, two points
  ASSERT_EQ(DeriveGeometry(s), 0);
  EXPECT_EQ(s.pulseCount, 0);
  EXPECT_DOUBLE_EQ(D(s.pointZ[2]), 0.5);

  // Wire 2 of one segment, free at end 1, end 2 on end 1 of wire 1 (segments 8).
  s.wireSegments[1] = 8;
  s.wireCount = 2;
  s.wireX1[2] = 1;
  s.wireSegments[2] = 1;
  s.wireRadius[2] = 0.001;
  s.wireEnd2Connection[2] = StoredConnectionCode(s, 2, 2, 1);
  EXPECT_EQ(s.wireEnd2Connection[2], 1);  // end 2 of wire 2 meets end 1 of wire 1
  ASSERT_EQ(DeriveGeometry(s), 0);
  EXPECT_EQ(s.pulseCount, 8);
  EXPECT_EQ(s.pulseWireMinus[8], 2);
  EXPECT_EQ(s.pulseWirePlus[8], 1);
  // Points of wire 2: 8 + 4 - 2 = 10 (end 1), 11 (end 2), 12 one segment into wire 1.
  EXPECT_EQ(CentrePoint(s, 8), 11);
  EXPECT_DOUBLE_EQ(D(s.pointX[10]), 1.0);
  EXPECT_DOUBLE_EQ(D(s.pointX[11]), 0.0);
  EXPECT_DOUBLE_EQ(D(s.pointZ[12]), 0.0625);
}

TEST(DeriveGeometry, FaultsLeaveTheNumberingAlone) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.wireZ2[1] = 0;
  EXPECT_EQ(DeriveWire(s, 1), WireFault::kZeroLength);
  s.wireZ2[1] = 0.5;
  s.wireSegments[1] = 0;
  EXPECT_EQ(DeriveWire(s, 1), WireFault::kNoSegments);
  s.wireSegments[1] = (kBuild.compact ? 50 : 160) + 2;
  EXPECT_EQ(DeriveWire(s, 1), WireFault::kTooManyPulses);
  EXPECT_EQ(s.pulseCount, 0);
  s.wireSegments[1] = 4;
  s.wireEnd2Connection[1] = 3;
  EXPECT_EQ(DeriveWire(s, 1), WireFault::kBadConnection);
}

TEST(DeriveGeometry, TablesGrowWithALargerLimitAndStopAtIt) {
  // A run whose pulse limit lies beyond the build's tables (kovalen-batch):
  // 40 parallel wires of 20 segments, 19 pulses each. With a limit of 600 the
  // tables grow to hold wires 1 to 31 (589 pulses), and wire 32 is refused
  // as too many pulses before it writes a pulse; with no limit beyond the
  // tables (the interactive programs) they keep their size.
  for (const int limit : {600, MaxPulses(160)}) {
    ProblemState s;
    InitialiseProblem(s, limit);
    s.wireCount = 40;
    SetTableCapacity(s, s.wireCount);
    for (int i = 1; i <= s.wireCount; ++i) {
      s.wireX1[i] = s.wireX2[i] = 0.1 * i;
      s.wireY1[i] = s.wireY2[i] = 0;
      s.wireZ1[i] = 0;
      s.wireZ2[i] = 1;
      s.wireSegments[i] = 20;
      s.wireRadius[i] = 0.001;
      s.wireEnd1Connection[i] = i;
      s.wireEnd2Connection[i] = i;
    }
    const int fits = PulseLimit(s) / 19;
    EXPECT_EQ(DeriveGeometry(s), fits + 1) << limit;
    EXPECT_EQ(s.pulseCount, 19 * fits) << limit;
    EXPECT_EQ(TableCapacity(s), std::max(PulseLimit(s), kCapacity)) << limit;
    EXPECT_EQ(s.pulseWirePlus[s.pulseCount], fits) << limit;
  }
}

}  // namespace
}  // namespace kov
