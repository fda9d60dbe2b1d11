#pragma once
// The report dialogue of the files menu: the output's name, the questions of
// the report on the console, its solve on demand, and the file or the
// printer it goes to.

#include "screens/context.h"

namespace kov {

// Asks for the output, writes the banner, geometry, program control, loads,
// source and source data (solving the currents first when they are not
// valid), then the current table and the pattern table on request, and hands
// the whole report to the disk file directoryPrefix + ReportFileName(answer)
// or to the printer. An empty answer writes nothing. A file that cannot be
// written or a printer that cannot be reached gives a message and a key; no
// report is then left behind, and the problem stays as it was.
void WriteReport(Context& ctx);

}  // namespace kov
