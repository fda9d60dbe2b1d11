#pragma once
#include "files/report_writer.h"
#include "front/context.h"

namespace kov {

// The current table on the screen.
void ShowCurrentTable(Context& ctx);
// The same table into the report (headings two characters shorter).
void WriteCurrentTable(ProblemState& s, ReportWriter& report);
// The relative current magnitude along the wires, in graphics mode.
void PlotCurrent(Context& ctx);

}  // namespace kov
