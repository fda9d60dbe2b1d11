// The program cards: ground, sources, loads, frequencies, patterns and the
// reference impedance, and the cards that are skipped or end the deck. The
// deck is read as a whole, as xnec2c reads it: a card after the first RP or
// XQ acts on the whole run, with a note where nec2c, which reads card by
// card, would differ.

#include <algorithm>
#include <cmath>

#include "files/nec/card_table.h"
#include "platform/real.h"
#include "platform/settings.h"

namespace kov::nec {
namespace {

void Place(const Card& c, const char* what, PlaceIn& at, int tagField = 1) {
  at.line = c.line;
  at.what = what;
  at.tag = c.i[tagField];
  at.segment = c.i[tagField + 1];
  at.percent = c.percent[tagField + 1];
  at.percentage = c.percentage[tagField + 1];
}

// A card that changes the problem, after the first RP or XQ card.
void NoteAfterExecution(CardContext& x, const Card& c) {
  if (x.content.executionLine == 0) return;
  x.Note(c.line, "card " + c.name + " after the RP or XQ card on line " + std::to_string(x.content.executionLine) +
                     " acts on the whole run, as xnec2c reads a deck; nec2c, reading card by card, runs the cards"
                     " before it without it");
}

}  // namespace

bool TakeSymbols(CardContext&, const Card&, const CardEntry&) { return true; }

bool TakeDeckEnd(CardContext& x, const Card&, const CardEntry&) {
  x.section = DeckSection::kEnded;
  return true;
}

bool SkipCard(CardContext& x, const Card& c, const CardEntry& entry) {
  if (c.name == "XQ" && x.content.executionLine == 0) x.content.executionLine = c.line;
  x.Note(c.line, "card " + c.name + " skipped: " + std::string(entry.why));
  return true;
}

// GN -1 free space, 1 the perfect ground; 0 and 2 a real soil (the
// reflection-coefficient and the Sommerfeld-Norton method) with its
// relative permittivity and conductivity (a negative conductivity the loss
// factor sigma / (omega eps0) itself), and with NRADL radials their screen's
// radius and wire radius, or else a second medium for the far field.
bool TakeGround(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const long kind = c.i[0];
  if (kind != -1 && kind != 0 && kind != 1 && kind != 2) {
    return x.Fail(c, "card GN " + std::to_string(kind) + " is not supported (an unknown ground)");
  }
  NoteAfterExecution(x, c);
  d.groundCard = kind != -1;
  d.groundLine = c.line;
  Ground g;
  g.kind = kind == -1  ? GroundKind::kFree
           : kind == 1 ? GroundKind::kPerfect
           : kind == 0 ? GroundKind::kReflection
                       : GroundKind::kSommerfeld;
  d.mediumLine = 0;
  if (g.Real()) {
    g.permittivity = c.f[0];
    g.conductivity = c.f[1] < 0 ? -c.f[1] : c.f[1];
    g.lossFixed = c.f[1] < 0;
    if (c.i[1] < 0) return x.Fail(c, "GN: the number of radials must not be negative, not " + std::to_string(c.i[1]));
    if (c.i[1] > 0) {
      if (kind != 0)
        return x.Fail(c, "GN 2 with radials: a radial screen needs the reflection-coefficient ground, GN 0");
      g.screen = {static_cast<int>(c.i[1]), c.f[2], c.f[3]};
    } else if (c.f[2] != 0 || c.f[3] != 0 || c.f[4] != 0 || c.f[5] != 0) {
      // The shape (a line or a circle) is the RP card's.
      g.medium = {CliffShape::kLinear, c.f[2], c.f[3], c.f[4], c.f[5]};
      d.mediumLine = c.line;
    }
    const std::string fault = GroundFault(g);
    if (!fault.empty()) return x.Fail(c, "GN: " + fault);
  }
  d.ground = g;
  return true;
}

// GD: the second medium of the far field (relative permittivity,
// conductivity, the distance of the cliff from the origin, its depth), for a
// real ground given before it.
bool TakeSecondMedium(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  if (!d.groundCard || !d.ground.Real()) return x.Fail(c, "GD needs a GN 0 or GN 2 card before it");
  NoteAfterExecution(x, c);
  Ground g = d.ground;
  g.medium = {CliffShape::kLinear, c.f[0], c.f[1], c.f[2], c.f[3]};
  const std::string fault = GroundFault(g);
  if (!fault.empty()) return x.Fail(c, "GD: " + fault);
  d.ground = g;
  d.mediumLine = c.line;
  return true;
}

bool TakeExcitation(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const long type = c.i[0];
  if (type == 0 || type == 5) {
    if (d.plane) return x.Fail(c, "a plane wave and voltage sources in one deck are not supported");
    NoteAfterExecution(x, c);
    SourceIn v;
    Place(c, "source", v.at);
    v.re = c.f[0];
    v.im = c.f[1];
    v.at.atStart = type == 5;
    if (type == 5) {
      x.Note(c.line, "EX 5, NEC-2's current-slope source at end 1 of segment " + std::to_string(c.i[2]) +
                         ", is a voltage source on the pulse at that junction");
    }
    if (c.i[3] != 0) x.Note(c.line, "EX field 4 only chooses what NEC-2 prints: skipped");
    d.sources.push_back(v);
    return true;
  }
  if (type >= 1 && type <= 3) {
    if (!d.sources.empty()) return x.Fail(c, "a plane wave and voltage sources in one deck are not supported");
    if (d.plane) return x.Fail(c, "a second plane wave is not supported");
    if (c.i[1] > 1 || c.i[2] > 1) {
      return x.Fail(c, "EX " + std::to_string(type) + " with " +
                           std::to_string(std::max(c.i[1], 1L) * std::max(c.i[2], 1L)) +
                           " directions of incidence is not supported: one direction a deck");
    }
    if (type != 1 && c.f[5] != 0) {
      return x.Fail(c, Unsupported(c, "EX " + std::to_string(type) + ", an elliptic wave; only a linear plane wave"));
    }
    NoteAfterExecution(x, c);
    PlaneIn p;
    p.line = c.line;
    p.theta = c.f[0];
    p.phi = c.f[1];
    p.eta = c.f[2];
    d.plane = p;
    x.Note(c.line, "the plane wave has NEC-2's field of 1 V/m: a Poynting amplitude of 1/(240 pi) and phase 0");
    return true;
  }
  const char* kind = type == 4 ? "a current source" : "an unknown source";
  return x.Fail(c, Unsupported(c, "EX " + std::to_string(type) + ", " + kind +
                                      "; only the voltage sources EX 0 and 5 and a linear plane wave"));
}

bool TakeLoad(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const long type = c.i[0];
  if (type == -1) {
    NoteAfterExecution(x, c);
    d.loads.clear();
    return true;
  }
  if (type < 0 || type > 5) {
    return x.Fail(c, Unsupported(c, "LD " + std::to_string(type) + ", not a load of NEC-2; only LD 0 to 5"));
  }
  const long from = c.i[2], to = c.i[3] == 0 && !c.percent[3] ? c.i[2] : c.i[3];
  if (from < 0 || to < 0) return x.Fail(c, "LD segments must be 0 or more");
  if (from == 0 && !c.percent[2] && (c.i[3] != 0 || c.percent[3])) {
    return x.Fail(c, "LD names a last segment but no first");
  }
  const bool percent = c.percent[2] || c.percent[3];
  if (!percent && to < from) {
    return x.Fail(c, "LD segments " + std::to_string(from) + " to " + std::to_string(to) + " run backwards");
  }
  LoadIn l;
  l.line = c.line;
  l.type = static_cast<int>(type);
  for (int k = 0; k < 3; ++k) l.values[k] = c.f[k];
  l.tag = c.i[1];
  l.from = from;
  l.to = to;
  l.fromPercent = c.percent[2];
  l.fromPercentage = c.percentage[2];
  l.toPercent = c.i[3] == 0 && !c.percent[3] ? c.percent[2] : c.percent[3];
  l.toPercentage = c.i[3] == 0 && !c.percent[3] ? c.percentage[2] : c.percentage[3];
  if (type == 5) {
    if (!(c.f[0] > 0)) return x.Fail(c, "LD 5 conductivity must be above 0 S/m");
    l.spread = LoadIn::kConductivity;
    l.conductivity = c.f[0];
  } else {
    l.spread = type == 2 || type == 3 ? LoadIn::kPerMetre : LoadIn::kLumped;
    l.circuit.kind = type == 4                ? LoadCircuit::kFixed
                     : type == 0 || type == 2 ? LoadCircuit::kSeries
                                              : LoadCircuit::kParallel;
    l.circuit.resistance = c.f[0];
    if (type == 4) {
      l.circuit.reactance = c.f[1];
    } else {
      l.circuit.inductance = c.f[1];
      l.circuit.capacitance = c.f[2];
      if ((type == 1 || type == 3) && c.f[0] == 0 && c.f[1] == 0 && c.f[2] == 0) {
        return x.Fail(c, "LD " + std::to_string(type) +
                             " with no element is an open circuit, which no impedance can stand for");
      }
    }
  }
  l.single = l.spread == LoadIn::kLumped && (from != 0 || c.percent[2]) &&
             (percent ? c.i[3] == 0 && !c.percent[3] : from == to);
  if (l.single) Place(c, "load", l.at);
  NoteAfterExecution(x, c);
  d.loads.push_back(l);
  return true;
}

bool TakeFrequency(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  if (c.i[0] != 0 && c.i[0] != 1) return x.Fail(c, "FR type must be 0 or 1, not " + std::to_string(c.i[0]));
  if (c.i[1] < 0) return x.Fail(c, "FR needs 1 frequency or more, not " + std::to_string(c.i[1]));
  SweepIn s;
  s.line = c.line;
  s.sweep.count = c.i[1] == 0 ? 1 : static_cast<int>(c.i[1]);
  s.sweep.start = c.f[0];
  s.sweep.step = c.f[1];
  s.sweep.multiplicative = c.i[0] == 1;
  const int n = s.sweep.count;
  if (s.sweep.multiplicative) {
    // Each frequency the one before times the step: above 0 and finite.
    double f = c.f[0];
    bool held = Real(f) > Real(0);
    for (int k = 1; k < n && held; ++k) {
      f *= c.f[1];
      held = f > 0 && f <= kLargestNumber;
    }
    if (!held) return x.Fail(c, "FR frequencies must be above 0 MHz and within the numbers KOVALEN can hold");
  } else if (!(Real(c.f[0]) > Real(0)) || !(Real(c.f[0] + (n - 1) * c.f[1]) > Real(0))) {
    return x.Fail(c, "FR frequencies must be above 0 MHz");
  }
  if (!d.sweeps.empty()) {
    x.Note(c.line, "a further FR card: its frequencies follow those of the FR card on line " +
                       std::to_string(d.sweeps.back().line) + " in one run");
  }
  NoteAfterExecution(x, c);
  d.sweeps.push_back(s);
  return true;
}

// RP's first number says how the pattern takes a real ground: 0 its own
// soil, 2 and 3 a second medium beyond a line or a circle, 4 a radial screen,
// 5 and 6 the screen and then such a cliff; 1 (the surface wave) is not
// computed.
bool TakePattern(CardContext& x, const Card& c, const CardEntry&) {
  const long mode = c.i[0];
  if (mode == 1 || mode < 0 || mode > 6) {
    return x.Fail(c, Unsupported(c, "RP " + std::to_string(mode) +
                                        "; only RP 0, the space-wave pattern, and RP 2 to 6 over a real ground"));
  }
  if (x.content.patterns.empty()) {
    x.content.farField = static_cast<int>(mode);
    x.content.farFieldLine = c.line;
  }
  if (c.i[1] < 1 || c.i[2] < 1) return x.Fail(c, "RP needs 1 zenith angle and 1 azimuth angle or more");
  if (c.i[1] > kBuild.zenithLimit) {
    return x.Fail(c, "RP asks " + std::to_string(c.i[1]) + " zenith angles; KOVALEN tabulates at most " +
                         std::to_string(kBuild.zenithLimit));
  }
  if (c.i[2] > kAzimuthLimit) {
    return x.Fail(c, "RP asks " + std::to_string(c.i[2]) + " azimuth angles; KOVALEN tabulates at most " +
                         std::to_string(kAzimuthLimit));
  }
  if (x.content.executionLine == 0) x.content.executionLine = c.line;
  PatternRange p;
  p.zenithCount = static_cast<int>(c.i[1]);
  p.azimuthCount = static_cast<int>(c.i[2]);
  p.zenithStart = Real(c.f[0]);
  p.azimuthStart = Real(c.f[1]);
  p.zenithStep = Real(c.f[2]);
  p.azimuthStep = Real(c.f[3]);
  x.content.patterns.push_back(p);
  return true;
}

// ZO or Z0: xnec2c's reference impedance for the SWR, in its first field.
bool TakeReferenceImpedance(CardContext& x, const Card& c, const CardEntry&) {
  if (!(c.f[0] > 0)) return x.Fail(c, c.name + " reference impedance must be above 0 ohms");
  x.content.referenceImpedance = c.f[0];
  x.Note(c.line, "the reference impedance of the SWR is " + Number(c.f[0]) + " ohms (the default of --z0)");
  return true;
}

// EK: NEC-2's extended thin-wire kernel on (0) or off (-1).
bool TakeKernel(CardContext& x, const Card& c, const CardEntry&) {
  if (c.i[0] != 0 && c.i[0] != -1) return x.Fail(c, "EK flag must be 0 or -1, not " + std::to_string(c.i[0]));
  x.content.extendedKernel = c.i[0] == 0;
  x.Note(c.line, c.i[0] == 0 ? "card EK skipped: it chooses NEC-2's extended thin-wire kernel; near a wire KOVALEN's"
                               " kernel already takes the 1/R part exactly (the distance averaged around both wire"
                               " surfaces), which that kernel approximates"
                             : "card EK -1 skipped: it chooses NEC-2's standard kernel");
  return true;
}

// TL and NT: a line or a two-port between two segments. The cards form one
// group: the first after any other card drops those before it (as nec2c
// reads them), and one whose first segment is -1 drops them all.
bool TakeNetwork(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const bool line = c.name == "TL";
  const bool grouped = x.previousCard == "TL" || x.previousCard == "NT";
  if (c.i[1] == -1 || (!grouped && !d.networks.empty())) {
    if (!d.networks.empty()) {
      x.Note(c.line, "card " + c.name + (c.i[1] == -1 ? " with segment -1" : " after other cards") + " drops the " +
                         std::to_string(d.networks.size()) + " TL and NT cards before it, as NEC-2 does");
    }
    d.networks.clear();
    if (c.i[1] == -1) return true;
  }
  NoteAfterExecution(x, c);
  NetworkIn n;
  n.line = c.line;
  n.transmissionLine = line;
  Place(c, line ? "line's end 1" : "network's end 1", n.end[0], 0);
  Place(c, line ? "line's end 2" : "network's end 2", n.end[1], 2);
  for (int k = 0; k < 6; ++k) n.value[k] = c.f[k];
  if (line) {
    if (c.f[0] == 0) return x.Fail(c, "TL with Z0 = 0: a line's impedance must not be 0 ohms");
    if (c.f[1] < 0)
      return x.Fail(c, "TL length must be 0 (the distance between its segments) or more, not " + Number(c.f[1]));
    n.length = c.f[1];
  }
  d.networks.push_back(n);
  return true;
}

// NE and NH: the near field on a grid of points, rectangular (I1 = 0: x, y,
// z) or spherical (I1 = 1: r, phi, theta), each count blank meaning 1.
bool TakeNearField(CardContext& x, const Card& c, const CardEntry&) {
  if (c.i[0] != 0 && c.i[0] != 1) {
    return x.Fail(c, c.name + " " + std::to_string(c.i[0]) + " is not a grid: 0 rectangular, 1 spherical");
  }
  NearFieldRequest r;
  r.magnetic = c.name == "NH";
  r.grid.kind = c.i[0] == 0 ? NearFieldGrid::Kind::kRectangular : NearFieldGrid::Kind::kSpherical;
  for (int k = 0; k < 3; ++k) {
    const long n = c.i[k + 1] == 0 ? 1 : c.i[k + 1];
    if (n < 1 || n > kNearFieldPointLimit) {
      return x.Fail(c, c.name + " asks " + std::to_string(n) + " points along an axis; each count must be 1 or more");
    }
    r.grid.count[k] = static_cast<int>(n);
    r.grid.first[k] = Real(c.f[k]);
    r.grid.step[k] = Real(c.f[k + 3]);
  }
  const std::string fault = GridRefusal(r.grid, kNearFieldPointLimit);
  if (!fault.empty()) return x.Fail(c, c.name + " asks " + fault);
  x.content.nearFields.push_back(r);
  return true;
}

}  // namespace kov::nec
