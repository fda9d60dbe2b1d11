#pragma once
// The structure the geometry cards build: a list of straight pieces in NEC-2's
// segment order, each of equal segments and one radius (a GW card makes one
// piece; an arc, a helix and a tapered wire one piece a segment). The cards
// that copy, move, reflect or scale act on the pieces made before them.

#include <array>
#include <string>
#include <vector>

#include "files/nec/content.h"

namespace kov::nec {

// The most segments a deck may build: a bound on the reader's time and
// memory, checked before any card makes them, far above what a problem holds.
constexpr long kSegmentBudget = 100000;

// A rigid motion: rotations about the fixed x, y and z axes in that order
// (degrees, right-handed), then a translation (m).
struct Motion {
  double rotation[3]{};
  double translation[3]{};
};

// The point p moved by m.
void Move(const Motion& m, double (&p)[3]);

// Appends the pieces from `from` to the end of the list, `copies` times,
// each copy the motion of the one before, its tags (those not 0) raised by
// `tagStep` over the one before. With copies = 0 the pieces from `from` are
// moved in place and their tags raised once.
void CopyPieces(std::vector<WireIn>& pieces, std::size_t from, const Motion& m, long copies, long tagStep, int line);

// The images of every piece in the plane `axis` = 0 (0: x, 1: y, 2: z),
// appended in order with their tags (not 0) raised by tagStep.
void ReflectPieces(std::vector<WireIn>& pieces, int axis, long tagStep, int line);

// Whether piece w lies in the plane `axis` = 0: both ends within NEC-2's
// tolerance of it.
bool LiesInPlane(const WireIn& w, int axis);

// The points of the pieces made by a card as one chain, from the first point
// to the last: one piece a segment, each of its own radius.
void AppendChain(std::vector<WireIn>& pieces, const std::vector<std::array<double, 3>>& points,
                 const std::vector<double>& radii, long tag, int line);

// Whether every number of the piece is one KOVALEN can hold: coordinates and
// radius within the largest number read, a radius above 0 in the real type,
// and segments of some length.
bool PieceHeld(const WireIn& w);

// Total segments of the pieces.
long SegmentsOf(const std::vector<WireIn>& pieces, std::size_t from = 0);

}  // namespace kov::nec
