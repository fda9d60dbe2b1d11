#pragma once
// The rules by which wire ends meet and sources sit on junctions, shared by
// the import and the export.

#include <numeric>
#include <vector>

namespace kov::nec {

// NEC-2 joins two segment ends that lie closer than this fraction of the
// shorter of the two segments.
constexpr double kJoinFraction = 1e-3;

double Distance(const double* a, const double* b);

// The pulse junction that stands for segment s of a wire of n segments: of
// the segment's two junctions s - 1 and s, the one that carries a pulse. When
// both do: on a wire with both ends free (a dipole) the one nearer the wire's
// centre, the lower of two as near; on a wire joined at one end only (a
// monopole) the one towards that end, so that segment 1 is the joint and
// every pulse has a segment of its own; on a wire joined at both ends a wire
// end first, else as on a free wire. -1 when neither carries a pulse (a wire
// of one segment with both ends free).
int ChooseJunction(int n, int s, bool end1Pulse, bool end2Pulse);

// Union-find over the wire ends: end e of wire w is 2w + e - 1 (e = 1, 2).
struct Groups {
  explicit Groups(int ends) : parent(static_cast<std::size_t>(ends)) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int a) {
    while (parent[At(a)] != a) a = parent[At(a)] = parent[At(parent[At(a)])];
    return a;
  }
  void Join(int a, int b) { parent[At(Find(a))] = Find(b); }
  static std::size_t At(int a) { return static_cast<std::size_t>(a); }
  std::vector<int> parent;
};

}  // namespace kov::nec
