#include "solver/solver.h"

namespace kov {

// Not built yet.
void FillImpedanceMatrix(ProblemState&, ProgressLine&) {}
void FactorMatrix(ProblemState& s, ProgressLine&) {
  s.matrixFactored = true;
  s.currentsSolved = false;
  s.factorStatus = 1e31;
}
bool SolveCurrents(ProblemState&, ProgressLine&) { return false; }
bool FactorisationFailed(const ProblemState& s) { return s.factorStatus == Real(1e31); }

}  // namespace kov
