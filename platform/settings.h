#pragma once
// Everything that differs between the two programs, in one place. The build
// selects the compact settings with the compile definition KOVALEN_COMPACT.

#include "platform/real.h"

namespace kov {

struct BuildSettings {
  bool compact;  // the compact build (48-bit reals, fixed tables)
  const char* programName;
  const char* versionTag;    // the build's mark after the version on the title screen
  int capacity;              // per-wire, per-pulse, per-load and per-source entries
  int pointCapacity;         // geometry points
  int fixedMaxPulses;        // maxPulses of every run; 0: sized from free memory at start-up
  int matrixStride;          // Complex entries per matrix row
  bool wireCountShowsLimit;  // the wire-count prompt names maxPulses
  int shownSegmentBase;      // the segment prompt shows this less the pulses so far; 0: maxPulses
  int exponentDigits;        // exponent form of written reals
  int fractionReserve;       // fraction digits = width - fractionReserve
  int resultTableSize;       // entries of resultTable and the pattern plot's columns
  int zenithLimit;           // largest zenith count of the pattern choice
  int plotPoints;            // current plot point table
  int plotWires;             // current plot wire tables
  int wavelengthWidth;       // frequency dialogue
  int dataRealWidth;         // data file frequency, load, plane-wave and source reals
  int reportFrequencyWidth;  // report frequency and wavelength
  bool reportOneLineWires;   // report geometry table: one 80-column line per wire
  double thinWireRatio;      // segment/radius beyond which the arithmetic loses the radius (below)
};

// The thin-wire kernel takes distances sqrt(a^2 + z^2) from a wire's axis at
// radius a; once (a/segment)^2 is below the real type's epsilon the radius is
// lost in them, so the bound lies near 1/sqrt(epsilon): 7.4e5 for the 40-bit
// real, 6.7e7 for double. Measured on the default dipole with ever thinner
// wires (tests/model_geometry_check_test.cpp): the compact build's reactance
// leaves the double result by 1 % at a ratio of 1e6, the double's own
// leaves its smooth logarithmic course by 1 % at 1e8; ten times further both
// are wrong in sign.

#if defined(KOVALEN_COMPACT)
inline constexpr BuildSettings kBuild{
    .compact = true,
    .programName = "kovalen",
    .versionTag = " (48)",
    .capacity = 50,
    .pointCapacity = 100,
    .fixedMaxPulses = 50,
    .matrixStride = 50,
    .wireCountShowsLimit = false,
    .shownSegmentBase = 51,  // the segments of a wire with two free ends
    .exponentDigits = 2,
    .fractionReserve = 7,
    .resultTableSize = 181,
    .zenithLimit = 181,
    .plotPoints = 150,
    .plotWires = 50,
    .wavelengthWidth = 17,
    .dataRealWidth = 17,
    .reportFrequencyWidth = 17,
    .reportOneLineWires = true,
    .thinWireRatio = 1e6,
};
#else
inline constexpr BuildSettings kBuild{
    .compact = false,
    .programName = "kovalen87",
    .versionTag = " (87)",
    .capacity = 161,
    .pointCapacity = 483,
    .fixedMaxPulses = 0,
    .matrixStride = 161,
    .wireCountShowsLimit = true,
    .shownSegmentBase = 0,
    .exponentDigits = 4,
    .fractionReserve = 9,
    .resultTableSize = 361,
    .zenithLimit = 361,
    .plotPoints = 161,
    .plotWires = 161,
    .wavelengthWidth = 23,
    .dataRealWidth = 23,
    .reportFrequencyWidth = 23,
    .reportOneLineWires = false,
    .thinWireRatio = 1e8,
};
#endif

inline constexpr int kCapacity = kBuild.capacity;
inline constexpr int kPointCapacity = kBuild.pointCapacity;
inline constexpr int kResultTableSize = kBuild.resultTableSize;

// maxPulses of a run whose free memory allows `sized` pulses: the compact
// build's fixed count, else `sized`. The pulse limit of every rule.
constexpr int MaxPulses(int sized) { return kBuild.fixedMaxPulses > 0 ? kBuild.fixedMaxPulses : sized; }

}  // namespace kov
