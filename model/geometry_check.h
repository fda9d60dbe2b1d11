#pragma once
// What the thin-wire method cannot model well in a geometry it takes: wires
// too thick or too thin for their segments, wires that touch, wires in or on
// the ground, segments too long for the wavelength. The problem is computed
// as entered all the same; these findings say what makes its results doubtful,
// as data, so that each program can say it in its own words.

#include <string>
#include <vector>

#include "model/problem_state.h"

namespace kov {

enum class GeometryDoubt {
  kThickWire,     // a segment shorter than kThickWireRatio radii (the bound NEC-2 uses)
  kThinWire,      // a segment longer than kBuild.thinWireRatio radii: the arithmetic loses the radius
  kWiresTouch,    // two wires closer than the sum of their radii, away from an end they share
  kBelowGround,   // over a ground plane: a part of the wire below z = 0
  kOnGround,      // over a ground plane: a part nearer z = 0 than the radius, away from a grounded end
  kLongSegments,  // segments longer than kLongSegmentWavelengths wavelengths
};

inline constexpr double kThickWireRatio = 2;
inline constexpr double kLongSegmentWavelengths = 0.1;

struct GeometryFinding {
  GeometryDoubt doubt;
  int wire;       // the wire (the lower-numbered one of two that touch)
  int other = 0;  // kWiresTouch: the other wire
  bool operator==(const GeometryFinding&) const = default;
};

// The doubts of the wires themselves, checked when the geometry is listed:
// thick and thin wires, and wires that touch, in wire order. Wires without
// segments or radius are left to the solve, which names them.
std::vector<GeometryFinding> GeometryFindings(const ProblemState& s);
// The doubts that depend on the frequency and the environment, checked when
// they are shown for acceptance: segments too long for the wavelength of
// frequencyMHz, and over a ground plane (groundPlane 2) wires below it or
// nearer to it than their radius.
std::vector<GeometryFinding> EnvironmentFindings(const ProblemState& s);

// Empty, or the words for the wires whose segments are shorter than their
// radius ("WIRE 13: SEGMENTS SHORTER THAN THE RADIUS - THE THIN-WIRE MODEL
// DOES NOT HOLD", the first such wire and how many more): there the current
// on the axis and the field tested on the surface lie closer together than
// across the segment, and the model fails outright, well past the doubt of
// kThickWire. kovalen-batch gives it in every row's warning.
std::string ShortSegmentWarning(const ProblemState& s);

// The interactive program's words for a finding (at most 65 characters, so
// that " PRESS ANY KEY" fits beside it on one row).
std::string GeometryFindingText(const GeometryFinding& finding);

}  // namespace kov
