// Where wire ends meet: the ground's joints, the ends within NEC-2's
// tolerance of each other, the geometries KOVALEN cannot join, and the order
// of the wires that gives every source and load a pulse of its own.

#include "files/nec/joints.h"

#include <algorithm>
#include <cmath>

#include "files/nec/problem_builder.h"

namespace kov::nec {
namespace {

// The point of junction k (0 .. segments) of a wire.
void JunctionPoint(const WireIn& wire, int k, double* p) {
  for (int c = 0; c < 3; ++c) p[c] = wire.end[0][c] + k * (wire.end[1][c] - wire.end[0][c]) / wire.segments;
}

}  // namespace

double Distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int ChooseJunction(int n, int s, bool end1Pulse, bool end2Pulse) {
  auto has = [&](int k) { return (k >= 1 && k <= n - 1) || (k == 0 && end1Pulse) || (k == n && end2Pulse); };
  const int a = s - 1, b = s;
  if (!has(a)) return has(b) ? b : -1;
  if (!has(b)) return a;
  if (end1Pulse && !end2Pulse) return a;
  if (end2Pulse && !end1Pulse) return b;
  if (a == 0) return a;
  if (b == n) return b;
  return std::abs(2 * a - n) <= std::abs(2 * b - n) ? a : b;
}

double ProblemBuilder::Tolerance(int a, int b) const {
  return kJoinFraction * std::min(WireAt(a).SegmentLength(), WireAt(b).SegmentLength());
}

// NEC-2 joins a wire end to a junction inside another wire as to any segment
// end, and two wires whose inner junctions meet (a mesh of wires crossing at
// their segment ends); KOVALEN joins wires at their ends, so such a wire is cut
// in two there.
bool ProblemBuilder::Split(std::string&) {
  for (bool cut = true; cut;) {
    cut = false;
    for (int e = 0; e < 2 * WireTotal() && !cut; ++e) {
      for (int w = 0; w < WireTotal() && !cut; ++w) {
        if (w == e / 2) continue;
        const WireIn& wire = WireAt(w);
        const double tol = Tolerance(e / 2, w);
        for (int k = 1; k < wire.segments; ++k) {
          double p[3];
          JunctionPoint(wire, k, p);
          if (!(Distance(EndOf(e), p) < tol)) continue;
          Note(WireAt(e / 2).line, "end " + std::to_string(e % 2 + 1) + " of " + Tag(WireAt(e / 2)) + " meets " +
                                       Tag(wire) + " between its segments " + std::to_string(k) + " and " +
                                       std::to_string(k + 1) + ": that wire is cut in two there");
          CutAt(w, k, p);
          cut = true;
          break;
        }
      }
    }
    if (!cut) cut = CutCrossing();
  }
  return true;
}

// Cuts the first two wires found whose inner junctions meet, both at that
// point; false when no two do. The wires are taken in the deck's order, and
// each piece follows the wire it is cut from, so that the tags' segments keep
// their numbers.
bool ProblemBuilder::CutCrossing() {
  for (int w = 0; w < WireTotal(); ++w) {
    for (int v = w + 1; v < WireTotal(); ++v) {
      const WireIn a = WireAt(w), b = WireAt(v);
      if (a.segments < 2 || b.segments < 2) continue;
      const double tol = Tolerance(w, v);
      for (int k = 1; k < a.segments; ++k) {
        double p[3];
        JunctionPoint(a, k, p);
        for (int j = 1; j < b.segments; ++j) {
          double q[3];
          JunctionPoint(b, j, q);
          if (!(Distance(p, q) < tol)) continue;
          Note(b.line, Tag(b) + " between its segments " + std::to_string(j) + " and " + std::to_string(j + 1) +
                           " crosses " + Tag(a) + " between its segments " + std::to_string(k) + " and " +
                           std::to_string(k + 1) + ", where NEC-2 joins them: both wires are cut in two there");
          // The later wire first, so that the earlier one keeps its index.
          CutAt(v, j, q);
          CutAt(w, k, q);
          return true;
        }
      }
    }
  }
  return false;
}

// Wire w cut at its junction k (0 < k < segments) into two wires that meet at p.
void ProblemBuilder::CutAt(int w, int k, const double* p) {
  const WireIn wire = WireAt(w);
  WireIn first = wire, second = wire;
  first.segments = k;
  second.segments = wire.segments - k;
  for (int c = 0; c < 3; ++c) first.end[1][c] = second.end[0][c] = p[c];
  WireAt(w) = first;
  d_.wires.insert(d_.wires.begin() + w + 1, second);
}

bool ProblemBuilder::Ground(std::string& error) {
  ground_ = d_.groundCard;
  if (!d_.groundCard && d_.groundLine == 0 && d_.geFlag != 0) {
    ground_ = true;
    Note(d_.geLine, "GE " + std::to_string(d_.geFlag) + " with no GN card: taken as the perfect ground it names");
  }
  grounded_.assign(static_cast<std::size_t>(2 * WireTotal()), false);
  if (!ground_) return true;
  for (int w = 0; w < WireTotal(); ++w) {
    WireIn& wire = WireAt(w);
    const double tol = Tolerance(w, w);
    for (int e = 0; e < 2; ++e) {
      if (wire.end[e][2] < -tol) return Fail(wire.line, Tag(wire) + " goes below the ground plane z = 0", error);
      if (d_.geFlag == 1 && wire.end[e][2] < tol) {
        grounded_[static_cast<std::size_t>(2 * w + e)] = true;
        if (wire.end[e][2] != 0) {
          Note(wire.line, "end " + std::to_string(e + 1) + " of " + Tag(wire) + " is moved " +
                              Number(wire.end[e][2], 3) + " m down onto the ground it touches");
          wire.end[e][2] = 0;
        }
      }
    }
  }
  return true;
}

bool ProblemBuilder::Join(std::string& error) {
  groups_ = std::make_unique<Groups>(2 * WireTotal());
  for (int a = 0; a < 2 * WireTotal(); ++a) {
    if (Grounded(a)) continue;
    for (int b = a + 1; b < 2 * WireTotal(); ++b) {
      if (Grounded(b) || a / 2 == b / 2) continue;
      if (Distance(EndOf(a), EndOf(b)) < Tolerance(a / 2, b / 2)) groups_->Join(a, b);
    }
  }
  return CheckMeetings(error);
}

// Once joined ends are moved onto one another (and wires cut), the geometry
// must still read the same way, as the deck written from it will: no two ends
// of different joints within NEC-2's tolerance (ends that meet in a chain,
// each near the next, can end up so), and again no wire on another and no end
// inside another wire.
bool ProblemBuilder::Recheck(std::string& error) {
  for (int a = 0; a < 2 * WireTotal(); ++a) {
    for (int b = a + 1; b < 2 * WireTotal(); ++b) {
      if (Grounded(a) || Grounded(b) || a / 2 == b / 2) continue;
      if (groups_->Find(a) == groups_->Find(b)) continue;
      if (Distance(EndOf(a), EndOf(b)) < Tolerance(a / 2, b / 2)) {
        const WireIn& w = WireAt(b / 2);
        return Fail(w.line,
                    "end " + std::to_string(b % 2 + 1) + " of " + Tag(w) + " and end " + std::to_string(a % 2 + 1) +
                        " of " + Tag(WireAt(a / 2)) +
                        " come within NEC-2's tolerance only once the ends they meet are joined;"
                        " the deck does not say which ends meet",
                    error);
      }
    }
  }
  return CheckMeetings(error);
}

bool ProblemBuilder::CheckMeetings(std::string& error) {
  // Two wires with the same two ends carry the same currents: the solution
  // would be noise.
  for (int a = 0; a < WireTotal(); ++a) {
    for (int b = a + 1; b < WireTotal(); ++b) {
      const double tol = Tolerance(a, b);
      const bool same = Distance(EndOf(2 * a), EndOf(2 * b)) < tol &&
                        Distance(EndOf(2 * a + 1), EndOf(2 * b + 1)) < tol;
      const bool crossed = Distance(EndOf(2 * a), EndOf(2 * b + 1)) < tol &&
                           Distance(EndOf(2 * a + 1), EndOf(2 * b)) < tol;
      if (same || crossed) {
        const WireIn& wb = WireAt(b);
        return Fail(wb.line, Tag(wb) + " lies on " + Tag(WireAt(a)) + " (line " + std::to_string(WireAt(a).line) + ")",
                    error);
      }
    }
  }
  // NEC-2 also joins a wire end to a junction inside another wire; KOVALEN
  // joins wires only at their ends.
  for (int e = 0; e < 2 * WireTotal(); ++e) {
    for (int w = 0; w < WireTotal(); ++w) {
      if (w == e / 2) continue;
      const WireIn& wire = WireAt(w);
      const double tol = Tolerance(e / 2, w);
      for (int k = 1; k < wire.segments; ++k) {
        double p[3];
        for (int c = 0; c < 3; ++c) p[c] = wire.end[0][c] + k * (wire.end[1][c] - wire.end[0][c]) / wire.segments;
        if (Distance(EndOf(e), p) < tol) {
          const WireIn& other = WireAt(e / 2);
          return Fail(other.line,
                      "end " + std::to_string(e % 2 + 1) + " of " + Tag(other) + " meets " + Tag(wire) +
                          " between its segments " + std::to_string(k) + " and " + std::to_string(k + 1) +
                          "; KOVALEN joins wires only at their ends (split " + Tag(wire) + " there into two GW cards)",
                      error);
        }
      }
    }
  }
  return true;
}

std::vector<int> ProblemBuilder::Members(int e) {
  std::vector<int> m;
  if (Grounded(e)) return m;
  for (int f = 0; f < 2 * WireTotal(); ++f) {
    if (!Grounded(f) && groups_->Find(f) == groups_->Find(e)) m.push_back(f);
  }
  return m;
}

// At a point where three or more ends meet, the wire with the smallest number
// has no pulse there: the others are joined to it. A wire whose source or
// load sits at such a point is given a later number.
bool ProblemBuilder::Order(std::string& error) {
  order_.resize(static_cast<std::size_t>(WireTotal()));
  std::iota(order_.begin(), order_.end(), 0);
  position_ = order_;
  std::vector<bool> moved(static_cast<std::size_t>(WireTotal()), false);
  for (int pass = 0; pass <= WireTotal() * WireTotal(); ++pass) {
    const FedEnd* violated = nullptr;
    for (const FedEnd& f : fedEnds_) {
      if (HubOf(f.end) == f.end) {
        violated = &f;
        break;
      }
    }
    if (violated == nullptr) {
      for (int w = 0; w < WireTotal(); ++w) {
        if (moved[static_cast<std::size_t>(w)]) {
          const WireIn& wire = WireAt(w);
          Note(wire.line, Tag(wire) + " becomes wire " + std::to_string(position_[static_cast<std::size_t>(w)] + 1) +
                              ", after the wires it meets, so that its source or load has a pulse of its own");
        }
      }
      return true;
    }
    const int w = violated->end / 2;
    order_.erase(std::find(order_.begin(), order_.end(), w));
    order_.push_back(w);
    for (int k = 0; k < WireTotal(); ++k) position_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])] = k;
    moved[static_cast<std::size_t>(w)] = true;
  }
  const FedEnd& f = fedEnds_.front();
  return Fail(f.at->line,
              "the " + std::string(f.at->what) + " sits where " + std::to_string(Members(f.end).size()) +
                  " wire ends meet, each with a source or load of its own; KOVALEN cannot give them all a"
                  " pulse",
              error);
}

// The end of the lowest-numbered wire among those meeting end e.
int ProblemBuilder::HubOf(int e) {
  int hub = e;
  for (int f : Members(e)) {
    if (position_[static_cast<std::size_t>(f / 2)] < position_[static_cast<std::size_t>(hub / 2)]) hub = f;
  }
  return hub;
}

}  // namespace kov::nec
