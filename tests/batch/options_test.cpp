// The command line: GNU long options in both forms, abbreviations, and every
// usage fault named.

#include <gtest/gtest.h>

#include <sstream>

#include "batch/options.h"

namespace kov::batch {
namespace {

// Feeds literal argument lists to the command-line parser and compares what comes back. The result
// carries both an error text and the parsed options: an accepted command line leaves the error
// empty, a refused one holds one exact sentence. The lists hold no program name, so their first
// element is already an argument. Other checks call the help text, the table of named soils and
// the file-extension helpers directly, and hold the help text against what the parser accepts. The
// tests share no state and may run in any order.
ParsedCommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(BatchOptions, LongOptionsTakeTheirValueAfterAnEqualsSignOrAsTheNextArgument) {
  // Three spellings of one command line must give identical options: values joined by '=', values
  // as separate arguments, and the abbreviation --sw with the number attached in -j3. The file
  // name stands first, in the middle and last, so files and options may be mixed freely.
  for (const auto& args : {std::vector<std::string_view>{"A.DAT", "--sweep=290:310:21", "--z0=75", "--jobs=3"},
                           std::vector<std::string_view>{"--sweep", "290:310:21", "A.DAT", "--z0", "75", "-j", "3"},
                           std::vector<std::string_view>{"--sw", "290:310:21", "--z0", "75", "-j3", "A.DAT"}}) {
    const ParsedCommandLine p = Parse(args);
    // Stops at a refused command line and prints its message, instead of going on to read a sweep
    // that was not set.
    ASSERT_EQ(p.error, "");
    ASSERT_TRUE(p.options.sweep);
    EXPECT_EQ(p.options.sweep->start, 290);
    EXPECT_EQ(p.options.sweep->stop, 310);
    // The count includes both ends: 21 points from 290 to 310 MHz lie 1 MHz apart.
    EXPECT_EQ(p.options.sweep->count, 21);
    EXPECT_EQ(p.options.z0, 75);
    EXPECT_EQ(p.options.jobs, 3);
    // Exactly one file also shows that values standing as arguments of their own, such as 75 after
    // --z0, were used up by their options and not taken for data files.
    EXPECT_EQ(p.options.files, std::vector<std::string>{"A.DAT"});
  }
}

TEST(BatchOptions, PatternTakesTheZenithAndOptionallyTheAzimuthTriple) {
  // The value begins with a dash and is still taken as the value of --pattern, not as another
  // option. It runs from -90 in 72 steps of 2.5 degrees, which ends at +90.
  ParsedCommandLine p = Parse({"A.DAT", "--pattern", "-90:2.5:73"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.pattern->range.zenithStart, -90);
  EXPECT_EQ(p.options.pattern->range.zenithStep, 2.5);
  EXPECT_EQ(p.options.pattern->range.zenithCount, 73);
  // The flag tells an omitted azimuth triple from one that was given.
  EXPECT_FALSE(p.options.pattern->hasAzimuth);
  // The comma separates the zenith triple from the azimuth triple. 45:90:4 means the azimuths 45,
  // 135, 225 and 315.
  p = Parse({"A.DAT", "--pattern=0:10:37,45:90:4"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.pattern->hasAzimuth);
  EXPECT_EQ(p.options.pattern->range.azimuthStart, 45);
  EXPECT_EQ(p.options.pattern->range.azimuthStep, 90);
  EXPECT_EQ(p.options.pattern->range.azimuthCount, 4);
}

TEST(BatchOptions, EveryUsageFaultIsNamed) {
  // The whole message is compared, so rewording one in the parser means changing its row here too.
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // Each row but the empty one names A.DAT, because a missing file is a fault of its own and would
  // hide the one under test. --p is ambiguous since it begins both --pattern and --plot, while
  // --sw above fits --sweep alone. The grid of 2000 by 2000 by 2000 makes 8000000000 points, more
  // than 32 bits can hold, so the product in that message has to be formed in a wider type.
  const Case cases[] = {
      {{"A.DAT", "--frobnicate"}, "unknown option --frobnicate"},
      {{"A.DAT", "-x"}, "unknown option -x"},
      {{"A.DAT", "--p", "x"}, "option --p is ambiguous"},
      {{"A.DAT", "--sweep"}, "option --sweep needs a value"},
      {{"A.DAT", "--sweep", "290:310:0"}, "--sweep: COUNT must be at least 1, not 0"},
      {{"A.DAT", "--sweep", "290:310"}, "--sweep: '290:310' is not START:STOP:COUNT (MHz, MHz, points)"},
      {{"A.DAT", "--sweep", "0:310:3"}, "--sweep: the frequencies must be above 0 MHz"},
      {{"A.DAT", "--sweep", "nan:310:3"}, "--sweep: 'nan:310:3' is not START:STOP:COUNT (MHz, MHz, points)"},
      {{"A.DAT", "--pattern", "0:10:362"}, "--pattern: the zenith count must be 1 to 361"},
      {{"A.DAT", "--pattern", "0:10:37,0:0:0"}, "--pattern: the azimuth count must be 1 to 32767"},
      {{"A.DAT", "--jobs", "0"}, "--jobs: '0' is not a number of jobs (1 or more)"},
      {{"A.DAT", "--shard", "3/2"}, "--shard: '3/2' is not K/N with 1 <= K <= N"},
      {{"A.DAT", "--format", "xml"}, "--format: 'xml' is not text, csv or json"},
      {{"A.DAT", "--no-header=1"}, "option --no-header takes no value"},
      {{"A.DAT", "--z0", "-50"}, "--z0: '-50' is not a resistance above 0 ohms"},
      {{}, "no data file given"},
      {{"A.DAT", "--plot", "swr", "--out", "x.png"}, "--plot swr needs --sweep"},
      {{"A.DAT", "--plot", "polar"}, "--plot needs --out FILE.png, FILE.svg or FILE.pdf"},
      {{"A.DAT", "--plot", "polar", "--out", "x.gif"}, "--out: a plot is written as .png, .svg or .pdf, not 'x.gif'"},
      {{"A.DAT", "--plot", "pattern3d", "--sweep", "1:2:2", "--out", "x.png"},
       "--plot current, pattern, polar, pattern3d and geometry draw one frequency: leave out --sweep"},
      {{"A.DAT", "--plot", "solid", "--out", "x.png"},
       "--plot: 'solid' is not current, pattern, polar, swr, pattern3d or geometry"},
      {{"A.DAT", "--view"}, "--view needs --out FILE.html"},
      {{"A.DAT", "--view", "--out", "x.png"}, "--view needs --out FILE.html"},
      {{"A.DAT", "--view", "--plot", "geometry", "--out", "x.html"},
       "--view writes a page and --plot a picture: one at a time"},
      {{"A.DAT", "B.DAT", "--view", "--out", "x.html"}, "--view shows one data file at a time"},
      {{"A.DAT", "--view", "--out", "x.html", "--shard", "1/2"}, "--view shows the whole sweep: leave out --shard"},
      {{"A.DAT", "--view", "--out", "x.html", "--format", "json"},
       "--view writes a page: leave out --format, --table and --no-header"},
      {{"A.DAT", "--view", "--to-nec", "x.nec"},
       "--to-nec converts and solves nothing: leave out the options of a run"},
      {{"A.DAT", "B.DAT", "--format", "csv"},
       "a CSV stream holds one table of one data file: run once per file, or use --format json"},
      // Networks: what the problem does not decide.
      {{"A.DAT", "--line", "4,4,50,1"},
       "--line: '4,4,50,1' joins pulse 4 to itself: a network needs two different pulses"},
      {{"A.DAT", "--line", "4,1,0,1"}, "--line: Z0 is 0 in '4,1,0,1'; a line's impedance must not be 0 ohms"},
      {{"A.DAT", "--line", "4,1,50,-0.5"},
       "--line: the length '-0.5' in '4,1,50,-0.5' is negative; give 0 for the distance between the pulses, or more"},
      {{"A.DAT", "--line", "4,1,50,nan"}, "--line: 'nan' in '4,1,50,nan' is not a number"},
      {{"A.DAT", "--line", "4,1,50,inf"}, "--line: 'inf' in '4,1,50,inf' is not a number"},
      {{"A.DAT", "--line", "4,1,50"}, "--line: '4,1,50' is not P1,P2,Z0,LENGTH[,Y1RE,Y1IM,Y2RE,Y2IM]"},
      {{"A.DAT", "--line", "4,1,50,1,0"}, "--line: '4,1,50,1,0' is not P1,P2,Z0,LENGTH[,Y1RE,Y1IM,Y2RE,Y2IM]"},
      {{"A.DAT", "--line", "0,1,50,1"}, "--line: '0' in '0,1,50,1' is not a pulse number (1 or more)"},
      {{"A.DAT", "--network", "1,2,0,0,0,0"},
       "--network: '1,2,0,0,0,0' is not P1,P2,Y11RE,Y11IM,Y12RE,Y12IM,Y22RE,Y22IM"},
      {{"A.DAT", "--network", "2,2,0,0,0,0,0,0"},
       "--network: '2,2,0,0,0,0,0,0' joins pulse 2 to itself: a network needs two different pulses"},
      // Near fields and exposure.
      {{"A.DAT", "--near-e", "0:1:2,0:1:2"},
       "--near-e: '0:1:2,0:1:2' is not X:DX:NX,Y:DY:NY,Z:DZ:NZ (metres, metres, points)"},
      {{"A.DAT", "--near-h", "0:1:0,0:1:2,0:1:2"},
       "--near-h: '0:1:0,0:1:2,0:1:2': a point count is 0; each must be 1 or more"},
      {{"A.DAT", "--near-e", "0:1:2000,0:1:2000,0:1:2000"},
       "--near-e: '0:1:2000,0:1:2000,0:1:2000': 8000000000 points; at most 10000000 in one request"},
      {{"A.DAT", "--table", "near", "--exposure", "0"}, "--exposure: '0' is not a power above 0 W"},
      {{"A.DAT", "--table", "near", "--exposure-limit", "10"}, "--exposure-limit needs --exposure WATTS"},
      {{"A.DAT", "--exposure", "100"}, "--exposure scales the near fields: give --table near"},
      {{"A.DAT", "--table", "near", "--plot", "polar", "--out", "x.png"},
       "--plot draws no near fields: leave out --table near"},
      {{"A.DAT", "--to-nec", "a.nec", "--line", "4,1,50,1"},
       "--to-nec converts and solves nothing: leave out the options of a run"},
      {{"A.DAT", "--ground", "clay"},
       "--ground: 'clay' is not free, perfect, rc:EPSR,SIGMA or sommerfeld:EPSR,SIGMA (or a soil named in --help)"},
      {{"A.DAT", "--ground", "rc:-3,0.005"},
       "--ground: the relative permittivity of the ground must be a number of at least 1, not -3"},
      {{"A.DAT", "--ground", "sommerfeld:13,-0.005"},
       "--ground: the conductivity of the ground must be a number of at least 0, not -0.005"},
      {{"A.DAT", "--ground", "rc:nan,0.005"},
       "--ground: 'rc:nan,0.005' is not free, perfect, rc:EPSR,SIGMA or sommerfeld:EPSR,SIGMA (or a soil named in "
       "--help)"},
      {{"A.DAT", "--screen", "16,0,0.001"}, "--screen: a screen of 16 radials needs a radius above 0 m, not 0"},
      {{"A.DAT", "--screen", "16,10"},
       "--screen: '16,10' is not RADIALS,RADIUS,WIRE_RADIUS (a count and two lengths in metres)"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run shows each
  // wrong message.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args.size();
}

TEST(BatchOptions, LinesNetworksAndGridsTakeEveryNumberInTheirOrder) {
  // Repeated options add up instead of replacing each other. --line and --network go into one list
  // and --near-h and --near-e into another, both in the order of the command line, which the
  // indices below rely on.
  const ParsedCommandLine p = Parse({"A.DAT", "--line", "8,4,-450,10.36,0.001,-0.002,0.003,0.004", "--line=1,2,50,0",
                                     "--network", "3,5,1,2,3,4,5,6", "--table", "near", "--near-h",
                                     "-1:0.5:3,2:0:1,0.25:-0.125:4", "--near-e=0:1:1,0:1:1,0:1:1"});
  ASSERT_EQ(p.error, "");
  // The checks below index this list, so a wrong size must end the test here.
  ASSERT_EQ(p.options.networks.size(), 3u);
  const TwoPortNetwork& line = p.options.networks[0].network;
  // The stored text is the option's name, a space and its value.
  EXPECT_EQ(p.options.networks[0].text, "--line 8,4,-450,10.36,0.001,-0.002,0.003,0.004");
  EXPECT_EQ(line.kind, TwoPortNetwork::Kind::kLine);
  EXPECT_EQ(line.end1.pulse, 8);
  EXPECT_EQ(line.end2.pulse, 4);
  // A negative impedance is accepted and keeps its sign; only 0 is refused, as the table of faults
  // shows.
  EXPECT_EQ(line.lineImpedance, -450);
  EXPECT_EQ(line.lineLength, 10.36);
  // The last four numbers are two complex admittances, real part first: the fifth and sixth belong
  // to end 1, the seventh and eighth to end 2.
  EXPECT_EQ(line.shunt1, (Complex{0.001, -0.002}));
  EXPECT_EQ(line.shunt2, (Complex{0.003, 0.004}));
  // The second line stops after its length, so its admittances stay zero. Its length of 0 is valid
  // and stands for the distance between the pulses.
  EXPECT_EQ(p.options.networks[1].network.shunt2, Complex{});
  const TwoPortNetwork& nt = p.options.networks[2].network;
  EXPECT_EQ(nt.kind, TwoPortNetwork::Kind::kAdmittances);
  // The six numbers after the pulses are read as real and imaginary pairs in the order y11, y12,
  // y22.
  EXPECT_EQ(nt.y11, (Complex{1, 2}));
  EXPECT_EQ(nt.y12, (Complex{3, 4}));
  EXPECT_EQ(nt.y22, (Complex{5, 6}));
  ASSERT_EQ(p.options.nearFields.size(), 2u);
  const NearFieldRequest& h = p.options.nearFields[0].request;
  EXPECT_TRUE(h.magnetic);
  EXPECT_FALSE(p.options.nearFields[1].request.magnetic);
  EXPECT_EQ(h.grid.kind, NearFieldGrid::Kind::kRectangular);
  // Each comma-separated group describes one axis as first:step:count, so these arrays regroup the
  // text by column. A step of 0 is accepted for the single y point, and a negative step runs
  // downwards: z takes 0.25, 0.125, 0 and -0.125.
  const double first[3] = {-1, 2, 0.25}, step[3] = {0.5, 0, -0.125};
  const int count[3] = {3, 1, 4};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(h.grid.first[a], first[a]);
    EXPECT_EQ(h.grid.step[a], step[a]);
    EXPECT_EQ(h.grid.count[a], count[a]);
  }
}

TEST(BatchOptions, TwoDashesEndTheOptionsSoAFileMayBeginWithADash) {
  // Only what follows the bare "--" is taken literally: --no-header before it still acts as an
  // option, while --odd.dat and the single dash become file names.
  const ParsedCommandLine p = Parse({"--no-header", "--", "--odd.dat", "-"});
  ASSERT_EQ(p.error, "");
  EXPECT_FALSE(p.options.header);
  EXPECT_EQ(p.options.files, (std::vector<std::string>{"--odd.dat", "-"}));
}

TEST(BatchOptions, HelpAndVersionNeedNoFile) {
  EXPECT_TRUE(Parse({"--help"}).options.help);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  // --vers is long enough to be unique, because --view shares only its first three characters.
  EXPECT_TRUE(Parse({"--vers"}).options.version);
  EXPECT_EQ(Parse({"--version"}).error, "");
}

TEST(BatchOptions, HelpShowsAnExampleForEveryOption) {
  const std::string help = HelpText();
  // The list is kept by hand, so a new option is covered only once it is added here.
  for (std::string_view option : {"--sweep",         "--z0",      "--pattern",  "--format",   "--table",
                                  "--plot",          "--out",     "--jobs",     "--shard",    "--no-header",
                                  "--help",          "--version", "--from-nec", "--to-dat",   "--to-nec",
                                  "--segments-even", "--view",    "--ground",   "--screen",   "--line",
                                  "--network",       "--near-e",  "--near-h",   "--exposure", "--exposure-limit"}) {
    // The option's own line (its first "--" word is the option), then the
    // first example line after it, which must use the option.
    std::size_t at = 0;
    // Visits the start of each line. The text has to end in a newline: the last step then lands on
    // help.size() and ends the loop.
    for (std::size_t line = 0; line < help.size(); line = help.find('\n', line) + 1) {
      const std::size_t dashes = help.find("--", line);
      // The line must be indented by two spaces, with its first "--" on that same line and within
      // 12 columns of its start, so a mention further along a description does not count. The
      // space added to the name keeps --exposure from matching the line of --exposure-limit.
      if (help.compare(line, 2, "  ") == 0 && help.compare(dashes, option.size() + 1, std::string(option) + " ") == 0 &&
          dashes < help.find('\n', line) && dashes - line < 12) {
        at = line;
        break;
      }
    }
    // 0 stands for "not found", which works as long as no option's line opens the help text.
    ASSERT_NE(at, 0u) << option;
    // The search does not stop at the next option. If this one has no example, the hit belongs to
    // a later option, and the check of the name below is what notices it.
    const std::size_t use = help.find("kovalen-batch ", at);
    ASSERT_NE(use, std::string::npos) << option;
    EXPECT_NE(help.substr(use, help.find('\n', use) - use).find(option), std::string::npos) << option;
  }
}

TEST(BatchOptions, GroundTakesAMethodWithNumbersOrANamedSoil) {
  // The part before the colon selects the method; the numbers after it are the permittivity and
  // then the conductivity.
  const ParsedCommandLine a = Parse({"A.DAT", "--ground", "sommerfeld:13,0.005"});
  ASSERT_EQ(a.error, "");
  EXPECT_EQ(a.options.ground->kind, GroundKind::kSommerfeld);
  EXPECT_EQ(a.options.ground->permittivity, 13);
  EXPECT_EQ(a.options.ground->conductivity, 0.005);
  // A soil's name can replace the two numbers, while the method still comes from the prefix.
  EXPECT_EQ(Parse({"A.DAT", "--ground", "rc:average"}).options.ground->kind, GroundKind::kReflection);
  EXPECT_EQ(Parse({"A.DAT", "--ground", "perfect"}).options.ground->kind, GroundKind::kPerfect);
  // Every named soil is in --help with its figures, as the command line
  // takes them.
  const std::string help = HelpText();
  // The table ends with an entry whose name is null. Walking to it means a newly added soil is
  // checked without touching this test.
  for (const NamedSoil* soil = NamedSoils(); soil->name != nullptr; ++soil) {
    // A stream's default format prints up to six significant digits without trailing zeros, so
    // 0.005 appears as "0.005". The help has to write the figures the same way.
    std::ostringstream figures;
    figures << soil->name << " (" << soil->permittivity << ", " << soil->conductivity << ")";
    EXPECT_NE(help.find(figures.str()), std::string::npos) << figures.str();
    // The joined string is a temporary that lives to the end of this statement, which covers the
    // call that reads it through a view.
    const ParsedCommandLine p = Parse({"A.DAT", "--ground", "rc:" + std::string(soil->name)});
    ASSERT_EQ(p.error, "") << soil->name;
    EXPECT_EQ(p.options.ground->conductivity, soil->conductivity);
  }
}

TEST(BatchOptions, ThePictureKindComesFromTheExtension) {
  EXPECT_EQ(PictureKindOf("a.png"), PictureKind::kPng);
  // The extension is matched without regard to case, and a dot in the directory name does not
  // disturb it.
  EXPECT_EQ(PictureKindOf("dir.x/A.SVG"), PictureKind::kSvg);
  EXPECT_EQ(PictureKindOf("b.pdf"), PictureKind::kPdf);
  // The only dot belongs to the directory, so the file itself has no extension.
  EXPECT_EQ(PictureKindOf("dir.png/plot"), PictureKind::kUnknown);
  EXPECT_EQ(PictureKindOf("plot"), PictureKind::kUnknown);
  EXPECT_TRUE(IsHtmlName("view.html"));
  EXPECT_TRUE(IsHtmlName("dir/VIEW.HTM"));
  EXPECT_FALSE(IsHtmlName("dir.html/view"));
  // The extension counts as a whole from its dot; ending in the letters "html" is not enough.
  EXPECT_FALSE(IsHtmlName("view.xhtml"));
}

}  // namespace
}  // namespace kov::batch
