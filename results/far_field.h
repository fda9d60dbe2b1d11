#pragma once
// The far field of the solved pulse currents (with their images over a
// ground plane) in one direction, as values normalised by normalisingPower
// and in dB.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/problem_state.h"

namespace kov {

// cos and sin of one azimuth cut, computed once per cut by its caller.
struct AzimuthTrig {
  Real cosPhi{};
  Real sinPhi{};
};
AzimuthTrig AzimuthTrigOf(Real azimuthAngle);

// The direction's working values: ct, st = cos and sin of the zenith angle,
// (tx, ty, tz) the unit vector of increasing zenith angle, (rx, ry) the
// horizontal part of the direction (its vertical part is ct).
struct Direction {
  Real ct{}, st{};
  Real tx{}, ty{}, tz{};
  Real rx{}, ry{};
};
Direction DirectionOf(Real zenithAngle, const AzimuthTrig& azimuth);

struct RadiationSum {
  Complex x, y, z;
};

// The value of a direction at or below which its dB value is shown as -999.
inline constexpr double kPatternFloor = 1e-30;
inline constexpr double kNoPatternDb = -999;

// The dB value of a linear value: 10 log10 as 4.343 ln, kNoPatternDb at or
// below kPatternFloor.
Real Decibels(Real value);

struct FarFieldValue {
  Real horizontal{};  // linear, normalised
  Real vertical{};
  Real horizontalDb{};  // kNoPatternDb at or below kPatternFloor
  Real verticalDb{};
};

// Adds pulse p's contribution (for imageSign -1, that of its image in the
// ground plane) to the direction's radiation sum.
void AddPulseRadiation(const ProblemState& s, const Direction& d, int p, int imageSign, RadiationSum& sum);

// The scratch memory of the radiation sum: each wire's shape factors and
// each pulse's phase of the present direction and pass. Its owner keeps it for every direction of a
// cut (or more), one for each thread that computes a pattern.
struct PatternWorkspace {
  struct Phase {
    Real cosPsi, sinPsi;
  };
  std::vector<Real> shapes, negativeShapes;  // by wire, orientation positive and negative
  std::vector<char> known;
  std::vector<Phase> phases;  // by pulse
  // The phases of the pulses whose centre lies on the z axis, which depend
  // on the direction through its zenith alone: for each pass, a block of
  // them by the bits of cos theta, the axis pulses in their order, each with
  // the bits of the phase angle its cosine and sine belong to.
  struct AxisPhase {
    std::uint64_t psiBits = 0;
    bool known = false;
    Phase phase{};
  };
  std::unordered_map<std::uint64_t, std::size_t> axisBlocks[2];  // by pass
  std::vector<std::vector<AxisPhase>> axisPhases;
  std::size_t axisEntries = 0;
};

// The radiation sum of every pulse, with the image pass over a ground plane.
RadiationSum RadiationSumAt(const ProblemState& s, const Direction& d, PatternWorkspace& workspace);
// The same sum with AddPulseRadiation for every pulse, each step as written:
// the twin that RadiationSumAt (which takes each wire's shape factor once a
// pass) must equal to the last bit.
RadiationSum RadiationSumAsWritten(const ProblemState& s, const Direction& d);

// The two components at zenith angle zenithAngle (degrees) of the cut, as
// plain data. normalisingPower must not be zero: the callers show their
// message instead.
FarFieldValue FarFieldOf(const ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth,
                         PatternWorkspace& workspace);
// The same, stored as resultTable[n] (horizontal first) for the pattern plot.
FarFieldValue FarFieldAt(ProblemState& s, Real zenithAngle, const AzimuthTrig& azimuth, int n,
                         PatternWorkspace& workspace);

// A pattern needs a normalising power to divide by.
inline bool PatternDefined(const ProblemState& s) { return !(s.normalisingPower == Real(0)); }

}  // namespace kov
