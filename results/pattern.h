#pragma once
#include "files/report_writer.h"
#include "front/context.h"

namespace kov {

// The pattern command: choice of the angles, the table of every cut and the
// plot question after each.
void ShowPattern(Context& ctx);
// The pattern table of every cut into the report.
void WriteRadiationPattern(ProblemState& s, ReportWriter& report);

}  // namespace kov
