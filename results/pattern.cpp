#include "results/pattern.h"

namespace kov {

// Not built yet.
void ShowPattern(Context&) {}
void WriteRadiationPattern(ProblemState&, ReportWriter&) {}

}  // namespace kov
