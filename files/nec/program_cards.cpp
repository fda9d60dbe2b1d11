// The program cards: ground, sources, loads, frequencies and patterns, and
// the cards that are skipped or end the deck.

#include <algorithm>

#include "files/nec/card_table.h"
#include "platform/real.h"
#include "platform/settings.h"

namespace kov::nec {
namespace {

void Place(const Card& c, const char* what, PlaceIn& at) {
  at.line = c.line;
  at.what = what;
  at.tag = c.i[1];
  at.segment = c.i[2];
}

}  // namespace

bool TakeDeckEnd(CardContext& x, const Card&, const CardEntry&) {
  x.section = DeckSection::kEnded;
  return true;
}

bool SkipCard(CardContext& x, const Card& c, const CardEntry& entry) {
  x.Note(c.line, "card " + c.name + " skipped: " + std::string(entry.why));
  return true;
}

bool TakeGround(CardContext& x, const Card& c, const CardEntry&) {
  if (c.i[0] == 1 || c.i[0] == -1) {
    x.content.groundCard = c.i[0] == 1;
    x.content.groundLine = c.line;
    return true;
  }
  const char* kind = c.i[0] == 0 ? "a finite ground" : c.i[0] == 2 ? "a Sommerfeld ground" : "an unknown ground";
  return x.Fail(c, "card GN " + std::to_string(c.i[0]) + " is not supported (" + kind +
                       "; KOVALEN's only ground is the perfect one of GN 1)");
}

bool TakeExcitation(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const long type = c.i[0];
  if (type == 0) {
    if (d.plane) return x.Fail(c, "a plane wave and voltage sources in one deck are not supported");
    if (static_cast<int>(d.sources.size()) >= kCapacity) {
      return x.Fail(c, "more than " + std::to_string(kCapacity) + " sources");
    }
    SourceIn v;
    Place(c, "source", v.at);
    v.re = c.f[0];
    v.im = c.f[1];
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
    PlaneIn p;
    p.line = c.line;
    p.theta = c.f[0];
    p.phi = c.f[1];
    p.eta = c.f[2];
    d.plane = p;
    x.Note(c.line, "the plane wave has NEC-2's field of 1 V/m: a Poynting amplitude of 1/(240 pi) and phase 0");
    return true;
  }
  const char* kind = type == 4   ? "a current source"
                     : type == 5 ? "a current-slope voltage source"
                                 : "an unknown source";
  return x.Fail(c, Unsupported(c, "EX " + std::to_string(type) + ", " + kind + "; only EX 0 and a linear plane wave"));
}

bool TakeLoad(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  const long type = c.i[0];
  if (type == -1) {
    d.loads.clear();
    return true;
  }
  if (type != 0 && type != 1 && type != 4) {
    const char* kind = type == 2 || type == 3 ? "a load per unit length"
                       : type == 5            ? "a wire conductivity"
                                              : "an unknown load";
    return x.Fail(c,
                  Unsupported(c, "LD " + std::to_string(type) + ", " + kind + "; only LD 0, 1 and 4 on one segment"));
  }
  long from = c.i[2], to = c.i[3];
  if (from == 0 && to == 0) {
    return x.Fail(c, "LD on every segment of tag " + std::to_string(c.i[1]) +
                         " is not supported: a KOVALEN load sits on one segment");
  }
  if (to == 0) to = from;
  if (from != to) {
    return x.Fail(c, "LD on segments " + std::to_string(from) + " to " + std::to_string(to) +
                         " is not supported: a KOVALEN load sits on one segment");
  }
  if (static_cast<int>(d.loads.size()) >= kCapacity) {
    return x.Fail(c, "more than " + std::to_string(kCapacity) + " loads");
  }
  LoadIn l;
  Place(c, "load", l.at);
  l.circuit.kind = static_cast<LoadCircuit::Kind>(type);
  l.circuit.resistance = c.f[0];
  if (type == 4) {
    l.circuit.reactance = c.f[1];
  } else {
    l.circuit.inductance = c.f[1];
    l.circuit.capacitance = c.f[2];
    if (type == 1 && l.circuit.resistance == 0 && l.circuit.inductance == 0 && l.circuit.capacitance == 0) {
      return x.Fail(c, "LD 1 with no element is an open circuit, which no impedance can stand for");
    }
  }
  d.loads.push_back(l);
  return true;
}

bool TakeFrequency(CardContext& x, const Card& c, const CardEntry&) {
  DeckContent& d = x.content;
  if (c.i[0] == 1) return x.Fail(c, Unsupported(c, "FR 1, multiplicative frequency steps; only FR 0"));
  if (c.i[0] != 0) return x.Fail(c, "FR type must be 0, not " + std::to_string(c.i[0]));
  if (d.haveFrequency) return x.Fail(c, "a second FR card is not supported: one sweep a deck");
  if (c.i[1] < 0) return x.Fail(c, "FR needs 1 frequency or more, not " + std::to_string(c.i[1]));
  const int count = c.i[1] == 0 ? 1 : static_cast<int>(c.i[1]);
  if (!(Real(c.f[0]) > Real(0)) || !(Real(c.f[0] + (count - 1) * c.f[1]) > Real(0))) {
    return x.Fail(c, "FR frequencies must be above 0 MHz");
  }
  d.haveFrequency = true;
  d.frequencyLine = c.line;
  d.frequencyStart = c.f[0];
  d.frequencyStep = c.f[1];
  d.frequencyCount = count;
  return true;
}

bool TakePattern(CardContext& x, const Card& c, const CardEntry&) {
  if (c.i[0] != 0) {
    return x.Fail(c, Unsupported(c, "RP " + std::to_string(c.i[0]) + "; only RP 0, the space-wave pattern"));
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

}  // namespace kov::nec
