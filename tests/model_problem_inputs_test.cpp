// The list of the problem's input fields: every field a person enters or a
// data file keeps takes part in the comparison and the copy of two
// problems, and nothing derived or solved does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/problem_inputs.h"

namespace kov {
namespace {

// The default problem with two wires, two loads and two sources, so that a
// row inside every count and one past it can be changed.
std::unique_ptr<ProblemState> Problem() {
  auto s = std::make_unique<ProblemState>();
  InitialiseProblem(*s, MaxPulses(160));
  s->wireCount = 2;
  s->loadCount = 2;
  s->sourceCount = 2;
  return s;
}

struct Change {
  std::string field;
  std::function<void(ProblemState&)> apply;
  bool copied;  // within the counts: CopyInputs takes it over
};

TEST(ProblemInputs, EveryInputFieldIsComparedAndCopiedWithinTheCounts) {
  const Change changes[] = {
      {"wire count", [](ProblemState& s) { s.wireCount = 1; }, true},
      {"segments of wire 2", [](ProblemState& s) { s.wireSegments[2] = 5; }, true},
      {"radius of wire 1", [](ProblemState& s) { s.wireRadius[1] = 0.25; }, true},
      {"end 1 code of wire 2", [](ProblemState& s) { s.wireEnd1Connection[2] = -1; }, true},
      {"end 2 code of wire 1", [](ProblemState& s) { s.wireEnd2Connection[1] = 0; }, true},
      {"x1 of wire 2", [](ProblemState& s) { s.wireX1[2] = 1; }, true},
      {"y1 of wire 1", [](ProblemState& s) { s.wireY1[1] = 1; }, true},
      {"z1 of wire 2", [](ProblemState& s) { s.wireZ1[2] = 1; }, true},
      {"x2 of wire 1", [](ProblemState& s) { s.wireX2[1] = 1; }, true},
      {"y2 of wire 2", [](ProblemState& s) { s.wireY2[2] = 1; }, true},
      {"z2 of wire 1", [](ProblemState& s) { s.wireZ2[1] = 1; }, true},
      {"frequency", [](ProblemState& s) { s.frequencyMHz = 14; }, true},
      {"environment", [](ProblemState& s) { s.groundPlane = 2; }, true},
      {"load count", [](ProblemState& s) { s.loadCount = 1; }, true},
      {"pulse of load 2", [](ProblemState& s) { s.loadPulse[2] = 3; }, true},
      {"resistance of load 1", [](ProblemState& s) { s.loadImpedance[1].re = 50; }, true},
      {"reactance of load 2", [](ProblemState& s) { s.loadImpedance[2].im = -25; }, true},
      {"excitation kind", [](ProblemState& s) { s.sourceKind = 'P'; }, true},
      {"source count", [](ProblemState& s) { s.sourceCount = 1; }, true},
      {"pulse of source 2", [](ProblemState& s) { s.sourcePulse[2] = 6; }, true},
      {"magnitude of source 1", [](ProblemState& s) { s.sourceMagnitude[1] = 2; }, true},
      {"phase of source 2", [](ProblemState& s) { s.sourcePhase[2] = 90; }, true},
      {"wave theta", [](ProblemState& s) { s.waveTheta = 30; }, true},
      {"wave phi", [](ProblemState& s) { s.wavePhi = 30; }, true},
      {"wave polarization", [](ProblemState& s) { s.wavePolarization = 30; }, true},
      {"wave amplitude", [](ProblemState& s) { s.waveAmplitude = 3; }, true},
      {"wave phase", [](ProblemState& s) { s.wavePhase = 30; }, true},
      {"zenith step", [](ProblemState& s) { s.pattern.zenithStep = 5; }, true},
      {"azimuth count", [](ProblemState& s) { s.pattern.azimuthCount = 4; }, true},
      // Rows past the counts are compared (a refused data file must leave
      // them too) but not copied.
      {"radius of wire 3", [](ProblemState& s) { s.wireRadius[3] = 0.5; }, false},
      {"pulse of load 3", [](ProblemState& s) { s.loadPulse[3] = 9; }, false},
      {"phase of source 3", [](ProblemState& s) { s.sourcePhase[3] = 45; }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.field);
    const auto a = Problem();
    const auto b = Problem();
    ASSERT_TRUE(SameInputs(*a, *b));
    change.apply(*b);
    EXPECT_FALSE(SameInputs(*a, *b));
    const auto copy = Problem();
    CopyInputs(*b, *copy);
    EXPECT_EQ(SameInputs(*copy, *b), change.copied);
  }
}

TEST(ProblemInputs, WhatIsDerivedSolvedOrTheDialoguesOwnIsNoInput) {
  const std::function<void(ProblemState&)> changes[] = {
      [](ProblemState& s) { s.pulseCount = 7; },       [](ProblemState& s) { s.wireSegmentLength[1] = 0.0625; },
      [](ProblemState& s) { s.wavelength = 2; },       [](ProblemState& s) { s.current[1] = Complex{1, 1}; },
      [](ProblemState& s) { s.normalisingPower = 1; }, [](ProblemState& s) { s.matrixFactored = true; },
      [](ProblemState& s) { s.zenithAngle = 90; },     [](ProblemState& s) { s.dialogue.lastListedPoint = 4; },
  };
  int n = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(++n);
    const auto a = Problem();
    const auto b = Problem();
    change(*b);
    EXPECT_TRUE(SameInputs(*a, *b));
  }
}

}  // namespace
}  // namespace kov
