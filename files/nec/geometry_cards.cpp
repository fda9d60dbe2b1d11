// The comment cards and the geometry cards: each adds pieces to the deck's
// structure or changes those made before it, in deck order.

#include <cmath>
#include <numbers>

#include "files/nec/card_table.h"
#include "files/nec/degrees.h"
#include "files/nec/structure.h"
#include "platform/real.h"

namespace kov::nec {
namespace {

// A segment count field: 1 or more, and within the deck's budget.
bool SegmentCount(CardContext& x, const Card& c, long count, long copies = 1) {
  if (count < 1) return x.Fail(c, c.name + " needs 1 segment or more, not " + std::to_string(count));
  const long before = SegmentsOf(x.content.wires);
  if (count > (kSegmentBudget - before) / copies) {
    return x.Fail(c, c.name + " would make the structure more than " + std::to_string(kSegmentBudget) +
                         " segments, more than any deck KOVALEN reads");
  }
  return true;
}

// Every piece from `from` on holds numbers KOVALEN can hold.
bool PiecesHeld(CardContext& x, const Card& c, std::size_t from, const char* what) {
  for (std::size_t k = from; k < x.content.wires.size(); ++k) {
    if (!PieceHeld(x.content.wires[k])) {
      return x.Fail(c, c.name + " " + what + " " + Tag(x.content.wires[k]) + " beyond the numbers KOVALEN can hold");
    }
  }
  return true;
}

// The points of a straight wire cut at the fractions `at` of its length.
std::vector<std::array<double, 3>> PointsAlong(const WireIn& w, const std::vector<double>& at) {
  std::vector<std::array<double, 3>> points;
  for (double t : at) {
    std::array<double, 3> p{};
    for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(c)] = w.end[0][c] + t * (w.end[1][c] - w.end[0][c]);
    points.push_back(p);
  }
  for (int c = 0; c < 3; ++c) points.back()[static_cast<std::size_t>(c)] = w.end[1][c];
  return points;
}

}  // namespace

bool TakeComment(CardContext& x, const Card& c, const CardEntry&) {
  if (x.section != DeckSection::kComments) return x.Fail(c, "comment cards CM and CE come before the geometry");
  if (!c.text.empty()) x.content.comments.push_back(c.text);
  if (c.name == "CE") x.section = DeckSection::kGeometry;
  return true;
}

bool TakeWire(CardContext& x, const Card& c, const CardEntry&) {
  WireIn w;
  w.line = c.line;
  w.tag = c.i[0];
  if (c.i[1] < 1) return x.Fail(c, "GW needs 1 segment or more, not " + std::to_string(c.i[1]));
  if (!SegmentCount(x, c, c.i[1])) return false;
  w.segments = static_cast<int>(c.i[1]);
  for (int k = 0; k < 6; ++k) w.end[k / 3][k % 3] = c.f[k];
  w.radius = c.f[6];
  if (!(w.SegmentLength() > 0)) return x.Fail(c, "GW ends coincide: the wire has no length");
  if (w.radius == 0) {
    x.content.taper = w;  // the GC card after it gives its segments and radii
    return true;
  }
  // Above 0 in the real type too: the compact build flushes a tiny radius to 0.
  if (!(w.radius > 0) || !(Real(w.radius) > Real(0))) return x.Fail(c, "GW radius must be above 0");
  x.content.wires.push_back(w);
  return true;
}

// GC: the segments of the GW card before it (of radius 0) grow by the
// ratio RDEL from one to the next, and their radii run geometrically from
// RAD1 to RAD2.
bool TakeTaper(CardContext& x, const Card& c, const CardEntry&) {
  if (!x.content.taper) return x.Fail(c, "GC tapers the GW card of radius 0 just before it, and there is none");
  const WireIn w = *x.content.taper;
  x.content.taper.reset();
  const double ratio = c.f[0], first = c.f[1], last = c.f[2];
  if (!(ratio > 0)) return x.Fail(c, "GC ratio of segment lengths must be above 0");
  if (!(first > 0) || !(last > 0) || !(Real(first) > Real(0)) || !(Real(last) > Real(0))) {
    return x.Fail(c, "GC radii must be above 0");
  }
  const int n = w.segments;
  if (ratio == 1 && first == last) {
    WireIn even = w;
    even.radius = first;
    x.content.wires.push_back(even);
    return true;
  }
  // Segment k (from 0) starts at the fraction (1 - r^k) / (1 - r^n) of the
  // wire, so that the lengths are s, rs, r^2 s, ... and add up to the whole.
  std::vector<double> at{0};
  std::vector<double> radii;
  for (int k = 1; k <= n; ++k) {
    at.push_back(ratio == 1 ? double(k) / n : (1 - std::pow(ratio, k)) / (1 - std::pow(ratio, n)));
    radii.push_back(n == 1 ? first : first * std::pow(last / first, double(k - 1) / (n - 1)));
  }
  const std::size_t from = x.content.wires.size();
  AppendChain(x.content.wires, PointsAlong(w, at), radii, w.tag, w.line);
  return PiecesHeld(x, c, from, "makes");
}

// GA: an arc of radius RADA about the origin in the x-z plane, from ANG1 to
// ANG2 (degrees from +x towards +z), as NS straight chords.
bool TakeArc(CardContext& x, const Card& c, const CardEntry&) {
  if (!SegmentCount(x, c, c.i[1])) return false;
  const int n = static_cast<int>(c.i[1]);
  const double r = c.f[0], from = c.f[1], to = c.f[2], radius = c.f[3];
  if (!(r > 0)) return x.Fail(c, "GA arc radius must be above 0");
  if (from == to) return x.Fail(c, "GA angles are the same: the arc has no length");
  if (std::fabs(to - from) > 360) return x.Fail(c, "GA runs over more than a whole turn");
  if (!(radius > 0) || !(Real(radius) > Real(0))) return x.Fail(c, "GA wire radius must be above 0");
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k <= n; ++k) {
    double s = 0, co = 1;
    SinCosDegrees(from + k * (to - from) / n, s, co);
    points.push_back({r * co, 0, r * s});
  }
  const std::size_t first = x.content.wires.size();
  AppendChain(x.content.wires, points, std::vector<double>(static_cast<std::size_t>(n), radius), c.i[0], c.line);
  return PiecesHeld(x, c, first, "makes");
}

// GH: a helix along +z from the origin, turns of pitch S over the length
// |HL| (HL < 0 left-handed), its radii in x and y growing linearly from
// (A1, B1) at z = 0 to (A2, B2) at z = |HL|.
bool TakeHelix(CardContext& x, const Card& c, const CardEntry&) {
  if (!SegmentCount(x, c, c.i[1])) return false;
  const int n = static_cast<int>(c.i[1]);
  const double pitch = c.f[0], length = c.f[1], a1 = c.f[2], b1 = c.f[3], a2 = c.f[4], b2 = c.f[5], radius = c.f[6];
  if (length == 0) return x.Fail(c, "GH of length 0 is a flat spiral, which NEC-2 does not define");
  if (pitch == 0) return x.Fail(c, "GH turn spacing must not be 0");
  if (!(radius > 0) || !(Real(radius) > Real(0))) return x.Fail(c, "GH wire radius must be above 0");
  const double h = std::fabs(length);
  std::vector<std::array<double, 3>> points;
  for (int k = 0; k <= n; ++k) {
    const double z = k * h / n;
    const double angle = 2 * std::numbers::pi * z / pitch;
    const double a = a1 + (a2 - a1) * z / h, b = b1 + (b2 - b1) * z / h;
    const double u = a * std::cos(angle), v = b * std::sin(angle);
    points.push_back(length > 0 ? std::array<double, 3>{u, v, z} : std::array<double, 3>{v, u, z});
  }
  const std::size_t first = x.content.wires.size();
  AppendChain(x.content.wires, points, std::vector<double>(static_cast<std::size_t>(n), radius), c.i[0], c.line);
  return PiecesHeld(x, c, first, "makes");
}

// GM: the structure from the first segment of tag ITS on (all of it for ITS
// 0) turned about x, y and z and moved, NRPT times, each copy from the one
// before with its tags raised by ITGI; NRPT 0 moves it in place.
bool TakeMove(CardContext& x, const Card& c, const CardEntry&) {
  std::vector<WireIn>& pieces = x.content.wires;
  const long copies = c.i[1];
  if (copies < 0) return x.Fail(c, "GM copies must be 0 or more, not " + std::to_string(copies));
  if (pieces.empty()) return x.Fail(c, "GM has no structure to move: no wire comes before it");
  const double its = std::round(c.f[6]);
  std::size_t from = 0;
  if (its != 0) {
    while (from < pieces.size() && static_cast<double>(pieces[from].tag) != its) ++from;
    if (from == pieces.size()) return x.Fail(c, "GM starts at tag " + Number(its) + ", which no segment has");
  }
  const long selected = SegmentsOf(pieces, from);
  if (copies > 0 && !SegmentCount(x, c, selected, copies)) return false;
  Motion m;
  for (int k = 0; k < 3; ++k) {
    m.rotation[k] = c.f[k];
    m.translation[k] = c.f[3 + k];
  }
  const std::size_t first = copies == 0 ? from : pieces.size();
  CopyPieces(pieces, from, m, copies, c.i[0], c.line);
  return PiecesHeld(x, c, first, copies == 0 ? "moves" : "copies");
}

// GR: the whole structure N - 1 times more, copy k turned by k 360/N degrees
// about z, its tags raised by the increment over the copy before.
bool TakeRotations(CardContext& x, const Card& c, const CardEntry&) {
  const long occurrences = c.i[1];
  if (occurrences < 1) return x.Fail(c, "GR needs 1 occurrence or more, not " + std::to_string(occurrences));
  if (x.content.wires.empty()) return x.Fail(c, "GR has no structure to copy: no wire comes before it");
  if (occurrences == 1) return true;
  if (!SegmentCount(x, c, SegmentsOf(x.content.wires), occurrences - 1)) return false;
  Motion m;
  m.rotation[2] = 360.0 / static_cast<double>(occurrences);
  const std::size_t first = x.content.wires.size();
  CopyPieces(x.content.wires, 0, m, occurrences - 1, c.i[0], c.line);
  return PiecesHeld(x, c, first, "copies");
}

// GX: the structure reflected in the planes z = 0, y = 0 and x = 0 as the
// digits of I2 (XYZ) ask, in that order, each image of everything before it;
// the tag increment doubles after each reflection.
bool TakeReflections(CardContext& x, const Card& c, const CardEntry&) {
  const long digits = c.i[1];
  const bool along[3] = {digits / 100 == 1, digits / 10 % 10 == 1, digits % 10 == 1};
  if (digits < 0 || digits > 111 || digits / 10 % 10 > 1 || digits % 10 > 1) {
    return x.Fail(c, "GX planes are three digits of 0 or 1 (XYZ), not " + std::to_string(digits));
  }
  if (x.content.wires.empty()) return x.Fail(c, "GX has no structure to reflect: no wire comes before it");
  long step = c.i[0];
  for (int axis = 2; axis >= 0; --axis) {
    if (!along[axis]) continue;
    for (const WireIn& w : x.content.wires) {
      if (LiesInPlane(w, axis)) {
        return x.Fail(c, "GX reflects " + Tag(w) + " (line " + std::to_string(w.line) + "), which lies in the plane " +
                             "xyz"[axis] + " = 0, onto itself");
      }
    }
    if (!SegmentCount(x, c, SegmentsOf(x.content.wires))) return false;
    ReflectPieces(x.content.wires, axis, step, c.line);
    step *= 2;
  }
  return true;
}

// GS: every coordinate and radius so far times F1; xnec2c's form with a tag
// range I1..I2 scales only the pieces of those tags.
bool TakeScale(CardContext& x, const Card& c, const CardEntry&) {
  const double scale = c.f[0];
  if (!(scale > 0)) return x.Fail(c, "GS scale must be above 0");
  const bool range = c.i[0] != 0 || c.i[1] != 0;
  if (range && !(c.i[0] >= 1 && c.i[1] >= c.i[0])) {
    return x.Fail(c, "GS tags " + std::to_string(c.i[0]) + " to " + std::to_string(c.i[1]) + " are no range of tags");
  }
  if (range) {
    x.Note(c.line, "GS scales only tags " + std::to_string(c.i[0]) + " to " + std::to_string(c.i[1]) +
                       ", as xnec2c reads it; NEC-2 scales the whole structure");
  }
  for (WireIn& w : x.content.wires) {
    if (range && (w.tag < c.i[0] || w.tag > c.i[1])) continue;
    for (auto& e : w.end) {
      for (double& v : e) v *= scale;
    }
    w.radius *= scale;
    if (!PieceHeld(w)) return x.Fail(c, "GS scales " + Tag(w) + " beyond the numbers KOVALEN can hold");
  }
  return true;
}

bool TakeGeometryEnd(CardContext& x, const Card& c, const CardEntry&) {
  if (c.i[0] < -1 || c.i[0] > 1) return x.Fail(c, "GE flag must be -1, 0 or 1, not " + std::to_string(c.i[0]));
  if (x.content.wires.empty()) return x.Fail(c, "the geometry has no GW card: no wires");
  x.content.geFlag = static_cast<int>(c.i[0]);
  x.content.geLine = c.line;
  x.section = DeckSection::kProgram;
  return true;
}

}  // namespace kov::nec
