/*
 * Builds and changes the list of straight pieces that stands for the deck's wires. Chains add new
 * pieces at the end; copies and reflections work on the end points of pieces already there, copies
 * through Move. The remaining functions only read pieces, to test them or count their segments.
 */
#include "files/nec/structure.h"

#include <cmath>
#include <numbers>

#include "files/nec/degrees.h"
#include "files/nec/joints.h"
#include "platform/real.h"

namespace kov::nec {

void Move(const Motion& m, double (&p)[3]) {
  // About x, then y, then z: each turns the two other coordinates.
  for (int axis = 0; axis < 3; ++axis) {
    if (m.rotation[axis] == 0) continue;
    double s = 0, c = 1;
    SinCosDegrees(m.rotation[axis], s, c);
    // The cyclic order keeps each turn right-handed: 90 degrees about z (a = 0, b = 1) takes (1,
    // 0, 0) to (0, 1, 0).
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double u = p[a], v = p[b];
    p[a] = c * u - s * v;
    p[b] = s * u + c * v;
  }
  for (int k = 0; k < 3; ++k) p[k] += m.translation[k];
}

void CopyPieces(std::vector<WireIn>& pieces, std::size_t from, const Motion& m, long copies, long tagStep, int line) {
  auto moved = [&](WireIn w) {
    for (auto& e : w.end) Move(m, e);
    if (w.tag != 0) w.tag += tagStep;
    w.line = line;
    return w;
  };
  const std::size_t count = pieces.size() - from;
  if (copies == 0) {
    for (std::size_t k = from; k < pieces.size(); ++k) {
      // A piece moved in place keeps the line of the card that made it, which `moved` overwrites.
      const int own = pieces[k].line;
      pieces[k] = moved(pieces[k]);
      pieces[k].line = own;
    }
    return;
  }
  pieces.reserve(pieces.size() + count * static_cast<std::size_t>(copies));
  std::size_t previous = from;
  for (long c = 1; c <= copies; ++c) {
    const std::size_t start = pieces.size();
    for (std::size_t k = 0; k < count; ++k) pieces.push_back(moved(pieces[previous + k]));
    // The next copy starts from this one, so motions and tags add up: tag 5 with tagStep 10 gives
    // 15, 25, 35.
    previous = start;
  }
}

void ReflectPieces(std::vector<WireIn>& pieces, int axis, long tagStep, int line) {
  // Fixed before the loop appends, so that no image is itself reflected.
  const std::size_t count = pieces.size();
  pieces.reserve(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    WireIn w = pieces[k];
    for (auto& e : w.end) e[axis] = -e[axis];
    if (w.tag != 0) w.tag += tagStep;
    w.line = line;
    pieces.push_back(w);
  }
}

bool LiesInPlane(const WireIn& w, int axis) {
  const double tol = kJoinFraction * w.SegmentLength();
  return std::fabs(w.end[0][axis]) < tol && std::fabs(w.end[1][axis]) < tol;
}

void AppendChain(std::vector<WireIn>& pieces, const std::vector<std::array<double, 3>>& points,
                 const std::vector<double>& radii, long tag, int line) {
  // N points give N - 1 pieces, fewer than two give none; `radii` needs an entry for each piece.
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    WireIn w;
    w.line = line;
    w.tag = tag;
    w.segments = 1;
    for (int c = 0; c < 3; ++c) {
      w.end[0][c] = points[k][static_cast<std::size_t>(c)];
      w.end[1][c] = points[k + 1][static_cast<std::size_t>(c)];
    }
    w.radius = radii[k];
    pieces.push_back(w);
  }
}

bool PieceHeld(const WireIn& w) {
  // A NaN fails these comparisons, so it is refused too.
  bool held = w.radius <= kLargestNumber && Real(w.radius) > Real(0) && w.SegmentLength() > 0;
  for (const auto& e : w.end) {
    for (double v : e) held = held && std::fabs(v) <= kLargestNumber;
  }
  return held;
}

long SegmentsOf(const std::vector<WireIn>& pieces, std::size_t from) {
  long total = 0;
  for (std::size_t k = from; k < pieces.size(); ++k) total += pieces[k].segments;
  return total;
}

}  // namespace kov::nec
