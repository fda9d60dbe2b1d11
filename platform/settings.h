#pragma once
// Everything that differs between the two programs, in one place. The build
// selects the compact settings with the compile definition KOVALEN_COMPACT.

#include "platform/real.h"

namespace kov {

struct BuildSettings {
  bool compact;
  const char* programName;
  int capacity;             // per-wire, per-pulse, per-load and per-source entries
  int pointCapacity;        // geometry points
  int fixedMaxPulses;       // 0: sized from free memory at start-up
  int matrixStride;         // Complex entries per matrix row
  int exponentDigits;       // exponent form of written reals
  int fractionReserve;      // fraction digits = width - fractionReserve
  int resultTableSize;      // entries of resultTable and the pattern plot's columns
  int zenithLimit;          // largest zenith count of the pattern choice
  int plotPoints;           // current plot point table
  int plotWires;            // current plot wire tables
  int wavelengthWidth;      // frequency dialogue
  int dataRealWidth;        // data file frequency, load, plane-wave and source reals
  int reportFrequencyWidth; // report frequency and wavelength
  bool reportOneLineWires;  // report geometry table: one 80-column line per wire
};

#if defined(KOVALEN_COMPACT)
inline constexpr BuildSettings kBuild{true, "kovalen", 50, 100, 50, 50, 2, 7, 181, 181, 150, 50, 17, 17, 17, true};
#else
inline constexpr BuildSettings kBuild{false, "kovalen87", 161, 483, 0, 161, 4, 9, 361, 361, 161, 161, 23, 23, 23, false};
#endif

inline constexpr int kCapacity = kBuild.capacity;
inline constexpr int kPointCapacity = kBuild.pointCapacity;
inline constexpr int kResultTableSize = kBuild.resultTableSize;

}  // namespace kov
