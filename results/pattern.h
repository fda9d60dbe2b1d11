#pragma once
#include <string_view>

#include "platform/report_writer.h"
#include "model/context.h"

namespace kov {

// Shown, and written into the report, instead of a pattern when
// normalisingPower is zero (no source, or no power delivered): every value
// would divide by it.
inline constexpr std::string_view kNoPatternMessage = "NO PATTERN - THE NORMALISING POWER IS ZERO.";

// The pattern command: choice of the angles, the table of every cut and the
// plot question after each.
void ShowPattern(Context& ctx);
// The six pattern settings, confirmed or edited in place.
void ChoosePattern(Context& ctx);
// The pattern table of every cut into the report.
void WriteRadiationPattern(ProblemState& s, ReportWriter& report);
// The horizontal and vertical curves of the cut just tabulated, from
// resultTable[1..zenithCount], in graphics mode; returns after a key.
void PlotPattern(Context& ctx);
// The pixel column of zenith step n of a cut of `count` steps (count >= 2).
int PatternColumn(int n, int count);

}  // namespace kov
