/*
 * Turns a ProblemState into the report's text, written straight to a ReportWriter as it goes, and
 * settles the name it is stored under. ComposeReport fixes the order of sections and asks its
 * ReportQuestions between them, so the same text can follow from live answers or from a prepared
 * set. WriteReportText is the prepared case: it wraps a ReportAnswers in FixedReportQuestions and
 * runs the same composer with a silent progress line. The state is not const throughout, because
 * the source data section changes it.
 */
#include "files/report.h"

#include <string>

#include "platform/format.h"
#include "platform/report_writer.h"
#include "results/current.h"
#include "results/pattern.h"
#include "results/source_data.h"

namespace kov {
namespace {

// The plus is fixed text, so a negative imaginary part shows its own sign after the J.
std::string Pair(const Complex& z) { return "(" + FormatReal(z.re, 12) + " + J " + FormatReal(z.im, 12) + ")"; }

// Writes one of two table layouts, chosen by the build: one line per wire with narrow numbers, or
// two lines per wire with 14-wide ones. Wires are numbered from 1, and that number is also the
// array index. The headings are spaced by hand, so a changed column width needs its heading
// changed too.
void WriteGeometry(const ProblemState& s, ReportWriter& r) {
  r.WriteLine(Blanks(27) + "**** ANTENNA GEOMETRY ****");
  r.EndLine();
  r.WriteLine(Blanks(27) + "----  Wire Segments   ----");
  if (kBuild.reportOneLineWires) {
    r.WriteLine("Wire" + Blanks(11) + "End 1" + Blanks(25) + "End 2" + Blanks(12) + " #   Wire  Connect");
    r.WriteLine(std::string("No.    X         Y         Z    ") + "     X         Y         Z    Seg  Radius   1  2");
    r.EndLine();
    for (int w = 1; w <= s.wireCount; ++w) {
      std::string line = FormatInt(w, 2) + " ";
      // The order must match the heading: X, Y, Z of end 1, then X, Y, Z of end 2.
      for (Real v : {s.wireX1[w], s.wireY1[w], s.wireZ1[w], s.wireX2[w], s.wireY2[w], s.wireZ2[w]}) {
        line += FormatReal(v, 9) + " ";
      }
      line += FormatInt(s.wireSegments[w], 2) + " " + FormatReal(s.wireRadius[w], 8) + " " +
              FormatInt(TypedCode(s.wireEnd1Connection[w], w), 2) + " " +
              FormatInt(TypedCode(s.wireEnd2Connection[w], w), 2);
      r.WriteLine(line);
    }
    return;
  }
  r.WriteLine("Wire End 1: X" + Blanks(14) + "Y" + Blanks(14) + "Z       #" + Blanks(8) + "Wire    Connection");
  r.WriteLine("No.  End 2: X" + Blanks(14) + "Y" + Blanks(14) + "Z      Seg" + Blanks(6) + "Radius      1   2");
  r.EndLine();
  for (int w = 1; w <= s.wireCount; ++w) {
    r.WriteLine(FormatInt(w, 3) + " " + FormatReal(s.wireX1[w], 14) + " " + FormatReal(s.wireY1[w], 14) + " " +
                FormatReal(s.wireZ1[w], 14) + " " + FormatInt(s.wireSegments[w], 3) + " " +
                FormatReal(s.wireRadius[w], 14) + " " + FormatInt(TypedCode(s.wireEnd1Connection[w], w), 3) + " " +
                FormatInt(TypedCode(s.wireEnd2Connection[w], w), 3));
    // The four blanks stand under the 3-wide wire number and its space, so end 2 lines up below
    // end 1.
    r.WriteLine(Blanks(4) + FormatReal(s.wireX2[w], 14) + " " + FormatReal(s.wireY2[w], 14) + " " +
                FormatReal(s.wireZ2[w], 14));
  }
}

void WriteControlLoadsSource(const ProblemState& s, ReportWriter& r) {
  const int wide = kBuild.reportFrequencyWidth;
  r.WriteLine(Blanks(29) + "****PROGRAM CONTROL***");
  r.WriteLine("FREQUENCY(MHZ) > " + FormatReal(s.frequencyMHz, wide));
  r.WriteLine("WAVELENGTH     = " + FormatReal(s.wavelength, wide) + " METERS");
  // Only the value 1 prints Free Space; every other value prints Ground.
  r.WriteLine(std::string("ENVIRONMENT (FREE SPACE / GROUND) > ") + (s.groundPlane == 1 ? "Free Space" : "Ground"));
  r.EndLine();
  r.EndLine();
  r.WriteLine(Blanks(29) + "****     LOADS    ****");
  r.WriteLine("NO. OF LOADS > " + FormatInt(s.loadCount));
  // With no loads the count line stands alone, without a table heading.
  if (s.loadCount > 0) {
    r.EndLine();
    r.WriteLine("   PULSE NO.   RESISTANCE    REACTANCE");
    for (int k = 1; k <= s.loadCount; ++k) {
      r.WriteLine(Blanks(6) + FormatInt(s.loadPulse[k], 3) + Blanks(5) + FormatReal(s.loadImpedance[k].re, 12) +
                  Blanks(2) + FormatReal(s.loadImpedance[k].im, 12));
    }
  }
  r.EndLine();
  r.EndLine();
  r.WriteLine(Blanks(29) + "****    SOURCE    ****");
  // A plane wave is described by its angles and amplitude and ends the section here; every other
  // kind falls through to the list of excited pulses.
  if (s.sourceKind == 'P' || s.sourceKind == 'p') {
    r.EndLine();
    r.WriteLine("PLANE WAVE INCIDENCE:");
    r.WriteLine("   Incidence from:  Theta, Phi:  " + FormatFixed(s.waveTheta, 13, 5) + FormatFixed(s.wavePhi, 13, 5));
    r.WriteLine("   Polarization Angle (From Theta Direction):  " + FormatFixed(s.wavePolarization, 13, 5));
    r.WriteLine("   Poynting Amplitude, Electric Field Phase:  " + FormatFixed(s.waveAmplitude, 13, 5) +
                FormatFixed(s.wavePhase, 13, 5));
    return;
  }
  r.WriteLine("NO. OF EXCITATIONS > " + FormatInt(s.sourceCount));
  r.EndLine();
  r.WriteLine("PULSE #   VOLTAGE MAGNITUDE   PHASE (DEGREES)");
  for (int k = 1; k <= s.sourceCount; ++k) {
    r.WriteLine(Blanks(2) + FormatInt(s.sourcePulse[k], 3) + Blanks(7) + FormatReal(s.sourceMagnitude[k], 12) +
                Blanks(7) + FormatReal(s.sourcePhase[k], 12));
  }
}

// The answers given beforehand.
class FixedReportQuestions : public ReportQuestions {
 public:
  // Keeps references only, so the state and the answers must outlive this object.
  FixedReportQuestions(const ProblemState& s, const ReportAnswers& answers) : s_(s), answers_(answers) {}
  // Tells the two page ejects apart by counting calls: the first gets the geometry answer, any
  // later one the source answer. It therefore serves one report and relies on ComposeReport asking
  // in that order.
  bool PageEject() override { return ejects_++ == 0 ? answers_.ejectAfterGeometry : answers_.ejectAfterSource; }
  // Reports the flag as it stands and solves nothing, so an unsolved problem ends the report after
  // the source section.
  bool CurrentsReady() override { return s_.currentsSolved; }
  bool CurrentPrintout() override { return answers_.currentTable; }
  bool PatternPrintout() override { return answers_.patternTable; }

 private:
  const ProblemState& s_;
  const ReportAnswers& answers_;
  int ejects_ = 0;
};

}  // namespace

void WriteSourceData(ProblemState& s, ReportWriter& r) {
  r.WriteLine(Blanks(29) + "****  SOURCE DATA ****");
  // Taken once, before any line is written, so the pulses and the total power come from the same
  // result.
  const SourceData data = TakeSourceData(s);
  for (const SourceDataLine& line : data.lines) {
    r.WriteLine("PULSE " + FormatInt(line.pulse, 4) + "   VOLTAGE   = " + Pair(line.voltage) + " Volts");
    r.WriteLine(Blanks(12) + " CURRENT   = " + Pair(line.current) + " Amps");
    // Impedance is voltage over current and has no value at zero current, so a fixed text takes
    // its place.
    if (line.zeroCurrent) {
      r.WriteLine(Blanks(12) + " IMPEDANCE = " + std::string(kNoImpedanceText));
    } else {
      r.WriteLine(Blanks(12) + " IMPEDANCE = " + Pair(line.impedance) + " Ohms");
    }
    r.EndLine();
  }
  r.WriteLine(Blanks(12) + " POWER     = " + FormatReal(data.totalPower, 12) + " Watts");
  if (InputPowerNotPhysical(s, data)) r.WriteLine(kNotPhysicalText);
}

bool ComposeReport(ProblemState& s, const std::string& dataName, ReportQuestions& questions, ReportWriter& r,
                   ProgressLine& progress) {
  const std::string frame = Blanks(30) + "********************";
  r.WriteLine(frame);
  r.WriteLine(Blanks(30) + "*     KOVA-LEN     *");
  // The line end is spelled out because a bare LF, without a CR, follows the CR LF.
  r.Write(frame + "\r\n\n");
  r.EndLine();
  r.EndLine();
  r.WriteLine("DATA NAME:  " + dataName);
  r.EndLine();
  WriteGeometry(s, r);
  // Asked whether or not the answer is yes, which keeps the count in FixedReportQuestions in step.
  if (questions.PageEject()) r.FormFeed();
  r.EndLine();
  r.EndLine();
  WriteControlLoadsSource(s, r);
  if (questions.PageEject()) r.FormFeed();
  r.EndLine();
  // What was written so far stays in the writer, so the caller must heed the false result.
  if (!questions.CurrentsReady()) return false;
  // Not optional, and ahead of both tables, so normalisingPower is already set when they are
  // written.
  WriteSourceData(s, r);
  if (questions.CurrentPrintout()) WriteCurrentTable(s, r);
  if (questions.PatternPrintout()) WriteRadiationPattern(s, r, progress);
  r.FormFeed();
  r.EndLine();
  return true;
}

bool WriteReportText(ProblemState& s, const ReportAnswers& answers, ReportWriter& r) {
  // A new object for each report, so its eject count starts at zero.
  FixedReportQuestions questions(s, answers);
  SilentProgress silent;
  return ComposeReport(s, answers.dataName, questions, r, silent);
}

// The result is a view into the caller's text and lives no longer than it. Without a separator the
// whole answer is the name; "out/" gives an empty one.
std::string_view FileNamePart(std::string_view answer) {
  const std::size_t slash = answer.find_last_of("/\\");
  return slash == std::string_view::npos ? answer : answer.substr(slash + 1);
}

std::string ReportFileName(std::string_view typed) {
  const std::string_view name = FileNamePart(typed);
  // The name is the tail of the typed text, so the difference in length is the folder part:
  // "sub/run.txt" has 11 characters, less 7 leaves "sub/", giving "sub/RUN.TXT".
  return std::string(typed.substr(0, typed.size() - name.size())) + UpperText(name);
}

// "PRN" must match whole, while "LPT" is a prefix: "LPT1" and "LPTEST.TXT" both pass, "PRN.TXT"
// does not. Answers shorter than three characters are fine, as substr stops at the end.
bool IsPrinterName(std::string_view upperAnswer) { return upperAnswer == "PRN" || upperAnswer.substr(0, 3) == "LPT"; }

}  // namespace kov
