#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/heap.h"

namespace kov {
namespace {

TEST(MaxPulses, FollowsTheFreeMemoryFormula) {
  EXPECT_EQ(MaxPulsesFor(5000 + 10 * 2576), 10);
  EXPECT_EQ(MaxPulsesFor(5000 + 10 * 2576 - 1), 9);
  EXPECT_EQ(MaxPulsesFor(5000 + 161 * 2576), 160);  // never 161
  EXPECT_EQ(MaxPulsesFor(1LL << 40), 160);          // a large machine
  EXPECT_EQ(MaxPulsesFor(5000), 0);
  EXPECT_LE(MaxPulsesFor(0), 0);
}

// Whatever memory this machine or its limits leave, the figure is no more
// than the machine has and than the address-space limit allows, and the
// pulses it gives stay within the table.
TEST(MaxPulses, ThisMachinesFigureIsBoundedByItsMemoryAndItsLimit) {
  const long long free = FreeHeapBytes();
  EXPECT_GT(free, 0);
  const long long physical = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  if (physical > 0) {
    EXPECT_LE(free, physical);
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    EXPECT_LE(free, static_cast<long long>(limit.rlim_cur));
  }
  const int pulses = MaxPulsesFor(free);
  EXPECT_LE(pulses, 160);
  if (free >= 5000) {
    EXPECT_GE(pulses, 0);
  }
}

TEST(ProblemState, StartUpValuesAreTheDefaultProblem) {
  test::TestContext t;
  const ProblemState& s = t.s();
  EXPECT_EQ(s.wireCount, 1);
  EXPECT_EQ(ToDouble(s.wireZ2[1]), 0.5);
  EXPECT_EQ(s.wireSegments[1], 8);
  EXPECT_EQ(ToDouble(s.wireRadius[1]), ToDouble(Real(0.001)));
  EXPECT_EQ(s.wireEnd1Connection[1], 1);
  EXPECT_EQ(s.wireEnd2Connection[2], 2);
  EXPECT_EQ(s.sourcePulse[1], 4);
  EXPECT_EQ(ToDouble(s.sourceMagnitude[1]), 1.0);
  EXPECT_EQ(s.sourcePulse[2], 1);
  EXPECT_EQ(s.dialogue.menuChoice, 'G');
  EXPECT_EQ(s.pattern.zenithCount, 37);
  EXPECT_EQ(s.matrixRow.Rows(), kBuild.compact ? 50 : 160);  // the fixture sizes as for 160 pulses
  EXPECT_FALSE(s.matrixFactored);
  EXPECT_FALSE(s.currentsSolved);
}

TEST(ProblemState, PulseFunctions) {
  test::TestContext t;
  ProblemState& s = t.s();
  s.pulseWireMinus[1] = -2;  // a grounded end of wire 2
  s.pulseWirePlus[1] = 2;
  s.pulseWireMinus[2] = 1;  // a junction: end 1 of wire 2 joined to wire 1
  s.pulseWirePlus[2] = 2;
  EXPECT_EQ(OwnWire(s, 1), 2);
  EXPECT_TRUE(IsGroundPulse(s, 1));
  EXPECT_EQ(CentrePoint(s, 1), 1 + 2 * 2 - 1);
  EXPECT_FALSE(IsGroundPulse(s, 2));
  EXPECT_EQ(CentrePoint(s, 2), 5);
}

}  // namespace
}  // namespace kov
