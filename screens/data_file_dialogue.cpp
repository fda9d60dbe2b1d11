// The data file's dialogues: the read of the geometry entry's file branch
// and the store command of the files menu.

#include "screens/data_file_dialogue.h"

#include <string>

#include "files/data_file.h"
#include "files/staged_file.h"
#include "platform/dir_search.h"
#include "platform/prompts.h"
#include "screens/directory_dialogue.h"

namespace kov {

// Each pass lists the directory again, so a retry may name another folder; the loop ends on an
// empty name or on a finding whose Read() is true.
void ReadDataFile(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  for (;;) {
    c.ClrScr();
    ListDirectory(ctx, s.directoryPrefix);
    c.WriteLn();
    c.Write("Kovalen Data Input File = ");
    const std::string answer = c.ReadLine(255);
    if (answer.empty()) {
      c.Write("NO File specified, press any key to continue");
      c.ReadAnswerKey();
      return;
    }
    const DataFileFinding finding = ReadDataFileAt(HostPath(s.directoryPrefix + answer), s);
    if (finding.outcome == DataFileOutcome::kCannotOpen) {
      c.Write("I/O Error - Try again after pressing any key");
      c.ReadAnswerKey();
      continue;
    }
    if (finding.Read()) return;
    c.WriteLn(finding.Text() + " - NOTHING READ");
    c.Write("Try again after pressing any key");
    c.ReadAnswerKey();
  }
}

void WriteDataFile(Context& ctx) {
  Console& c = ctx.console;
  ProblemState& s = ctx.state;
  c.Write("Kovalen Data Output File = NUL");
  // The prompt is 27 characters long, so from column 1 this puts the cursor on the N of NUL and
  // typing replaces it.
  c.GotoXY(28, c.WhereY());
  const std::string answer = c.ReadLine(255);
  if (answer.empty()) return;
  c.WriteLn();
  c.WriteLn("Writing Data Output File!");
  const std::string error = StoreFile(HostPath(s.directoryPrefix + answer), DataFileText(s));
  if (!error.empty()) ShowMessage(c, c.WhereY(), NotWrittenText("DATA FILE", error));
}

}  // namespace kov
