/*
 * Turns the argument list into an Options record, or into one line of text that names the first
 * fault. ParseCommandLine walks the arguments from left to right, looks up each option's rule and
 * passes the option on to SetValue or SetFlag. CheckCombination runs only after the last argument,
 * so its verdict does not depend on the order in which options were given. Throughout, an empty
 * text means success and any other text is the message for the user. The functions after the
 * parser answer questions about a filled record or a file name, and change nothing.
 */
#include "batch/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/format.h"
#include "platform/settings.h"

namespace kov::batch {
namespace {

// A row only says how an option is spelled and whether it consumes a value. What it does is keyed
// by the same name in SetValue or SetFlag, so a new row needs a branch there: without one a value
// option ends in the "unhandled option" error, and a flag is accepted without effect.
struct OptionRule {
  std::string_view name;
  char shortName;  // 0: none
  bool takesValue;
};

// FindLong matches beginnings of these names, so a new row can make a working abbreviation
// ambiguous. As it stands --sw means sweep, while --s fits sweep, shard, segments-even and screen
// and is refused.
constexpr OptionRule kOptions[] = {
    {"sweep", 0, true},    {"pattern", 0, true},        {"z0", 0, true},      {"jobs", 'j', true},
    {"format", 0, true},   {"table", 0, true},          {"plot", 0, true},    {"out", 'o', true},
    {"shard", 0, true},    {"no-header", 0, false},     {"help", 'h', false}, {"version", 0, false},
    {"from-nec", 0, true}, {"to-dat", 0, true},         {"to-nec", 0, true},  {"segments-even", 0, false},
    {"line", 0, true},     {"network", 0, true},        {"near-e", 0, true},  {"near-h", 0, true},
    {"exposure", 0, true}, {"exposure-limit", 0, true}, {"view", 0, false},   {"ground", 0, true},
    {"screen", 0, true},
};

// Accepts the text only if the whole of it is one finite number. `value` may already be written
// when the result is false ("1.5x" stores 1.5 first), so callers use it only after true.
bool ParseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  // from_chars reads a leading minus but not a plus, so the plus is taken off first. A lone "+"
  // leaves nothing to read and fails below.
  if (text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The pointer test refuses trailing text, and isfinite refuses "inf" and "nan", which from_chars
  // reads as numbers.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Same rules as ParseDouble for whole numbers: "3.0" fails because reading stops at the point, and
// a number too large for int fails through `ec`.
bool ParseInt(std::string_view text, int& value) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Empty parts are kept and there is at least one part, so callers can rely on the count: "1,2,"
// gives three parts, the last empty. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// START:STEP:COUNT of the pattern, the count within 1..limit.
bool ParseAngles(std::string_view text, Real& start, Real& step, int& count, int limit, std::string& error,
                 std::string_view what) {
  const std::vector<std::string_view> parts = Split(text, ':');
  double first = 0, increment = 0;
  if (parts.size() != 3 || !ParseDouble(parts[0], first) || !ParseDouble(parts[1], increment) ||
      !ParseInt(parts[2], count)) {
    error = "--pattern: the " + std::string(what) + " part " + Quoted(text) + " is not START:STEP:COUNT";
    return false;
  }
  // ParseInt has already written `count` by now, so a refused count stays in the caller's
  // variable; start and step are stored only after this test. The callers in SetValue parse into a
  // local record and drop it on an error.
  if (count < 1 || count > limit) {
    error = "--pattern: the " + std::string(what) + " count must be 1 to " + std::to_string(limit);
    return false;
  }
  start = first;
  step = increment;
  return true;
}

// The numbers of --line P1,P2,Z0,LENGTH[,Y1RE,Y1IM,Y2RE,Y2IM] and --network
// P1,P2,Y11RE,Y11IM,Y12RE,Y12IM,Y22RE,Y22IM, with what the problem does not
// decide checked here: two pulses numbered from 1 and different, a line's
// impedance not 0 and its length not negative. Which pulses a problem has is
// checked when it is read.
std::string ParseNetwork(std::string_view name, std::string_view value, NetworkOption& n) {
  const bool line = name == "line";
  const std::string option = "--" + std::string(name) + ": ";
  const char* form = line ? "P1,P2,Z0,LENGTH[,Y1RE,Y1IM,Y2RE,Y2IM]" : "P1,P2,Y11RE,Y11IM,Y12RE,Y12IM,Y22RE,Y22IM";
  const std::vector<std::string_view> parts = Split(value, ',');
  // --line takes four or eight parts, --network exactly eight. After this test indexes 0 to 3
  // exist in either case, and `numbers` below has room for the six values that can follow the two
  // pulses.
  if (parts.size() != 8 && !(line && parts.size() == 4)) return option + Quoted(value) + " is not " + form;
  int pulses[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    if (!ParseInt(parts[static_cast<std::size_t>(k)], pulses[k]) || pulses[k] < 1) {
      return option + Quoted(parts[static_cast<std::size_t>(k)]) + " in " + Quoted(value) +
             " is not a pulse number (1 or more)";
    }
  }
  // Zeroed because a line with four parts fills only the first two: "1,2,50,10" gives numbers[0] =
  // 50 and numbers[1] = 10, and the shunt admittances at both ends stay 0.
  double numbers[6] = {};
  for (std::size_t k = 2; k < parts.size(); ++k) {
    if (!ParseDouble(parts[k], numbers[k - 2])) {
      return option + Quoted(parts[k]) + " in " + Quoted(value) + " is not a number";
    }
  }
  if (pulses[0] == pulses[1]) {
    return option + Quoted(value) + " joins pulse " + std::to_string(pulses[0]) +
           " to itself: a network needs two different pulses";
  }
  n.text = "--" + std::string(name) + " " + std::string(value);
  TwoPortNetwork& net = n.network;
  net.end1.pulse = pulses[0];
  net.end2.pulse = pulses[1];
  if (line) {
    // Only an impedance of exactly 0 is refused; a negative one passes on to the network
    // unchanged.
    if (numbers[0] == 0) return option + "Z0 is 0 in " + Quoted(value) + "; a line's impedance must not be 0 ohms";
    if (numbers[1] < 0) {
      return option + "the length " + Quoted(parts[3]) + " in " + Quoted(value) +
             " is negative; give 0 for the distance between the pulses, or more";
    }
    net.kind = TwoPortNetwork::Kind::kLine;
    net.lineImpedance = numbers[0];
    net.lineLength = numbers[1];
    net.shunt1 = {numbers[2], numbers[3]};
    net.shunt2 = {numbers[4], numbers[5]};
  } else {
    net.kind = TwoPortNetwork::Kind::kAdmittances;
    net.y11 = {numbers[0], numbers[1]};
    net.y12 = {numbers[2], numbers[3]};
    net.y22 = {numbers[4], numbers[5]};
  }
  return {};
}

// X:DX:NX,Y:DY:NY,Z:DZ:NZ of --near-e and --near-h, metres.
std::string ParseNearField(std::string_view name, std::string_view value, NearFieldOption& n) {
  const std::string option = "--" + std::string(name) + ": ";
  const std::vector<std::string_view> axes = Split(value, ',');
  NearFieldGrid& grid = n.request.grid;
  // `good` also guards the loop: with fewer than three axes the body never runs, so axes[a] stays
  // in range, and the first malformed axis ends the reading.
  bool good = axes.size() == 3;
  for (std::size_t a = 0; good && a < 3; ++a) {
    const std::vector<std::string_view> parts = Split(axes[a], ':');
    double first = 0, step = 0;
    good = parts.size() == 3 && ParseDouble(parts[0], first) && ParseDouble(parts[1], step) &&
           ParseInt(parts[2], grid.count[a]);
    grid.first[a] = first;
    grid.step[a] = step;
  }
  if (!good) return option + Quoted(value) + " is not X:DX:NX,Y:DY:NY,Z:DZ:NZ (metres, metres, points)";
  // ParseInt lets zero and negative counts through, so what a grid may hold is left to
  // GridRefusal, which also receives the limit on points.
  const std::string fault = GridRefusal(grid, kNearFieldPointLimit);
  if (!fault.empty()) return option + Quoted(value) + ": " + fault;
  n.text = "--" + std::string(name) + " " + std::string(value);
  n.request.magnetic = name == "near-h";
  return {};
}

// `name` is the full name from the rule table, never the abbreviation typed. Options that hold one
// value are overwritten when repeated, so the last one counts; --line, --network, --near-e,
// --near-h and --from-nec add to lists. Some branches parse straight into `o`, so after an error
// the record may be half changed, which is why the parser stops there.
std::string SetValue(Options& o, std::string_view name, std::string_view value) {
  const std::string option = "--" + std::string(name);
  if (name == "sweep") {
    const std::vector<std::string_view> parts = Split(value, ':');
    SweepRange r;
    if (parts.size() != 3 || !ParseDouble(parts[0], r.start) || !ParseDouble(parts[1], r.stop) ||
        !ParseInt(parts[2], r.count)) {
      return "--sweep: " + Quoted(value) + " is not START:STOP:COUNT (MHz, MHz, points)";
    }
    if (r.count < 1) return "--sweep: COUNT must be at least 1, not " + std::to_string(r.count);
    // Both ends must be positive, but their order is not tested: a sweep from a higher to a lower
    // frequency is accepted, and so is one with equal ends.
    if (!(r.start > 0) || !(r.stop > 0)) return "--sweep: the frequencies must be above 0 MHz";
    o.sweep = r;
    return {};
  }
  if (name == "pattern") {
    PatternOption p;
    PatternRange& r = p.range;
    // Without a comma substr takes the whole value as the zenith part and hasAzimuth stays false.
    // Only the first comma splits, so in "0:5:19,0:5:72,1" the azimuth count reads as "72,1" and
    // is refused.
    const std::size_t comma = value.find(',');
    std::string error;
    if (!ParseAngles(value.substr(0, comma), r.zenithStart, r.zenithStep, r.zenithCount, kBuild.zenithLimit, error,
                     "zenith")) {
      return error;
    }
    if (comma != std::string_view::npos) {
      p.hasAzimuth = true;
      if (!ParseAngles(value.substr(comma + 1), r.azimuthStart, r.azimuthStep, r.azimuthCount,
                       std::numeric_limits<short>::max(), error, "azimuth")) {
        return error;
      }
    }
    o.pattern = p;
    return {};
  }
  if (name == "ground") {
    const std::string bad = "--ground: " + Quoted(value) +
                            " is not free, perfect, rc:EPSR,SIGMA or sommerfeld:EPSR,SIGMA (or a soil named in --help)";
    Ground g;
    if (value == "free") {
      g.kind = GroundKind::kFree;
    } else if (value == "perfect") {
      g.kind = GroundKind::kPerfect;
    } else {
      // For "rc:13,0.005" the method is "rc" and the soil "13,0.005". A value with no colon that
      // is neither free nor perfect has no method and is refused.
      const std::size_t colon = value.find(':');
      if (colon == std::string_view::npos) return bad;
      const std::string_view method = value.substr(0, colon);
      const std::string_view soil = value.substr(colon + 1);
      if (method == "rc") g.kind = GroundKind::kReflection;
      else if (method == "sommerfeld") g.kind = GroundKind::kSommerfeld;
      else return bad;
      // A soil name is tried first, and only a text that FindSoil does not know is read as
      // EPSR,SIGMA. Both ways meet at GroundFault, so a named soil passes the same check as typed
      // numbers.
      if (const NamedSoil* named = FindSoil(std::string(soil))) {
        g.permittivity = named->permittivity;
        g.conductivity = named->conductivity;
      } else {
        const std::vector<std::string_view> parts = Split(soil, ',');
        if (parts.size() != 2 || !ParseDouble(parts[0], g.permittivity) || !ParseDouble(parts[1], g.conductivity)) {
          return bad;
        }
      }
      const std::string fault = GroundFault(g);
      if (!fault.empty()) return "--ground: " + fault;
    }
    o.ground = g;
    return {};
  }
  if (name == "screen") {
    const std::vector<std::string_view> parts = Split(value, ',');
    RadialScreen r;
    if (parts.size() != 3 || !ParseInt(parts[0], r.radials) || !ParseDouble(parts[1], r.radius) ||
        !ParseDouble(parts[2], r.wireRadius)) {
      return "--screen: " + Quoted(value) + " is not RADIALS,RADIUS,WIRE_RADIUS (a count and two lengths in metres)";
    }
    // GroundFault judges a whole Ground, while this option describes only the screen. The screen
    // is therefore tried on a temporary reflection ground with these soil values; only `r` is
    // stored, and the soil goes no further.
    Ground g;
    g.kind = GroundKind::kReflection;
    g.permittivity = 13;
    g.conductivity = 0.005;
    g.screen = r;
    const std::string fault = GroundFault(g);
    if (!fault.empty()) return "--screen: " + fault;
    // Tested here too, so that a count of 0 or less is refused whatever GroundFault makes of it.
    if (r.radials < 1) return "--screen: a screen needs at least one radial";
    o.screen = r;
    return {};
  }
  if (name == "z0") {
    if (!ParseDouble(value, o.z0) || !(o.z0 > 0)) return "--z0: " + Quoted(value) + " is not a resistance above 0 ohms";
    o.z0Given = true;
    return {};
  }
  if (name == "jobs") {
    // 0 cannot be asked for, because it is the default that means one job per core.
    // CheckCombination also relies on this: any other number shows that --jobs was given.
    if (!ParseInt(value, o.jobs) || o.jobs < 1)
      return "--jobs: " + Quoted(value) + " is not a number of jobs (1 or more)";
    return {};
  }
  if (name == "format") {
    if (value == "text") o.format = Format::kText;
    else if (value == "csv") o.format = Format::kCsv;
    else if (value == "json") o.format = Format::kJson;
    else return "--format: " + Quoted(value) + " is not text, csv or json";
    return {};
  }
  if (name == "table") {
    if (value == "source") o.table = TableKind::kSource;
    else if (value == "currents") o.table = TableKind::kCurrents;
    else if (value == "pattern") o.table = TableKind::kPattern;
    else if (value == "sweep") o.table = TableKind::kSweep;
    else if (value == "near") o.table = TableKind::kNear;
    else return "--table: " + Quoted(value) + " is not source, currents, pattern, sweep or near";
    return {};
  }
  if (name == "plot") {
    if (value == "current") o.plot = PlotKind::kCurrent;
    else if (value == "pattern") o.plot = PlotKind::kPattern;
    else if (value == "polar") o.plot = PlotKind::kPolar;
    else if (value == "swr") o.plot = PlotKind::kSwr;
    else if (value == "pattern3d") o.plot = PlotKind::kPattern3d;
    else if (value == "geometry") o.plot = PlotKind::kGeometry;
    else return "--plot: " + Quoted(value) + " is not current, pattern, polar, swr, pattern3d or geometry";
    return {};
  }
  if (name == "out") {
    // An empty name in Options means standard output, so "--out=" is refused rather than taken for
    // that.
    if (value.empty()) return "--out: the file name is empty";
    o.out = std::string(value);
    return {};
  }
  if (name == "shard") {
    const std::vector<std::string_view> parts = Split(value, '/');
    // The tests run from left to right and the ranges are looked at only once both numbers are
    // read. 1/1 is valid and equals the default, the whole work in one shard.
    if (parts.size() != 2 || !ParseInt(parts[0], o.shardIndex) || !ParseInt(parts[1], o.shardCount) ||
        o.shardCount < 1 || o.shardIndex < 1 || o.shardIndex > o.shardCount) {
      return "--shard: " + Quoted(value) + " is not K/N with 1 <= K <= N";
    }
    return {};
  }
  if (name == "line" || name == "network") {
    NetworkOption n;
    const std::string error = ParseNetwork(name, value, n);
    if (error.empty()) o.networks.push_back(n);
    return error;
  }
  if (name == "near-e" || name == "near-h") {
    NearFieldOption n;
    const std::string error = ParseNearField(name, value, n);
    if (error.empty()) o.nearFields.push_back(n);
    return error;
  }
  if (name == "exposure" || name == "exposure-limit") {
    // Parsed into a local so that the optional is filled only by a valid value. CheckCombination
    // takes the presence of a value as the sign that the option was given.
    double v = 0;
    if (!ParseDouble(value, v) || !(v > 0)) {
      return option + ": " + Quoted(value) + " is not " +
             (name == "exposure" ? "a power above 0 W" : "a power density above 0 W/m2");
    }
    (name == "exposure" ? o.exposureWatts : o.exposureLimit) = v;
    return {};
  }
  if (name == "from-nec" || name == "to-dat" || name == "to-nec") {
    if (value.empty()) return option + ": the file name is empty";
    if (name == "from-nec") {
      // The deck goes into both lists: `files` keeps its place among the other inputs, and
      // `necDecks` lets IsNecDeck recognise it when its name does not end in .nec.
      o.files.emplace_back(value);
      o.necDecks.emplace_back(value);
    }
    if (name == "to-dat") o.toDat = std::string(value);
    if (name == "to-nec") o.toNec = std::string(value);
    return {};
  }
  // Reached only when a row of kOptions takes a value but has no branch above.
  return "unhandled option " + option;
}

void SetFlag(Options& o, std::string_view name) {
  if (name == "no-header") o.header = false;
  if (name == "help") o.help = true;
  if (name == "version") o.version = true;
  if (name == "segments-even") o.segmentsEven = true;
  if (name == "view") o.view = true;
}

// The option that a long name (or an unambiguous beginning of one) means.
const OptionRule* FindLong(std::string_view name, std::string& error) {
  const OptionRule* found = nullptr;
  int matches = 0;
  for (const OptionRule& rule : kOptions) {
    // An exact name wins at once, even over longer names that begin with it. That is what makes
    // --exposure usable beside --exposure-limit, while --expo fits both and is ambiguous.
    if (rule.name == name) return &rule;
    // substr stops at the end of the rule's name, so a typed name longer than the rule's compares
    // unequal. An empty name, as in "--=x", fits every row and is reported as ambiguous.
    if (rule.name.substr(0, name.size()) == name) {
      found = &rule;
      ++matches;
    }
  }
  if (matches == 1) return found;
  error = matches == 0 ? "unknown option --" + std::string(name) : "option --" + std::string(name) + " is ambiguous";
  return nullptr;
}

const OptionRule* FindShort(char c) {
  for (const OptionRule& rule : kOptions) {
    if (rule.shortName == c) return &rule;
  }
  return nullptr;
}

// Cross-checks once every option is known.
std::string CheckCombination(const Options& o) {
  // Help and version need no data file, so they skip the checks below. A fault in an argument
  // itself has already been reported before this point.
  if (o.help || o.version) return {};
  if (o.files.empty()) return "no data file given";
  const bool anyDeck = std::any_of(o.files.begin(), o.files.end(),
                                   [&](const std::string& f) { return IsNecDeck(o, f); });
  if (o.segmentsEven && !anyDeck) return "--segments-even is for NEC-2 decks (DECK.nec or --from-nec DECK)";
  if (!o.toDat.empty() || !o.toNec.empty()) {
    // A conversion writes one file and solves nothing.
    const std::string which = !o.toDat.empty() ? "--to-dat" : "--to-nec";
    if (!o.toDat.empty() && !o.toNec.empty()) return "--to-dat and --to-nec: one conversion at a time";
    if (o.files.size() != 1) return which + " converts one file at a time";
    // --to-nec takes a data file or a deck; only --to-dat insists on a deck.
    if (!o.toDat.empty() && !IsNecDeck(o, o.files.front())) {
      return "--to-dat writes a data file from a NEC-2 deck (DECK.nec or --from-nec DECK)";
    }
    // Most of these options are recognised by a value that differs from the default, so one given
    // with its default value, such as --format text, passes unnoticed.
    if (o.sweep || o.plot != PlotKind::kNone || o.view || !o.out.empty() || o.shardCount > 1 ||
        o.table != TableKind::kDefault || o.format != Format::kText || !o.header || o.jobs != 0 ||
        !o.networks.empty() || !o.nearFields.empty() || o.exposureWatts || o.exposureLimit) {
      return which + " converts and solves nothing: leave out the options of a run";
    }
    return {};
  }
  // The exposure options form a chain: the limit needs the power, and the power needs --table
  // near. The tests follow that order, so the message names the first missing link.
  if (o.exposureLimit && !o.exposureWatts) return "--exposure-limit needs --exposure WATTS";
  if (o.exposureWatts && o.table != TableKind::kNear) return "--exposure scales the near fields: give --table near";
  if (o.table == TableKind::kNear && o.plot != PlotKind::kNone)
    return "--plot draws no near fields: leave out --table near";
  // This branch returns before the --plot and CSV tests; its own tests already rule out a plot, a
  // second file and any format but text.
  if (o.view) {
    if (o.plot != PlotKind::kNone) return "--view writes a page and --plot a picture: one at a time";
    if (o.out.empty() || !IsHtmlName(o.out)) return "--view needs --out FILE.html";
    if (o.files.size() != 1) return "--view shows one data file at a time";
    if (o.shardCount > 1) return "--view shows the whole sweep: leave out --shard";
    if (o.format != Format::kText || o.table != TableKind::kDefault || !o.header) {
      return "--view writes a page: leave out --format, --table and --no-header";
    }
    return {};
  }
  if (o.plot != PlotKind::kNone) {
    if (o.out.empty()) return "--plot needs --out FILE.png, FILE.svg or FILE.pdf";
    if (PictureKindOf(o.out) == PictureKind::kUnknown)
      return "--out: a plot is written as .png, .svg or .pdf, not " + Quoted(o.out);
    if (o.files.size() != 1) return "--plot draws one data file at a time";
    // A run with a deck among its files may leave out --sweep here; a plain data file may not.
    if (o.plot == PlotKind::kSwr && !o.sweep && !anyDeck) return "--plot swr needs --sweep";
    if (o.plot != PlotKind::kSwr && o.sweep) {
      return "--plot current, pattern, polar, pattern3d and geometry draw one frequency: leave out --sweep";
    }
    if (o.shardCount > 1) return "--plot draws the whole sweep: leave out --shard";
  }
  if (o.format == Format::kCsv && o.files.size() > 1) {
    return "a CSV stream holds one table of one data file: run once per file, or use --format json";
  }
  return {};
}

}  // namespace

// The options are complete only when `error` is empty. After a fault they hold whatever was set up
// to that argument.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  ParsedCommandLine result;
  Options& o = result.options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Files and options may be mixed in any order. A lone "-" and an empty argument are too short
    // to be options and count as file names, as does everything after "--", including a second
    // "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      o.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    // The optional keeps "--out=" (a value that is empty) apart from "--out" (no value yet, so the
    // next argument is taken).
    std::optional<std::string_view> value;
    if (argument[1] == '-') {
      std::string_view name = argument.substr(2);
      // Only the first equals sign splits, so a value may contain others.
      const std::size_t equals = name.find('=');
      if (equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      rule = FindLong(name, result.error);
      if (rule == nullptr) return result;
      if (!rule->takesValue && value) {
        result.error = "option --" + std::string(rule->name) + " takes no value";
        return result;
      }
    } else {
      rule = FindShort(argument[1]);
      if (rule == nullptr) {
        result.error = "unknown option " + std::string(argument.substr(0, 2));
        return result;
      }
      // The rest of a short option is its value: -j4 gives "4". Short flags therefore cannot be
      // joined, and -hj is an error.
      if (argument.size() > 2) {
        if (!rule->takesValue) {
          result.error = "option -" + std::string(1, rule->shortName) + " takes no value";
          return result;
        }
        value = argument.substr(2);
      }
    }
    if (!rule->takesValue) {
      SetFlag(o, rule->name);
      continue;
    }
    // The next argument is taken whatever it starts with. This lets a grid begin with a negative
    // coordinate, but it also makes "--out --help" write to a file named --help.
    if (!value) {
      if (i + 1 >= arguments.size()) {
        result.error = "option --" + std::string(rule->name) + " needs a value";
        return result;
      }
      value = arguments[++i];
    }
    result.error = SetValue(o, rule->name, *value);
    if (!result.error.empty()) return result;
  }
  result.error = CheckCombination(o);
  return result;
}

bool IsNecDeck(const Options& o, std::string_view path) {
  if (std::find(o.necDecks.begin(), o.necDecks.end(), path) != o.necDecks.end()) return true;
  // Guards the subtraction below: for a shorter path size() - 4 would wrap round and substr would
  // throw.
  if (path.size() < 4) return false;
  return UpperText(path.substr(path.size() - 4)) == ".NEC";
}

// Never gives kDefault, so callers need no case for it. The output format plays no part in the
// choice.
TableKind ChosenTable(const Options& o) {
  if (o.table != TableKind::kDefault) return o.table;
  return o.sweep ? TableKind::kSweep : TableKind::kSource;
}

PictureKind PictureKindOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory, as in "runs.v2/plot",
  // and the name has no extension. IsHtmlName follows the same rule.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return PictureKind::kUnknown;
  const std::string extension = UpperText(path.substr(dot + 1));
  if (extension == "PNG") return PictureKind::kPng;
  if (extension == "SVG") return PictureKind::kSvg;
  if (extension == "PDF") return PictureKind::kPdf;
  return PictureKind::kUnknown;
}

bool IsHtmlName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string extension = UpperText(path.substr(dot + 1));
  return extension == "HTML" || extension == "HTM";
}

PatternOption SurfacePattern(bool overGround) {
  PatternOption o;
  o.hasAzimuth = true;
  o.range.zenithStart = 0;
  o.range.zenithStep = 5;
  // Steps of 5 degrees: 19 angles run from 0 to 90, the half space, and 37 run from 0 to 180.
  o.range.zenithCount = overGround ? 19 : 37;
  o.range.azimuthStart = 0;
  o.range.azimuthStep = 5;
  // 72 cuts end at 355 degrees, so 360 does not repeat the cut at 0. RenderPatternPicture
  // recognises such a full circle and closes the seam itself.
  o.range.azimuthCount = 72;
  return o;
}

bool DrawsIn3d(const Options& o) { return o.view || o.plot == PlotKind::kPattern3d || o.plot == PlotKind::kGeometry; }

std::string UsageHint() { return "Try 'kovalen-batch --help' for more information."; }

}  // namespace kov::batch
