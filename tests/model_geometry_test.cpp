#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/geometry.h"
#include "model_dialogue_fixture.h"
#include "platform/format.h"
#include "screens/geometry_dialogue.h"

namespace kov {
namespace {

using test::DialogueContext;
using test::WireKeys;

double D(Real x) { return ToDouble(x); }

struct Point {
  int index;
  double x, y, z;
};

struct PulseCodes {
  int minus, plus;
};

// One scripted geometry entry: the keys after the opening question's 'I',
// starting at the wire count, and what the entry must leave in the state.
// Every expected point is a sum of binary fractions (multiples of 1/16),
// exact in both real types, so the points are compared exactly. The expected
// numbers are worked by hand from the pulse and point rules: wire i carries
// n + 1 - (free ends) pulses, owns points first + 2i - 2 .. last + 2i, and a
// joined or grounded end adds a point one segment into the other wire (or
// the image of the first junction).
struct EntryCase {
  const char* name;
  std::string keys;
  int wireCount;
  std::vector<PulseCodes> wireEnds;  // stored codes of end 1 and end 2, wire by wire
  std::vector<PulseCodes> pulses;    // pulseWireMinus and pulseWirePlus, pulse by pulse
  std::vector<Point> points;
  std::vector<int> centres;  // centre point of each pulse
  int groundPlane;
};

std::string Count(const std::string& n) { return n + "\r"; }

std::vector<EntryCase> EntryCases() {
  std::vector<EntryCase> cases;
  // The default problem accepted as it stands: 8 segments, both ends free.
  {
    EntryCase c{"DefaultHalfWaveWire", Count("") + "\r", 1, {{1, 1}}, {}, {}, {}, 1};
    for (int p = 1; p <= 7; ++p) {
      c.pulses.push_back({1, 1});
      c.centres.push_back(p + 1);
    }
    for (int m = 1; m <= 9; ++m) c.points.push_back({m, 0, 0, 0.0625 * (m - 1)});
    cases.push_back(c);
  }
  // A vertical wire of 4 segments from the ground: code 0 becomes -1, every
  // segment junction and the grounded end carry a pulse (4), and point 1 is
  // the image of the first junction, z = -1/4.
  cases.push_back({"GroundedVerticalWire",
                   Count("") + WireKeys{"4", "0", "0", "0", "0", "0", "0", "1", "1", ".001"}.Keys(),
                   1,
                   {{-1, 1}},
                   {{-1, 1}, {1, 1}, {1, 1}, {1, 1}},
                   {{1, 0, 0, -0.25}, {2, 0, 0, 0}, {3, 0, 0, 0.25}, {4, 0, 0, 0.5}, {5, 0, 0, 0.75}, {6, 0, 0, 1}},
                   {2, 3, 4, 5},
                   2});
  // Two collinear wires of 2 segments; wire 2's end 1 lies on end 2 of wire 1
  // (the other end: +1). Points 4 to 7 belong to wire 2, point 4 one segment
  // into wire 1; pulse 2 is centred on the junction, point 5.
  cases.push_back(
      {"TwoCollinearWires",
       Count("2") + WireKeys{"2", "0", "0", "0", "1", "0", "0", "1", "1", ".001"}.Keys() +
           WireKeys{"2", "0", "0", "1", "1", "0", "0", "2", "2", ".001"}.Keys(),
       2,
       {{1, 1}, {1, 2}},
       {{1, 1}, {1, 2}, {2, 2}},
       {{1, 0, 0, 0}, {2, 0, 0, 0.5}, {3, 0, 0, 1}, {4, 0, 0, 0.5}, {5, 0, 0, 1}, {6, 0, 0, 1.5}, {7, 0, 0, 2}},
       {2, 5, 6},
       1});
  // One segment, both ends free: no pulse, two points.
  cases.push_back({"OneSegmentFreeWire",
                   Count("") + WireKeys{"1", "0", "0", "0", "1", "0", "0", ".5", "1", ".001"}.Keys(),
                   1,
                   {{1, 1}},
                   {},
                   {{1, 0, 0, 0}, {2, 0, 0, 0.5}},
                   {},
                   1});
  // The default wire, then a one-segment wire from (1,0,0) whose end 2 lies on
  // end 1 of wire 1 (+1): one pulse (8) centred on end 2 (point 11), the
  // points end 1 (10), end 2 (11) and one segment of wire 1 upwards (12).
  {
    EntryCase c{"OneSegmentWireJoinedAtEnd2",
                Count("2") + "\r" + WireKeys{"1", "1", "0", "0", "2", "0", "0", "0", "1", ".001"}.Keys(),
                2,
                {{1, 1}, {2, 1}},
                {},
                {{10, 1, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0.0625}},
                {},
                1};
    for (int p = 1; p <= 7; ++p) {
      c.pulses.push_back({1, 1});
      c.centres.push_back(p + 1);
    }
    c.pulses.push_back({2, 1});
    c.centres.push_back(11);
    cases.push_back(c);
  }
  // A second wire typed with code 1 on end 1 of wire 1 (the same-numbered
  // end: -1). Its point 10 lies one segment into wire 1 forwards from end 1,
  // (0, 0, 1/16); pulse 8 is centred on the joint (point 11).
  {
    EntryCase c{"SecondWireOnEnd1OfWire1",
                Count("2") + "\r" + WireKeys{"2", "0", "0", "0", "1", "1", "0", "0", "2", ".001"}.Keys(),
                2,
                {{1, 1}, {-1, 2}},
                {},
                {{10, 0, 0, 0.0625}, {11, 0, 0, 0}, {12, 0.5, 0, 0}, {13, 1, 0, 0}},
                {},
                1};
    for (int p = 1; p <= 7; ++p) {
      c.pulses.push_back({1, 1});
      c.centres.push_back(p + 1);
    }
    c.pulses.push_back({-1, 2});
    c.pulses.push_back({2, 2});
    c.centres.push_back(11);
    c.centres.push_back(12);
    cases.push_back(c);
  }
  return cases;
}

TEST(GeometryEntry, ScriptedWiresGiveTheirCodesPulsesAndPoints) {
  for (const EntryCase& c : EntryCases()) {
    SCOPED_TRACE(c.name);
    DialogueContext t;
    t.console.Type("I" + c.keys);
    GeometryEntry(t.ctx);
    const ProblemState& s = t.s();
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_EQ(s.wireCount, c.wireCount);
    EXPECT_EQ(s.groundPlane, c.groundPlane);
    for (int i = 1; i <= static_cast<int>(c.wireEnds.size()); ++i) {
      EXPECT_EQ(s.wireEnd1Connection[i], c.wireEnds[static_cast<std::size_t>(i - 1)].minus) << "wire " << i;
      EXPECT_EQ(s.wireEnd2Connection[i], c.wireEnds[static_cast<std::size_t>(i - 1)].plus) << "wire " << i;
    }
    ASSERT_EQ(s.pulseCount, static_cast<int>(c.pulses.size()));
    for (int p = 1; p <= s.pulseCount; ++p) {
      const auto k = static_cast<std::size_t>(p - 1);
      EXPECT_EQ(s.pulseWireMinus[p], c.pulses[k].minus) << "pulse " << p;
      EXPECT_EQ(s.pulseWirePlus[p], c.pulses[k].plus) << "pulse " << p;
      EXPECT_EQ(CentrePoint(s, p), c.centres[k]) << "pulse " << p;
    }
    for (const Point& m : c.points) {
      EXPECT_EQ(D(s.pointX[m.index]), m.x) << "point " << m.index;
      EXPECT_EQ(D(s.pointY[m.index]), m.y) << "point " << m.index;
      EXPECT_EQ(D(s.pointZ[m.index]), m.z) << "point " << m.index;
    }
  }
}

TEST(GeometryEntry, ScreensShowEveryTextAtItsCell) {
  DialogueContext t;
  t.s().wireEnd2Connection[1] = -1;  // kept from before: shown as 0 (ground)
  t.console.Type("I\r\r");
  GeometryEntry(t.ctx);
  const auto& shots = t.console.Snapshots();
  // The opening question, with the cursor on its default I.
  ASSERT_FALSE(t.console.reads.empty());
  EXPECT_EQ(t.console.reads[0].column, 48);
  EXPECT_EQ(t.console.reads[0].row, 5);
  EXPECT_TRUE(t.console.EverShowed(1, 5, "ANTENNA GEOMETRY:  Input Data or File? (I/F)   I"));
  // The wire count: kovalen87 shows its limit, the compact build none.
  const int countColumn = kBuild.compact ? 19 : 27;
  EXPECT_EQ(t.console.reads[1].column, countColumn);
  EXPECT_EQ(t.console.reads[1].row, 9);
  EXPECT_TRUE(t.console.EverShowed(1, 9, kBuild.compact ? "NUMBER OF WIRES > 1" : "NUMBER OF WIRES (<=160) > 1"));
  // The wire screen as the question waits (the last key).
  const std::string& wire = shots.back();
  auto row = [&](int r) { return test::SnapshotRow(wire, r); };
  EXPECT_EQ(row(2).substr(0, 10), "WIRE NO. 1");
  const std::string limit = kBuild.compact ? " 51" : "160";
  EXPECT_EQ(row(5).substr(0, 27), "NO. OF SEGMENTS (<=" + limit + ") > 8");
  const std::string zero = FormatReal(Real(0), 12);
  EXPECT_EQ(row(7).substr(0, 66), "END 1 COORDINATES (X Y Z) > " + zero + " " + zero + " " + zero);
  EXPECT_EQ(row(10).substr(0, 45), "CONNECTION          This Wire: No Connection;");
  EXPECT_EQ(row(11).substr(0, 62), "     END 1     Zero (0): Ground;  Other Wire: < This Wire; > 1");
  EXPECT_EQ(row(14).substr(0, 66),
            "END 2 COORDINATES (X Y Z) > " + zero + " " + zero + " " + FormatReal(Real(0.5), 12));
  EXPECT_EQ(row(17).substr(0, 45), "CONNECTION          This Wire: No Connection;");
  EXPECT_EQ(row(18).substr(0, 62), "     END 2     Zero (0): Ground;  Other Wire: < This Wire; > 0");
  EXPECT_EQ(row(21).substr(0, 21), "RADIUS > " + FormatReal(Real(0.001), 12));
  EXPECT_EQ(row(23).substr(0, 32), "IS THIS DATA CORRECT?  (Y/N) > Y");
  // Accepting clears the question; the kept ground code is stored again.
  EXPECT_EQ(t.console.RowText(23), std::string(80, ' '));
  EXPECT_EQ(t.s().wireEnd2Connection[1], -1);
  EXPECT_EQ(t.s().groundPlane, 2);
}

TEST(GeometryEntry, EditedFieldsAreRewrittenInTheirFormsAtTheirCells) {
  DialogueContext t;
  // Edit, then stop at the question again to look at the edited screen.
  t.console.Type("I\r" + WireKeys{"6", "1", "-2", "3", "-1", "1", "-2", "4", "1", "2e-3"}.Keys());
  GeometryEntry(t.ctx);
  // The question after the edit is the last wait; the fields hold the typed
  // values in their display forms; the code -1 was taken as 1 (free).
  const std::string& screen = t.console.Snapshots().back();
  auto text = [&](int column, int row, std::size_t n) {
    return screen.substr(static_cast<std::size_t>(row - 1) * 81 + static_cast<std::size_t>(column - 1), n);
  };
  EXPECT_EQ(text(27, 5, 2), "6 ");
  EXPECT_EQ(text(29, 7, 12), FormatReal(Real(1), 12));
  EXPECT_EQ(text(42, 7, 12), FormatReal(Real(-2), 12));
  EXPECT_EQ(text(55, 7, 12), FormatReal(Real(3), 12));
  EXPECT_EQ(text(62, 11, 2), "1 ");
  EXPECT_EQ(text(55, 14, 12), FormatReal(Real(4), 12));
  EXPECT_EQ(text(10, 21, 12), FormatReal(Real(0.002), 12));
  // Fields were asked in order at their cells.
  const int order[][2] = {{27, 5},  {29, 7},  {42, 7},  {55, 7},  {62, 11},
                          {29, 14}, {42, 14}, {55, 14}, {62, 18}, {10, 21}};
  std::size_t from = 0;
  for (const auto& cell : order) {
    const int at = t.console.FirstReadAt(cell[0], cell[1], from);
    ASSERT_GE(at, 0) << cell[0] << "," << cell[1];
    from = static_cast<std::size_t>(at) + 1;
  }
  EXPECT_EQ(t.s().pulseCount, 5);
  EXPECT_EQ(t.s().wireEnd1Connection[1], 1);
}

// A joined or grounded end whose coordinates do not agree with its code is
// asked again from x, with no message, until they agree.
TEST(GeometryEntry, DisagreeingEndsBringTheCursorBackToX) {
  DialogueContext t;
  const std::string wire1 = "\r";  // the default wire, accepted
  // Wire 2 end 1 at (1,0,0) named as joined to wire 1, whose ends are at
  // z = 0 and z = 0.5: refused twice; then typed on wire 1's end 2.
  const std::string wrongEnd = "1\r0\r0\r1\r";
  const std::string rightEnd = "0\r0\r.5\r1\r";
  // End 2 grounded but at z = 1: refused; then z = 0 with x = 1.
  const std::string wrongGround = "1\r0\r1\r0\r";
  const std::string rightGround = "1\r0\r0\r0\r";
  t.console.Type("I2\r" + wire1 + "N2\r" + wrongEnd + wrongEnd + rightEnd + wrongGround + rightGround + "\rY");
  GeometryEntry(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  const auto& reads = t.console.reads;
  // Reads of the end-1 x field on wire 2's screen: the first entry and two
  // returns; the end-2 x field: the first entry and one return.
  int end1 = 0, end2 = 0;
  for (const auto& r : reads) {
    if (r.column == 29 && r.row == 7) ++end1;
    if (r.column == 29 && r.row == 14) ++end2;
  }
  EXPECT_EQ(end1, 3);
  EXPECT_EQ(end2, 2);
  for (const std::string& screen : t.console.Snapshots()) {
    EXPECT_EQ(test::SnapshotRow(screen, 24), std::string(80, ' '));  // no message on row 24
  }
  EXPECT_EQ(t.s().wireEnd1Connection[2], 1);   // on end 2 of wire 1: the other end
  EXPECT_EQ(t.s().wireEnd2Connection[2], -2);  // grounded
  EXPECT_EQ(t.s().groundPlane, 2);
}

// Refusals: a short message on row 24, a key, and the field asked again (or,
// for a screen accepted with faulty kept values, the wire edited again).
struct RefusalCase {
  const char* name;
  void (*setup)(ProblemState&);
  std::string keys;  // after "I"
  std::string message;
  int wireCount, pulseCount;
};

void Nothing(ProblemState&) {}
void SecondWireKept(ProblemState& s) {
  s.wireCount = 2;
  s.wireZ1[2] = 0.5;
  s.wireZ2[2] = 1;
  s.wireSegments[2] = 2;
  s.wireRadius[2] = 0.001;
}
void ConnectionBeyondOwnWire(ProblemState& s) { s.wireEnd2Connection[1] = 5; }  // as a data file may hold
void NoSegmentsKept(ProblemState& s) { s.wireSegments[1] = 0; }
void SecondWireOnTheFirst(ProblemState& s) {
  s.wireCount = 2;
  s.wireZ1[2] = 0.5;
  s.wireSegments[2] = 8;
  s.wireRadius[2] = 0.001;
}
void SecondWireZeroLength(ProblemState& s) {
  s.wireCount = 2;
  s.wireSegments[2] = 3;
  s.wireRadius[2] = 0.001;
}

std::vector<RefusalCase> RefusalCases() {
  const int wireLimit = kBuild.compact ? 50 : 160;
  const std::string tooMany = std::to_string(wireLimit + 1);
  const std::string pulses = kBuild.compact ? "50" : "160";
  const int limit = kBuild.compact ? 50 : 160;
  const std::string overSegments = std::to_string(limit - 6);
  const std::string fitSegments = std::to_string(limit - 7);
  const std::string nine(9, '\r');  // both ends and the radius kept
  return {
      {"WireCountZero", Nothing, "0\r 1\r\r", "NUMBER OF WIRES MUST BE 1 TO " + std::to_string(wireLimit), 1, 7},
      {"WireCountAboveLimit", Nothing, tooMany + "\r \r\r", "NUMBER OF WIRES MUST BE 1 TO " + std::to_string(wireLimit),
       1, 7},
      // Segments 0 typed: refused at the field, then 4 (both ends free: 3 pulses).
      {"SegmentsZeroTyped", Nothing, "\rN0\r 4\r" + nine + "Y", "NO. OF SEGMENTS MUST BE 1 OR MORE", 1, 3},
      // Segments 0 kept and accepted: refused, the wire is edited.
      {"SegmentsKeptZero", NoSegmentsKept, "\r\r 4\r" + nine + "Y", "NO. OF SEGMENTS MUST BE 1 OR MORE", 1, 3},
      // Code 2 typed on wire 1: refused, the code field asked again (Enter keeps 1).
      {"ConnectionAboveOwnWireTyped", Nothing, "\rN\r\r\r\r2\r \r\r\r\r\r\rY", "CONNECTION MUST BE 0 TO 1", 1, 7},
      // Code 5 kept on wire 1 (as a data file may hold): refused at acceptance.
      {"ConnectionAboveOwnWireKept", ConnectionBeyondOwnWire, "\r\r \r\r\r\r\r\r\r\r1\r\rY",
       "CONNECTION MUST BE 0 TO 1", 1, 7},
      // Wire 2 kept with both ends at the origin: refused, then end 2 at
      // z = 3/4; 3 segments with free ends add 2 pulses to the 7 of wire 1.
      {"ZeroLengthKept", SecondWireZeroLength, "\r\r\r \r\r\r\r\r\r\r.75\r\r\rY",
       "WIRE HAS ZERO LENGTH - ENDS MUST DIFFER", 2, 9},
      // Wire 2 kept as wire 1 reversed: it lies on wire 1 and is refused; with
      // end 2 moved to z = 1 its 8 segments add 7 pulses to the 7 of wire 1.
      {"WireOnAnEarlierWireKept", SecondWireOnTheFirst, "\r\r\r \r\r\r\r\r\r\r1\r\r\rY", "WIRE 2 LIES ON WIRE 1", 2,
       14},
      // Wire 2 on top of wire 1 with limit - 6 segments passes its field while
      // both ends are free (limit - 7 pulses); joining end 1 adds one pulse, one
      // past the limit, refused at acceptance; limit - 7 segments then fit.
      {"PulsesPastTheLimitAtAcceptance", SecondWireKept,
       "\r\rN" + overSegments + "\r\r\r\r1\r\r\r\r\r\rY " + fitSegments + "\r" + nine + "Y",
       "TOO MANY PULSES - AT MOST " + pulses + " IN ALL", 2, limit},
  };
}

TEST(GeometryEntry, RefusalsShowAMessageAndAskAgain) {
  for (const RefusalCase& c : RefusalCases()) {
    SCOPED_TRACE(c.name);
    DialogueContext t;
    c.setup(t.s());
    t.console.Type("I" + c.keys);
    try {
      GeometryEntry(t.ctx);
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the dialogue asked for more keys";
    }
    EXPECT_EQ(t.console.KeysLeft(), 0u);
    EXPECT_TRUE(t.console.EverShowed(1, 24, c.message + "  PRESS ANY KEY")) << c.message;
    EXPECT_EQ(t.s().wireCount, c.wireCount);
    EXPECT_EQ(t.s().pulseCount, c.pulseCount);
    EXPECT_EQ(t.console.RowText(24), std::string(80, ' '));
  }
}

// The compact build's 100 points run out before its 50 wires can: 26 wires
// after one of 50 segments (49 pulses) need 49 + 2 x 26 = 101 points, so wire
// 26 cannot be entered even without pulses and the count drops to 25.
TEST(GeometryEntry, CompactPointCapacityEndsTheWireList) {
  if (!kBuild.compact) GTEST_SKIP() << "kovalen87 holds 483 points, more than 160 wires can use";
  DialogueContext t;
  ProblemState& s = t.s();
  s.wireCount = 30;
  s.wireSegments[1] = 50;
  for (int i = 2; i <= 30; ++i) {
    s.wireX1[i] = s.wireX2[i] = i;
    s.wireZ2[i] = 1;
    s.wireSegments[i] = 1;
    s.wireRadius[i] = 0.001;
  }
  std::string keys = "I\r";
  for (int i = 1; i <= 25; ++i) keys += "\r";
  keys += " ";  // the message's key
  t.console.Type(keys);
  GeometryEntry(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(t.console.EverShowed(1, 24, "NO ROOM FOR WIRE 26 - NUMBER OF WIRES NOW 25"));
  EXPECT_EQ(s.wireCount, 25);
  EXPECT_EQ(s.pulseCount, 49);
}

// Wire 26 after 40 pulses: 10 free-ended segments add 9 pulses (49, within
// 50) but need points up to 49 + 2 x 26 = 102, past 100; one segment fits.
TEST(GeometryEntry, CompactPointCapacityRefusesTheSegmentCount) {
  if (!kBuild.compact) GTEST_SKIP() << "kovalen87 holds 483 points, more than 160 wires can use";
  DialogueContext t;
  ProblemState& s = t.s();
  s.wireCount = 26;
  s.wireSegments[1] = 41;
  for (int i = 2; i <= 26; ++i) {
    s.wireX1[i] = s.wireX2[i] = i;
    s.wireZ2[i] = 1;
    s.wireSegments[i] = 1;
    s.wireRadius[i] = 0.001;
  }
  std::string keys = "I\r" + std::string(25, '\r') + "N10\r 1\r" + std::string(9, '\r') + "Y";
  t.console.Type(keys);
  GeometryEntry(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_TRUE(t.console.EverShowed(1, 24, "TOO MANY GEOMETRY POINTS - AT MOST 100 IN ALL  PRESS ANY KEY"));
  EXPECT_EQ(s.wireCount, 26);
  EXPECT_EQ(s.pulseCount, 40);
  EXPECT_EQ(s.wireSegments[26], 1);
}

struct ListingCase {
  const char* name;
  void (*setup)(ProblemState&);
  std::vector<std::vector<int>> lines;  // END1, END2 and pulse number of each line
};

// Wire 1 grounded at z = 0 (2 segments up to z = 1), wire 2 on its top end.
void GroundedAndJoined(ProblemState& s) {
  s.wireCount = 2;
  s.wireZ2[1] = 1;
  s.wireSegments[1] = 2;
  s.wireEnd1Connection[1] = -1;
  s.wireZ1[2] = 1;
  s.wireZ2[2] = 2;
  s.wireSegments[2] = 2;
  s.wireRadius[2] = 0.002;
  s.wireEnd1Connection[2] = 1;
}
// Wire 2 leaves end 1 of wire 1 sideways: code -1 (same-numbered end).
void JoinedAtTheSameEnd(ProblemState& s) {
  s.wireCount = 2;
  s.wireSegments[1] = 2;
  s.wireX2[2] = 1;
  s.wireSegments[2] = 2;
  s.wireRadius[2] = 0.002;
  s.wireEnd1Connection[2] = -1;
}

TEST(GeometryListing, ConnectionColumnsShowGroundAndJoinedHalves) {
  const ListingCase cases[] = {
      // Default wire: 7 pulses, both columns 1.
      {"DefaultWire",
       [](ProblemState&) {},
       {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}, {1, 1, 5}, {1, 1, 6}, {1, 1, 7}}},
      // Ground pulse (-1, 1): its minus half lies on the image, END1 0; the
      // junction pulse (+1, 2) shows 1 where it lies on wire 1.
      {"GroundedAndJoined", GroundedAndJoined, {{0, 1, 1}, {1, 1, 2}, {1, 2, 3}, {2, 2, 4}}},
      // (-1, 2): a joint, not ground (the codes are not opposite); no sign.
      {"JoinedAtTheSameEnd", JoinedAtTheSameEnd, {{1, 1, 1}, {1, 2, 2}, {2, 2, 3}}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestContext t;
    c.setup(t.s());
    ASSERT_EQ(DeriveGeometry(t.s()), 0);
    GeometryListing(t.ctx);
    EXPECT_EQ(t.console.RowText(2).substr(0, 53), std::string(27, ' ') + "**** ANTENNA GEOMETRY ****");
    EXPECT_EQ(t.console.RowText(4).substr(0, 68),
              std::string(14, ' ') + " COORDINATES" + std::string(24, ' ') + "  CONNECTION PULSE");
    EXPECT_EQ(t.console.RowText(5).substr(0, 67),
              "      X            Y            Z          RADIUS    END1 END2  NO.");
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      const int row = 7 + static_cast<int>(k);
      const std::string line = t.console.RowText(row);
      EXPECT_EQ(line.substr(66), std::string(14, ' ')) << row;  // 66 characters
      EXPECT_EQ(line.substr(51, 2) + line.substr(56, 2) + line.substr(61, 2), "      ") << row;
      EXPECT_EQ(line.substr(53, 3), FormatInt(c.lines[k][0], 3)) << row;
      EXPECT_EQ(line.substr(58, 3), FormatInt(c.lines[k][1], 3)) << row;
      EXPECT_EQ(line.substr(63, 3), FormatInt(c.lines[k][2], 3)) << row;
    }
    EXPECT_EQ(t.console.RowText(7 + static_cast<int>(c.lines.size())), std::string(80, ' '));
    EXPECT_EQ(t.s().dialogue.lastListedPoint, CentrePoint(t.s(), t.s().pulseCount));
  }
}

TEST(GeometryListing, PulseLineHoldsCentreRadiusInExponentForm) {
  test::TestContext t;
  ASSERT_EQ(DeriveGeometry(t.s()), 0);
  GeometryListing(t.ctx);
  // Pulse 1 of the default wire is centred at z = 1/16, radius 1/1000; the
  // exponent forms are those of the number format (four exponent digits and
  // three fraction digits at width 12, the compact build two and five).
  const std::string expected = kBuild.compact ? " 0.00000E+00  0.00000E+00  6.25000E-02  1.00000E-03    1    1    1"
                                              : " 0.000E+0000  0.000E+0000  6.250E-0002  1.000E-0003    1    1    1";
  EXPECT_EQ(t.console.RowText(7).substr(0, 66), expected);
  EXPECT_EQ(t.console.Text(27, 13, 12), kBuild.compact ? " 4.37500E-01" : " 4.375E-0001");  // pulse 7, z = 7/16
  EXPECT_EQ(t.s().dialogue.lastListedPoint, 8);
}

TEST(GeometryListing, NoPulsesLeavesMinusOne) {
  test::TestContext t;
  t.s().wireSegments[1] = 1;
  ASSERT_EQ(DeriveGeometry(t.s()), 0);
  t.s().dialogue.lastListedPoint = 5;
  GeometryListing(t.ctx);
  EXPECT_EQ(t.s().dialogue.lastListedPoint, -1);
  EXPECT_EQ(t.console.RowText(7), std::string(80, ' '));
}

TEST(GeometryLoop, NoReentersWithTheTypedValuesAndAcceptingClearsTheFlags) {
  DialogueContext t;
  ProblemState& s = t.s();
  s.matrixFactored = true;
  s.currentsSolved = true;
  // First pass: 4 segments; the listing is refused with 'n'. Second pass
  // starts again at the opening question and shows 4 as the default.
  t.console.Type("I\r" + WireKeys{"4", "", "", "", "", "", "", "", "", ""}.Keys() + "n");
  t.console.Type("I\r\r");
  t.console.Type("x");  // any key but N accepts
  GeometryLoop(t.ctx);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_EQ(s.pulseCount, 3);
  EXPECT_EQ(s.dialogue.lastKey, 'x');
  EXPECT_FALSE(s.matrixFactored);
  EXPECT_FALSE(s.currentsSolved);
  // The question of the listing stood below the last pulse (rows 7 to 9),
  // after one line end: row 11.
  EXPECT_EQ(t.console.Text(1, 11, 28), "THIS GEOMETRY OK?  (Y/N) > Y");
  int openings = 0;
  for (const auto& r : t.console.reads) openings += (r.column == 48 && r.row == 5) ? 1 : 0;
  EXPECT_EQ(openings, 2);
}

}  // namespace
}  // namespace kov
