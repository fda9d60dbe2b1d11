// The geometry dialogues: the entry of every wire with its connection codes,
// the listing of the pulses, and the loop that repeats both until the user
// accepts the geometry. The rule of which wires are taken and the derivation
// of pulses and points are the model's (model/geometry.h).

#include "screens/geometry_dialogue.h"

#include <algorithm>
#include <string>

#include "model/geometry.h"
#include "platform/format.h"
#include "platform/prompts.h"

namespace kov {
namespace {

constexpr int kQuestionRow = 23;

constexpr const char* kConnectionLine = "CONNECTION          This Wire: No Connection;";
constexpr const char* kEnd1CodeLine = "     END 1     Zero (0): Ground;  Other Wire: < This Wire; > ";
constexpr const char* kEnd2CodeLine = "     END 2     Zero (0): Ground;  Other Wire: < This Wire; > ";

// The limit the segment prompt shows: the pulses still free (the compact
// build shows 51 - pulseCount, the segments a wire with two free ends may have).
int ShownSegmentLimit(const ProblemState& s) {
  return (kBuild.shownSegmentBase > 0 ? kBuild.shownSegmentBase : s.maxPulses) - s.pulseCount;
}

// The values of one wire's screen that are not yet stored: the connection
// codes in typed form (0 ground, i free, c < i joined to wire c).
struct WireEdit {
  int i;
  int code1;
  int code2;
};

int StoredCode(const ProblemState& s, const WireEdit& w, int end) {
  return StoredConnectionCode(s, w.i, end, end == 1 ? w.code1 : w.code2);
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
  ctx.state.dialogue.lastKey = static_cast<char>(c.ReadAnswerKey());
  c.GotoXY(1, kQuestionRow);
  c.ClrEol();
  return ctx.state.dialogue.lastKey == 'N' || ctx.state.dialogue.lastKey == 'n';
}

void EditSegments(Context& ctx, const WireEdit& w) {
  const ProblemState& s = ctx.state;
  const int code1 = StoredCode(s, w, 1);
  const int code2 = StoredCode(s, w, 2);
  EditIntegerUntil(ctx.console, {27, 5, kClearToEndOfLine, 0, After::ClearLine}, ctx.state.wireSegments[w.i],
                   kMessageRow, [&](int n) { return WireFaultText(s, w.i, SegmentFault(s, w.i, code1, code2, n)); });
}

// The code field of one end: read, made non-negative, refused when it names
// a later wire.
void EditCode(Context& ctx, WireEdit& w, int end, int row, int& code) {
  const ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {62, row, kClearToEndOfLine, 0, After::ClearLine, [](int n) { return n < 0 ? -n : n; }},
                   code, kMessageRow, [&](int typed) {
                     return ConnectionAllowed(w.i, StoredConnectionCode(s, w.i, end, typed))
                                ? std::string()
                                : WireFaultText(s, w.i, WireFault::kBadConnection);
                   });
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
    EditCode(ctx, w, end, row + 4, code);
    bool valid = true;
    if (code == 0) {
      valid = z == Real(0);
    } else if (code < i) {
      const Point3 here = WireEnd(s, i, end);
      valid = SamePoint(here, WireEnd(s, code, 1)) || SamePoint(here, WireEnd(s, code, 2));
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
  WireEdit w{i, TypedCode(s.wireEnd1Connection[i], i), TypedCode(s.wireEnd2Connection[i], i)};
  ShowWire(ctx, w);
  bool edit = AskWire(ctx);
  for (;;) {
    while (edit) {
      EditWire(ctx, w);
      edit = AskWire(ctx);
    }
    const std::string fault = WireFaultText(s, i, CheckTypedWire(s, i, w.code1, w.code2));
    if (fault.empty()) break;
    // A wire kept from before or read from a file is checked here, and its
    // screen is edited until it can be taken.
    ShowMessage(ctx.console, kMessageRow, fault);
    edit = true;
  }
  TakeWire(s, i, w.code1, w.code2);
  return true;
}

// The wire count at its field, refused outside 1..the wire limit.
void EditWireCount(Context& ctx, int column, int row) {
  ProblemState& s = ctx.state;
  EditIntegerUntil(ctx.console, {column, row, kClearToEndOfLine, kNoRewrite, After::Nothing}, s.wireCount,
                   row < kMessageRow ? kMessageRow : row - 2, [&](int n) {
                     return n >= 1 && n <= WireLimit(s) ? std::string()
                                                        : "NUMBER OF WIRES MUST BE 1 TO " + FormatInt(WireLimit(s));
                   });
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
  s.dialogue.lastKey = static_cast<char>(key);
  // Enter and the other control keys would move the cursor, not replace the I.
  if (key >= 32) c.Write(std::string(1, static_cast<char>(key)));
  c.GotoXY(1, 7);
  if ((key == 'F' || key == 'f') && readDataFile != nullptr) readDataFile(ctx);

  c.WriteLn();
  c.WriteLn();
  // After a long directory listing the prompt would stand on the last row,
  // and the line end of its entry would scroll it away from the row its
  // refusals and its value are written on: scroll first.
  if (c.WhereY() == kScreenRows) {
    c.WriteLn();
    c.GotoXY(1, kScreenRows - 1);
  }
  const std::string prompt = kBuild.wireCountShowsLimit ? "NUMBER OF WIRES (<=" + FormatInt(s.maxPulses, 3) + ") > "
                                                        : "NUMBER OF WIRES > ";
  c.Write(prompt + FormatInt(s.wireCount));
  EditWireCount(ctx, static_cast<int>(prompt.size()) + 1, c.WhereY());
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

void GeometryListing(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 2);
  c.WriteLn(std::string(27, ' ') + "**** ANTENNA GEOMETRY ****");
  c.WriteLn();
  c.WriteLn(std::string(14, ' ') + " COORDINATES" + std::string(24, ' ') + "  CONNECTION PULSE");
  c.WriteLn(std::string(6, ' ') + "X" + std::string(12, ' ') + "Y" + std::string(12, ' ') + "Z" + std::string(10, ' ') +
            "RADIUS" + std::string(4, ' ') + "END1 END2  NO.");
  c.WriteLn();
  s.dialogue.lastListedPoint = -1;
  for (int p = 1; p <= s.pulseCount; ++p) {
    const int w = OwnWire(s, p);
    const int centre = CentrePoint(s, p);
    s.dialogue.lastListedPoint = centre;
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
    s.dialogue.lastKey = static_cast<char>(ReadAnswerKeyWithNotices(ctx.console, GeometryNotices(GeometryFindings(s))));
    if (s.dialogue.lastKey != 'N' && s.dialogue.lastKey != 'n') break;
  }
  MarkSolutionStale(s);
}

std::vector<std::string> GeometryNotices(const std::vector<GeometryFinding>& findings) {
  std::vector<GeometryDoubt> kinds;
  std::vector<std::string> notices;
  for (const GeometryFinding& finding : findings) {
    if (std::find(kinds.begin(), kinds.end(), finding.doubt) != kinds.end()) continue;
    kinds.push_back(finding.doubt);
    notices.push_back(GeometryFindingText(finding));
  }
  return notices;
}

}  // namespace kov
