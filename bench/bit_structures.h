#pragma once
// The structures on which every way of building the solver must give the
// same bits (matrix, factors, pivots, currents, pattern): the fill's shortcut
// cases, the two benchmark structures, a three-element array over ground with
// a load, and a tilted V in free space with two radii and a junction. Each
// builder sets the geometry as the geometry entry stores it (connection codes
// in stored form), the electrical constants, and the excitation.

#include <initializer_list>
#include <stdexcept>

#include "bench_structures.h"
#include "solver/excitation.h"

namespace kov::bench {

// Wire i's ends and segments from any record with those fields.
template <class Wire>
void SetEndsAndSegments(ProblemState& s, int i, const Wire& w) {
  s.wireX1[i] = w.x1;
  s.wireY1[i] = w.y1;
  s.wireZ1[i] = w.z1;
  s.wireX2[i] = w.x2;
  s.wireY2[i] = w.y2;
  s.wireZ2[i] = w.z2;
  s.wireSegments[i] = w.segments;
}

struct WireWithStoredCodes {
  double x1, y1, z1, x2, y2, z2;
  int segments;
  double radius;
  int end1, end2;  // stored connection codes
};

// Replaces the problem's geometry; frequency 299.7924574 MHz (wavelength
// 1 m) unless changed before the call.
inline void SetWires(ProblemState& s, std::initializer_list<WireWithStoredCodes> wires, int groundPlane) {
  int i = 0;
  for (const WireWithStoredCodes& w : wires) {
    ++i;
    SetEndsAndSegments(s, i, w);
    s.wireRadius[i] = w.radius;
    s.wireEnd1Connection[i] = w.end1;
    s.wireEnd2Connection[i] = w.end2;
  }
  s.wireCount = i;
  s.groundPlane = groundPlane;
  if (DeriveGeometry(s) != 0) throw std::logic_error("a bit-check structure does not fit the build");
  DeriveElectricalConstants(s);
}

// The default problem as the G command leaves it, driven at pulse 4.
inline void DefaultWire(ProblemState& s) {
  s.groundPlane = 1;
  DeriveGeometry(s);
  DeriveElectricalConstants(s);
  Drive(s, 4);
}

// A horizontal wire 0.1 wavelength over ground and a vertical one beside
// it: both have interior pulses whose elements are copied.
inline void WireAboveGround(ProblemState& s) {
  SetWires(s, {{0, 0, 0.1, 0.5, 0, 0.1, 8, 0.001, 1, 1}, {1, 0, 0.05, 1, 0, 0.45, 6, 0.002, 2, 2}}, 2);
  Drive(s, 4);
}

// A junction pulse between two wires at an angle, the second one tilted.
inline void BentJunction(ProblemState& s) {
  SetWires(s, {{0, 0, 0.1, 0, 0, 0.5, 6, 0.001, 1, 1}, {0.2, 0.1, 0.3, 0, 0, 0.1, 4, 0.002, 2, 1}}, 2);
  Drive(s, 4);
}

inline void TwoMonopoles(ProblemState& s) {
  SetWires(s, {{0, 0, 0, 0, 0, 0.25, 4, 0.001, -1, 1}, {0.2, 0, 0, 0.2, 0, 0.25, 4, 0.001, -2, 2}}, 2);
  Drive(s, 1);
}

// A grounded wire with a tilted one joined to its top and a third leaving
// from the same point: ground pulses, junction pulses of three wires, two
// radii, loads on a ground pulse and on a junction.
inline void JunctionsLoadsAndGround(ProblemState& s) {
  const int n = kBuild.compact ? 4 : 10;
  SetWires(s,
           {{0, 0, 0, 0, 0, 0.3, n, 0.001, -1, 1},
            {0.15, 0.05, 0.2, 0, 0, 0.3, n, 0.002, 2, 1},
            {0, 0, 0.3, -0.1, 0.2, 0.45, n, 0.0015, 1, 3}},
           2);
  s.loadCount = 2;
  s.loadPulse[1] = 1;
  s.loadImpedance[1] = {50, 25};
  s.loadPulse[2] = n + 2;
  s.loadImpedance[2] = {10, -30};
  Drive(s, 1);
}

// A horizontal and a tilted wire over ground, lit by an oblique plane wave.
inline void PlaneWaveOverGround(ProblemState& s) {
  const int n = kBuild.compact ? 8 : 20;
  SetWires(s, {{0, 0, 0.1, 0.5, 0, 0.1, n, 0.001, 1, 1}, {1, 0, 0.05, 1, 0.1, 0.45, n, 0.002, 2, 2}}, 2);
  s.waveTheta = 60;
  s.wavePhi = 30;
  s.wavePolarization = 20;
  s.waveAmplitude = 1;
  s.wavePhase = 10;
  s.sourceKind = 'P';
  PlaneWaveExcitation(s);
}

// Reflector, driven element and director, horizontal, 0.3 wavelength over
// ground; the director carries a load at its centre pulse.
inline void ArrayOverGroundWithLoad(ProblemState& s) {
  SetWires(s,
           {{-0.2, -0.26, 0.3, -0.2, 0.26, 0.3, 10, 0.001, 1, 1},
            {0, -0.25, 0.3, 0, 0.25, 0.3, 10, 0.001, 2, 2},
            {0.2, -0.23, 0.3, 0.2, 0.23, 0.3, 10, 0.001, 3, 3}},
           2);
  s.loadCount = 1;
  s.loadPulse[1] = 23;
  s.loadImpedance[1] = {25, 40};
  Drive(s, 14);
}

// Two arms of different radii meeting at a point off every axis: the first
// pulse of the second arm is the junction, and the source.
inline void TiltedV(ProblemState& s) {
  SetWires(s, {{0.35, 0.1, 0.3, 0.05, 0.02, 0.1, 7, 0.001, 1, 1}, {0.05, 0.02, 0.1, -0.2, 0.3, 0.4, 9, 0.0025, 1, 2}},
           1);
  Drive(s, 6);
}

struct BitStructure {
  const char* name;
  void (*build)(ProblemState&);
};

inline constexpr BitStructure kBitStructures[] = {
    {"DefaultWire", DefaultWire},
    {"WireAboveGround", WireAboveGround},
    {"GroundedMonopoles", TwoMonopoles},
    {"BentJunction", BentJunction},
    {"JunctionsLoadsAndGround", JunctionsLoadsAndGround},
    {"PlaneWaveOverGround", PlaneWaveOverGround},
    {"BenchWire", StraightWire},
    {"BenchMonopoles", GroundedMonopoles},
    {"ArrayOverGroundWithLoad", ArrayOverGroundWithLoad},
    {"TiltedV", TiltedV},
};

}  // namespace kov::bench
