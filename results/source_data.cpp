#include "results/source_data.h"

namespace kov {

// Not built yet.
void ShowSourceData(Context&) {}
Real NormalisingPowerOf(const ProblemState&) { return Real(0); }

}  // namespace kov
