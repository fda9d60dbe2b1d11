#pragma once
// The pattern request: which directions a pattern's tables hold. One form of
// it serves the problem state, a deck's RP cards and the batch program's
// --pattern.

#include "platform/real.h"

namespace kov {

// azimuthCount cuts from azimuthStart by azimuthStep, each of zenithCount
// directions from zenithStart by zenithStep (degrees), the angles running
// by repeated addition. The defaults are the pattern dialogue's first: the
// x-z plane from zenith 0 to 360 every 10 degrees.
struct PatternRange {
  Real zenithStart = 0.0, zenithStep = 10.0;
  int zenithCount = 37;
  Real azimuthStart = 0.0, azimuthStep = 0.0;
  int azimuthCount = 1;
  bool operator==(const PatternRange&) const = default;
};

// The most azimuth cuts a pattern request of kovalen-batch may ask, in
// --pattern or on an RP card (the zenith angles are bounded by the build's
// zenith limit), so that one frequency's pattern is at most some twelve
// million rows.
inline constexpr int kAzimuthLimit = 32767;

}  // namespace kov
