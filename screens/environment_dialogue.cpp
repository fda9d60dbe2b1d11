/*
 * Shows frequency, wavelength and environment on one screen and repeats the edit until it is
 * accepted with a usable frequency. Edits go straight into the problem state, and the wavelength
 * is worked out again after each frequency entry. Doubts from EnvironmentFindings accompany the
 * confirmation question. The electrical constants are derived last, from the accepted values.
 */
#include "screens/environment_dialogue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/environment.h"
#include "model/geometry_check.h"
#include "platform/format.h"
#include "platform/prompts.h"
#include "screens/geometry_dialogue.h"

namespace kov {
namespace {

// 38 characters from column 1, so the answer stands at column 39, where ProgramControl puts the
// cursor to replace it; a changed text must move that column too.
constexpr const char* kChoiceLine = "ENVIRONMENT (F>ree space / G>round) > ";
constexpr const char* kGroundLine = "ENVIRONMENT HAS A z=0 Ground Plane.";

// The wavelength field at (18, 9); left blank while the frequency has none.
void WriteWavelength(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.GotoXY(18, 9);
  // An unusable frequency leaves s.wavelength at its old value; the dialogue cannot end in that
  // state, since its exit tests FrequencyUsable too.
  if (FrequencyUsable(s.frequencyMHz)) {
    s.wavelength = Real(kLightSpeed) / s.frequencyMHz;
    c.Write(FormatReal(s.wavelength, kBuild.wavelengthWidth));
  } else {
    c.Write(std::string(static_cast<std::size_t>(kBuild.wavelengthWidth), ' '));
  }
  c.Write(" METERS");
}

}  // namespace

void ProgramControl(Context& ctx) {
  ProblemState& s = ctx.state;
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(1, 5);
  c.WriteLn(std::string(28, ' ') + "**** PROGRAM CONTROL ****");
  c.WriteLn();
  c.Write("FREQUENCY(MHZ) > " + FormatReal(s.frequencyMHz, 12));
  c.GotoXY(1, 9);
  c.Write("WAVELENGTH     = ");
  WriteWavelength(ctx);
  c.WriteLn();
  c.WriteLn();
  if (s.groundPlane == 2) {
    c.Write(kGroundLine);
  } else {
    c.Write(std::string(kChoiceLine) + "Free Space");
  }

  // Each doubt of the frequency and environment is told once a dialogue.
  std::vector<GeometryFinding> told;
  for (;;) {
    std::vector<GeometryFinding> fresh;
    for (const GeometryFinding& finding : EnvironmentFindings(s)) {
      if (std::find(told.begin(), told.end(), finding) != told.end()) continue;
      told.push_back(finding);
      fresh.push_back(finding);
    }
    if (ConfirmData(c, 1, 13, GeometryNotices(fresh))) {
      // Without a usable frequency an accepted screen falls through to the edit below instead of
      // ending the loop.
      if (FrequencyUsable(s.frequencyMHz)) break;
      // A frequency kept from a data file is checked when the screen is accepted.
      ShowMessage(c, kMessageRow, s.frequencyMHz > Real(0) ? "FREQUENCY OUT OF RANGE" : "FREQUENCY MUST BE ABOVE ZERO");
    }
    c.GotoXY(18, 7);
    c.WaitKey();
    c.ClrEol();
    ReadReal(c, s.frequencyMHz, FrequencyUsable);
    c.GotoXY(18, 7);
    c.Write(FormatReal(s.frequencyMHz, 12));
    c.ClrEol();
    WriteWavelength(ctx);
    // Once set to 2 the ground plane cannot be taken back here; GeometryEntry resets it to 1.
    if (s.groundPlane != 2) {
      c.GotoXY(39, 11);
      c.WaitKey();
      c.ClrEol();
      const char key = UpperKey(c.ReadAnswerKey());
      c.GotoXY(39, 11);
      if (key == 'G') {
        s.groundPlane = 2;
        c.Write("Ground");
      } else {
        c.Write("Free Space");
      }
      c.ClrEol();
    }
  }
  DeriveElectricalConstants(s);
}

}  // namespace kov
