#pragma once
// The report of the present problem and its results, to a disk file or to
// the printer, from its "Kovalen Output File = NUL" prompt on.

#include <string_view>

#include "model/context.h"

namespace kov {

// True for the printer's names: "PRN", or any name whose first three
// characters are "LPT" (the answer is upper-cased before the test).
bool IsPrinterName(std::string_view upperAnswer);

// Asks for the output, writes the banner, geometry, program control, loads,
// source and source data (solving the currents first when they are not
// valid), then the current table and the pattern table on request, and hands
// the whole report to the disk file directoryPrefix + the upper-cased answer
// or to the printer. An empty answer writes nothing. A file that cannot be
// written or a printer that cannot be reached gives a message and a key; no
// report is then left behind, and the problem stays as it was.
void WriteReport(Context& ctx);

}  // namespace kov
