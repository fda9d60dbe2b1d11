// The geometry dialogues: the entry of every wire with its connection codes,
// the listing of the pulses, and the loop that repeats both until the user
// accepts the geometry. The derivation of pulses and points is in
// geometry_derive.cpp.

#include <cmath>
#include <string>

#include "platform/prompts.h"
#include "model/geometry.h"
#include "platform/format.h"

namespace kov {
namespace {

// Refusals are shown on row 24, which no geometry screen uses.
constexpr int kMessageRow = 24;
constexpr int kQuestionRow = 23;

constexpr const char* kConnectionLine = "CONNECTION          This Wire: No Connection;";
constexpr const char* kEnd1CodeLine = "     END 1     Zero (0): Ground;  Other Wire: < This Wire; > ";
constexpr const char* kEnd2CodeLine = "     END 2     Zero (0): Ground;  Other Wire: < This Wire; > ";

// Largest wire count and pulse total of this run.
int WireLimit(const ProblemState& s) {
  const int limit = kBuild.compact ? kBuild.fixedMaxPulses : s.maxPulses;
  return limit < kCapacity ? limit : kCapacity;
}
int PulseLimit(const ProblemState& s) { return kBuild.compact ? kBuild.fixedMaxPulses : s.maxPulses; }

// The limit the segment prompt shows: the pulses still free (the compact
// build shows 51 - pulseCount, the segments a wire with two free ends may have).
int ShownSegmentLimit(const ProblemState& s) {
  return kBuild.compact ? 51 - s.pulseCount : s.maxPulses - s.pulseCount;
}

int UserCode(int stored, int i) {
  if (stored == -i) return 0;
  return stored < 0 ? -stored : stored;
}

bool Coincide(Real ax, Real ay, Real az, Real bx, Real by, Real bz) { return ax == bx && ay == by && az == bz; }

// The values of one wire's screen that are not yet stored: the connection
// codes in user form (0 ground, i free, c < i joined to wire c).
struct WireEdit {
  int i;
  int code1;
  int code2;
};

// Why the wire on screen cannot be taken as it stands; empty when it can.
// The same rules refuse a typed field and a screen accepted with values kept
// from before or read from a file.
std::string SegmentFault(const ProblemState& s, const WireEdit& w, int segments) {
  if (segments < 1) return "NO. OF SEGMENTS MUST BE 1 OR MORE";
  const int pulses = segments + 1 - (w.code1 == w.i ? 1 : 0) - (w.code2 == w.i ? 1 : 0);
  const long last = static_cast<long>(s.pulseCount) + pulses;
  if (last > PulseLimit(s)) return "TOO MANY PULSES - AT MOST " + FormatInt(PulseLimit(s)) + " IN ALL";
  if (last + 2L * w.i > kPointCapacity) {
    return "TOO MANY GEOMETRY POINTS - AT MOST " + FormatInt(kPointCapacity) + " IN ALL";
  }
  return {};
}

std::string CodeFault(const WireEdit& w, int code) {
  if (code > w.i) return "CONNECTION MUST BE 0 TO " + FormatInt(w.i);
  return {};
}

// The length as the derivation computes it: zero when the ends coincide or
// lie so close that the squares vanish, and refused too when the squares
// exceed the real type (the compact build would stop with a run-time error).
std::string LengthFault(const ProblemState& s, int i) {
  double squared = 0;
  try {
    const Real dx = s.wireX2[i] - s.wireX1[i];
    const Real dy = s.wireY2[i] - s.wireY1[i];
    const Real dz = s.wireZ2[i] - s.wireZ1[i];
    squared = ToDouble(dx * dx + dy * dy + dz * dz);
  } catch (const RealOverflowError&) {
    return "WIRE IS TOO LONG";
  }
  if (squared == 0) return "WIRE HAS ZERO LENGTH - ENDS MUST DIFFER";
  if (!std::isfinite(squared)) return "WIRE IS TOO LONG";
  return {};
}

// A wire whose two ends are exactly those of an earlier wire lies on it: the
// two carry the same currents, their matrix rows differ only by rounding, and
// the solution would be noise shown as a result.
std::string OverlapFault(const ProblemState& s, int i) {
  auto same = [&](Real x, Real y, Real z, Real u, Real v, Real w) { return x == u && y == v && z == w; };
  for (int j = 1; j < i; ++j) {
    const bool e11 = same(s.wireX1[i], s.wireY1[i], s.wireZ1[i], s.wireX1[j], s.wireY1[j], s.wireZ1[j]);
    const bool e22 = same(s.wireX2[i], s.wireY2[i], s.wireZ2[i], s.wireX2[j], s.wireY2[j], s.wireZ2[j]);
    const bool e12 = same(s.wireX1[i], s.wireY1[i], s.wireZ1[i], s.wireX2[j], s.wireY2[j], s.wireZ2[j]);
    const bool e21 = same(s.wireX2[i], s.wireY2[i], s.wireZ2[i], s.wireX1[j], s.wireY1[j], s.wireZ1[j]);
    if ((e11 && e22) || (e12 && e21)) return "WIRE " + FormatInt(i) + " LIES ON WIRE " + FormatInt(j);
  }
  return {};
}

std::string WireFaultText(const ProblemState& s, const WireEdit& w) {
  std::string fault = CodeFault(w, w.code1);
  if (fault.empty()) fault = CodeFault(w, w.code2);
  if (fault.empty()) fault = SegmentFault(s, w, s.wireSegments[w.i]);
  if (fault.empty()) fault = LengthFault(s, w.i);
  if (fault.empty()) fault = OverlapFault(s, w.i);
  return fault;
}

void WriteCode(Console& c, int row, int code) {
  c.GotoXY(62, row);
  c.Write(FormatInt(code));
  c.ClrEol();
}

// One end's block of a wire screen: its coordinates on `row`, the connection
// lines three rows below, and the code (user form) at the end of the second.
void WriteEnd(Console& c, int row, int end, Real x, Real y, Real z, const std::string& codeLine, int code) {
  c.GotoXY(1, row);
  c.Write("END " + FormatInt(end) + " COORDINATES (X Y Z) > " + FormatReal(x, 12) + " " + FormatReal(y, 12) + " " +
          FormatReal(z, 12));
  c.GotoXY(1, row + 3);
  c.WriteLn(kConnectionLine);
  c.Write(codeLine + FormatInt(code));
}

void ShowWire(Context& ctx, const WireEdit& w) {
  Console& c = ctx.console;
  const ProblemState& s = ctx.state;
  const int i = w.i;
  c.ClrScr();
  c.GotoXY(1, 2);
  c.Write("WIRE NO. " + FormatInt(i));
  c.WriteLn();
  c.WriteLn();
  c.WriteLn();
  c.Write("NO. OF SEGMENTS (<=" + FormatInt(ShownSegmentLimit(s), 3) + ") > " + FormatInt(s.wireSegments[i]));
  WriteEnd(c, 7, 1, s.wireX1[i], s.wireY1[i], s.wireZ1[i], kEnd1CodeLine, w.code1);
  WriteEnd(c, 14, 2, s.wireX2[i], s.wireY2[i], s.wireZ2[i], kEnd2CodeLine, w.code2);
  c.GotoXY(1, 21);
  c.Write("RADIUS > " + FormatReal(s.wireRadius[i], 12));
}

// The wire's question; true when the answer asks for an edit.
bool AskWire(Context& ctx) {
  Console& c = ctx.console;
  c.GotoXY(1, kQuestionRow);
  c.Write("IS THIS DATA CORRECT?  (Y/N) > Y");
  ctx.state.lastKey = static_cast<char>(c.ReadAnswerKey());
  c.GotoXY(1, kQuestionRow);
  c.ClrEol();
  return ctx.state.lastKey == 'N' || ctx.state.lastKey == 'n';
}

void EditSegments(Context& ctx, const WireEdit& w) {
  Console& c = ctx.console;
  int& n = ctx.state.wireSegments[w.i];
  for (;;) {
    const int before = n;
    EditIntegerField(c, 27, 5, n, kClearToEndOfLine, 0, After::ClearLine);
    const std::string fault = SegmentFault(ctx.state, w, n);
    if (fault.empty()) return;
    ShowMessage(c, kMessageRow, fault);
    n = before;
    c.GotoXY(27, 5);
    c.Write(FormatInt(n));
    c.ClrEol();
  }
}

// The code field of one end: read, made non-negative, refused when it names
// a later wire.
void EditCode(Context& ctx, WireEdit& w, int row, int& code) {
  Console& c = ctx.console;
  for (;;) {
    const int before = code;
    EditIntegerField(c, 62, row, code, kClearToEndOfLine, kNoRewrite, After::Nothing);
    if (code < 0) code = -code;
    WriteCode(c, row, code);
    const std::string fault = CodeFault(w, code);
    if (fault.empty()) return;
    ShowMessage(c, kMessageRow, fault);
    code = before;
    WriteCode(c, row, code);
  }
}

// End `end` (1 or 2) of the wire: the three coordinates and the code, asked
// again from x, without a message, until the code agrees with the coordinates:
// a grounded end lies exactly on z = 0, and an end joined to an earlier wire
// c coincides exactly with one of c's ends.
void EditEnd(Context& ctx, WireEdit& w, int end) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  const int i = w.i;
  const int row = end == 1 ? 7 : 14;
  Real& x = end == 1 ? s.wireX1[i] : s.wireX2[i];
  Real& y = end == 1 ? s.wireY1[i] : s.wireY2[i];
  Real& z = end == 1 ? s.wireZ1[i] : s.wireZ2[i];
  int& code = end == 1 ? w.code1 : w.code2;
  for (;;) {
    EditRealField(c, 29, row, x, 12, 12, After::Blank);
    EditRealField(c, 42, row, y, 12, 12, After::Blank);
    EditRealField(c, 55, row, z, 12, 12, After::ClearLine);
    EditCode(ctx, w, row + 4, code);
    bool valid = true;
    if (code == 0) {
      valid = z == Real(0);
    } else if (code < i) {
      const int k = code;
      // End 1 is tried against end 1 of wire k first, end 2 against end 2.
      valid = Coincide(x, y, z, s.wireX1[k], s.wireY1[k], s.wireZ1[k]) ||
              Coincide(x, y, z, s.wireX2[k], s.wireY2[k], s.wireZ2[k]);
    }
    if (valid) return;
  }
}

void EditWire(Context& ctx, WireEdit& w) {
  EditSegments(ctx, w);
  EditEnd(ctx, w, 1);
  EditEnd(ctx, w, 2);
  EditRealField(ctx.console, 10, 21, ctx.state.wireRadius[w.i], kClearToEndOfLine, 12, After::ClearLine);
}

// One wire from its screen to its pulses and points. False when the wire
// cannot be entered at all because even a wire without pulses would take the
// geometry points past their capacity.
bool EnterWire(Context& ctx, int i) {
  ProblemState& s = ctx.state;
  if (s.pulseCount + 2 * i > kPointCapacity) return false;
  WireEdit w{i, UserCode(s.wireEnd1Connection[i], i), UserCode(s.wireEnd2Connection[i], i)};
  ShowWire(ctx, w);
  bool edit = AskWire(ctx);
  for (;;) {
    while (edit) {
      EditWire(ctx, w);
      edit = AskWire(ctx);
    }
    std::string fault = WireFaultText(s, w);
    if (fault.empty()) {
      const int saved1 = s.wireEnd1Connection[i];
      const int saved2 = s.wireEnd2Connection[i];
      s.wireEnd1Connection[i] = StoredConnectionCode(s, i, 1, w.code1);
      s.wireEnd2Connection[i] = StoredConnectionCode(s, i, 2, w.code2);
      if (DeriveWire(s, i) == WireFault::kNone) break;
      // The checks above cover every fault of the derivation; kept as a guard.
      s.wireEnd1Connection[i] = saved1;
      s.wireEnd2Connection[i] = saved2;
      fault = "THIS WIRE CANNOT BE TAKEN - PLEASE CHANGE IT";
    }
    // A wire kept from before or read from a file is checked here, and its
    // screen is edited until it can be taken.
    ShowMessage(ctx.console, kMessageRow, fault);
    edit = true;
  }
  if (s.wireEnd1Connection[i] == -i || s.wireEnd2Connection[i] == -i) s.groundPlane = 2;
  return true;
}

// The wire count at its field, refused outside 1..the wire limit.
void EditWireCount(Context& ctx, int column, int row) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  const int messageRow = row < kMessageRow ? kMessageRow : row - 2;
  for (;;) {
    const int before = s.wireCount;
    EditIntegerField(c, column, row, s.wireCount, kClearToEndOfLine, kNoRewrite, After::Nothing);
    if (s.wireCount >= 1 && s.wireCount <= WireLimit(s)) return;
    ShowMessage(c, messageRow, "NUMBER OF WIRES MUST BE 1 TO " + FormatInt(WireLimit(s)));
    s.wireCount = before;
    c.GotoXY(column, row);
    c.Write(FormatInt(s.wireCount));
    c.ClrEol();
  }
}

}  // namespace

void GeometryEntry(Context& ctx, DataFileDialogue readDataFile) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  s.groundPlane = 1;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.Write("ANTENNA GEOMETRY:  Input Data or File? (I/F)   I");
  c.GotoXY(c.WhereX() - 1, c.WhereY());
  const int key = c.ReadAnswerKey();
  s.lastKey = static_cast<char>(key);
  // Enter and the other control keys would move the cursor, not replace the I.
  if (key >= 32) c.Write(std::string(1, static_cast<char>(key)));
  c.GotoXY(1, 7);
  if ((key == 'F' || key == 'f') && readDataFile != nullptr) readDataFile(ctx);

  c.WriteLn();
  c.WriteLn();
  int column = 27;
  if (kBuild.compact) {
    c.Write("NUMBER OF WIRES > " + FormatInt(s.wireCount));
    column = 19;
  } else {
    c.Write("NUMBER OF WIRES (<=" + FormatInt(s.maxPulses, 3) + ") > " + FormatInt(s.wireCount));
  }
  EditWireCount(ctx, column, c.WhereY());
  s.pulseCount = 0;

  for (int i = 1; i <= s.wireCount; ++i) {
    if (!EnterWire(ctx, i)) {
      // Only the compact build's 100 points can run out this way.
      s.wireCount = i - 1;
      ShowMessage(c, kMessageRow, "NO ROOM FOR WIRE " + FormatInt(i) + " - NUMBER OF WIRES NOW " + FormatInt(i - 1));
      break;
    }
  }
}

int ListCode(int a, int b) { return (a < 0 && a == -b) ? 0 : (a < 0 ? -a : a); }

void GeometryListing(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 2);
  c.WriteLn(std::string(27, ' ') + "**** ANTENNA GEOMETRY ****");
  c.WriteLn();
  c.WriteLn(std::string(14, ' ') + " COORDINATES" + std::string(24, ' ') + "  CONNECTION PULSE");
  c.WriteLn(std::string(6, ' ') + "X" + std::string(12, ' ') + "Y" + std::string(12, ' ') + "Z" +
            std::string(10, ' ') + "RADIUS" + std::string(4, ' ') + "END1 END2  NO.");
  c.WriteLn();
  s.lastListedPoint = -1;
  for (int p = 1; p <= s.pulseCount; ++p) {
    const int w = OwnWire(s, p);
    const int centre = CentrePoint(s, p);
    s.lastListedPoint = centre;
    c.WriteLn(FormatReal(s.pointX[centre], 12) + " " + FormatReal(s.pointY[centre], 12) + " " +
              FormatReal(s.pointZ[centre], 12) + " " + FormatReal(s.wireRadius[w], 12) + "  " +
              FormatInt(ListCode(s.pulseWireMinus[p], s.pulseWirePlus[p]), 3) + "  " +
              FormatInt(ListCode(s.pulseWirePlus[p], s.pulseWireMinus[p]), 3) + "  " + FormatInt(p, 3));
  }
}

void GeometryLoop(Context& ctx, DataFileDialogue readDataFile) {
  ProblemState& s = ctx.state;
  for (;;) {
    GeometryEntry(ctx, readDataFile);
    GeometryListing(ctx);
    ctx.console.WriteLn();
    ctx.console.Write("THIS GEOMETRY OK?  (Y/N) > Y");
    s.lastKey = static_cast<char>(ctx.console.ReadAnswerKey());
    if (s.lastKey != 'N' && s.lastKey != 'n') break;
  }
  s.matrixFactored = false;
  s.currentsSolved = false;
}

}  // namespace kov
