#pragma once
// The report of the present problem and its results: its text, composed
// from answers to its questions, and the rules of the name it is written to.

#include <string>
#include <string_view>

#include "model/problem_state.h"
#include "platform/progress.h"
#include "platform/report_writer.h"

namespace kov {

// What the report asks while it is composed, in this order: a page eject
// after the geometry and after the source, whether the currents are there
// (solving them on demand; false abandons the report), then whether the
// current table and the pattern table are wanted.
class ReportQuestions {
 public:
  virtual ~ReportQuestions() = default;
  virtual bool PageEject() = 0;
  virtual bool CurrentsReady() = 0;
  virtual bool CurrentPrintout() = 0;
  virtual bool PatternPrintout() = 0;
};

// The report's text: the banner, the data name, the geometry, program
// control, loads and source, the source data (which sets normalisingPower),
// and on request the current and pattern tables, with CR LF line ends and
// the form feeds asked for. False, with the text incomplete, when the
// currents are not ready. The pattern table counts its cuts on `progress`.
bool ComposeReport(ProblemState& s, const std::string& dataName, ReportQuestions& questions, ReportWriter& r,
                   ProgressLine& progress);

// The report's SOURCE DATA section for the present currents (solved), in
// its own layout; sets normalisingPower.
void WriteSourceData(ProblemState& s, ReportWriter& r);

// The answers the F, O command collects, given beforehand: a program without
// a screen writes with them exactly the report that command writes.
struct ReportAnswers {
  std::string dataName;  // "DATA NAME:" (the file's name, or the name typed for the printer)
  bool ejectAfterGeometry = false;
  bool ejectAfterSource = false;
  bool currentTable = false;
  bool patternTable = false;
};
// ComposeReport for a problem whose currents are solved (false otherwise).
bool WriteReportText(ProblemState& s, const ReportAnswers& answers, ReportWriter& r);

// True for the printer's names: "PRN", or any name whose first three
// characters are "LPT" (the answer is upper-cased before the test).
bool IsPrinterName(std::string_view upperAnswer);
// The part of an answer after its last '/' or '\': the file name.
std::string_view FileNamePart(std::string_view answer);
// The answer to "Kovalen Output File =" as the report takes it: the file name
// upper-cased, as the program always has, and the folders before it as
// typed, since a file system that tells case apart would find no "SUBDIR" for
// "subdir". The printer names are tested on the file name.
std::string ReportFileName(std::string_view typed);

}  // namespace kov
