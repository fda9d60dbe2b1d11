#include "results/current.h"

namespace kov {

// Not built yet.
void ShowCurrentTable(Context&) {}
void WriteCurrentTable(ProblemState&, ReportWriter&) {}
void PlotCurrent(Context&) {}

}  // namespace kov
