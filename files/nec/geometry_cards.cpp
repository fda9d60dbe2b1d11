// The comment cards and the geometry cards: each turns into wires of the
// deck's content, in deck order.

#include "files/nec/card_table.h"
#include "platform/real.h"

namespace kov::nec {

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
  // A wire of n segments carries at least n - 1 pulses.
  if (c.i[1] - 1 > x.pulseLimit) {
    return x.Fail(c, "GW has " + std::to_string(c.i[1]) + " segments, more than the " + std::to_string(x.pulseLimit) +
                         " pulses KOVALEN holds");
  }
  w.segments = static_cast<int>(c.i[1]);
  for (int k = 0; k < 6; ++k) w.end[k / 3][k % 3] = c.f[k];
  w.radius = c.f[6];
  // Above 0 in the real type too: the compact build flushes a tiny radius to 0.
  if (!(w.radius > 0) || !(Real(w.radius) > Real(0))) {
    return x.Fail(c, "GW radius must be above 0 (a tapered wire, radius 0 and a GC card, is not supported)");
  }
  if (!(w.SegmentLength() > 0)) return x.Fail(c, "GW ends coincide: the wire has no length");
  const int limit = x.wireLimit;
  if (static_cast<int>(x.content.wires.size()) >= limit) {
    return x.Fail(c, "more than " + std::to_string(limit) + " wires; KOVALEN holds at most " + std::to_string(limit));
  }
  x.content.wires.push_back(w);
  return true;
}

bool TakeScale(CardContext& x, const Card& c, const CardEntry&) {
  const double scale = c.f[0];
  if (!(scale > 0)) return x.Fail(c, "GS scale must be above 0");
  for (WireIn& w : x.content.wires) {
    for (auto& e : w.end) {
      for (double& v : e) v *= scale;
    }
    w.radius *= scale;
    // The bound of every number read, and a radius the real type keeps.
    bool held = w.radius <= kLargestNumber && Real(w.radius) > Real(0) && w.SegmentLength() > 0;
    for (const auto& e : w.end) {
      for (double v : e) held = held && std::fabs(v) <= kLargestNumber;
    }
    if (!held) return x.Fail(c, "GS scales " + Tag(w) + " beyond the numbers KOVALEN can hold");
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
