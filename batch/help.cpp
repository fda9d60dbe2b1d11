// The --help text: every option with an example of its use.

#include "batch/options.h"

namespace kov::batch {

// Returns one fixed text, copied into a new string on each call, with no state behind it and no
// arguments to shape it. Nothing in it is generated: the defaults, the CSV column lists and the
// exit codes are typed by hand, so a change to the code that sets one of them has to be repeated
// here. The near columns, for instance, follow NearColumns in batch/near_table.cpp: frequency, x,
// y and z, then the seven E cells, the seven H cells, the density, the ratio and the error.
std::string HelpText() {
  // A raw literal, so every space and line break between the delimiters is printed as it stands,
  // and a source comment placed inside would be printed too. The text starts right after the
  // opening parenthesis to avoid a blank first line, and the line break before the closing
  // delimiter ends the output with a newline. Parentheses and quotes need no escape, but a closing
  // parenthesis directly followed by a double quote would end the literal early. The examples
  // should keep agreeing with the rules beside them: 290:310:21 steps by 1 MHz, and --shard 2/3
  // takes points 1, 4, ... 19 of it, seven frequencies from 291 to 309.
  return R"(Usage: kovalen-batch [OPTION]... FILE...
Solves KOVALEN problem data files (or NEC-2 card decks) without a terminal
and writes the results as text, CSV or JSON to standard output (or --out
FILE), or a plot to a file.
Without options it prints the report of each file, as the files menu's
output command writes it with the current and pattern printouts answered Y.

Options (long options also take --name=value, and may be abbreviated):
      --sweep START:STOP:COUNT   solve at COUNT frequencies from START to STOP
                                 MHz, both ends included
                                   kovalen-batch DIPOLE.DAT --sweep 290:310:21
      --z0 OHMS                  reference resistance of the reflection
                                 coefficient and the SWR (default 50, or a
                                 deck's ZO card)
                                   kovalen-batch DIPOLE.DAT --sweep 280:320:41 --z0 75
      --pattern ZSTART:ZSTEP:ZCOUNT[,ASTART:ASTEP:ACOUNT]
                                 pattern angles in degrees, as the pattern
                                 dialogue takes them (default 0:10:37,0:0:1)
                                   kovalen-batch DIPOLE.DAT --pattern 0:5:73,0:90:2
      --format text|csv|json     output format (default text)
                                   kovalen-batch DIPOLE.DAT --format json
      --table source|currents|pattern|sweep|near
                                 the table a CSV stream (or the text) holds;
                                 default: sweep with --sweep, else source;
                                 near: the near fields alone, written as they
                                 are computed (CSV, JSON or text)
                                   kovalen-batch DIPOLE.DAT --format csv --table currents
      --line P1,P2,Z0,LENGTH[,Y1RE,Y1IM,Y2RE,Y2IM]
                                 a lossless line of Z0 ohms (crossed when
                                 negative) and LENGTH metres (0: the distance
                                 between the pulses) from pulse P1 to pulse
                                 P2, with shunt admittances (siemens) across
                                 its ends; may be given more than once
                                   kovalen-batch DIPOLE.DAT --line 4,1,50,0.25,0,0,1e10,0
      --network P1,P2,Y11RE,Y11IM,Y12RE,Y12IM,Y22RE,Y22IM
                                 a two-port between pulses P1 and P2 by its
                                 short-circuit admittances (siemens); may be
                                 given more than once
                                   kovalen-batch DIPOLE.DAT --network 4,1,0,0,0,0.02,0,0
      --near-e X:DX:NX,Y:DY:NY,Z:DZ:NZ
                                 the electric near field (V/m) on a grid of
                                 NX x NY x NZ points (metres), for --table near;
                                 may be given more than once
                                   kovalen-batch DIPOLE.DAT --table near --near-e 0.1:0.1:10,0:0:1,-0.5:0.1:11
      --near-h X:DX:NX,Y:DY:NY,Z:DZ:NZ
                                 the magnetic near field (A/m) on such a grid
                                   kovalen-batch DIPOLE.DAT --table near --near-h 0:0.5:5,0:0.5:5,0:0:1 --format csv
      --exposure WATTS           scale the near fields to WATTS of input power
                                 and add the power density (W/m2): an
                                 estimate from the model, not a measurement
                                   kovalen-batch DIPOLE.DAT --table near --near-e 1:1:10,0:0:1,0:0:1 --exposure 100
      --exposure-limit W_PER_M2  add the power density's ratio to this level
                                   kovalen-batch DIPOLE.DAT --table near --near-e 1:1:10,0:0:1,0:0:1 --exposure 100 --exposure-limit 10
      --plot current|pattern|polar|swr|pattern3d|geometry
                                 draw a plot into --out (PNG, SVG or PDF by
                                 the name's extension); swr needs --sweep;
                                 pattern3d is the pattern as a surface of
                                 gain (dBi, 30 dB deep), geometry the wires
                                 in four views coloured by their current
                                   kovalen-batch DIPOLE.DAT --plot polar --pattern 0:2:181 --out dipole.png
      --view                     write the 3-D view into --out FILE.html: one
                                 page, needing no network, with the wires
                                 coloured by their current, the sources and
                                 loads, the pattern as a surface of gain and,
                                 with a sweep, a slider over the frequencies;
                                 the pattern is the whole sphere every 5
                                 degrees unless --pattern says otherwise
                                   kovalen-batch DIPOLE.DAT --view --sweep 280:320:9 --out dipole.html
  -o, --out FILE                 write the output to FILE instead of standard
                                 output; FILE is replaced only when complete
                                 (a device or a pipe is written straight)
                                   kovalen-batch DIPOLE.DAT --sweep 290:310:21 --format csv --out sweep.csv
  -j, --jobs N                   solve on N threads (default: one per core,
                                 at most four per core); the output does
                                 not depend on N
                                   kovalen-batch DIPOLE.DAT --sweep 100:500:401 --jobs 4
      --shard K/N                compute only the sweep points i (from 0) with
                                 i mod N = K - 1, for spreading a sweep over
                                 machines
                                   kovalen-batch DIPOLE.DAT --sweep 290:310:21 --shard 2/3 --format csv
      --no-header                leave out the CSV header line
                                   kovalen-batch DIPOLE.DAT --sweep 290:310:21 --format csv --no-header
      --from-nec DECK            read DECK as a NEC-2 card deck (a FILE named
                                 *.nec is one too): its FR sweep, first RP card,
                                 loads and ZO are used unless options say
                                 otherwise
                                   kovalen-batch --from-nec yagi.deck --format csv
      --to-dat OUT               write the deck's problem as a data file OUT;
                                 nothing is solved
                                   kovalen-batch yagi.nec --to-dat YAGI.DAT
      --to-nec OUT               write the problem as a NEC-2 deck OUT for
                                 nec2c; nothing is solved
                                   kovalen-batch DIPOLE.DAT --to-nec dipole.nec
      --ground free|perfect|rc:EPSR,SIGMA|sommerfeld:EPSR,SIGMA
                                 the ground under the problem: free space, a
                                 perfect conductor, or soil of relative
                                 permittivity EPSR and conductivity SIGMA
                                 (S/m) by the reflection-coefficient method or
                                 the Sommerfeld-Norton method; a named soil
                                 may stand for EPSR,SIGMA: poor (5, 0.001),
                                 average (13, 0.005), good (20, 0.0303),
                                 fresh-water (80, 0.001), sea (81, 5)
                                   kovalen-batch dipole.nec --ground sommerfeld:average
      --screen N,RADIUS,WIRE     a screen of N radial wires of WIRE radius
                                 out to RADIUS (m) under an rc ground
                                   kovalen-batch vertical.nec --ground rc:13,0.005 --screen 16,10,0.001
      --segments-even            cut a deck's wire in two where its source or
                                 load would sit between junctions or on the
                                 ground, so that it falls on a pulse at the
                                 centre of its segment
                                   kovalen-batch dipole11.nec --segments-even
  -h, --help                     show this help and exit
                                   kovalen-batch --help
      --version                  show the version and exit
                                   kovalen-batch --version

CSV columns (see kovalen-batch(1) for the units):
  sweep     frequency_mhz,source,pulse,v_re,v_im,i_re,i_im,r_ohm,x_ohm,
            abs_z_ohm,reflection,swr,power_w,error,warning
  source    frequency_mhz,source,pulse,v_re,v_im,i_re,i_im,r_ohm,x_ohm,
            power_w,error,warning
  currents  frequency_mhz,pulse,real,imaginary,magnitude,phase,error,warning
  pattern   frequency_mhz,zenith,azimuth,horizontal_db,vertical_db,
            total_db,horizontal_dbi,vertical_dbi,gain_dbi,error,warning
            (*_db as the pattern table shows it, 3.01 dB below the gain
            over a ground; *_dbi the gain over an isotropic radiator fed
            with the input power)
  near      frequency_mhz,x_m,y_m,z_m, for E ex_re,ex_im,ey_re,ey_im,ez_re,
            ez_im,e_abs, for H the same with h, with --exposure
            power_density_w_m2 (and limit_ratio), error
`error` holds the message of a point that could not be solved, `warning`
that of results no antenna could give (also told on standard error).

Exit status: 0 success; 1 a data file or deck that cannot be read, a problem
that cannot be solved (the other files and sweep points are still done), or
an output that cannot be written; 2 a usage fault.
)";
}

}  // namespace kov::batch
