#pragma once
// What one solve of a problem at one frequency yields for the batch
// program's tables and plots: plain values, computed by the engine.

#include <memory>
#include <string>
#include <vector>

#include "model/problem_state.h"
#include "results/current.h"

namespace kov::batch {

// One block of the source data: a voltage source, or a load under a plane wave.
struct SourceRow {
  int source = 0;  // k: the source's (or the load's) number
  int pulse = 0;
  Complex voltage;  // as the source data shows it
  Complex current;
  Complex impedance;  // meaningless when zeroCurrent
  bool zeroCurrent = false;
  Real power{};  // this source's input power (a load's dissipated power), watts
};

// One row of the current table: pulse, current, magnitude, phase.
using CurrentRow = CurrentTableRow;

// The *_db values are the interactive program's: normalised by its
// normalising power, which over a ground counts the image's power as well
// (3.01 dB below the gain); the *_dbi values are the gain over an isotropic
// radiator fed with the same input power, as NEC-2 gives it.
struct PatternRow {
  Real zenith{}, azimuth{};  // degrees
  Real horizontalDb{}, verticalDb{}, totalDb{};
  Real horizontalDbi{}, verticalDbi{}, gainDbi{};
};

// The current along the wires as the current plot walks it: every segment
// end, with its distance along the wires laid end to end.
struct CurrentProfile {
  std::vector<Real> distance;   // metres from end 1 of wire 1
  std::vector<Real> magnitude;  // amperes
  std::vector<Real> wireEnds;   // distance of the end of every wire but the last
};

struct PointResult {
  Real frequencyMHz{};
  std::string error;  // empty when solved; else the message of the failure
  // Empty, or why the results cannot be physical (the words the text report
  // and the interactive program give); the point is solved all the same.
  // `warning` holds for the source, current and sweep rows; the pattern's
  // rows have their own, which adds what only the pattern shows.
  std::string warning;
  std::string patternWarning;
  // Empty, or what makes the geometry's every point doubtful beyond the
  // method (segments shorter than their radius): in the warning cell of
  // every row beside the point's own warning, said once on standard error.
  std::string geometryWarning;
  std::vector<SourceRow> sources;
  std::vector<Complex> loadImpedance;  // each load's impedance at this frequency, ohms
  std::vector<CurrentRow> currents;
  std::string patternError;         // empty when the pattern is defined
  std::vector<PatternRow> pattern;  // cut after cut
  int patternCutSize = 0;           // rows of one cut: the zenith count
  CurrentProfile profile;
  std::string text;  // what a text run writes for the point (LF line ends), when asked for
  // A pattern too large to hold: the solved problem (without its matrix),
  // from which the pattern and the text are made as they are written; the
  // pattern, patternCutSize and text above are then left empty.
  // Shared by copies of the point, which only read it.
  std::shared_ptr<const ProblemState> solved;
};

}  // namespace kov::batch
