/*
 * Copies and compares the inputs of two problems by handing a small lambda to the shared visitors,
 * so a field added to a visitor is covered here too. A copy leaves the target's solution flags as
 * they were.
 */
#include "model/problem_inputs.h"

#include <algorithm>

namespace kov {

void CopyInputs(const ProblemState& from, ProblemState& to) {
  // The rows must exist before the visitors write them; the target's tables may grow here but
  // never shrink.
  SetTableCapacity(to, std::max({from.wireCount, from.loadCount, from.sourceCount}));
  auto copy = [](const InputField&, auto& into, const auto& value) { into = value; };
  VisitSingleInputs(copy, to, from);
  for (int i = 1; i <= from.wireCount; ++i) VisitWireInputs(i, copy, to, from);
  for (int k = 1; k <= from.loadCount; ++k) VisitLoadInputs(k, copy, to, from);
  for (int k = 1; k <= from.sourceCount; ++k) VisitSourceInputs(k, copy, to, from);
  VisitWaveInputs(copy, to, from);
}

bool SameInputs(const ProblemState& a, const ProblemState& b) {
  bool same = true;
  // Once one field differs, the later visits still run but compare nothing.
  auto compare = [&same](const InputField&, const auto& x, const auto& y) { same = same && x == y; };
  VisitSingleInputs(compare, a, b);
  for (int k = 1; k <= std::min(TableCapacity(a), TableCapacity(b)); ++k) {
    VisitWireInputs(k, compare, a, b);
    VisitLoadInputs(k, compare, a, b);
    VisitSourceInputs(k, compare, a, b);
  }
  VisitWaveInputs(compare, a, b);
  return same;
}

}  // namespace kov
