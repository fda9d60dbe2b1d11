/*
 * Reads one key, has ListDirectory set the directory prefix, then runs the store or report command
 * for that key.
 */
#include "screens/files_menu.h"

#include "platform/format.h"
#include "screens/data_file_dialogue.h"
#include "screens/directory_dialogue.h"
#include "screens/report_dialogue.h"

namespace kov {

void FilesMenu(Context& ctx) {
  Console& c = ctx.console;
  c.ClrScr();
  c.GotoXY(33, 8);
  c.Write("FILES MENU");
  c.GotoXY(21, 11);
  c.Write("Store current problem in Data File:  S");
  c.GotoXY(21, 13);
  c.Write("write output file (PRN=Printer):     O");
  const char key = UpperKey(c.ReadAnswerKey());
  c.ClrScr();
  // Must come before WriteDataFile, which puts directoryPrefix in front of the file name.
  ListDirectory(ctx, ctx.state.directoryPrefix);
  c.WriteLn();
  if (key == 'S') WriteDataFile(ctx);
  if (key == 'O') WriteReport(ctx);
}

}  // namespace kov
