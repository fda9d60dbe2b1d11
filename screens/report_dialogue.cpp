#include "screens/report_dialogue.h"

#include <string>
#include <string_view>

#include "files/report.h"
#include "files/staged_file.h"
#include "platform/dir_search.h"
#include "platform/format.h"
#include "platform/prompts.h"
#include "platform/report_writer.h"
#include "solver/solve.h"

namespace kov {
namespace {

constexpr int kQuestionRow = 23;

// "Do You Want a Page Eject? (Y/N)": true on Y or y.
bool AskPageEject(Console& c) {
  c.GotoXY(1, kQuestionRow);
  c.Write("Do You Want a Page Eject? (Y/N)");
  c.ClrEol();
  const int key = c.ReadAnswerKey();
  c.GotoXY(1, kQuestionRow);
  c.ClrEol();
  return key == 'Y' || key == 'y';
}

// A printout question at row 23 whose default N the typed key replaces.
char PrintoutQuestion(Console& c, std::string_view prompt) {
  c.GotoXY(1, kQuestionRow);
  c.Write(prompt);
  c.GotoXY(c.WhereX() - 1, c.WhereY());
  const int key = c.ReadAnswerKey();
  // An extended key or a control key would move the cursor, not replace the N.
  if (key >= 32) c.Write(std::string(1, static_cast<char>(key)));
  c.WriteLn();
  return static_cast<char>(key);
}

// The questions of the F, O command on the console, and its solve on demand.
class ConsoleReportQuestions : public ReportQuestions {
 public:
  ConsoleReportQuestions(Context& ctx, bool printer) : ctx_(ctx), printer_(printer) {}
  bool PageEject() override { return AskPageEject(ctx_.console); }
  bool CurrentsReady() override {
    ProblemState& s = ctx_.state;
    Console& c = ctx_.console;
    if (s.currentsSolved) return true;
    const SolveFinding finding = SolveProblem(s, ctx_.progress, ctx_.workspace);
    if (!finding.Solved()) ShowMessage(c, kMessageRow, FindingText(finding));
    c.GotoXY(1, kMessageRow);
    c.ClrEol();
    if (finding.Solved()) return true;
    ShowMessage(c, kMessageRow,
                printer_ ? "NOTHING PRINTED - THE PROBLEM HAS NO CURRENTS"
                         : "REPORT NOT WRITTEN - THE PROBLEM HAS NO CURRENTS");
    return false;
  }
  bool CurrentPrintout() override { return Printout("CURRENT PRINTOUT  (Y/N) > N"); }
  bool PatternPrintout() override { return Printout("PATTERN PRINTOUT  (Y/N) > N"); }

 private:
  bool Printout(std::string_view prompt) {
    ctx_.state.dialogue.answerKey = PrintoutQuestion(ctx_.console, prompt);
    return ctx_.state.dialogue.answerKey == 'Y' || ctx_.state.dialogue.answerKey == 'y';
  }

  Context& ctx_;
  bool printer_;
};

}  // namespace

void WriteReport(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.Write("Kovalen Output File = NUL");
  c.GotoXY(23, c.WhereY());
  const std::string answer = ReportFileName(c.ReadLine(255));
  if (answer.empty()) return;

  const bool printer = IsPrinterName(FileNamePart(answer));
  StagedFile file;
  std::string dataName;
  if (printer) {
    c.WriteLn();
    c.WriteLn();
    c.Write("Enter Name for Antenna Data:  ");
    dataName = c.ReadLine(255);
    c.GotoXY(1, kQuestionRow);
    c.Write("Align paper, then press any key:");
    c.ReadAnswerKey();
  } else {
    dataName = s.directoryPrefix + answer;
    const std::string error = file.Create(HostPath(dataName));
    if (!error.empty()) {
      ShowMessage(c, kMessageRow, NotWrittenText("REPORT", error));
      return;
    }
  }

  ReportWriter r;
  // A disk file takes the text as it is made, so that a report of many
  // pattern cuts is never held whole; the printer gets it whole.
  std::string error;
  if (!printer) {
    r.StreamTo([&](std::string_view piece) {
      if (error.empty()) error = file.Append(piece);
    });
  }
  ConsoleReportQuestions questions(ctx, printer);
  if (!ComposeReport(s, dataName, questions, r, ctx.progress)) return;
  if (printer) {
    // The spooler may take its time (at most its patience): say so meanwhile.
    c.GotoXY(1, kMessageRow);
    c.ClrEol();
    c.Write("Printing...");
    c.Refresh();
    error = ctx.printer.Print(r.Text());
    c.GotoXY(1, kMessageRow);
    c.ClrEol();
  } else {
    r.Flush();
    if (error.empty()) error = file.Commit();
  }
  if (!error.empty()) {
    const bool whole = error == kPrinterSilentText;
    ShowMessage(c, kMessageRow, printer ? (whole ? error : "NOT PRINTED - " + error) : NotWrittenText("REPORT", error));
  }
}

}  // namespace kov
