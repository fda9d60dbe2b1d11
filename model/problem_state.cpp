/*
 * Manages the storage of the problem record and gives it its starting values. Allocate, Reserve
 * and copying all go through Make, which discards the matrix's old contents, while the tables keep
 * theirs as they grow. InitialiseProblem sets the pulse limit first, because the matrix rows and
 * the cleared wires depend on it.
 */
#include "model/problem_state.h"

#include <algorithm>
#include <cstring>

namespace kov {

ImpedanceMatrix::ImpedanceMatrix(const ImpedanceMatrix& other) { *this = other; }

ImpedanceMatrix& ImpedanceMatrix::operator=(const ImpedanceMatrix& other) {
  if (this == &other) return *this;
  Make(other.rows_, other.rowLength_);
  // Both blocks now have the same row spacing, so one flat copy puts every entry in its place.
  if (other.block_.Size() > 0) std::memcpy(block_.Data(), other.block_.Data(), other.block_.Size());
  return *this;
}

void ImpedanceMatrix::Make(int rows, std::size_t rowLength) {
  rows_ = rows > 0 ? rows : 0;
  rowLength_ = rowLength;
  block_ = ZeroedBlock();  // the old block goes before the new one comes
  block_ = ZeroedBlock(static_cast<std::size_t>(rows_) * rowLength_ * sizeof(Complex));
}

void ImpedanceMatrix::Allocate(int rows) { Make(rows, static_cast<std::size_t>(kBuild.matrixStride) + 1); }

void ImpedanceMatrix::Reserve(int pulses) {
  if (pulses <= rows_ && pulses <= Columns()) return;
  // Columns 0..pulses, rounded up to whole 64-byte lines (4 entries).
  const std::size_t length = (static_cast<std::size_t>(pulses) + 1 + 3) / 4 * 4;
  // For 50 pulses the length is 52 entries, so Columns() then gives 51, one more than asked.
  Make(pulses, length);
}

void SetTableCapacity(ProblemState& s, int entries) {
  // The capacity of wireX1 stands for all the entry tables, so one left out of the list below
  // would stay short.
  if (entries <= TableCapacity(s)) return;
  auto grow = [entries](auto&... table) { (table.Resize(entries), ...); };
  grow(s.wireX1, s.wireY1, s.wireZ1, s.wireX2, s.wireY2, s.wireZ2, s.wireSegments, s.wireRadius, s.wireEnd1Connection,
       s.wireEnd2Connection, s.wireCosX, s.wireCosY, s.wireCosZ, s.wireSegmentLength, s.pulseWireMinus, s.pulseWirePlus,
       s.loadPulse, s.loadImpedance, s.sourcePulse, s.sourceMagnitude, s.sourcePhase, s.excitation, s.current, s.pivot);
  // With 100 entries, pulse 100 on wire 100 has its centre at point 299, which leaves point 300
  // for its far side.
  const int points = 3 * entries;
  if (points > PointCapacity(s)) {
    s.pointX.Resize(points);
    s.pointY.Resize(points);
    s.pointZ.Resize(points);
  }
}

void InitialiseProblem(ProblemState& s, int maxPulses) {
  s.maxPulses = MaxPulses(maxPulses);
  // The interactive programs' rows, allocated once; kovalen-batch's matrix
  // waits for its problem.
  s.matrixRow.Allocate(s.maxPulses <= kBuild.matrixStride ? s.maxPulses : 0);
  const int cleared = std::min(WireLimit(s), TableCapacity(s));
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
  for (int k = 1; k <= TableCapacity(s); ++k) {
    s.sourcePulse[k] = 1;
    s.sourceMagnitude[k] = 0;
    s.sourcePhase[k] = 0;
  }
  // Eight segments with both ends free carry 7 pulses, so pulse 4 is the middle one, at z = 0.25.
  s.sourcePulse[1] = 4;
  s.sourceMagnitude[1] = 1.0;
  s.dialogue.menuChoice = 'G';
  MarkSolutionStale(s);
}

}  // namespace kov
