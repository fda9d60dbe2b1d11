#include "model/problem_state.h"

namespace kov {

void ImpedanceMatrix::Allocate(int rows) {
  rows_ = rows > 0 ? rows : 0;
  data_.assign(static_cast<std::size_t>(rows_) * kRowLength, Complex{});
}

void InitialiseProblem(ProblemState& s, int maxPulses) {
  s.maxPulses = MaxPulses(maxPulses);
  s.matrixRow.Allocate(s.maxPulses);
  const int cleared = WireLimit(s);
  for (int i = 1; i <= cleared; ++i) {
    s.wireX1[i] = s.wireY1[i] = s.wireZ1[i] = 0;
    s.wireX2[i] = s.wireY2[i] = s.wireZ2[i] = 0;
    s.wireEnd1Connection[i] = i;
    s.wireEnd2Connection[i] = i;
    s.wireRadius[i] = 0;
    s.wireSegments[i] = 0;
  }
  s.loadCount = 0;
  s.wireCount = 1;
  s.wireZ2[1] = 0.5;
  s.wireSegments[1] = 8;
  s.wireRadius[1] = 0.001;
  // Wire 1's ends are free even when memory allowed no rows at all.
  s.wireEnd1Connection[1] = 1;
  s.wireEnd2Connection[1] = 1;

  s.sourceKind = 'A';
  s.sourceCount = 1;
  for (int k = 1; k <= kCapacity; ++k) {
    s.sourcePulse[k] = 1;
    s.sourceMagnitude[k] = 0;
    s.sourcePhase[k] = 0;
  }
  s.sourcePulse[1] = 4;
  s.sourceMagnitude[1] = 1.0;
  s.dialogue.menuChoice = 'G';
  MarkSolutionStale(s);
}

}  // namespace kov
