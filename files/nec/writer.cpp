// WriteNecDeck: the present problem as a deck that NEC-2 programs run, with
// CM cards for everything the deck cannot carry or NEC-2 would read
// otherwise.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

#include "files/nec/card.h"
#include "files/nec/deck.h"
#include "files/nec/joints.h"
#include "files/nec/problem_builder.h"
#include "model/constants.h"
#include "model/geometry.h"
#include "model/problem_inputs.h"
#include "model/pulse_map.h"
#include "solver/networks.h"

namespace kov {
namespace {

using nec::Distance;
using nec::kJoinFraction;
using nec::kNecLineLimit;
using nec::Number;

struct SegmentOf {
  int wire = 0, segment = 0;
  bool exact = true;  // the import reads this segment back as the same pulse
};

// The segment that stands for pulse p: on its own wire, next to its junction,
// the one the import maps back to the same junction when there is one. When
// both do (the junction below the centre of a wire of an odd number of
// segments, where a centre-fed dipole's source lands), the one whose centre
// is nearer the wire's, so that the deck feeds the centre segment as the
// deck it came from would; of two as near, the lower.
SegmentOf SegmentForPulse(const ProblemState& t, const PulseMap& map, int p) {
  const PulseMap::Junction j = map.JunctionOf(p);
  SegmentOf s;
  s.wire = j.wire;
  const int n = t.wireSegments[s.wire];
  const int k = j.k;
  const int candidates[2] = {k == 0 ? 1 : k, k == n ? n : k + 1};
  for (int seg : candidates) {
    if (seg >= 1 && seg <= n &&
        nec::ChooseJunction(n, seg, map.EndCarriesPulse(s.wire, 1), map.EndCarriesPulse(s.wire, 2)) == k &&
        (s.segment == 0 || std::abs(2 * seg - 1 - n) < std::abs(2 * s.segment - 1 - n))) {
      s.segment = seg;
    }
  }
  if (s.segment != 0) return s;
  s.segment = std::clamp(k, 1, n);
  s.exact = false;
  return s;
}

std::string CardLine(std::string_view name, std::initializer_list<std::string> fields) {
  std::string line(name);
  for (const std::string& f : fields) line += " " + f;
  return line + "\n";
}

// The shortest text that reads back as exactly x in the build's real type:
// the shortest double text in kovalen87, and in the compact build the few
// digits its 40-bit values need rather than the double's 17.
std::string RealText(Real x) {
  const double d = ToDouble(x);
  const std::string shortest = Number(d);
  for (int digits = 1; digits < 17; ++digits) {
    const std::string text = Number(d, digits);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (Real(back) == x) return text.size() < shortest.size() ? text : shortest;
  }
  return shortest;
}

// CM cards holding `text`, cut at blanks into lines of at most 76 characters
// (a word longer than that on a card of its own, cut at NEC-2's 132 columns);
// control characters become blanks.
std::string CommentLines(std::string_view text) {
  constexpr std::size_t kWidth = 76;
  std::string clean(text);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = ' ';
  }
  std::string out, line;
  std::size_t k = 0;
  while (k < clean.size()) {
    while (k < clean.size() && clean[k] == ' ') ++k;
    std::size_t end = clean.find(' ', k);
    if (end == std::string::npos) end = clean.size();
    std::string word = clean.substr(k, end - k);
    k = end;
    if (word.empty()) break;
    if (word.size() > kNecLineLimit - 3) word.resize(kNecLineLimit - 3);
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out += "CM " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + "CM " + line + "\n";
}

std::string GwCard(const ProblemState& t, int i, int significant) {
  auto n = [&](Real x) { return significant == 0 ? RealText(x) : Number(ToDouble(x), significant); };
  return CardLine("GW", {std::to_string(i), std::to_string(t.wireSegments[i]), n(t.wireX1[i]), n(t.wireY1[i]),
                         n(t.wireZ1[i]), n(t.wireX2[i]), n(t.wireY2[i]), n(t.wireZ2[i]), n(t.wireRadius[i])});
}

// A copy of the problem's inputs with the geometry derived afresh from the
// stored wires; an empty text, or why no deck can be written.
std::string DerivedCopy(const ProblemState& s, ProblemState& t) {
  t.maxPulses = s.maxPulses;
  CopyInputs(s, t);
  t.ground = s.ground;
  try {
    const int faulty = DeriveGeometry(t);
    if (faulty != 0) {
      return "wire " + std::to_string(faulty) +
             " cannot be derived (no segments, no length, too many pulses or a joint to a later wire): no deck written";
    }
  } catch (const RealOverflowError&) {
    return "the geometry's numbers are beyond the real type: no deck written";
  }
  return {};
}

// The GE flag: GE 1 joins every end on z = 0 to the ground, GE -1 none of them.
int GroundFlag(const ProblemState& t, std::vector<std::string>& notes) {
  bool groundedEnds = false, freeEndsOnGround = false;
  for (int i = 1; i <= t.wireCount; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int code = EndCode(t, i, e);
      const Real z = e == 1 ? t.wireZ1[i] : t.wireZ2[i];
      if (code == -i) groundedEnds = true;
      if (code != -i && z == Real(0) && t.groundPlane == 2) freeEndsOnGround = true;
    }
  }
  int geFlag = 0;
  if (t.groundPlane == 2) geFlag = groundedEnds || !freeEndsOnGround ? 1 : -1;
  if (groundedEnds && freeEndsOnGround) {
    notes.push_back("ends on z = 0 that are not grounded here are joined to the ground by NEC-2's GE 1");
  }
  return geFlag;
}

// NEC-2 joins by position: ends that meet but are not joined here would be
// joined there, and so would an end on a junction inside another wire.
void NoteUnjoinedMeetings(const ProblemState& t, std::vector<std::string>& notes) {
  const int ends = 2 * t.wireCount + 2;
  nec::Groups joined(ends);
  auto at = [&](int i, int e, double(&p)[3]) {
    p[0] = ToDouble(e == 1 ? t.wireX1[i] : t.wireX2[i]);
    p[1] = ToDouble(e == 1 ? t.wireY1[i] : t.wireY2[i]);
    p[2] = ToDouble(e == 1 ? t.wireZ1[i] : t.wireZ2[i]);
  };
  for (int i = 1; i <= t.wireCount; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int code = EndCode(t, i, e);
      const int c = WireOfCode(code);
      if (c != i && c >= 1 && c < i) joined.Join(2 * i + e - 1, 2 * c + (code < 0 ? e : 3 - e) - 1);
    }
  }
  for (int i = 1; i <= t.wireCount; ++i) {
    for (int j = 1; j < i; ++j) {
      const double tol = kJoinFraction * std::min(ToDouble(t.wireSegmentLength[i]), ToDouble(t.wireSegmentLength[j]));
      for (int e = 1; e <= 2; ++e) {
        for (int f = 1; f <= 2; ++f) {
          double a[3], b[3];
          at(i, e, a);
          at(j, f, b);
          const bool grounded = EndCode(t, i, e) == -i && EndCode(t, j, f) == -j;
          if (Distance(a, b) < tol && !grounded && joined.Find(2 * i + e - 1) != joined.Find(2 * j + f - 1)) {
            notes.push_back("end " + std::to_string(e) + " of wire " + std::to_string(i) + " meets end " +
                            std::to_string(f) + " of wire " + std::to_string(j) +
                            " without a joint here; NEC-2 joins them");
          }
        }
      }
    }
  }
  for (int i = 1; i <= t.wireCount; ++i) {
    for (int e = 1; e <= 2; ++e) {
      double a[3];
      at(i, e, a);
      for (int j = 1; j <= t.wireCount; ++j) {
        if (j == i) continue;
        const int n = t.wireSegments[j];
        const double tol = kJoinFraction * std::min(ToDouble(t.wireSegmentLength[i]), ToDouble(t.wireSegmentLength[j]));
        double p1[3], p2[3];
        at(j, 1, p1);
        at(j, 2, p2);
        for (int k = 1; k < n; ++k) {
          const double q[3] = {p1[0] + k * (p2[0] - p1[0]) / n, p1[1] + k * (p2[1] - p1[1]) / n,
                               p1[2] + k * (p2[2] - p1[2]) / n};
          if (Distance(a, q) < tol) {
            notes.push_back("end " + std::to_string(e) + " of wire " + std::to_string(i) + " meets wire " +
                            std::to_string(j) + " between its segments " + std::to_string(k) + " and " +
                            std::to_string(k + 1) + "; NEC-2 joins it there, KOVALEN does not");
            break;
          }
        }
      }
    }
  }
}

// NEC-2 joins a segment end to any other segment's end (a wire's end or a
// junction inside it) that lies closer than a thousandth of its own segment,
// the distance taken as the sum of the three coordinate differences. Between
// wires of different segments that is two tolerances, one seen from each
// side: an end closer than the looser one but not the tighter one is joined
// from one side only, and nec2c refuses the deck (a segment connection
// error). KOVALEN joins ends within the tighter tolerance only, so a free end
// in that band (as moved wire ends can leave one beside another wire's
// junction) is moved straight away from the point it nearly meets, to just
// beyond the looser tolerance, with a note: the deck then leaves it free, as
// KOVALEN has it. A move that brings the end near another point is taken up
// by the next pass.
void SeparateLooseEnds(ProblemState& t, std::vector<std::string>& notes) {
  constexpr double kMargin = 1.01;     // beyond the looser tolerance by a hundredth of it
  constexpr double kSmallMove = 0.01;  // the largest move, in the end's own segments
  auto point = [&](int i, int k, double* p) {
    const int n = t.wireSegments[i];
    const double a[3] = {ToDouble(t.wireX1[i]), ToDouble(t.wireY1[i]), ToDouble(t.wireZ1[i])};
    const double b[3] = {ToDouble(t.wireX2[i]), ToDouble(t.wireY2[i]), ToDouble(t.wireZ2[i])};
    for (int c = 0; c < 3; ++c) p[c] = k == 0 ? a[c] : k == n ? b[c] : a[c] + k * (b[c] - a[c]) / n;
  };
  auto segment = [&](int i) {
    double a[3], b[3];
    point(i, 0, a);
    point(i, t.wireSegments[i], b);
    return Distance(a, b) / t.wireSegments[i];
  };
  // Ends that another wire's end is joined to.
  std::vector<bool> named(static_cast<std::size_t>(2 * t.wireCount + 2), false);
  for (int i = 1; i <= t.wireCount; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int code = EndCode(t, i, e), c = WireOfCode(code);
      if (c != i && c >= 1 && c <= t.wireCount)
        named[static_cast<std::size_t>(2 * c + (code < 0 ? e : 3 - e) - 1)] = true;
    }
  }
  // Each wire's segment length, taken again when one of its ends moves.
  std::vector<double> length(static_cast<std::size_t>(t.wireCount + 1), 0);
  for (int i = 1; i <= t.wireCount; ++i) length[static_cast<std::size_t>(i)] = segment(i);
  auto lengthOf = [&](int i) { return length[static_cast<std::size_t>(i)]; };
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false;
    for (int i = 1; i <= t.wireCount; ++i) {
      for (int e = 1; e <= 2; ++e) {
        if (EndCode(t, i, e) != i || named[static_cast<std::size_t>(2 * i + e - 1)]) continue;  // not a free end
        const int own = e == 1 ? 0 : t.wireSegments[i];
        double a[3];
        point(i, own, a);
        for (int j = 1; j <= t.wireCount; ++j) {
          if (j == i) continue;
          const double tight = kJoinFraction * std::min(lengthOf(i), lengthOf(j));
          const double loose = kJoinFraction * std::max(lengthOf(i), lengthOf(j));
          for (int k = 0; k <= t.wireSegments[j]; ++k) {
            double q[3];
            point(j, k, q);
            const double d = std::abs(a[0] - q[0]) + std::abs(a[1] - q[1]) + std::abs(a[2] - q[2]);
            if (!(d >= tight && d < kMargin * loose)) continue;
            const double scale = kMargin * kMargin * loose / d;
            double to[3];
            for (int c = 0; c < 3; ++c) to[c] = q[c] + (a[c] - q[c]) * scale;
            // Only a small move keeps the wire what KOVALEN solved: beside a
            // wire of far longer segments the looser tolerance can be longer
            // than the end's own wire, and such an end is left where it is.
            if (!(Distance(a, to) <= kSmallMove * lengthOf(i))) continue;
            Real* xyz[3] = {e == 1 ? &t.wireX1[i] : &t.wireX2[i], e == 1 ? &t.wireY1[i] : &t.wireY2[i],
                            e == 1 ? &t.wireZ1[i] : &t.wireZ2[i]};
            for (int c = 0; c < 3; ++c) *xyz[c] = Real(to[c]);
            double now[3];
            point(i, own, now);
            const std::string where = k == 0 || k == t.wireSegments[j]
                                          ? "end " + std::to_string(k == 0 ? 1 : 2) + " of wire " + std::to_string(j)
                                          : "wire " + std::to_string(j) + " between its segments " + std::to_string(k) +
                                                " and " + std::to_string(k + 1);
            notes.push_back("end " + std::to_string(e) + " of wire " + std::to_string(i) + ", free, lay " +
                            Number(d, 3) + " m from " + where +
                            " (the sum of the coordinate differences), within NEC-2's tolerance of one of the two "
                            "wires only: it is moved " +
                            Number(Distance(a, now), 3) +
                            " m straight away, so that NEC-2 leaves it free as KOVALEN does");
            for (int c = 0; c < 3; ++c) a[c] = now[c];
            length[static_cast<std::size_t>(i)] = segment(i);
            moved = true;
          }
        }
      }
    }
    if (!moved) return;
  }
}

// A GW card per wire, its numbers cut to fewer digits when the shortest
// texts do not fit NEC-2's 132 columns.
std::string GeometryCards(const ProblemState& t, std::vector<std::string>& notes) {
  std::string body;
  for (int i = 1; i <= t.wireCount; ++i) {
    std::string gw = GwCard(t, i, 0);
    for (int digits : {15, 12, 10, 8, 6}) {
      if (gw.size() <= kNecLineLimit + 1) break;
      gw = GwCard(t, i, digits);
      if (gw.size() <= kNecLineLimit + 1) {
        notes.push_back("wire " + std::to_string(i) + " has its numbers to " + std::to_string(digits) +
                        " digits, to fit NEC-2's 132 columns");
      }
    }
    body += gw;
  }
  return body;
}

// The segment of load or source k on pulse p, or nothing (with a note) when
// the geometry has no such pulse.
std::optional<SegmentOf> PlaceOnSegment(const ProblemState& t, const PulseMap& map, const char* what, int k, int p,
                                        std::vector<std::string>& notes) {
  if (p < 1 || p > t.pulseCount) {
    notes.push_back(std::string(what) + " " + std::to_string(k) + " is on pulse " + std::to_string(p) +
                    ", which the geometry does not have: it is left out");
    return std::nullopt;
  }
  const SegmentOf seg = SegmentForPulse(t, map, p);
  if (!seg.exact) {
    notes.push_back(std::string(what) + " " + std::to_string(k) + " at pulse " + std::to_string(p) +
                    " has no segment that reads back as that pulse; it is on segment " + std::to_string(seg.segment) +
                    " of tag " + std::to_string(seg.wire));
  }
  return seg;
}

// An LD 4 card per load, at its impedance at the problem's frequency.
std::string LoadCards(const ProblemState& t, const PulseMap& map, std::vector<std::string>& notes) {
  std::string body;
  for (int k = 1; k <= t.loadCount; ++k) {
    const auto at = PlaceOnSegment(t, map, "load", k, t.loadPulse[k], notes);
    if (!at) continue;
    const std::string segment = std::to_string(at->segment);
    body += CardLine("LD", {"4", std::to_string(at->wire), segment, segment, RealText(t.loadImpedance[k].re),
                            RealText(t.loadImpedance[k].im)});
  }
  return body;
}

// An EX 0 card per voltage source, or the EX 1 card of the plane wave.
std::string SourceCards(const ProblemState& t, const PulseMap& map, std::vector<std::string>& notes) {
  if (t.sourceKind == 'P' || t.sourceKind == 'p') {
    notes.push_back("the plane wave is NEC-2's of 1 V/m and phase 0; the Poynting amplitude " +
                    RealText(t.waveAmplitude) + " and phase " + RealText(t.wavePhase) + " are not carried");
    return CardLine("EX",
                    {"1", "1", "1", "0", RealText(t.waveTheta), RealText(t.wavePhi), RealText(t.wavePolarization)});
  }
  std::string body;
  std::vector<int> used;
  for (int k = 1; k <= t.sourceCount; ++k) {
    const auto at = PlaceOnSegment(t, map, "source", k, t.sourcePulse[k], notes);
    if (!at) continue;
    if (std::find(used.begin(), used.end(), t.sourcePulse[k]) != used.end()) {
      notes.push_back("source " + std::to_string(k) + " shares pulse " + std::to_string(t.sourcePulse[k]) +
                      " with an earlier source: KOVALEN takes the later one, NEC-2 may not");
    }
    used.push_back(t.sourcePulse[k]);
    const double m = ToDouble(t.sourceMagnitude[k]);
    const double phase = ToDouble(t.sourcePhase[k]);
    double re = m * std::cos(kDegree * phase), im = m * std::sin(kDegree * phase);
    if (phase == 0) re = m, im = 0;
    if (phase == 180 || phase == -180) re = -m, im = 0;
    if (phase == 90) re = 0, im = m;
    if (phase == -90 || phase == 270) re = 0, im = -m;
    body += CardLine("EX", {"0", std::to_string(at->wire), std::to_string(at->segment), "0", Number(re), Number(im)});
  }
  return body;
}

// A TL or NT card per network, between the segments that stand for its
// pulses. Each of those runs the way its pulse does, so an end against its
// pulse is written as the swap of one end's terminals: a crossed line, or
// Y12 negated. A line's length is written out, as a length of 0 means the
// distance between segment centres in a deck and between pulse centres here.
std::string NetworkCards(const ProblemState& t, const std::vector<TwoPortNetwork>& networks, const PulseMap& map,
                         std::vector<std::string>& notes) {
  std::string body;
  int k = 0;
  for (const TwoPortNetwork& n : networks) {
    ++k;
    const auto a = PlaceOnSegment(t, map, "network", k, n.end1.pulse, notes);
    const auto b = PlaceOnSegment(t, map, "network", k, n.end2.pulse, notes);
    if (!a || !b) continue;
    const Real sign = Real(n.end1.orientation * n.end2.orientation);
    const std::vector<std::string> ends = {std::to_string(a->wire), std::to_string(a->segment), std::to_string(b->wire),
                                           std::to_string(b->segment)};
    if (n.kind == TwoPortNetwork::Kind::kLine) {
      body += CardLine("TL", {ends[0], ends[1], ends[2], ends[3], RealText(sign * n.lineImpedance),
                              RealText(LineLength(t, n)), RealText(n.shunt1.re), RealText(n.shunt1.im),
                              RealText(n.shunt2.re), RealText(n.shunt2.im)});
    } else {
      body += CardLine("NT",
                       {ends[0], ends[1], ends[2], ends[3], RealText(n.y11.re), RealText(n.y11.im),
                        RealText(sign * n.y12.re), RealText(sign * n.y12.im), RealText(n.y22.re), RealText(n.y22.im)});
    }
  }
  return body;
}

// The ground's cards: GN 1 for the perfect ground; GN 0 or 2 with the soil's
// numbers (a fixed loss factor as a negative conductivity) and a screen's
// radials, and GD for a second medium.
std::string GroundCards(const ProblemState& t) {
  if (t.groundPlane != 2) return {};
  const Ground& g = t.ground;
  if (!RealGround(t)) return CardLine("GN", {"1"});
  const std::string kind = g.kind == GroundKind::kReflection ? "0" : "2";
  const std::string sigma = Number(g.lossFixed ? -g.conductivity : g.conductivity);
  std::string cards;
  if (g.screen.Present()) {
    cards = CardLine("GN", {kind, std::to_string(g.screen.radials), "0", "0", Number(g.permittivity), sigma,
                            Number(g.screen.radius), Number(g.screen.wireRadius)});
  } else {
    cards = CardLine("GN", {kind, "0", "0", "0", Number(g.permittivity), sigma});
  }
  if (g.medium.shape != CliffShape::kNone) {
    cards += CardLine("GD", {"0", "0", "0", "0", Number(g.medium.permittivity), Number(g.medium.conductivity),
                             Number(g.medium.distance), Number(g.medium.depth)});
  }
  return cards;
}

// RP's first number for the pattern over the ground: the screen (4) and a
// cliff (2 a line, 3 a circle; 5 and 6 with the screen), else 0.
int FarFieldMode(const ProblemState& t) {
  if (!RealGround(t)) return 0;
  const Ground& g = t.ground;
  const bool screen = g.screen.Present() && g.screenInFarField;
  const int cliff = g.medium.shape == CliffShape::kLinear ? 1 : g.medium.shape == CliffShape::kCircular ? 2 : 0;
  if (screen) return cliff == 0 ? 4 : 4 + cliff;
  return cliff == 0 ? 0 : 1 + cliff;
}

// The FR cards: the deck's sweeps when the problem comes from one (and is
// still at its first frequency), else the problem's one frequency.
std::string FrequencyCards(const ProblemState& t, const NecDeck* from) {
  if (from == nullptr || from->sweeps.empty() || Real(from->sweeps.front().start) != t.frequencyMHz) {
    return CardLine("FR", {"0", "1", "0", "0", RealText(t.frequencyMHz), "0"});
  }
  std::string body;
  for (const NecFrequencySweep& f : from->sweeps) {
    body += CardLine("FR", {f.multiplicative ? "1" : "0", std::to_string(f.count), "0", "0", Number(f.start),
                            Number(f.step)});
  }
  return body;
}

// The deck's own LD cards, as the problem's wires and segments number them:
// a lumped load on the segment that stands for its pulse, a load over a
// range on the same segments.
std::string DeckLoadCards(const ProblemState& t, const PulseMap& map, const NecDeck& from,
                          std::vector<std::string>& notes) {
  std::string body;
  int k = 0;
  for (const NecLoadCard& card : from.loadCards) {
    ++k;
    int type = card.type, wire = card.wire, first = card.firstSegment, last = card.lastSegment;
    double values[3] = {card.values[0], card.values[1], card.values[2]};
    std::string firstText, lastText;
    if (card.pulse != 0) {
      const auto at = PlaceOnSegment(t, map, "load", k, card.pulse, notes);
      if (!at) continue;
      wire = at->wire;
      first = last = at->segment;
    } else if (wire >= 1 && wire <= t.wireCount && first == 1 && last == t.wireSegments[wire]) {
      first = last = 0;  // the whole wire: a range again when read back
    } else if (first == last && (type == 0 || type == 1)) {
      // One segment of a longer wire would read back as a load on one
      // pulse; per metre over that segment it stays shared by its junctions.
      const double length = ToDouble(t.wireSegmentLength[wire]);
      type += 2;
      values[0] /= length;
      values[1] /= length;
      values[2] /= length;
    } else if (first == last && type == 4) {
      notes.push_back("the LD 4 load on segment " + std::to_string(first) + " of wire " + std::to_string(wire) +
                      " reads back on the pulse nearest its centre, not shared by its two junctions");
    }
    body += CardLine("LD", {std::to_string(type), std::to_string(wire), std::to_string(first), std::to_string(last),
                            Number(values[0]), Number(values[1]), Number(values[2])});
  }
  return body;
}

std::string PatternCard(const PatternRange& rp, int mode) {
  return CardLine("RP", {std::to_string(mode), std::to_string(rp.zenithCount), std::to_string(rp.azimuthCount), "1000",
                         RealText(rp.zenithStart), RealText(rp.azimuthStart), RealText(rp.zenithStep),
                         RealText(rp.azimuthStep)});
}

// The RP cards: the problem's pattern request, and after it the deck's
// further RP cards when the first is that request.
std::string PatternCards(const ProblemState& t, const NecDeck* from) {
  const int mode = FarFieldMode(t);
  std::string body = PatternCard(t.pattern, mode);
  if (from == nullptr || from->patterns.empty() || !(from->patterns.front() == t.pattern)) return body;
  for (std::size_t k = 1; k < from->patterns.size(); ++k) body += PatternCard(from->patterns[k], mode);
  return body;
}

// The cards after the geometry: GE, GN (and GD), FR, loads, networks,
// sources, RP and EN, every card that sets the problem before RP, which runs
// it in NEC-2.
std::string ProgramCards(const ProblemState& t, const std::vector<TwoPortNetwork>& networks, int geFlag,
                         const NecDeck* from, std::vector<std::string>& notes) {
  const PulseMap map(t);
  std::string body = CardLine("GE", {std::to_string(geFlag)});
  body += GroundCards(t);
  // NEC-2's answer depends on its kernel: a deck that chose the extended one
  // is written with it, so that NEC-2 solves the written deck as the deck.
  if (from != nullptr && from->extendedKernel) body += CardLine("EK", {"0"});
  body += FrequencyCards(t, from);
  body += from != nullptr && !from->loadCards.empty() ? DeckLoadCards(t, map, *from, notes) : LoadCards(t, map, notes);
  body += NetworkCards(t, networks, map, notes);
  body += SourceCards(t, map, notes);
  body += PatternCards(t, from);
  if (from != nullptr && from->referenceImpedance) {
    notes.push_back("the deck's ZO card, xnec2c's reference impedance of " + Number(*from->referenceImpedance) +
                    " ohms, is left out: NEC-2 has no such card");
  }
  return body + "EN\n";
}

// The CM cards: the file's name, the pulse-versus-segment note and the notes
// gathered, then CE.
std::string CommentCards(std::string_view fileName, const std::vector<std::string>& notes) {
  std::string head = CommentLines(fileName);
  head += "CM Written by KOVALEN. KOVALEN puts sources and loads on pulses at the\n";
  head += "CM junctions of two segments, NEC-2 on segments: each is on a segment next\n";
  head += "CM to its pulse, half a segment from where KOVALEN has it.\n";
  for (const std::string& n : notes) head += CommentLines(n);
  return head + "CE\n";
}

}  // namespace

std::string WriteNecDeck(const ProblemState& s, std::string_view fileName, std::string& deck, const NecDeck* from) {
  auto t = std::make_unique<ProblemState>();
  const std::string fault = DerivedCopy(s, *t);
  if (!fault.empty()) return fault;
  std::vector<std::string> notes;
  SeparateLooseEnds(*t, notes);
  const int geFlag = GroundFlag(*t, notes);
  NoteUnjoinedMeetings(*t, notes);
  const std::string geometry = GeometryCards(*t, notes);
  const std::string program = ProgramCards(*t, s.networks, geFlag, from, notes);
  deck = CommentCards(fileName, notes) + geometry + program;
  return {};
}

}  // namespace kov
