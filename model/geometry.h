#pragma once
#include "front/context.h"

namespace kov {

// The geometry entry: wire count, then every wire's screen, connection codes,
// direction cosines, segment lengths, pulse numbering and geometry points.
void GeometryEntry(Context& ctx);
// Entry and listing until the user accepts the geometry; clears both solve flags.
void GeometryLoop(Context& ctx);
// The listing of every pulse; sets lastListedPoint.
void GeometryListing(Context& ctx);
// The connection column of one half of a pulse (code a, other half's code b).
int ListCode(int a, int b);

}  // namespace kov
