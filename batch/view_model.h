#pragma once
// The antenna as the 3-D pictures show it: the wires cut into half segments,
// each carrying the current of the pulses that span it; the markers of
// sources, loads and network ports; and, for every solved frequency, the
// currents, the feed values and the pattern as gain in dBi on a grid of
// directions. Plain values: the page writer and the document pictures read
// them, and a test can build one without solving anything.

#include <string>
#include <vector>

#include "batch/point.h"
#include "model/problem_state.h"

namespace kov::batch {

// Half a segment of a wire. Its current, in the wire's direction from end 1
// to end 2, is the sum of sign * current of each term's pulse: one pulse on
// a half segment of its own wire, every pulse joined into it at a wire's
// free end, none on the outer half of a free end.
struct ViewPiece {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  int wire = 0;
  struct Term {
    int pulse = 0;
    int sign = 1;
  };
  std::vector<Term> terms;
};

struct ViewWire {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  double radius = 0;
  int segments = 0;
};

enum class MarkerKind { kSource, kLoad, kPort };

// A source, a load or a network port at a pulse's centre. `label` names it
// ("source 1", "load 2"); what it holds at a frequency is in the point.
struct ViewMarker {
  MarkerKind kind = MarkerKind::kSource;
  int index = 0;  // the source's, load's or port's own number, from 1
  int pulse = 0;
  double x = 0, y = 0, z = 0;
  std::string label;
  std::string value;  // what it is whatever the frequency, e.g. "1 V at 0 deg"
};

// The feed values of one source at one frequency.
struct ViewSource {
  int source = 0;
  int pulse = 0;
  double r = 0, x = 0;  // ohms
  double swr = 0;       // against the run's z0; infinite for no current
  double powerW = 0;
  bool zeroCurrent = false;
};

struct ViewPoint {
  double frequencyMHz = 0;
  std::string error;                         // empty when solved
  std::vector<double> currentRe, currentIm;  // amperes, pulse 1 at [0]
  std::vector<ViewSource> sources;
  std::vector<double> loadR, loadX;  // each load's impedance at this frequency, ohms
  double inputPowerW = 0;
  // The pattern on the grid zenith x azimuth: gainDbi[a * zenith.size() + z],
  // kNoPatternDb where there is no field. Empty with patternError set when
  // the pattern is not defined.
  std::string patternError;
  std::vector<double> zenith, azimuth;  // degrees
  std::vector<double> gainDbi;
  double largestGainDbi = 0, largestZenith = 0, largestAzimuth = 0;
  bool hasLargest = false;
};

struct ViewModel {
  std::string name;        // the problem's name: the file's, or a deck's comments
  std::string file;        // the data file or deck it came from
  bool ground = false;     // a ground plane at z = 0
  std::string groundText;  // which ground: "a perfect ground", "average soil ... (Sommerfeld-Norton)"
  double z0 = 50;
  std::string excitation;  // "voltage sources", or the plane wave's direction
  bool planeWave = false;  // the pattern is then normalised by the wave's amplitude: no gain
  int pulseCount = 0;
  std::vector<ViewWire> wires;
  std::vector<ViewPiece> pieces;
  std::vector<ViewMarker> markers;
  std::vector<ViewPoint> points;
};

// The structure of the derived problem `s`: its wires, their half segments
// with the pulses that carry each, and the markers of its sources, loads and
// network ports (both ends of every line and two-port).
void SetStructure(const ProblemState& s, ViewModel& model);

// The view of one solved frequency: its pattern the table's gain in dBi,
// over a ground (`overGround`) only the directions above it.
ViewPoint ViewPointOf(const PointResult& point, bool overGround, double z0);

// The whole view of a run: the structure of `s` and every point.
ViewModel ViewModelOf(const ProblemState& s, const std::string& name, const std::string& file,
                      const std::vector<PointResult>& points, double z0);

// The current of a piece at a point: the sum of its terms.
Complex PieceCurrent(const ViewPiece& piece, const ViewPoint& point);

}  // namespace kov::batch
