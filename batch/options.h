#pragma once
// The command line of kovalen-batch: GNU long options (--name=value and
// --name value, unambiguous abbreviations, -- ending the options) and the
// few short ones, parsed into one record; a usage fault comes back as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ground.h"
#include "model/network.h"
#include "model/pattern_range.h"
#include "results/near_field.h"

namespace kov::batch {

enum class Format { kText, kCsv, kJson };
// kDefault: the sweep table with --sweep, else the whole report (text) or the
// source table (CSV).
enum class TableKind { kDefault, kSource, kCurrents, kPattern, kSweep, kNear };
enum class PlotKind { kNone, kCurrent, kPattern, kPolar, kSwr, kPattern3d, kGeometry };

// --sweep START:STOP:COUNT, MHz, both ends included.
struct SweepRange {
  double start = 0;
  double stop = 0;
  int count = 0;
};

// --pattern ZSTART:ZSTEP:ZCOUNT[,ASTART:ASTEP:ACOUNT], degrees, as the
// pattern dialogue takes them. The azimuth part is optional: without it
// (hasAzimuth false) the problem keeps its own azimuth cuts.
struct PatternOption {
  PatternRange range;
  bool hasAzimuth = false;
};

// --line and --network: a network between two pulses of every problem, with
// the option as given, which names it in messages.
struct NetworkOption {
  std::string text;
  TwoPortNetwork network;
};

// --near-e and --near-h: a rectangular grid of points.
struct NearFieldOption {
  std::string text;
  NearFieldRequest request;
};

struct Options {
  std::vector<std::string> files;
  // NEC-2 card decks: the files given by --from-nec, and every file whose
  // name ends in .nec (see IsNecDeck).
  std::vector<std::string> necDecks;
  bool segmentsEven = false;  // --segments-even: the import cuts wires so that feeds fall on pulses
  std::string toDat;          // --to-dat OUT: write the deck's problem as a data file, solve nothing
  std::string toNec;          // --to-nec OUT: write the problem as a NEC-2 deck, solve nothing
  std::optional<SweepRange> sweep;
  std::optional<PatternOption> pattern;
  std::vector<NetworkOption> networks;
  std::vector<NearFieldOption> nearFields;
  // --exposure WATTS: the near fields scaled to that input power, with the
  // power density; --exposure-limit W_PER_M2: its ratio to that level.
  std::optional<double> exposureWatts;
  std::optional<double> exposureLimit;
  // --ground free|perfect|rc:EPSR,SIGMA|sommerfeld:EPSR,SIGMA (or a named
  // soil after the colon): replaces the problem's ground.
  std::optional<Ground> ground;
  // --screen N,RADIUS,WIRE_RADIUS: a radial-wire ground screen under a
  // reflection-coefficient ground (metres).
  std::optional<RadialScreen> screen;
  double z0 = 50;
  bool z0Given = false;  // --z0 was given: a deck's ZO card does not set it
  int jobs = 0;          // 0: one per core
  Format format = Format::kText;
  TableKind table = TableKind::kDefault;
  PlotKind plot = PlotKind::kNone;
  bool view = false;  // --view: the 3-D view as an HTML page into --out
  std::string out;    // empty: standard output
  int shardIndex = 1, shardCount = 1;
  bool header = true;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  Options options;
  std::string error;  // a usage fault: shown with the usage line, exit code 2
};

// Parses the arguments after the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The whole --help text, and the one line that follows a usage fault.
std::string HelpText();
std::string UsageHint();

// Whether `path` is read as a NEC-2 card deck: given by --from-nec, or named
// *.nec (any case).
bool IsNecDeck(const Options& o, std::string_view path);

// The table a run writes, its default resolved.
TableKind ChosenTable(const Options& o);

// The extension of --out chooses the picture's kind.
enum class PictureKind { kUnknown, kPng, kSvg, kPdf };
PictureKind PictureKindOf(std::string_view path);
// Whether --out names an HTML page (*.html or *.htm, any case).
bool IsHtmlName(std::string_view path);

// The pattern grid of the 3-D pictures when --pattern is not given: the
// whole sphere every 5 degrees, or the half space above a ground plane.
PatternOption SurfacePattern(bool overGround);
// Whether the run draws a 3-D picture of its pattern or currents: --view,
// --plot pattern3d or --plot geometry.
bool DrawsIn3d(const Options& o);

}  // namespace kov::batch
