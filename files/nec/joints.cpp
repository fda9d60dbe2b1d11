// Where wire ends meet: the ground's joints, the ends within NEC-2's
// tolerance of each other, the geometries KOVALEN cannot join, and the order
// of the wires that gives every source and load a pulse of its own.

#include "files/nec/joints.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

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

// The inner junctions of every wire, by the cube of space they lie in, so
// that the junctions within a distance of a point are found among a few
// cubes instead of among every wire's. The cubes' edge is twice the largest
// distance asked for, so that the junctions within it lie in at most two
// cubes along each axis, mostly in one.
class JunctionIndex {
 public:
  struct Junction {
    int wire, k;
    double p[3];
  };

  // The joining tolerance of each wire (a thousandth of its segment) sets
  // the cubes' edge: twice the largest.
  explicit JunctionIndex(const std::vector<WireIn>& wires) {
    double largest = 0;
    for (const WireIn& wire : wires) {
      reach_.push_back(kJoinFraction * wire.SegmentLength());
      largest = std::max(largest, reach_.back());
    }
    edge_ = 2 * largest;
    if (!(largest > 0) || !std::isfinite(largest)) return;  // no wire has a junction inside it
    for (int w = 0; w < static_cast<int>(wires.size()); ++w) {
      const WireIn& wire = wires[static_cast<std::size_t>(w)];
      for (int k = 1; k < wire.segments; ++k) {
        Junction j{w, k, {}};
        JunctionPoint(wire, k, j.p);
        cubes_[Key{Cube(j.p[0]), Cube(j.p[1]), Cube(j.p[2])}].push_back(j);
        ++size_;
      }
    }
  }

  std::size_t Size() const { return size_; }
  // The joining tolerance of wire w (a thousandth of its segment), and of
  // two wires: the smaller one's, as ProblemBuilder::Tolerance has it (the
  // product of the fraction and the smaller segment is the smaller product).
  double Reach(int w) const { return reach_[static_cast<std::size_t>(w)]; }
  double Tolerance(int a, int b) const { return std::min(Reach(a), Reach(b)); }

  // Calls visit(junction) for every junction in the cubes that the ball of
  // `radius` (at most half the edge) around p reaches, and perhaps others.
  template <class Visit>
  void Near(const double* p, double radius, Visit visit) const {
    long long lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = Cube(p[c] - radius), hi[c] = Cube(p[c] + radius);
    for (long long x = lo[0]; x <= hi[0]; ++x) {
      for (long long y = lo[1]; y <= hi[1]; ++y) {
        for (long long z = lo[2]; z <= hi[2]; ++z) {
          const auto found = cubes_.find(Key{x, y, z});
          if (found == cubes_.end()) continue;
          for (const Junction& j : found->second) visit(j);
        }
      }
    }
  }

 private:
  struct Key {
    long long x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const auto h = std::hash<long long>();
      return h(k.x) ^ (h(k.y) * 0x9E3779B97F4A7C15ULL) ^ (h(k.z) * 0xC2B2AE3D27D4EB4FULL);
    }
  };
  // The cube along one axis; coordinates beyond 1e15 cubes share the last
  // (their junctions are then only looked at more often).
  long long Cube(double x) const {
    const double c = std::floor(x / edge_);
    return static_cast<long long>(std::clamp(c, -1e15, 1e15));
  }

  std::vector<double> reach_;
  double edge_ = 0;
  std::size_t size_ = 0;
  std::unordered_map<Key, std::vector<Junction>, KeyHash> cubes_;
};

namespace {

// Work of the joining passes before a deck is refused as taking too long:
// junctions looked at, over all the passes (one pass a cut).
constexpr double kSplitWork = 4e8;

}  // namespace

// NEC-2 joins a wire end to a junction inside another wire as to any segment
// end, and two wires whose inner junctions meet (a mesh of wires crossing at
// their segment ends); KOVALEN joins wires at their ends, so such a wire is cut
// in two there. Cut by cut, the first meeting in the deck's order: an end
// (in the order of the wires) on a junction of the first wire that has one,
// at its first such junction; when no end meets a junction, the first two
// wires whose junctions meet, at the first junction of the earlier one.
bool ProblemBuilder::Split(std::string& error) {
  double work = 0;
  for (;;) {
    const JunctionIndex index(d_.wires);
    if (index.Size() == 0) return true;
    work += static_cast<double>(index.Size()) + 2.0 * WireTotal();
    if (work > kSplitWork) {
      return Fail(WireAt(0).line,
                  "the wires meet at too many junctions inside each other to be joined in bounded time; write them "
                  "as wires between the points where they meet",
                  error);
    }
    // An end on a junction inside another wire.
    bool cut = false;
    for (int e = 0; e < 2 * WireTotal() && !cut; ++e) {
      const JunctionIndex::Junction* first = nullptr;
      index.Near(EndOf(e), index.Reach(e / 2), [&](const JunctionIndex::Junction& j) {
        if (j.wire == e / 2 || !(Distance(EndOf(e), j.p) < index.Tolerance(e / 2, j.wire))) return;
        if (first == nullptr || j.wire < first->wire || (j.wire == first->wire && j.k < first->k)) first = &j;
      });
      if (first == nullptr) continue;
      const WireIn& wire = WireAt(first->wire);
      Note(WireAt(e / 2).line, "end " + std::to_string(e % 2 + 1) + " of " + Tag(WireAt(e / 2)) + " meets " +
                                   Tag(wire) + " between its segments " + std::to_string(first->k) + " and " +
                                   std::to_string(first->k + 1) + ": that wire is cut in two there");
      const double p[3] = {first->p[0], first->p[1], first->p[2]};
      CutAt(first->wire, first->k, p);
      cut = true;
    }
    if (!cut && !CutCrossing(index)) return true;
  }
}

// Cuts the first two wires found whose inner junctions meet, both at that
// point; false when no two do. The wires are taken in the deck's order (the
// earlier wire, then the later, then the junctions of the earlier and of the
// later), and each piece follows the wire it is cut from, so that the tags'
// segments keep their numbers.
bool ProblemBuilder::CutCrossing(const JunctionIndex& index) {
  for (int w = 0; w < WireTotal(); ++w) {
    const WireIn& a = WireAt(w);
    if (a.segments < 2) continue;
    // The first meeting of wire w with a later wire: least later wire, then
    // least junction of w, then least junction of the later wire.
    int bestV = -1, bestK = 0, bestJ = 0;
    double bestQ[3] = {0, 0, 0};
    for (int k = 1; k < a.segments; ++k) {
      double p[3];
      JunctionPoint(a, k, p);
      index.Near(p, index.Reach(w), [&](const JunctionIndex::Junction& j) {
        if (j.wire <= w || WireAt(j.wire).segments < 2 || !(Distance(p, j.p) < index.Tolerance(w, j.wire))) return;
        const bool better = bestV < 0 || j.wire < bestV ||
                            (j.wire == bestV && (k < bestK || (k == bestK && j.k < bestJ)));
        if (!better) return;
        bestV = j.wire, bestK = k, bestJ = j.k;
        for (int c = 0; c < 3; ++c) bestQ[c] = j.p[c];
      });
    }
    if (bestV < 0) continue;
    const WireIn& b = WireAt(bestV);
    Note(b.line, Tag(b) + " between its segments " + std::to_string(bestJ) + " and " + std::to_string(bestJ + 1) +
                     " crosses " + Tag(a) + " between its segments " + std::to_string(bestK) + " and " +
                     std::to_string(bestK + 1) + ", where NEC-2 joins them: both wires are cut in two there");
    // The later wire first, so that the earlier one keeps its index.
    CutAt(bestV, bestJ, bestQ);
    CutAt(w, bestK, bestQ);
    return true;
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

// With segmentsEven, a source, load or line end on the segment of a wire
// that stands on the ground would sit on the ground pulse at the foot, half
// a segment below the centre where NEC-2 applies it; on a short wire that
// moves the impedance by a tenth or more. The segment is cut off its wire
// as a piece of its own (which Junctions cuts in two, putting the place on
// its centre), so that the rest of the wire keeps the deck's segments. Over
// the Sommerfeld ground the ground pulse's current is tied to the next
// pulse's, so a place on either acts on the pair, which spans that centre
// already, and the foot's charge is seen at the centre of the deck's first
// segment: the wire is left whole there.
bool ProblemBuilder::CutGroundedFeeds() {
  const GroundKind kind = options_.ground ? *options_.ground : d_.ground.kind;
  if (!options_.segmentsEven || !ground_ || kind == GroundKind::kSommerfeld) return true;
  for (int w = WireTotal() - 1; w >= 0; --w) {
    const WireIn wire = WireAt(w);
    if (wire.segments < 2) continue;
    bool foot[2] = {false, false};  // a place on the segment at a grounded end 1, end 2
    for (PlaceIn* at : Places()) {
      if (at->wire != w || at->atStart) continue;
      if (at->seg == 1 && Grounded(2 * w)) foot[0] = true;
      if (at->seg == wire.segments && Grounded(2 * w + 1)) foot[1] = true;
    }
    // The cuts from end 2 first, so that a cut at end 1 finds the wire's
    // first segment where it was.
    for (int e = 1; e >= 0; --e) {
      const WireIn& now = WireAt(w);
      // A wire of two segments on the ground at both ends, cut at end 2,
      // leaves its first segment alone: Junctions cuts it in two.
      if (!foot[e] || now.segments < 2) continue;
      const int k = e == 0 ? 1 : now.segments - 1;
      double p[3];
      for (int c = 0; c < 3; ++c) p[c] = now.end[0][c] + (now.end[1][c] - now.end[0][c]) * k / now.segments;
      Note(wire.line, "segment " + std::to_string(e == 0 ? 1 : wire.segments) + " of " + Tag(wire) +
                          ", on the ground, is cut off its wire and in two, so that its sources and loads sit at its"
                          " centre, as NEC-2 has them (--segments-even)");
      CutAt(w, k, p);
      WireAt(e == 0 ? w : w + 1).foot = true;
      grounded_.insert(grounded_.begin() + 2 * w + 1, 2, false);
      auto moved = [&](int& piece, int& seg) {
        if (piece > w) {
          ++piece;
        } else if (piece == w && seg > k) {
          ++piece;
          seg -= k;
        }
      };
      for (PlaceIn* at : Places()) moved(at->wire, at->seg);
      for (LoadIn& l : d_.loads) {
        for (auto& [piece, seg] : l.segments) moved(piece, seg);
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
  // Nor two wires whose inner junctions meet (as they may once the ends
  // were moved together): read again, the deck would be cut there.
  const JunctionIndex index(d_.wires);
  for (int w = 0; w < WireTotal(); ++w) {
    const WireIn& a = WireAt(w);
    for (int k = 1; k < a.segments; ++k) {
      double p[3];
      JunctionPoint(a, k, p);
      const JunctionIndex::Junction* met = nullptr;
      index.Near(p, index.Reach(w), [&](const JunctionIndex::Junction& j) {
        if (met == nullptr && j.wire > w && Distance(p, j.p) < index.Tolerance(w, j.wire)) met = &j;
      });
      if (met == nullptr) continue;
      const WireIn& b = WireAt(met->wire);
      return Fail(b.line,
                  Tag(b) + " between its segments " + std::to_string(met->k) + " and " + std::to_string(met->k + 1) +
                      " meets " + Tag(a) + " between its segments " + std::to_string(k) + " and " +
                      std::to_string(k + 1) +
                      " once the ends they meet are joined; KOVALEN joins wires only at their ends (split them there"
                      " into GW cards)",
                  error);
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
