#include "results/source_data.h"

namespace kov {

// Not built yet.
SourceData ComputeSourceData(const ProblemState&) { return {}; }
void ShowSourceData(Context&) {}
Real NormalisingPowerOf(const ProblemState& s) { return ComputeSourceData(s).normalisingPower; }

}  // namespace kov
