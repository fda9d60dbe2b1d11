/*
 * Translates between NEC-2 card decks and KOVALEN's ProblemState, in both directions. On import, a
 * line is split into a Card, checked and gathered into a DeckContent under a phase that enforces
 * the card order, and then turned by ProblemBuilder into a scratch ProblemState through a fixed
 * chain of steps. The caller's state is overwritten once the whole chain has succeeded. Export
 * works on a derived copy of the state and writes the cards, with notes on what NEC-2 will read
 * differently. ChooseJunction and the join tolerance serve both directions, so that a written deck
 * reads back onto the same pulses where that is possible. Failures come back as message strings,
 * and an empty string means success.
 */
#include "files/nec_deck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>
#include <optional>

#include "files/directory_listing.h"
#include "model/constants.h"
#include "model/environment.h"
#include "model/geometry.h"
#include "platform/format.h"

namespace kov {
namespace {

// NEC-2 joins two segment ends that lie closer than this fraction of the
// shorter of the two segments.
constexpr double kJoinFraction = 1e-3;
// NEC-2's frequency when a deck has no FR card, MHz.
constexpr double kNecDefaultFrequency = 299.8;
// The largest magnitude of a number read (see DeckReader::Parse).
constexpr double kLargestNumber = 1e30;
// nec2c reads at most this many characters of a card.
constexpr std::size_t kNecLineLimit = 132;
// A plane wave of NEC-2 has an electric field of 1 V/m; KOVALEN's field is
// sqrt(240 pi A) for the Poynting amplitude A.
constexpr double kOneVoltPerMetre = 1 / (kPlaneWaveField * std::numbers::pi);

// ---------------------------------------------------------------- cards

// The integer and real fields of a card, as NEC-2 lays them out: geometry
// cards two integers and seven reals, program cards four and six.
struct Card {
  // Counted from 1 over all lines of the text, blank ones included, because messages quote it as
  // the position in the deck.
  int line = 0;
  std::string name;  // upper case
  std::string text;  // CM and CE: the comment
  // Sized for the larger of the two layouts: four integers for program cards, seven reals for
  // geometry cards. Fields missing at the end of a card stay 0, so a bare GE reads as flag 0 and a
  // GS without a scale is refused as scale 0.
  long i[4]{};
  double f[7]{};
};

// Chooses the field layout in Parse, so it also lists cards that are refused later. Without GM
// here, its third field would be read as an integer and the user would see a complaint about that
// field instead of the message that the card is not supported.
bool IsGeometryCardName(std::string_view n) {
  for (std::string_view g : {"GW", "GS", "GE", "GA", "GH", "GM", "GR", "GX", "GC", "GF", "SP", "SM", "SC"}) {
    if (n == g) return true;
  }
  return false;
}

// A comma is worth no more than a blank: Parse skips runs of separators, so "1,,2" holds two
// fields, not three with an empty one in the middle.
bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The text must not be empty, since its first character is read unchecked; Parse passes tokens of
// one character or more. A sign on its own is refused.
bool IsIntegerText(std::string_view t) {
  std::size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (k == t.size()) return false;
  for (; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
  }
  return true;
}

// A decimal number: sign, digits with at most one point (at least one
// digit), and an exponent of E or e, a sign and digits.
bool IsRealText(std::string_view t) {
  // Needs at least one character, as IsIntegerText does. Digits on both sides of the point are
  // counted together, so "1." and ".5" pass while "." fails.
  std::size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  int digits = 0;
  bool point = false;
  for (; k < t.size(); ++k) {
    if (t[k] >= '0' && t[k] <= '9') {
      ++digits;
    } else if (t[k] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (k == t.size()) return true;
  // The mantissa loop stopped at the first character that does not belong to it. Anything but an
  // exponent letter is refused here, which covers the second point of "1.2.3".
  if (t[k] != 'e' && t[k] != 'E') return false;
  ++k;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  // An exponent letter needs digits after it: "1e" and "1e+" both end here.
  if (k == t.size()) return false;
  for (; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
  }
  return true;
}

// The text with every control character and every byte outside ASCII as
// '?', so that a message stays one printable line.
std::string Printable(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u >= 0x7f) c = '?';
  }
  return out;
}

// A field as a message quotes it, cut after 40 characters.
std::string Quoted(std::string_view t) {
  constexpr std::size_t kLongest = 40;
  return "'" + Printable(t.substr(0, kLongest)) + (t.size() > kLongest ? "...'" : "'");
}

// The shortest text that reads back as exactly x; "0" for either zero.
std::string Number(double x) { return x == 0 ? "0" : ShortestText(x); }

// The general format switches to an exponent for very large or small values. Callers in these
// functions ask for at most 16 digits, which fits well inside the buffer, so the error code of
// to_chars is not looked at.
std::string Number(double x, int significant) {
  if (x == 0) return "0";
  char buffer[48];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, significant);
  return std::string(buffer, r.ptr);
}

// Holds nothing but the deck's name, so cards are parsed independently of one another; what one
// card means after another is left to ContentReader.
class DeckReader {
 public:
  explicit DeckReader(std::string_view deckName) : deck_(deckName) {}

  // Gives messages and notes from all import steps the same "deck:line: text" form.
  std::string At(int line, const std::string& what) const { return deck_ + ":" + std::to_string(line) + ": " + what; }

  // Splits one line into its card; false (with the message) when a field is malformed.
  bool Parse(std::string_view raw, int line, Card& card, std::string& error) const {
    // Clears what a reused card may still hold, because fields missing from the line must read as
    // 0.
    card = Card{};
    card.line = line;
    std::size_t start = 0;
    while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) ++start;
    std::string_view t = raw.substr(start);
    // The length test has to come first, as the second character is read after it. A line such as
    // "G W" is refused here because its second character is a separator.
    if (t.size() < 2 || Separator(t[1])) {
      error = At(line, "a card starts with its two-letter name: " + Quoted(t));
      return false;
    }
    // Upper case lets "gw" be compared with the names in capitals, and Printable keeps the name
    // fit for a message even when it holds control characters.
    card.name = Printable(UpperText(t.substr(0, 2)));
    // Comment cards leave before any field is split, so a quote or an exclamation mark in the text
    // is kept and no word of it is tested as a number.
    if (card.name == "CM" || card.name == "CE") {
      std::string_view rest = t.substr(2);
      while (!rest.empty() && Separator(rest.front())) rest.remove_prefix(1);
      while (!rest.empty() && Separator(rest.back())) rest.remove_suffix(1);
      card.text = ShownName(rest);  // other bytes kept as written
      return true;
    }
    const bool geometry = IsGeometryCardName(card.name);
    const int integers = geometry ? 2 : 4;
    const int reals = geometry ? 7 : 6;
    int field = 0;
    // Fields start right behind the name, with or without a separator: "GW1 9" gives the integers
    // 1 and 9.
    std::size_t k = 2;
    for (;;) {
      while (k < t.size() && Separator(t[k])) ++k;
      // The two marks open a comment at the start of a field only. In "5!x" the mark is part of
      // the token, which is then refused as a number.
      if (k >= t.size() || t[k] == '!' || t[k] == '\'') break;  // an end-of-line comment
      std::size_t end = k;
      while (end < t.size() && !Separator(t[end])) ++end;
      const std::string_view token = t.substr(k, end - k);
      k = end;
      ++field;
      const std::string which = "field " + std::to_string(field) + " of " + card.name;
      if (field > integers + reals) {
        error = At(line, card.name + " has " + std::to_string(integers + reals) + " fields; " + Quoted(token) +
                             " is one too many");
        return false;
      }
      // The leading fields must be whole numbers without a point: a segment count written "9." is
      // refused rather than rounded.
      if (field <= integers) {
        long value = 0;
        // Seven characters, sign included, bound the magnitude by 9999999. The value therefore
        // fits a long, from_chars cannot overflow, and the later casts to int lose nothing.
        if (!IsIntegerText(token) || token.size() > 7) {
          error = At(line, which + " is not an integer: " + Quoted(token));
          return false;
        }
        // from_chars accepts a leading minus but no plus, so the plus is dropped. The test above
        // saw the whole token, so "+-5" has already been refused.
        const std::string_view digits = token[0] == '+' ? token.substr(1) : token;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        card.i[field - 1] = value;
      } else {
        double value = 0;
        const std::string_view digits = token[0] == '+' ? token.substr(1) : token;
        // from_chars stops at the first character it cannot use and also accepts words such as
        // "inf". IsRealText below is what makes the whole token count, so "1.5abc" does not pass
        // as 1.5; a value outside the range of double shows up in the error code.
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Both builds take the same numbers: the compact build's real type
        // ends near 1.7e38, so both refuse beyond kLargestNumber (a product
        // that still overflows is reported by the geometry).
        if (!IsRealText(token) || r.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kLargestNumber) {
          error = At(line, which + " is not a number KOVALEN can hold: " + Quoted(token));
          return false;
        }
        // Reals are numbered from 0 after the integers: field 3 of a geometry card and field 5 of
        // a program card both land in f[0].
        card.f[field - 1 - integers] = value;
      }
    }
    return true;
  }

 private:
  std::string deck_;
};

// ---------------------------------------------------------------- the deck's content

struct WireIn {
  int line = 0;
  // Several wires may share a tag; LocateOne then counts segments through all of them in deck
  // order.
  long tag = 0;
  int segments = 0;
  double end[2][3]{};  // end 1 and end 2: x, y, z
  double radius = 0;
  // Set when Junctions decides to cut the wire. Places on it keep the old segment number in seg,
  // while their junction is numbered on the cut wire.
  bool doubled = false;
  // Worked out from the present ends and count, so it halves when a wire is cut, and the join
  // tolerances shrink with it. The count must not be 0, which the GW check sees to.
  double SegmentLength() const {
    const double dx = end[1][0] - end[0][0], dy = end[1][1] - end[0][1], dz = end[1][2] - end[0][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) / segments;
  }
};

// A source or load named by tag and segment.
struct PlaceIn {
  int line = 0;
  const char* what = "source";
  // Tag 0 stands for the whole structure, with the segment counted from 1 through all wires.
  // Neither value is checked until LocateOne.
  long tag = 0, segment = 0;
  // Found on the deck's wires:
  int wire = 0;     // index into the wires, from 0
  int seg = 0;      // segment of that wire, from 1 (before any cut)
  int junction = 0; // the junction of the wire (after any cut) that carries it
  bool atEnd = false;  // that junction is a wire end
};

struct SourceIn {
  PlaceIn at;
  double re = 0, im = 0;
};

// Which values count depends on the kind: a fixed load uses r and x, the series and parallel
// circuits use r, l and c, and the unused ones stay 0.
struct LoadIn {
  PlaceIn at;
  NecLoad::Kind kind = NecLoad::kFixed;
  double r = 0, l = 0, c = 0, x = 0;
};

struct PlaneIn {
  int line = 0;
  double theta = 0, phi = 0, eta = 0;
};

// Filled card by card by ContentReader, then modified by ProblemBuilder, which corrects the wires
// and places and appends to the same list of notes. A scratch object of one import, so a refused
// deck simply drops it.
struct DeckContent {
  std::vector<std::string> comments;
  std::vector<WireIn> wires;
  int geFlag = 0;
  int geLine = 0;
  bool groundCard = false;  // GN 1 in force
  // 0 means that no GN card was read. That differs from GN -1, which leaves groundCard false but
  // sets a line; Ground infers a ground from the GE flag in the first case and not in the second.
  int groundLine = 0;
  std::vector<SourceIn> sources;
  std::optional<PlaneIn> plane;
  std::vector<LoadIn> loads;
  bool haveFrequency = false;
  int frequencyLine = 0;
  double frequencyStart = kNecDefaultFrequency, frequencyStep = 0;
  int frequencyCount = 1;
  // All RP cards in deck order. Fill puts the first into the problem, and the whole list goes to
  // the caller in NecDeck.
  std::vector<NecPatternRange> patterns;
  std::vector<std::string> notes;
  // Where notes about cards that are absent, such as FR, are placed.
  int lastLine = 0;
};

// A null result means that the card may not be passed over and must be handled or refused by
// Program.
const char* WhySkipped(std::string_view name) {
  if (name == "XQ") return "it only starts NEC-2's computation, which follows the deck anyway";
  if (name == "PT") return "it only chooses which currents NEC-2 prints";
  if (name == "PQ") return "it only chooses which charge densities NEC-2 prints";
  if (name == "PL") return "it only names NEC-2's plot file";
  return nullptr;
}

// Serves the message alone: a program card that comes before GE is reported as out of order
// instead of as unsupported.
bool IsProgramCardName(std::string_view n) {
  for (std::string_view p : {"GN", "EX", "LD", "FR", "RP", "EN", "XQ", "PT", "PQ", "PL"}) {
    if (n == p) return true;
  }
  return false;
}

std::string Unsupported(const Card& c, std::string_view why = {}) {
  std::string text = "card " + c.name + " is not supported";
  if (!why.empty()) text += " (" + std::string(why) + ")";
  return text;
}

std::string Tag(const WireIn& w) { return "tag " + std::to_string(w.tag); }

// Checks cards one at a time and stores what they say. Whether a source or load names a segment
// that exists is left to ProblemBuilder, because that needs the finished list of wires.
class ContentReader {
 public:
  // The run's largest numbers of pulses and of wires.
  ContentReader(const DeckReader& r, DeckContent& d, int pulseLimit, int wireLimit)
      : r_(r), d_(d), pulseLimit_(pulseLimit), wireLimit_(wireLimit) {}

  // One card; false with the message when it is refused.
  bool Take(const Card& c, std::string& error) {
    error.clear();
    if (c.name == "CM" || c.name == "CE") {
      if (phase_ != kComments) return Fail(c, "comment cards CM and CE come before the geometry", error);
      if (!c.text.empty()) d_.comments.push_back(c.text);
      if (c.name == "CE") phase_ = kGeometry;
      return true;
    }
    // The first card that is not a comment starts the geometry, so a deck may have CM cards
    // without a CE, or no comments at all. A comment card after this point is refused.
    if (phase_ == kComments) phase_ = kGeometry;
    if (phase_ == kGeometry) return Geometry(c, error);
    return Program(c, error);
  }

  bool Ended() const { return phase_ == kEnded; }

 private:
  // The phase moves forward in this order and does not go back, which is what keeps GW, GS and GE
  // out of the program part and program cards out of the geometry.
  enum Phase { kComments, kGeometry, kProgram, kEnded };

  bool Fail(const Card& c, const std::string& what, std::string& error) {
    error = r_.At(c.line, what);
    return false;
  }
  void Note(int line, const std::string& what) { d_.notes.push_back(r_.At(line, what)); }

  bool Geometry(const Card& c, std::string& error) {
    if (c.name == "GW") {
      WireIn w;
      w.line = c.line;
      w.tag = c.i[0];
      if (c.i[1] < 1) return Fail(c, "GW needs 1 segment or more, not " + std::to_string(c.i[1]), error);
      // A wire of n segments carries at least n - 1 pulses.
      if (c.i[1] - 1 > pulseLimit_) {
        return Fail(c, "GW has " + std::to_string(c.i[1]) + " segments, more than the " + std::to_string(pulseLimit_) +
                           " pulses KOVALEN holds",
                    error);
      }
      w.segments = static_cast<int>(c.i[1]);
      // The six coordinates come end by end: field k = 4 goes to end[1][1], the y of end 2.
      for (int k = 0; k < 6; ++k) w.end[k / 3][k % 3] = c.f[k];
      w.radius = c.f[6];
      // Above 0 in the real type too: the compact build flushes a tiny radius to 0.
      if (!(w.radius > 0) || !(Real(w.radius) > Real(0))) {
        return Fail(c, "GW radius must be above 0 (a tapered wire, radius 0 and a GC card, is not supported)", error);
      }
      // Ends so close that the squares of their differences underflow to 0 are refused here as
      // well, so later divisions by the length or comparisons with it have something to work on.
      if (!(w.SegmentLength() > 0)) return Fail(c, "GW ends coincide: the wire has no length", error);
      const int limit = wireLimit_;
      if (static_cast<int>(d_.wires.size()) >= limit) {
        return Fail(c, "more than " + std::to_string(limit) + " wires; KOVALEN holds at most " +
                           std::to_string(limit),
                    error);
      }
      d_.wires.push_back(w);
      return true;
    }
    if (c.name == "GS") {
      // Scales the wires read so far; a GW card that follows the GS keeps its own numbers. The
      // radius is scaled along with the ends.
      const double scale = c.f[0];
      if (!(scale > 0)) return Fail(c, "GS scale must be above 0", error);
      for (WireIn& w : d_.wires) {
        for (auto& e : w.end) {
          for (double& v : e) v *= scale;
        }
        w.radius *= scale;
        // The bound of every number read, and a radius the real type keeps.
        bool held = w.radius <= kLargestNumber && Real(w.radius) > Real(0) && w.SegmentLength() > 0;
        for (const auto& e : w.end) {
          for (double v : e) held = held && std::fabs(v) <= kLargestNumber;
        }
        if (!held) return Fail(c, "GS scales " + Tag(w) + " beyond the numbers KOVALEN can hold", error);
      }
      return true;
    }
    if (c.name == "GE") {
      // A GE without a field reads as 0. The flag matters later in Ground, where 1 grounds the
      // ends that touch the plane.
      if (c.i[0] < -1 || c.i[0] > 1) return Fail(c, "GE flag must be -1, 0 or 1, not " + std::to_string(c.i[0]), error);
      if (d_.wires.empty()) return Fail(c, "the geometry has no GW card: no wires", error);
      d_.geFlag = static_cast<int>(c.i[0]);
      d_.geLine = c.line;
      phase_ = kProgram;
      return true;
    }
    if (IsProgramCardName(c.name)) {
      return Fail(c, "card " + c.name + " before GE: the geometry ends with a GE card", error);
    }
    return Fail(c, Unsupported(c), error);
  }

  // EX and LD both carry the tag in their second integer and the segment in their third, so one
  // function serves both. For LD the caller must first have made sure that the range is a single
  // segment.
  void Place(const Card& c, const char* what, PlaceIn& at) {
    at.line = c.line;
    at.what = what;
    at.tag = c.i[1];
    at.segment = c.i[2];
  }

  bool Program(const Card& c, std::string& error) {
    if (c.name == "GW" || c.name == "GS" || c.name == "GE") {
      return Fail(c, "card " + c.name + " after GE: the geometry ends at the GE card", error);
    }
    if (c.name == "EN") {
      phase_ = kEnded;
      return true;
    }
    // Cards without effect on the problem are accepted with a note, so that decks written for
    // NEC-2 need no editing.
    if (const char* why = WhySkipped(c.name)) {
      Note(c.line, "card " + c.name + " skipped: " + why);
      return true;
    }
    if (c.name == "GN") {
      // The last GN card decides: GN -1 after GN 1 takes the ground away again. Both record their
      // line, which tells Ground that the deck has spoken about the ground itself.
      if (c.i[0] == 1) {
        d_.groundCard = true;
        d_.groundLine = c.line;
        return true;
      }
      if (c.i[0] == -1) {
        d_.groundCard = false;
        d_.groundLine = c.line;
        return true;
      }
      const char* kind = c.i[0] == 0 ? "a finite ground" : c.i[0] == 2 ? "a Sommerfeld ground" : "an unknown ground";
      return Fail(c, "card GN " + std::to_string(c.i[0]) + " is not supported (" + kind +
                         "; KOVALEN's only ground is the perfect one of GN 1)",
                  error);
    }
    if (c.name == "EX") return Excitation(c, error);
    if (c.name == "LD") return Load(c, error);
    if (c.name == "FR") {
      if (c.i[0] == 1) return Fail(c, Unsupported(c, "FR 1, multiplicative frequency steps; only FR 0"), error);
      if (c.i[0] != 0) return Fail(c, "FR type must be 0, not " + std::to_string(c.i[0]), error);
      if (d_.haveFrequency) return Fail(c, "a second FR card is not supported: one sweep a deck", error);
      if (c.i[1] < 0) return Fail(c, "FR needs 1 frequency or more, not " + std::to_string(c.i[1]), error);
      // A count of 0 is taken as one frequency.
      const int count = c.i[1] == 0 ? 1 : static_cast<int>(c.i[1]);
      // Steps are equal, so checking the first and last frequency covers those between. "FR 0 5 0
      // 0 10 -2.5" is refused because its fifth frequency is 10 + 4 * (-2.5) = 0. The comparison
      // is made in the real type, where a tiny positive value may become 0.
      if (!(Real(c.f[0]) > Real(0)) || !(Real(c.f[0] + (count - 1) * c.f[1]) > Real(0))) {
        return Fail(c, "FR frequencies must be above 0 MHz", error);
      }
      d_.haveFrequency = true;
      d_.frequencyLine = c.line;
      d_.frequencyStart = c.f[0];
      d_.frequencyStep = c.f[1];
      d_.frequencyCount = count;
      return true;
    }
    if (c.name == "RP") {
      if (c.i[0] != 0) {
        return Fail(c, Unsupported(c, "RP " + std::to_string(c.i[0]) + "; only RP 0, the space-wave pattern"), error);
      }
      // Both limits are tested while the counts are still long, before they are narrowed to int.
      if (c.i[1] < 1 || c.i[2] < 1) return Fail(c, "RP needs 1 zenith angle and 1 azimuth angle or more", error);
      if (c.i[1] > kBuild.zenithLimit) {
        return Fail(c, "RP asks " + std::to_string(c.i[1]) + " zenith angles; KOVALEN tabulates at most " +
                           std::to_string(kBuild.zenithLimit),
                    error);
      }
      if (c.i[2] > kAzimuthLimit) {
        return Fail(c, "RP asks " + std::to_string(c.i[2]) + " azimuth angles; KOVALEN tabulates at most " +
                           std::to_string(kAzimuthLimit),
                    error);
      }
      NecPatternRange p;
      p.zenithCount = static_cast<int>(c.i[1]);
      p.azimuthCount = static_cast<int>(c.i[2]);
      p.zenithStart = Real(c.f[0]);
      p.azimuthStart = Real(c.f[1]);
      p.zenithStep = Real(c.f[2]);
      p.azimuthStep = Real(c.f[3]);
      d_.patterns.push_back(p);
      return true;
    }
    return Fail(c, Unsupported(c), error);
  }

  bool Excitation(const Card& c, std::string& error) {
    const long type = c.i[0];
    if (type == 0) {
      // Voltage sources and a plane wave exclude each other whichever comes first; the test for
      // the opposite order is in the plane wave branch below.
      if (d_.plane) return Fail(c, "a plane wave and voltage sources in one deck are not supported", error);
      if (static_cast<int>(d_.sources.size()) >= kCapacity) {
        return Fail(c, "more than " + std::to_string(kCapacity) + " sources", error);
      }
      SourceIn v;
      Place(c, "source", v.at);
      v.re = c.f[0];
      v.im = c.f[1];
      d_.sources.push_back(v);
      return true;
    }
    if (type >= 1 && type <= 3) {
      if (!d_.sources.empty()) return Fail(c, "a plane wave and voltage sources in one deck are not supported", error);
      if (d_.plane) return Fail(c, "a second plane wave is not supported", error);
      // Counts of 0 and 1 both mean a single direction, so the angle steps on the card do not
      // matter.
      if (c.i[1] > 1 || c.i[2] > 1) {
        return Fail(c, "EX " + std::to_string(type) + " with " + std::to_string(std::max(c.i[1], 1L) * std::max(c.i[2], 1L)) +
                           " directions of incidence is not supported: one direction a deck",
                    error);
      }
      // EX 2 and 3 name elliptic waves, but with an axis ratio of 0 the ellipse collapses to a
      // line and the card is taken just like EX 1.
      if (type != 1 && c.f[5] != 0) {
        return Fail(c, Unsupported(c, "EX " + std::to_string(type) + ", an elliptic wave; only a linear plane wave"),
                    error);
      }
      PlaneIn p;
      p.line = c.line;
      p.theta = c.f[0];
      p.phi = c.f[1];
      p.eta = c.f[2];
      d_.plane = p;
      Note(c.line, "the plane wave has NEC-2's field of 1 V/m: a Poynting amplitude of 1/(240 pi) and phase 0");
      return true;
    }
    const char* kind = type == 4 ? "a current source" : type == 5 ? "a current-slope voltage source" : "an unknown source";
    return Fail(c, Unsupported(c, "EX " + std::to_string(type) + ", " + kind + "; only EX 0 and a linear plane wave"),
                error);
  }

  bool Load(const Card& c, std::string& error) {
    const long type = c.i[0];
    // LD -1 removes the loads read before it; loads on later cards are kept.
    if (type == -1) {
      d_.loads.clear();
      return true;
    }
    if (type != 0 && type != 1 && type != 4) {
      const char* kind = type == 2 || type == 3 ? "a load per unit length" : type == 5 ? "a wire conductivity" : "an unknown load";
      return Fail(c, Unsupported(c, "LD " + std::to_string(type) + ", " + kind + "; only LD 0, 1 and 4 on one segment"),
                  error);
    }
    // The range must come down to one segment: "5 0" and "5 5" both mean segment 5, "5 7" is
    // refused, and "0 0" would mean the whole tag and is refused too.
    long from = c.i[2], to = c.i[3];
    if (from == 0 && to == 0) {
      return Fail(c, "LD on every segment of tag " + std::to_string(c.i[1]) +
                         " is not supported: a KOVALEN load sits on one segment",
                  error);
    }
    if (to == 0) to = from;
    if (from != to) {
      return Fail(c, "LD on segments " + std::to_string(from) + " to " + std::to_string(to) +
                         " is not supported: a KOVALEN load sits on one segment",
                  error);
    }
    if (static_cast<int>(d_.loads.size()) >= kCapacity) {
      return Fail(c, "more than " + std::to_string(kCapacity) + " loads", error);
    }
    LoadIn l;
    Place(c, "load", l.at);
    // The LD type number is carried straight over, so the values of NecLoad::Kind have to stay
    // equal to the LD types 0, 1 and 4.
    l.kind = static_cast<NecLoad::Kind>(type);
    l.r = c.f[0];
    if (type == 4) {
      l.x = c.f[1];
    } else {
      l.l = c.f[1];
      l.c = c.f[2];
      // All three elements absent leaves a parallel circuit with zero admittance, whose inverse
      // does not exist. The same zeros on an LD 0 card are an impedance of 0 and are accepted.
      if (type == 1 && l.r == 0 && l.l == 0 && l.c == 0) {
        return Fail(c, "LD 1 with no element is an open circuit, which no impedance can stand for", error);
      }
    }
    d_.loads.push_back(l);
    return true;
  }

 private:
  const DeckReader& r_;
  DeckContent& d_;
  int pulseLimit_;
  int wireLimit_;
  Phase phase_ = kComments;
};

// ---------------------------------------------------------------- junctions

double Distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The pulse junction that stands for segment s of a wire of n segments: of
// the segment's two junctions s - 1 and s, the one that carries a pulse. When
// both do: on a wire with both ends free (a dipole) the one nearer the wire's
// centre, the lower of two as near; on a wire joined at one end only (a
// monopole) the one towards that end, so that segment 1 is the joint and
// every pulse has a segment of its own; on a wire joined at both ends a wire
// end first, else as on a free wire. -1 when neither carries a pulse (a wire
// of one segment with both ends free).
int ChooseJunction(int n, int s, bool end1Pulse, bool end2Pulse) {
  // Inner junctions 1 to n - 1 carry a pulse in any case, and the two ends carry one when the
  // caller says so. Both import and export depend on this choice: a change here moves the sources
  // of decks already written.
  auto has = [&](int k) { return (k >= 1 && k <= n - 1) || (k == 0 && end1Pulse) || (k == n && end2Pulse); };
  const int a = s - 1, b = s;
  if (!has(a)) return has(b) ? b : -1;
  if (!has(b)) return a;
  if (end1Pulse && !end2Pulse) return a;
  if (end2Pulse && !end1Pulse) return b;
  // At this point either both ends carry a pulse or neither does. With neither, junctions 0 and n
  // have been ruled out above, so these two lines act on wires joined at both ends. With a single
  // segment, end 1 wins.
  if (a == 0) return a;
  if (b == n) return b;
  // Compares twice the distance from the centre, which stays whole for odd n. With n = 5 and s = 3
  // the junctions 2 and 3 give |4 - 5| = |6 - 5| = 1, and the tie goes to 2; with n = 4 and s = 2
  // junction 2 is the centre itself and wins over 1.
  return std::abs(2 * a - n) <= std::abs(2 * b - n) ? a : b;
}

// Union-find over the wire ends: end e of wire w is 2w + e - 1 (e = 1, 2).
struct Groups {
  explicit Groups(int ends) : parent(static_cast<std::size_t>(ends)) { std::iota(parent.begin(), parent.end(), 0); }
  // Hangs each visited entry from its grandparent on the way up, which shortens later searches.
  // The search therefore writes to the table, and so cannot be const.
  int Find(int a) {
    while (parent[static_cast<std::size_t>(a)] != a) a = parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(a)])];
    return a;
  }
  // Links root to root. Joining two ends that already share a group changes nothing, since the
  // root is then linked to itself.
  void Join(int a, int b) { parent[static_cast<std::size_t>(Find(a))] = Find(b); }
  std::vector<int> parent;
};

// The content turned into the stored problem, on a scratch state.
class ProblemBuilder {
 public:
  ProblemBuilder(const DeckReader& r, DeckContent& d, const NecImportOptions& o) : r_(r), d_(d), options_(o) {}

  // The order matters, and the first failure stops the chain. Ground comes before Join because
  // grounded ends take no part in joints; Junctions needs the joints to know which ends carry
  // pulses; Order needs the ends it recorded; Codes needs the final numbering and moves ends,
  // which is why Recheck follows it. Derive numbers the pulses from those codes, and Fill needs
  // the numbers to place sources and loads.
  bool Build(ProblemState& scratch, std::vector<NecLoad>& loads, std::string& error) {
    return Locate(error) && Ground(error) && Join(error) && Junctions(error) && Order(error) &&
           Codes(scratch) && Recheck(error) && Derive(scratch, error) && Fill(scratch, loads, error);
  }

 private:
  bool Fail(int line, const std::string& what, std::string& error) {
    error = r_.At(line, what);
    return false;
  }
  void Note(int line, const std::string& what) { d_.notes.push_back(r_.At(line, what)); }
  int W() const { return static_cast<int>(d_.wires.size()); }

  // Turns tag and segment into a wire and a segment of that wire. If tag 2 is on two wires of 5
  // and 7 segments, its segment 8 is segment 8 - 5 = 3 of the second.
  bool LocateOne(PlaceIn& at, std::string& error) {
    long seen = 0;
    bool tagFound = false;
    for (int w = 0; w < W(); ++w) {
      const WireIn& wire = d_.wires[static_cast<std::size_t>(w)];
      if (at.tag != 0 && wire.tag != at.tag) continue;
      tagFound = true;
      // Segments 0 and below fit no wire, so they run through to the message about the number of
      // segments, as numbers that are too large do.
      if (at.segment >= seen + 1 && at.segment <= seen + wire.segments) {
        at.wire = w;
        at.seg = static_cast<int>(at.segment - seen);
        return true;
      }
      seen += wire.segments;
    }
    if (!tagFound) return Fail(at.line, "the " + std::string(at.what) + " names tag " + std::to_string(at.tag) + ", which no GW card has", error);
    const std::string whose = at.tag == 0 ? "the structure" : "tag " + std::to_string(at.tag);
    return Fail(at.line, "the " + std::string(at.what) + " names segment " + std::to_string(at.segment) + " of " + whose +
                             ", which has " + std::to_string(seen) + " segments",
                error);
  }

  // The pointers lead into d_.sources and d_.loads, and fedEnds_ keeps some of them. Neither
  // vector may grow or shrink while the builder runs.
  std::vector<PlaceIn*> Places() {
    std::vector<PlaceIn*> all;
    for (SourceIn& v : d_.sources) all.push_back(&v.at);
    for (LoadIn& l : d_.loads) all.push_back(&l.at);
    return all;
  }

  bool Locate(std::string& error) {
    for (PlaceIn* at : Places()) {
      if (!LocateOne(*at, error)) return false;
    }
    return true;
  }

  // Takes wire indices, not end indices. With segments of 0.1 m and 0.05 m the result is 0.001 *
  // 0.05 = 0.00005 m. Given the same wire twice, it is that wire's own tolerance.
  double Tolerance(int a, int b) const {
    return kJoinFraction *
           std::min(d_.wires[static_cast<std::size_t>(a)].SegmentLength(), d_.wires[static_cast<std::size_t>(b)].SegmentLength());
  }

  bool Ground(std::string& error) {
    ground_ = d_.groundCard;
    // A GE flag other than 0 implies a ground only if no GN card was read. After GN -1 the
    // recorded line keeps this branch shut and the structure stays in free space.
    if (!d_.groundCard && d_.groundLine == 0 && d_.geFlag != 0) {
      ground_ = true;
      Note(d_.geLine, "GE " + std::to_string(d_.geFlag) + " with no GN card: taken as the perfect ground it names");
    }
    // Sized and cleared even without a ground, because all later steps look up grounded_ by end
    // number.
    grounded_.assign(static_cast<std::size_t>(2 * W()), false);
    if (!ground_) return true;
    for (int w = 0; w < W(); ++w) {
      WireIn& wire = d_.wires[static_cast<std::size_t>(w)];
      const double tol = Tolerance(w, w);
      for (int e = 0; e < 2; ++e) {
        if (wire.end[e][2] < -tol) return Fail(wire.line, Tag(wire) + " goes below the ground plane z = 0", error);
        // Under GE 0 or -1 an end on the plane stays ungrounded. The test for ends below the plane
        // applies whatever the flag is.
        if (d_.geFlag == 1 && wire.end[e][2] < tol) {
          grounded_[static_cast<std::size_t>(2 * w + e)] = true;
          if (wire.end[e][2] != 0) {
            Note(wire.line, "end " + std::to_string(e + 1) + " of " + Tag(wire) + " is moved " + Number(wire.end[e][2], 3) +
                                " m down onto the ground it touches");
            wire.end[e][2] = 0;
          }
        }
      }
    }
    return true;
  }

  bool Join(std::string& error) {
    groups_ = std::make_unique<Groups>(2 * W());
    for (int a = 0; a < 2 * W(); ++a) {
      // Grounded ends are left out of the groups: each is tied to the ground by its own connection
      // code, even where several touch the plane at one point.
      if (grounded_[static_cast<std::size_t>(a)]) continue;
      for (int b = a + 1; b < 2 * W(); ++b) {
        if (grounded_[static_cast<std::size_t>(b)] || a / 2 == b / 2) continue;
        // Groups grow by chains: if A is near B and B is near C, all three are one joint even when
        // A and C are farther apart than the tolerance. Codes then moves them to one point.
        if (Distance(EndOf(a), EndOf(b)) < Tolerance(a / 2, b / 2)) groups_->Join(a, b);
      }
    }
    return CheckMeetings(error);
  }

  // Once joined ends are moved onto one another (and wires cut), the
  // geometry must still read the same way, as the deck written from it will:
  // no two ends of different joints within NEC-2's tolerance (ends that meet
  // in a chain, each near the next, can end up so), and again no wire on
  // another and no end inside another wire.
  bool Recheck(std::string& error) {
    for (int a = 0; a < 2 * W(); ++a) {
      for (int b = a + 1; b < 2 * W(); ++b) {
        if (grounded_[static_cast<std::size_t>(a)] || grounded_[static_cast<std::size_t>(b)] || a / 2 == b / 2) continue;
        if (groups_->Find(a) == groups_->Find(b)) continue;
        // The tolerance is worked out afresh here, from the moved ends and, for a cut wire, from
        // its halved segments.
        if (Distance(EndOf(a), EndOf(b)) < Tolerance(a / 2, b / 2)) {
          const WireIn& w = d_.wires[static_cast<std::size_t>(b / 2)];
          return Fail(w.line, "end " + std::to_string(b % 2 + 1) + " of " + Tag(w) + " and end " +
                                  std::to_string(a % 2 + 1) + " of " + Tag(d_.wires[static_cast<std::size_t>(a / 2)]) +
                                  " come within NEC-2's tolerance only once the ends they meet are joined;"
                                  " the deck does not say which ends meet",
                      error);
        }
      }
    }
    return CheckMeetings(error);
  }

  // Run twice, after the joints are found and again after Codes has moved ends and wires may have
  // been cut. It relies on nothing but the present wires.
  bool CheckMeetings(std::string& error) {
    // Two wires with the same two ends carry the same currents: the solution
    // would be noise.
    for (int a = 0; a < W(); ++a) {
      for (int b = a + 1; b < W(); ++b) {
        const double tol = Tolerance(a, b);
        const bool same = Distance(EndOf(2 * a), EndOf(2 * b)) < tol && Distance(EndOf(2 * a + 1), EndOf(2 * b + 1)) < tol;
        // Wires drawn in opposite directions, end 1 on end 2 and end 2 on end 1, lie on each other
        // just as much.
        const bool crossed = Distance(EndOf(2 * a), EndOf(2 * b + 1)) < tol && Distance(EndOf(2 * a + 1), EndOf(2 * b)) < tol;
        if (same || crossed) {
          const WireIn& wb = d_.wires[static_cast<std::size_t>(b)];
          return Fail(wb.line, Tag(wb) + " lies on " + Tag(d_.wires[static_cast<std::size_t>(a)]) + " (line " +
                                   std::to_string(d_.wires[static_cast<std::size_t>(a)].line) + ")",
                      error);
        }
      }
    }
    // NEC-2 also joins a wire end to a junction inside another wire; KOVALEN
    // joins wires only at their ends.
    for (int e = 0; e < 2 * W(); ++e) {
      for (int w = 0; w < W(); ++w) {
        if (w == e / 2) continue;
        const WireIn& wire = d_.wires[static_cast<std::size_t>(w)];
        const double tol = Tolerance(e / 2, w);
        for (int k = 1; k < wire.segments; ++k) {
          double p[3];
          // The point of inner junction k, by equal division of the wire. Since k runs from 1 to
          // segments - 1, the wire's own ends are not tested. On a cut wire this includes the new
          // junctions in the middle of the old segments.
          for (int c = 0; c < 3; ++c) p[c] = wire.end[0][c] + k * (wire.end[1][c] - wire.end[0][c]) / wire.segments;
          if (Distance(EndOf(e), p) < tol) {
            const WireIn& other = d_.wires[static_cast<std::size_t>(e / 2)];
            return Fail(other.line, "end " + std::to_string(e % 2 + 1) + " of " + Tag(other) + " meets " + Tag(wire) +
                                        " between its segments " + std::to_string(k) + " and " + std::to_string(k + 1) +
                                        "; KOVALEN joins wires only at their ends (split " + Tag(wire) +
                                        " there into two GW cards)",
                        error);
          }
        }
      }
    }
    return true;
  }

  const double* EndOf(int e) const { return d_.wires[static_cast<std::size_t>(e / 2)].end[e % 2]; }

  // The list holds e itself, so a free end gives one member and a real joint two or more. A
  // grounded end gives an empty list, which is why EndPulse tests for it separately.
  std::vector<int> Members(int e) {
    std::vector<int> m;
    if (grounded_[static_cast<std::size_t>(e)]) return m;
    for (int f = 0; f < 2 * W(); ++f) {
      if (!grounded_[static_cast<std::size_t>(f)] && groups_->Find(f) == groups_->Find(e)) m.push_back(f);
    }
    return m;
  }

  // Whether end e carries a pulse at its junction: grounded, or joined.
  bool EndPulse(int e) { return grounded_[static_cast<std::size_t>(e)] || Members(e).size() >= 2; }

  // The junction of every source and load. With --segments-even a wire
  // whose source or load would sit half a segment from the centre of its
  // segment is cut into twice its segments, so that the centre of old
  // segment s becomes junction 2s - 1; one at a wire end stays at that end.
  bool Junctions(std::string& error) {
    for (PlaceIn* at : Places()) {
      const WireIn& w = d_.wires[static_cast<std::size_t>(at->wire)];
      at->junction = ChooseJunction(w.segments, at->seg, EndPulse(2 * at->wire), EndPulse(2 * at->wire + 1));
      // A place without a pulse has junction -1 and does not count as being at an end. That lets
      // the cut below rescue it: a free wire of one segment becomes two segments with a pulse at
      // junction 1.
      at->atEnd = at->junction == 0 || at->junction == w.segments;
    }
    if (options_.segmentsEven) {
      for (PlaceIn* at : Places()) {
        WireIn& w = d_.wires[static_cast<std::size_t>(at->wire)];
        // The wire is marked once, however many places it carries, so the note appears once.
        // Places at a wire end do not cause a cut, as their pulse stays at that end.
        if (at->atEnd || w.doubled) continue;
        w.doubled = true;
        Note(w.line, Tag(w) + " is cut into " + std::to_string(2 * w.segments) +
                         " segments, so that its sources and loads fall on pulses (--segments-even)");
      }
      // Goes over all places again, because one place can cause a cut that renumbers the junctions
      // of others on the same wire. It must run before the segment counts are doubled below, since
      // 2 * w.segments uses the old count.
      for (PlaceIn* at : Places()) {
        const WireIn& w = d_.wires[static_cast<std::size_t>(at->wire)];
        if (!w.doubled) continue;
        // With 5 segments and a source on segment 3 the new junction is 2 * 3 - 1 = 5 of 10, the
        // middle of the old segment 3. End 1 stays 0 and end 2 becomes 10.
        at->junction = at->junction == 0 ? 0 : at->atEnd ? 2 * w.segments : 2 * at->seg - 1;
      }
      for (WireIn& w : d_.wires) {
        if (w.doubled) w.segments *= 2;
      }
    }
    for (PlaceIn* at : Places()) {
      const WireIn& w = d_.wires[static_cast<std::size_t>(at->wire)];
      if (at->junction < 0) {
        return Fail(at->line, "the " + std::string(at->what) + " on " + Tag(w) +
                                  " has no pulse to sit on: a wire of one segment with free ends carries no current"
                                  " (--segments-even cuts it in two)",
                    error);
      }
      const int e = !at->atEnd ? -1 : at->junction == 0 ? 2 * at->wire : 2 * at->wire + 1;
      // Where just two ends meet there is a single pulse, and PulseOf finds it on whichever wire
      // holds it. From three ends on, the numbering decides which wires get a pulse, so those
      // places are recorded for Order.
      if (e >= 0 && Members(e).size() >= 3) fedEnds_.push_back({at, e});
    }
    return true;
  }

  // At a point where three or more ends meet, the wire with the smallest
  // number has no pulse there: the others are joined to it. A wire whose
  // source or load sits at such a point is given a later number.
  bool Order(std::string& error) {
    // order_ and position_ are inverses of each other and start as the deck's own order, which is
    // kept when no place asks for a change.
    order_.resize(static_cast<std::size_t>(W()));
    std::iota(order_.begin(), order_.end(), 0);
    position_ = order_;
    std::vector<bool> moved(static_cast<std::size_t>(W()), false);
    // Moving a wire for one joint can upset another, so the search starts over after each move.
    // The bound on the passes ends the loop when places compete for more pulses than the joint
    // has, as when all three ends that meet carry a source.
    for (int pass = 0; pass <= W() * W(); ++pass) {
      const FedEnd* violated = nullptr;
      for (const FedEnd& f : fedEnds_) {
        // A place is in trouble when its own end is the one the others are joined to. With a
        // source on wire 1 where wires 1, 2 and 3 meet, wire 1 goes to the back, the order becomes
        // 2, 3, 1, and wire 2 takes over that role.
        if (HubOf(f.end) == f.end) {
          violated = &f;
          break;
        }
      }
      if (violated == nullptr) {
        for (int w = 0; w < W(); ++w) {
          if (moved[static_cast<std::size_t>(w)]) {
            const WireIn& wire = d_.wires[static_cast<std::size_t>(w)];
            Note(wire.line, Tag(wire) + " becomes wire " + std::to_string(position_[static_cast<std::size_t>(w)] + 1) +
                                ", after the wires it meets, so that its source or load has a pulse of its own");
          }
        }
        return true;
      }
      const int w = violated->end / 2;
      order_.erase(std::find(order_.begin(), order_.end(), w));
      order_.push_back(w);
      for (int k = 0; k < W(); ++k) position_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])] = k;
      moved[static_cast<std::size_t>(w)] = true;
    }
    // The list cannot be empty here: with no recorded ends the first pass finds no violation and
    // returns.
    const FedEnd& f = fedEnds_.front();
    return Fail(f.at->line, "the " + std::string(f.at->what) + " sits where " + std::to_string(Members(f.end).size()) +
                                " wire ends meet, each with a source or load of its own; KOVALEN cannot give them all a pulse",
                error);
  }

  // The end of the lowest-numbered wire among those meeting end e.
  int HubOf(int e) {
    // Goes by the present numbering in position_, so the answer may change while Order moves
    // wires. For a free or grounded end it is the end itself.
    int hub = e;
    for (int f : Members(e)) {
      if (position_[static_cast<std::size_t>(f / 2)] < position_[static_cast<std::size_t>(hub / 2)]) hub = f;
    }
    return hub;
  }

  int WireNumber(int wireIndex) const { return position_[static_cast<std::size_t>(wireIndex)] + 1; }

  bool Codes(ProblemState& t) {
    // The ends as the problem will hold them (the compact build's real type
    // keeps 40 bits), so that the checks after the joints see what the
    // written deck will say.
    for (WireIn& w : d_.wires) {
      for (auto& e : w.end) {
        for (double& v : e) v = ToDouble(Real(v));
      }
    }
    // From here on wires are numbered from 1 in the new order, while d_.wires keeps the deck's
    // order: k + 1 is the wire's number in the problem and o its index in the deck.
    t.wireCount = W();
    for (int k = 0; k < W(); ++k) {
      const int o = order_[static_cast<std::size_t>(k)];
      const int i = k + 1;
      WireIn& w = d_.wires[static_cast<std::size_t>(o)];
      // A wire's own number as a code means a free end, its negative a grounded end, and another
      // wire's number a joint to that wire.
      int code[2] = {i, i};
      for (int e = 0; e < 2; ++e) {
        const int end = 2 * o + e;
        if (grounded_[static_cast<std::size_t>(end)]) {
          code[e] = -i;
          continue;
        }
        if (Members(end).size() < 2) continue;
        const int hub = HubOf(end);
        if (hub == end) continue;
        const int c = WireNumber(hub / 2);
        // The sign tells which end is met: negative for like ends, positive for unlike ones. End 1
        // of wire 2 on end 2 of wire 1 has the code 1; on end 1 of wire 1 it has -1.
        code[e] = hub % 2 == e ? -c : c;
        // The hub's end is left where it is by the test above, so all the other ends of the joint
        // move to the same point and agree to the last digit.
        const double* h = EndOf(hub);
        if (w.end[e][0] != h[0] || w.end[e][1] != h[1] || w.end[e][2] != h[2]) {
          Note(w.line, "end " + std::to_string(e + 1) + " of " + Tag(w) + " is moved " + Number(Distance(w.end[e], h), 3) +
                           " m onto the end of " + Tag(d_.wires[static_cast<std::size_t>(hub / 2)]) + " to join them");
          for (int c3 = 0; c3 < 3; ++c3) w.end[e][c3] = h[c3];
        }
      }
      t.wireX1[i] = Real(w.end[0][0]);
      t.wireY1[i] = Real(w.end[0][1]);
      t.wireZ1[i] = Real(w.end[0][2]);
      t.wireX2[i] = Real(w.end[1][0]);
      t.wireY2[i] = Real(w.end[1][1]);
      t.wireZ2[i] = Real(w.end[1][2]);
      t.wireSegments[i] = w.segments;
      t.wireRadius[i] = Real(w.radius);
      t.wireEnd1Connection[i] = code[0];
      t.wireEnd2Connection[i] = code[1];
    }
    return true;
  }

  bool Derive(ProblemState& t, std::string& error) {
    t.pulseCount = 0;
    first_.assign(static_cast<std::size_t>(W() + 1), 0);
    last_.assign(static_cast<std::size_t>(W() + 1), 0);
    long needed = 0;
    for (int i = 1; i <= W(); ++i) {
      // A wire of n segments has n + 1 junctions, less one for each end coded free: 5 segments
      // give 4 pulses with both ends free and 5 with one end grounded. The sum is needed for the
      // message alone.
      needed += t.wireSegments[i] + 1 - (t.wireEnd1Connection[i] == i ? 1 : 0) - (t.wireEnd2Connection[i] == i ? 1 : 0);
    }
    for (int i = 1; i <= W(); ++i) {
      const WireIn& w = d_.wires[static_cast<std::size_t>(order_[static_cast<std::size_t>(i - 1)])];
      // DeriveWire adds its pulses after those already counted, so the wires have to be taken in
      // ascending number, and the count before and after the call gives the wire's range.
      first_[static_cast<std::size_t>(i)] = t.pulseCount + 1;
      const WireFault fault = DeriveWire(t, i);
      if (fault == WireFault::kTooManyPulses) {
        return Fail(w.line, "the wires need " + std::to_string(needed) + " pulses; KOVALEN holds at most " +
                                std::to_string(PulseLimit(t)),
                    error);
      }
      if (fault == WireFault::kTooManyPoints) {
        return Fail(w.line, "the wires need more than the " + std::to_string(kPointCapacity) + " geometry points KOVALEN holds", error);
      }
      if (fault != WireFault::kNone) return Fail(w.line, Tag(w) + " cannot be taken into the geometry", error);
      last_[static_cast<std::size_t>(i)] = t.pulseCount;
    }
    return true;
  }

  // The pulse at the junction the placement chose.
  int PulseOf(const ProblemState& t, const PlaceIn& at) {
    const int i = WireNumber(at.wire);
    const int n = t.wireSegments[i];
    const int k = at.junction;
    const bool free1 = t.wireEnd1Connection[i] == i;
    const bool free2 = t.wireEnd2Connection[i] == i;
    // When end 1 is free, the wire's first pulse is at junction 1, otherwise at junction 0. With
    // first_ = 10, junction 3 is pulse 12 on a wire with end 1 free and pulse 13 on one joined
    // there.
    if (k >= 1 && k <= n - 1) return first_[static_cast<std::size_t>(i)] + k - (free1 ? 1 : 0);
    const bool atEnd1 = k == 0;
    if (!(atEnd1 ? free1 : free2)) return atEnd1 ? first_[static_cast<std::size_t>(i)] : last_[static_cast<std::size_t>(i)];
    // This wire is the one the others at that point are joined to; Order
    // left exactly one other end there.
    for (int f : Members(2 * at.wire + (atEnd1 ? 0 : 1))) {
      if (f / 2 == at.wire) continue;
      const int j = WireNumber(f / 2);
      // The other wire is the one with the joint in its code, so the pulse of the shared point is
      // its first or its last one, depending on which of its ends is there.
      return f % 2 == 0 ? first_[static_cast<std::size_t>(j)] : last_[static_cast<std::size_t>(j)];
    }
    // 0 is no pulse number; Fill turns it into an error.
    return 0;
  }

  void NoteMoved(const ProblemState& t, const PlaceIn& at, int pulse) {
    const WireIn& w = d_.wires[static_cast<std::size_t>(at.wire)];
    if (w.doubled && !at.atEnd) return;  // exactly at the centre of its segment
    // On a cut wire the segments are already half as long as the deck's, so a whole one is the
    // same distance as half a segment of an uncut wire.
    const double half = w.doubled ? w.SegmentLength() : w.SegmentLength() / 2;
    // The place was moved to the junction before its segment (towards end 1) or after it (towards
    // end 2). Segment 3 placed on junction 2 has moved towards end 1.
    const bool towards1 = at.junction == 0 || (!at.atEnd && at.junction == at.seg - 1);
    std::string where = "its junction " + std::to_string(at.junction);
    if (at.junction == 0 || at.junction == t.wireSegments[WireNumber(at.wire)]) {
      where = "its end " + std::string(at.junction == 0 ? "1" : "2");
    }
    Note(at.line, "the " + std::string(at.what) + " on " + Tag(w) + " segment " + std::to_string(at.seg) + " sits on pulse " +
                      std::to_string(pulse) + ", at " + where + ", half a segment (" + Number(half, 6) + " m) towards end " +
                      (towards1 ? "1" : "2") + " of the wire");
  }

  bool Fill(ProblemState& t, std::vector<NecLoad>& loads, std::string& error) {
    t.frequencyMHz = Real(d_.frequencyStart);
    // The state marks a perfect ground with 2 and free space with 1; the export tests for the 2.
    t.groundPlane = ground_ ? 2 : 1;
    if (!d_.haveFrequency) Note(d_.lastLine, "no FR card: " + Number(kNecDefaultFrequency) + " MHz, as NEC-2 takes it");
    t.loadCount = 0;
    for (const LoadIn& l : d_.loads) {
      NecLoad load;
      load.pulse = PulseOf(t, l.at);
      if (load.pulse < 1) return Fail(l.at.line, "the load has no pulse to sit on", error);
      load.kind = l.kind;
      load.resistance = l.r;
      load.inductance = l.l;
      load.capacitance = l.c;
      load.reactance = l.x;
      // A data file keeps the load's impedance at the first frequency, and
      // must read it back.
      switch (NecLoadFitAt(load, d_.frequencyStart)) {
        case NecLoadFit::kHeld: break;
        case NecLoadFit::kOpenCircuit:
          return Fail(l.at.line, "the load's parallel L and C resonate at " + Number(d_.frequencyStart) +
                                     " MHz: the ideal circuit is open there, which no load can be (give it a resistance)",
                      error);
        case NecLoadFit::kTooLarge:
          return Fail(l.at.line, "the load's impedance at " + Number(d_.frequencyStart) +
                                     " MHz is beyond the numbers KOVALEN can hold",
                      error);
      }
      NoteMoved(t, l.at, load.pulse);
      loads.push_back(load);
      // Loads enter the list and the state together, so load k of the state is loads[k - 1].
      // SetNecLoads relies on this pairing when it recomputes the impedances.
      ++t.loadCount;
      t.loadPulse[t.loadCount] = load.pulse;
      t.loadImpedance[t.loadCount] = NecLoadImpedance(load, d_.frequencyStart);
      // A fixed load leaves l and c at 0 and so brings no note. A resistance alone does not change
      // with the frequency either.
      if ((l.l != 0 || l.c != 0) && d_.frequencyCount > 1) {
        Note(l.at.line, "the load's reactance changes over the FR sweep; the data file keeps its value at " +
                            Number(d_.frequencyStart) + " MHz");
      }
    }
    if (d_.plane) {
      t.sourceKind = 'P';
      t.sourceCount = 0;
      t.waveTheta = Real(d_.plane->theta);
      t.wavePhi = Real(d_.plane->phi);
      t.wavePolarization = Real(d_.plane->eta);
      t.waveAmplitude = Real(kOneVoltPerMetre);
      t.wavePhase = Real(0);
    } else {
      t.sourceKind = 'A';
      t.sourceCount = 0;
      for (const SourceIn& v : d_.sources) {
        const int p = PulseOf(t, v.at);
        if (p < 1) return Fail(v.at.line, "the source has no pulse to sit on", error);
        // A later source on a pulse already fed takes the earlier one's place.
        int k = 1;
        while (k <= t.sourceCount && t.sourcePulse[k] != p) ++k;
        // The search ends on the entry that already feeds this pulse, or on the first entry after
        // the list, which the count then takes in.
        if (k <= t.sourceCount) {
          Note(v.at.line, "a second source on pulse " + std::to_string(p) + ": KOVALEN takes the later one");
        } else {
          ++t.sourceCount;
        }
        NoteMoved(t, v.at, p);
        t.sourcePulse[k] = p;
        // The magnitude and phase of re + j im; a real voltage keeps its
        // digits exactly.
        double magnitude = std::sqrt(v.re * v.re + v.im * v.im);
        double phase = std::atan2(v.im, v.re) / kDegree;
        // The values on the axes are set directly, without the rounding of the square root and the
        // arc tangent: -5 + j0 becomes 5 at 180 degrees, and 0 - j3 becomes 3 at -90. Zero falls
        // into the first case, with phase 0.
        if (v.im == 0) {
          magnitude = std::fabs(v.re);
          phase = v.re < 0 ? 180 : 0;
        } else if (v.re == 0) {
          magnitude = std::fabs(v.im);
          phase = v.im < 0 ? -90 : 90;
        }
        t.sourceMagnitude[k] = Real(magnitude);
        t.sourcePhase[k] = Real(phase);
      }
      if (d_.sources.empty()) Note(d_.lastLine, "the deck has no source: every current will be zero");
    }
    if (!d_.patterns.empty()) {
      // The first RP card sets the problem's angles. Without one, the values that the new scratch
      // state started with are kept.
      const NecPatternRange& p = d_.patterns.front();
      t.zenithStart = p.zenithStart;
      t.zenithStep = p.zenithStep;
      t.zenithCount = p.zenithCount;
      t.azimuthStart = p.azimuthStart;
      t.azimuthStep = p.azimuthStep;
      t.azimuthCount = p.azimuthCount;
    }
    return true;
  }

  // A source or load at a wire end where three or more ends meet, with the end in the 2w + e
  // numbering of the groups.
  struct FedEnd {
    PlaceIn* at;
    int end;
  };

  const DeckReader& r_;
  DeckContent& d_;
  const NecImportOptions& options_;
  bool ground_ = false;
  std::vector<bool> grounded_;
  std::unique_ptr<Groups> groups_;
  std::vector<FedEnd> fedEnds_;
  std::vector<int> order_;     // wire index at each new number - 1
  std::vector<int> position_;  // new number - 1 of each wire index
  // First and last pulse by wire number, with entry 0 unused. A wire without pulses has its last
  // one below its first.
  std::vector<int> first_, last_;
};

// The problem's input fields, from one state to another.
void CopyInputs(const ProblemState& from, ProblemState& to) {
  // Copies inputs only. Pulses, points and other derived values are not carried, so the receiving
  // state has to be derived again afterwards. An input field added to ProblemState needs a line
  // here to survive both import and export.
  to.wireCount = from.wireCount;
  for (int i = 1; i <= from.wireCount; ++i) {
    to.wireX1[i] = from.wireX1[i];
    to.wireY1[i] = from.wireY1[i];
    to.wireZ1[i] = from.wireZ1[i];
    to.wireX2[i] = from.wireX2[i];
    to.wireY2[i] = from.wireY2[i];
    to.wireZ2[i] = from.wireZ2[i];
    to.wireSegments[i] = from.wireSegments[i];
    to.wireRadius[i] = from.wireRadius[i];
    to.wireEnd1Connection[i] = from.wireEnd1Connection[i];
    to.wireEnd2Connection[i] = from.wireEnd2Connection[i];
  }
  to.frequencyMHz = from.frequencyMHz;
  to.groundPlane = from.groundPlane;
  to.loadCount = from.loadCount;
  for (int k = 1; k <= from.loadCount; ++k) {
    to.loadPulse[k] = from.loadPulse[k];
    to.loadImpedance[k] = from.loadImpedance[k];
  }
  to.sourceKind = from.sourceKind;
  to.sourceCount = from.sourceCount;
  for (int k = 1; k <= from.sourceCount; ++k) {
    to.sourcePulse[k] = from.sourcePulse[k];
    to.sourceMagnitude[k] = from.sourceMagnitude[k];
    to.sourcePhase[k] = from.sourcePhase[k];
  }
  to.waveTheta = from.waveTheta;
  to.wavePhi = from.wavePhi;
  to.wavePolarization = from.wavePolarization;
  to.waveAmplitude = from.waveAmplitude;
  to.wavePhase = from.wavePhase;
  to.zenithStart = from.zenithStart;
  to.zenithStep = from.zenithStep;
  to.zenithCount = from.zenithCount;
  to.azimuthStart = from.azimuthStart;
  to.azimuthStep = from.azimuthStep;
  to.azimuthCount = from.azimuthCount;
}

}  // namespace

// Returns an empty string on success and the message otherwise. On any returned message s and deck
// are as they were, because everything up to CopyInputs works on local objects.
std::string ReadNecDeck(std::string_view text, std::string_view deckName, const NecImportOptions& options,
                        ProblemState& s, NecDeck& deck) {
  const DeckReader reader(deckName);
  DeckContent content;
  ContentReader cards(reader, content, PulseLimit(s), WireLimit(s));
  int line = 0;
  std::size_t pos = 0;
  std::string error;
  // Reading stops at the EN card, so text after it is not looked at, not even for errors.
  while (pos < text.size() && !cards.Ended()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    // Removes the carriage return of a line that ended in CR LF, so that a line with nothing else
    // on it counts as blank.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find_first_not_of(" \t") == std::string_view::npos) continue;
    Card card;
    if (!reader.Parse(raw, line, card, error) || !cards.Take(card, error)) return error;
  }
  content.lastLine = line;
  if (!cards.Ended()) return reader.At(line, "the deck ends without an EN card");

  auto scratch = std::make_unique<ProblemState>();
  // The scratch state needs the caller's limit, or the builder would accept or refuse wires by a
  // different number of pulses than s can hold.
  scratch->maxPulses = s.maxPulses;
  std::vector<NecLoad> loads;
  // Conversions to the real type can throw when a number is too large for it, as after sums of
  // values that were each within bounds. The message then names the last line read, since no
  // single card is at fault.
  try {
    ProblemBuilder builder(reader, content, options);
    if (!builder.Build(*scratch, loads, error)) return error;
  } catch (const RealOverflowError&) {
    return reader.At(line, "the structure's numbers are beyond the real type of this build");
  }
  try {
    // Tried on the scratch state first, so that a wavelength out of range is found before the
    // caller's state is touched.
    DeriveElectricalConstants(*scratch);
  } catch (const RealOverflowError&) {
    return reader.At(content.frequencyLine > 0 ? content.frequencyLine : line,
                     "the wavelength of this frequency is beyond the real type of this build");
  }

  // Nothing is refused from here on. The same inputs have just been derived on the scratch state,
  // so the derivations are repeated in s without looking at a result.
  CopyInputs(*scratch, s);
  DeriveGeometry(s);
  DeriveElectricalConstants(s);
  s.dialogue.lastListedPoint = s.pulseCount > 0 ? CentrePoint(s, s.pulseCount) : -1;
  // A factored matrix or solved currents still in s belong to the former structure and must not be
  // used with the new one.
  s.matrixFactored = false;
  s.currentsSolved = false;

  // Starts from an empty NecDeck, so that nothing of an earlier import stays in fields not set
  // below.
  deck = NecDeck{};
  deck.comments = std::move(content.comments);
  deck.frequencyStart = content.frequencyStart;
  deck.frequencyStep = content.frequencyStep;
  deck.frequencyCount = content.frequencyCount;
  deck.patterns = std::move(content.patterns);
  deck.loads = std::move(loads);
  deck.notes = std::move(content.notes);
  return {};
}

// Counts from 0, the start frequency itself: with start 14 and step 0.5, i = 3 gives 15.5 MHz. The
// sum is made in the real type, not in double.
Real NecSweepFrequency(const NecDeck& deck, int i) {
  return Real(deck.frequencyStart) + Real(i) * Real(deck.frequencyStep);
}

namespace {

// The load's resistance and reactance at the frequency, in doubles.
std::pair<double, double> LoadImpedanceAt(const NecLoad& load, double frequencyMHz) {
  // The frequency is turned from MHz into radians per second, so inductance and capacitance are in
  // henries and farads.
  const double omega = 2 * std::numbers::pi * frequencyMHz * 1e6;
  if (load.kind == NecLoad::kFixed) return {load.resistance, load.reactance};
  if (load.kind == NecLoad::kSeries) {
    double x = omega * load.inductance;
    // A capacitance of 0 means that the element is absent, so its term is left out instead of
    // divided by 0.
    if (load.capacitance != 0) x -= 1 / (omega * load.capacitance);
    return {load.resistance, x};
  }
  // The parallel circuit's admittance; an element given as 0 is absent.
  const double g = load.resistance != 0 ? 1 / load.resistance : 0;
  double b = omega * load.capacitance;
  if (load.inductance != 0) b -= 1 / (omega * load.inductance);
  // The inverse of g + jb is (g - jb) / (g * g + b * b). A resistance of 50 alone gives 0.02 /
  // 0.0004 = 50. With no resistance and b exactly 0, as at resonance, both quotients are 0 / 0,
  // and NecLoadFitAt knows the open circuit by that NaN.
  const double y2 = g * g + b * b;
  return {g / y2, -b / y2};
}

}  // namespace

Complex NecLoadImpedance(const NecLoad& load, double frequencyMHz) {
  const auto [r, x] = LoadImpedanceAt(load, frequencyMHz);
  return Complex{Real(r), Real(x)};
}

NecLoadFit NecLoadFitAt(const NecLoad& load, double frequencyMHz) {
  const auto [r, x] = LoadImpedanceAt(load, frequencyMHz);
  // NaN has to be tested first: the negated comparisons below are true for NaN as well and would
  // report an open circuit as a value too large.
  if (std::isnan(r) || std::isnan(x)) return NecLoadFit::kOpenCircuit;
  if (!(std::fabs(r) <= kLargestNumber) || !(std::fabs(x) <= kLargestNumber)) return NecLoadFit::kTooLarge;
  return NecLoadFit::kHeld;
}

// Brings the impedances to another frequency of the sweep while the pulses stay. Load k must come
// from loads[k - 1]; the smaller of the two counts keeps the loop inside both lists if they differ
// in length.
void SetNecLoads(const std::vector<NecLoad>& loads, double frequencyMHz, ProblemState& s) {
  const int count = std::min(static_cast<int>(loads.size()), s.loadCount);
  for (int k = 1; k <= count; ++k) {
    s.loadImpedance[k] = NecLoadImpedance(loads[static_cast<std::size_t>(k - 1)], frequencyMHz);
  }
}

// ---------------------------------------------------------------- export

namespace {

// The pulses of each wire and which of its ends carry one.
struct WirePulses {
  int first = 0;
  // Read from the wire's own codes, so free means that this wire is not joined to another or
  // grounded there. A later wire may still join that end, and then free1 and end1Pulse are both
  // true.
  bool free1 = false, free2 = false;
  bool end1Pulse = false, end2Pulse = false;  // grounded, joined, or something joined to it
};

// Repeats the numbering of the geometry from segments and codes: wires in ascending order, n + 1
// pulses less one for each free end. The state must have passed its derivation, and entry 0 is
// unused.
std::vector<WirePulses> PulsesOfWires(const ProblemState& t) {
  std::vector<WirePulses> w(static_cast<std::size_t>(t.wireCount + 1));
  int next = 1;
  for (int i = 1; i <= t.wireCount; ++i) {
    WirePulses& p = w[static_cast<std::size_t>(i)];
    p.first = next;
    p.free1 = t.wireEnd1Connection[i] == i;
    p.free2 = t.wireEnd2Connection[i] == i;
    p.end1Pulse = p.end1Pulse || !p.free1;
    p.end2Pulse = p.end2Pulse || !p.free2;
    next += t.wireSegments[i] + 1 - (p.free1 ? 1 : 0) - (p.free2 ? 1 : 0);
    // A wire joined to wire c puts a pulse on c's end too.
    for (int e = 1; e <= 2; ++e) {
      const int code = e == 1 ? t.wireEnd1Connection[i] : t.wireEnd2Connection[i];
      const int c = code < 0 ? -code : code;
      // Skips the wire's own number, which means free or grounded, and takes joints to earlier
      // wires alone.
      if (c == i || c < 1 || c > i) continue;
      const bool sameEnd = code < 0;
      // A negative code joins like ends, a positive one unlike ends: with e = 1 the other wire's
      // end is 1 or 3 - 1 = 2.
      const int cEnd = sameEnd ? e : 3 - e;
      (cEnd == 1 ? w[static_cast<std::size_t>(c)].end1Pulse : w[static_cast<std::size_t>(c)].end2Pulse) = true;
    }
  }
  return w;
}

struct SegmentOf {
  int wire = 0, segment = 0;
  bool exact = true;  // the import reads this segment back as the same pulse
};

// The segment that stands for pulse p: on its own wire, next to its junction,
// the one the import maps back to the same junction when there is one.
SegmentOf SegmentForPulse(const ProblemState& t, const std::vector<WirePulses>& wires, int p) {
  SegmentOf s;
  s.wire = OwnWire(t, p);
  const WirePulses& w = wires[static_cast<std::size_t>(s.wire)];
  const int n = t.wireSegments[s.wire];
  // The reverse of ProblemBuilder::PulseOf. With first = 10 and end 1 free, pulse 12 is at
  // junction 12 - 10 + 1 = 3.
  const int k = p - w.first + (w.free1 ? 1 : 0);
  // Segments k and k + 1 are the ones that touch junction k. At a wire end just one does, and both
  // candidates then name it. Each is put through ChooseJunction to see whether an import would
  // come back to k.
  const int candidates[2] = {k == 0 ? 1 : k, k == n ? n : k + 1};
  for (int seg : candidates) {
    if (seg >= 1 && seg <= n && ChooseJunction(n, seg, w.end1Pulse, w.end2Pulse) == k) {
      s.segment = seg;
      return s;
    }
  }
  // Happens, for example, on a wire of 2 segments joined at both ends: segment 1 reads back as
  // junction 0 and segment 2 as junction 2, so no segment stands for junction 1. The neighbouring
  // segment is used and the caller writes a note.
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
std::string D(Real x) {
  const double d = ToDouble(x);
  const std::string shortest = Number(d);
  for (int digits = 1; digits < 17; ++digits) {
    const std::string text = Number(d, digits);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // The first count of digits that survives the trip through the real type is enough. The
    // general format may still spell it longer than the shortest text of the double, so the
    // shorter of the two is returned.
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
    // The cast keeps bytes above ASCII, which may be negative as char, from counting as control
    // characters; they stay as they are.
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
    // "CM " takes three columns, which leaves 129 for a word within the 132.
    if (word.size() > kNecLineLimit - 3) word.resize(kNecLineLimit - 3);
    // The 1 is the blank between the words. A word longer than the width finds the line empty
    // after this step and stands alone.
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out += "CM " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // Writes the last line even if it is empty, so an empty text still gives one CM card.
  return out + "CM " + line + "\n";
}

// The wire's number serves as its tag, so the tags are distinct and the LD and EX cards can name a
// wire directly. A significant of 0 asks for the shortest exact text.
std::string GwCard(const ProblemState& t, int i, int significant) {
  auto n = [&](Real x) { return significant == 0 ? D(x) : Number(ToDouble(x), significant); };
  return CardLine("GW", {std::to_string(i), std::to_string(t.wireSegments[i]), n(t.wireX1[i]), n(t.wireY1[i]),
                     n(t.wireZ1[i]), n(t.wireX2[i]), n(t.wireY2[i]), n(t.wireZ2[i]), n(t.wireRadius[i])});
}

}  // namespace

// Returns an empty string on success. The caller's deck is assigned at the very end, so it is
// unchanged when a message is returned, and s is left alone because the geometry is derived on a
// copy.
std::string WriteNecDeck(const ProblemState& s, std::string_view fileName, std::string& deck) {
  auto t = std::make_unique<ProblemState>();
  t->maxPulses = s.maxPulses;
  CopyInputs(s, *t);
  try {
    // The result is the number of the wire that failed, or 0. Segment lengths, pulse numbers and
    // the joint tests below rely on this derivation.
    const int faulty = DeriveGeometry(*t);
    if (faulty != 0) {
      return "wire " + std::to_string(faulty) +
             " cannot be derived (no segments, no length, too many pulses or a joint to a later wire): no deck written";
    }
  } catch (const RealOverflowError&) {
    return "the geometry's numbers are beyond the real type: no deck written";
  }
  const std::vector<WirePulses> wires = PulsesOfWires(*t);
  std::vector<std::string> notes;
  // The cards are collected apart from the notes because many notes arise while the cards are
  // written, yet they go into CM cards, which must stand before the geometry.
  std::string body;

  // Ground: GE 1 joins every end on z = 0 to the ground, GE -1 none of them.
  bool groundedEnds = false, freeEndsOnGround = false;
  for (int i = 1; i <= t->wireCount; ++i) {
    for (int e = 1; e <= 2; ++e) {
      const int code = e == 1 ? t->wireEnd1Connection[i] : t->wireEnd2Connection[i];
      const Real z = e == 1 ? t->wireZ1[i] : t->wireZ2[i];
      if (code == -i) groundedEnds = true;
      if (code != -i && z == Real(0) && t->groundPlane == 2) freeEndsOnGround = true;
    }
  }
  int geFlag = 0;
  // With a ground, -1 is chosen only if ends lie on the plane and none is grounded. In a mixed
  // case 1 keeps the grounded ends, and the note below tells of the others.
  if (t->groundPlane == 2) geFlag = groundedEnds || !freeEndsOnGround ? 1 : -1;
  if (groundedEnds && freeEndsOnGround) {
    notes.push_back("ends on z = 0 that are not grounded here are joined to the ground by NEC-2's GE 1");
  }

  // NEC-2 joins by position: ends that meet but are not joined here would be
  // joined there.
  {
    // Wires count from 1 here, so the ends of wire i are 2i and 2i + 1, and entries 0 and 1 are
    // unused.
    const int ends = 2 * t->wireCount + 2;
    Groups joined(ends);
    auto at = [&](int i, int e, double (&p)[3]) {
      p[0] = ToDouble(e == 1 ? t->wireX1[i] : t->wireX2[i]);
      p[1] = ToDouble(e == 1 ? t->wireY1[i] : t->wireY2[i]);
      p[2] = ToDouble(e == 1 ? t->wireZ1[i] : t->wireZ2[i]);
    };
    for (int i = 1; i <= t->wireCount; ++i) {
      for (int e = 1; e <= 2; ++e) {
        const int code = e == 1 ? t->wireEnd1Connection[i] : t->wireEnd2Connection[i];
        const int c = code < 0 ? -code : code;
        if (c != i && c >= 1 && c < i) joined.Join(2 * i + e - 1, 2 * c + (code < 0 ? e : 3 - e) - 1);
      }
    }
    for (int i = 1; i <= t->wireCount; ++i) {
      for (int j = 1; j < i; ++j) {
        const double tol = kJoinFraction * std::min(ToDouble(t->wireSegmentLength[i]), ToDouble(t->wireSegmentLength[j]));
        for (int e = 1; e <= 2; ++e) {
          for (int f = 1; f <= 2; ++f) {
            double a[3], b[3];
            at(i, e, a);
            at(j, f, b);
            const bool grounded = (e == 1 ? t->wireEnd1Connection[i] : t->wireEnd2Connection[i]) == -i &&
                                  (f == 1 ? t->wireEnd1Connection[j] : t->wireEnd2Connection[j]) == -j;
            // Ends that are joined through a third wire share a group and bring no note. Two
            // grounded ends at one point are passed over as well, since both are tied to the
            // ground there.
            if (Distance(a, b) < tol && !grounded && joined.Find(2 * i + e - 1) != joined.Find(2 * j + f - 1)) {
              notes.push_back("end " + std::to_string(e) + " of wire " + std::to_string(i) + " meets end " +
                              std::to_string(f) + " of wire " + std::to_string(j) +
                              " without a joint here; NEC-2 joins them");
            }
          }
        }
      }
    }
    // An end on a junction inside another wire: NEC-2 joins it there.
    for (int i = 1; i <= t->wireCount; ++i) {
      for (int e = 1; e <= 2; ++e) {
        double a[3];
        at(i, e, a);
        for (int j = 1; j <= t->wireCount; ++j) {
          if (j == i) continue;
          const int n = t->wireSegments[j];
          const double tol = kJoinFraction * std::min(ToDouble(t->wireSegmentLength[i]), ToDouble(t->wireSegmentLength[j]));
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
              // One note for an end and a wire is enough, even if more junctions of that wire lie
              // within the tolerance.
              break;
            }
          }
        }
      }
    }
  }

  for (int i = 1; i <= t->wireCount; ++i) {
    std::string gw = GwCard(*t, i, 0);
    // Digits are given up in steps, and only when the exact card is too long. The 1 added to the
    // limit is the line end that CardLine appends. The note names the number of digits that
    // finally fitted.
    for (int digits : {15, 12, 10, 8, 6}) {
      if (gw.size() <= kNecLineLimit + 1) break;
      gw = GwCard(*t, i, digits);
      if (gw.size() <= kNecLineLimit + 1) {
        notes.push_back("wire " + std::to_string(i) + " has its numbers to " + std::to_string(digits) +
                        " digits, to fit NEC-2's 132 columns");
      }
    }
    body += gw;
  }
  body += CardLine("GE", {std::to_string(geFlag)});
  if (t->groundPlane == 2) body += CardLine("GN", {"1"});
  body += CardLine("FR", {"0", "1", "0", "0", D(t->frequencyMHz), "0"});

  // Returns nothing for a pulse outside the geometry, and the caller then leaves the card out; the
  // note tells the reader why.
  auto place = [&](const char* what, int k, int p) -> std::optional<SegmentOf> {
    if (p < 1 || p > t->pulseCount) {
      notes.push_back(std::string(what) + " " + std::to_string(k) + " is on pulse " + std::to_string(p) +
                      ", which the geometry does not have: it is left out");
      return std::nullopt;
    }
    const SegmentOf seg = SegmentForPulse(*t, wires, p);
    if (!seg.exact) {
      notes.push_back(std::string(what) + " " + std::to_string(k) + " at pulse " + std::to_string(p) +
                      " has no segment that reads back as that pulse; it is on segment " + std::to_string(seg.segment) +
                      " of tag " + std::to_string(seg.wire));
    }
    return seg;
  };
  for (int k = 1; k <= t->loadCount; ++k) {
    const auto at = place("load", k, t->loadPulse[k]);
    if (!at) continue;
    const std::string segment = std::to_string(at->segment);
    // The state holds an impedance and not the circuit behind it, so a fixed load of type 4 is
    // written. The segment is given twice, as the start and end of a range of one, which Load
    // accepts.
    body += CardLine("LD", {"4", std::to_string(at->wire), segment, segment, D(t->loadImpedance[k].re),
                            D(t->loadImpedance[k].im)});
  }
  if (t->sourceKind == 'P' || t->sourceKind == 'p') {
    body += CardLine("EX", {"1", "1", "1", "0", D(t->waveTheta), D(t->wavePhi), D(t->wavePolarization)});
    notes.push_back("the plane wave is NEC-2's of 1 V/m and phase 0; the Poynting amplitude " + D(t->waveAmplitude) +
                    " and phase " + D(t->wavePhase) + " are not carried");
  } else {
    std::vector<int> used;
    for (int k = 1; k <= t->sourceCount; ++k) {
      const auto at = place("source", k, t->sourcePulse[k]);
      if (!at) continue;
      // Both cards are written, in the state's order. On import Fill takes the later of two
      // sources on one pulse.
      if (std::find(used.begin(), used.end(), t->sourcePulse[k]) != used.end()) {
        notes.push_back("source " + std::to_string(k) + " shares pulse " + std::to_string(t->sourcePulse[k]) +
                        " with an earlier source: KOVALEN takes the later one, NEC-2 may not");
      }
      used.push_back(t->sourcePulse[k]);
      const double m = ToDouble(t->sourceMagnitude[k]);
      const double phase = ToDouble(t->sourcePhase[k]);
      double re = m * std::cos(kDegree * phase), im = m * std::sin(kDegree * phase);
      // Sets the values on the axes exactly, because the cosine of 90 degrees comes out near 6e-17
      // in double and would end up on the card as a tiny real part. The import does the same in
      // the other direction.
      if (phase == 0) re = m, im = 0;
      if (phase == 180 || phase == -180) re = -m, im = 0;
      if (phase == 90) re = 0, im = m;
      if (phase == -90 || phase == 270) re = 0, im = -m;
      body += CardLine("EX", {"0", std::to_string(at->wire), std::to_string(at->segment), "0", Number(re), Number(im)});
    }
  }
  // Stands after ground, frequency, loads and sources because NEC-2 starts computing when it
  // reaches an RP card.
  body += CardLine("RP", {"0", std::to_string(t->zenithCount), std::to_string(t->azimuthCount), "1000", D(t->zenithStart),
                      D(t->azimuthStart), D(t->zenithStep), D(t->azimuthStep)});
  body += "EN\n";

  std::string head = CommentLines(fileName);
  head += "CM Written by KOVALEN. KOVALEN puts sources and loads on pulses at the\n";
  head += "CM junctions of two segments, NEC-2 on segments: each is on a segment next\n";
  head += "CM to its pulse, half a segment from where KOVALEN has it.\n";
  // Each note goes through CommentLines, so a long one is spread over several CM cards.
  for (const std::string& n : notes) head += CommentLines(n);
  head += "CE\n";
  deck = head + body;
  return {};
}

}  // namespace kov
