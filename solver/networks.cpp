#include "solver/networks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/format.h"
#include "solver/ground_elements.h"
#include "solver/solver.h"

namespace kov {
namespace {

Complex Add(const Complex& a, const Complex& b) { return {a.re + b.re, a.im + b.im}; }
Complex Subtract(const Complex& a, const Complex& b) { return {a.re - b.re, a.im - b.im}; }
Complex Multiply(const Complex& a, const Complex& b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex Negate(const Complex& a) { return {-a.re, -a.im}; }
Complex Scaled(const Complex& a, Real f) { return {f * a.re, f * a.im}; }

// The quotient t / a through |a| x |a|, as the factorisation divides.
Complex Divide(const Complex& t, const Complex& a) {
  const Real m = ComplexMagnitude(a);
  const Real d = m * m;
  return {(t.im * a.im + t.re * a.re) / d, (t.im * a.re - t.re * a.im) / d};
}

// A substitution's solution in matrix units to amperes: -j x / impedanceScale.
Complex ToAmperes(const Complex& x, Real impedanceScale) { return {x.im / impedanceScale, -x.re / impedanceScale}; }

bool Finite(Real x) { return FiniteReal(x); }
bool Finite(const Complex& z) { return FiniteReal(z.re) && FiniteReal(z.im); }

// Below this |sin t| a line's admittances are taken to have no value. Near a
// whole number of half waves the terms of order 1 / sin t in the port system
// cancel to the finite result, which then keeps about eps / sin^2 t of
// relative error: at the bound, 1e-4 in either build (the bound is 1.5e-6 in
// the coprocessor build, 1.3e-4 in the compact one).
Real HalfWaveBound() {
  const double eps = static_cast<double>(std::numeric_limits<Real>::epsilon());
  return Real(100 * std::sqrt(eps));
}

Real Distance(const ProblemState& s, int p, int q) {
  const int a = CentrePoint(s, p);
  const int b = CentrePoint(s, q);
  const Real dx = s.pointX[b] - s.pointX[a];
  const Real dy = s.pointY[b] - s.pointY[a];
  const Real dz = s.pointZ[b] - s.pointZ[a];
  return Sqrt(dx * dx + dy * dy + dz * dz);
}

std::string EndFault(const ProblemState& s, const NetworkEnd& end, int which) {
  if (end.pulse < 1 || end.pulse > s.pulseCount) {
    const std::string range = s.pulseCount < 1 ? "the geometry has no pulses"
                                               : "the pulses are 1 to " + std::to_string(s.pulseCount);
    return "end " + std::to_string(which) + " is on pulse " + std::to_string(end.pulse) + ", but " + range;
  }
  if (end.orientation != 1 && end.orientation != -1) {
    return "end " + std::to_string(which) + " has orientation " + std::to_string(end.orientation) + ", not +1 or -1";
  }
  return {};
}

std::string Fault(const ProblemState& s, const TwoPortNetwork& n) {
  for (int which = 1; which <= 2; ++which) {
    const std::string fault = EndFault(s, which == 1 ? n.end1 : n.end2, which);
    if (!fault.empty()) return fault;
  }
  if (n.end1.pulse == n.end2.pulse) {
    return "both ends are on pulse " + std::to_string(n.end1.pulse) + ": a network joins two different pulses";
  }
  if (n.kind == TwoPortNetwork::Kind::kAdmittances) {
    if (!Finite(n.y11) || !Finite(n.y12) || !Finite(n.y22)) return "an admittance is not a finite number";
    return {};
  }
  if (!Finite(n.lineImpedance)) return "the line's impedance is not a finite number";
  if (n.lineImpedance == Real(0)) return "the line's impedance Z0 is 0 ohms; it must not be 0";
  if (!Finite(n.lineLength)) return "the line's length is not a finite number";
  if (n.lineLength < Real(0)) {
    return "the line's length is " + ShortestText(ToDouble(n.lineLength)) +
           " m; it must be 0 (the distance between its ends) or more";
  }
  if (!Finite(n.shunt1) || !Finite(n.shunt2)) return "a shunt admittance is not a finite number";
  if (n.lineLength == Real(0) && Distance(s, n.end1.pulse, n.end2.pulse) == Real(0)) {
    return "the line's length is 0 and its two pulses are at the same point: give its length";
  }
  return {};
}

// The solution of a (n x n, row-major) x = b by elimination with partial
// pivoting; false when a pivot is zero.
bool SolveSmallSystem(std::vector<Complex>& a, std::vector<Complex>& b, std::size_t n) {
  auto at = [&](std::size_t i, std::size_t j) -> Complex& { return a[i * n + j]; };
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    Real best = ComplexMagnitude(at(k, k));
    for (std::size_t i = k + 1; i < n; ++i) {
      const Real m = ComplexMagnitude(at(i, k));
      if (m > best) {
        best = m;
        pivot = i;
      }
    }
    if (!(best * best > Real(0))) return false;
    if (pivot != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(at(k, j), at(pivot, j));
      std::swap(b[k], b[pivot]);
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      const Complex f = Divide(at(i, k), at(k, k));
      for (std::size_t j = k + 1; j < n; ++j) at(i, j) = Subtract(at(i, j), Multiply(f, at(k, j)));
      b[i] = Subtract(b[i], Multiply(f, b[k]));
    }
  }
  for (std::size_t kb = n; kb-- > 0;) {
    Complex t = b[kb];
    for (std::size_t j = kb + 1; j < n; ++j) t = Subtract(t, Multiply(at(kb, j), b[j]));
    b[kb] = Divide(t, at(kb, kb));
  }
  return true;
}

// The currents in amperes of the right-hand side `b` through the factors;
// `b` and `x` hold the problem's table capacity, as its excitation does.
void SubstituteAmperes(const ProblemState& s, const ComplexArray& b, ComplexArray& x, ProgressLine& progress) {
  ComplexArray folded;
  Substitute(s.matrixRow, s.pulseCount, s.pivot, groundfill::FoldTiedExcitation(s, b, folded), x, progress);
  progress.EndLine();
  for (int p = 1; p <= s.pulseCount; ++p) x[p] = ToAmperes(x[p], s.impedanceScale);
}

NetworkSolution Found(NetworkOutcome outcome, int network = 0) {
  NetworkSolution solution;
  solution.outcome = outcome;
  solution.network = network;
  return solution;
}

NetworkSolution Solve(ProblemState& s, const std::vector<TwoPortNetwork>& networks, ProgressLine& progress) {
  NetworkSolution solution;
  std::vector<int> pulses;
  for (const TwoPortNetwork& n : networks) {
    pulses.push_back(n.end1.pulse);
    pulses.push_back(n.end2.pulse);
  }
  std::sort(pulses.begin(), pulses.end());
  pulses.erase(std::unique(pulses.begin(), pulses.end()), pulses.end());
  const std::size_t m = pulses.size();
  auto indexOf = [&](int pulse) {
    return static_cast<std::size_t>(std::lower_bound(pulses.begin(), pulses.end(), pulse) - pulses.begin());
  };
  solution.ports.resize(m);
  for (std::size_t i = 0; i < m; ++i) solution.ports[i].pulse = pulses[i];
  if (s.sourceKind == 'A') {
    for (int k = 1; k <= s.sourceCount; ++k) {
      const int p = s.sourcePulse[k];
      if (std::binary_search(pulses.begin(), pulses.end(), p)) solution.ports[indexOf(p)].source = true;
    }
  }

  // The networks' admittance matrix at the ports, each end's sign applied.
  std::vector<Complex> yn(m * m);
  for (std::size_t k = 0; k < networks.size(); ++k) {
    const TwoPortNetwork& n = networks[k];
    TwoPortAdmittance y;
    if (!AdmittanceOf(s, n, y)) return Found(NetworkOutcome::kInfiniteAdmittance, static_cast<int>(k) + 1);
    const std::size_t a = indexOf(n.end1.pulse);
    const std::size_t b = indexOf(n.end2.pulse);
    const Complex mutual = Scaled(y.y12, Real(n.end1.orientation * n.end2.orientation));
    yn[a * m + a] = Add(yn[a * m + a], y.y11);
    yn[b * m + b] = Add(yn[b * m + b], y.y22);
    yn[a * m + b] = Add(yn[a * m + b], mutual);
    yn[b * m + a] = Add(yn[b * m + a], mutual);
  }

  // The sources' currents with every port gap shorted, and the voltages of
  // the ports that carry a source.
  ComplexArray x0;
  x0.Resize(TableCapacity(s));
  SubstituteAmperes(s, s.excitation, x0, progress);
  for (NetworkPort& port : solution.ports) {
    if (!port.source) continue;
    const Real f = GroundFactor(s, port.pulse);
    port.voltage = Complex{s.excitation[port.pulse].re / f, s.excitation[port.pulse].im / f};
  }

  // One substitution per port without a source: the structure's currents for
  // 1 V across that gap alone (2 V on a ground pulse, whose second half is
  // the image of its first), its column of Ys.
  std::vector<std::size_t> unsourced;
  for (std::size_t i = 0; i < m; ++i) {
    if (!solution.ports[i].source) unsourced.push_back(i);
  }
  const std::size_t nf = unsourced.size();
  std::vector<ComplexArray> columns(nf);
  for (std::size_t j = 0; j < nf; ++j) {
    ComplexArray unit;
    unit.Resize(TableCapacity(s));
    columns[j].Resize(TableCapacity(s));
    const int q = pulses[unsourced[j]];
    unit[q] = Complex{GroundFactor(s, q), 0};
    SubstituteAmperes(s, unit, columns[j], progress);
  }

  // (Ys + Yn) U = -x0 - Yn U_sources at the ports without a source.
  std::vector<Complex> system(nf * nf);
  std::vector<Complex> rhs(nf);
  for (std::size_t i = 0; i < nf; ++i) {
    const std::size_t pi = unsourced[i];
    for (std::size_t j = 0; j < nf; ++j) {
      system[i * nf + j] = Add(columns[j][pulses[pi]], yn[pi * m + unsourced[j]]);
    }
    Complex r = Negate(x0[pulses[pi]]);
    for (std::size_t sj = 0; sj < m; ++sj) {
      if (solution.ports[sj].source) r = Subtract(r, Multiply(yn[pi * m + sj], solution.ports[sj].voltage));
    }
    rhs[i] = r;
  }
  if (!SolveSmallSystem(system, rhs, nf)) return Found(NetworkOutcome::kSingular);
  for (std::size_t i = 0; i < nf; ++i) solution.ports[unsourced[i]].voltage = rhs[i];

  // The currents by superposition, then the values at every port.
  ComplexArray x = x0;
  for (std::size_t j = 0; j < nf; ++j) {
    const Complex u = rhs[j];
    for (int p = 1; p <= s.pulseCount; ++p) x[p] = Add(x[p], Multiply(u, columns[j][p]));
  }
  for (std::size_t i = 0; i < m; ++i) {
    NetworkPort& port = solution.ports[i];
    port.structureCurrent = x[port.pulse];
    Complex j;
    for (std::size_t k = 0; k < m; ++k) j = Add(j, Multiply(yn[i * m + k], solution.ports[k].voltage));
    port.networkCurrent = j;
    if (!Finite(port.voltage) || !Finite(port.networkCurrent)) return Found(NetworkOutcome::kOverflow);
  }
  for (int p = 1; p <= s.pulseCount; ++p) {
    if (!Finite(x[p])) return Found(NetworkOutcome::kOverflow);
  }
  for (int p = 1; p <= s.pulseCount; ++p) s.current[p] = x[p];
  s.currentsSolved = true;
  return solution;
}

}  // namespace

std::string NetworkRefusal(const ProblemState& s, const std::vector<TwoPortNetwork>& networks) {
  for (std::size_t k = 0; k < networks.size(); ++k) {
    const std::string fault = Fault(s, networks[k]);
    if (!fault.empty()) return "network " + std::to_string(k + 1) + ": " + fault;
  }
  return {};
}

Real LineLength(const ProblemState& s, const TwoPortNetwork& network) {
  if (network.lineLength == Real(0)) return Distance(s, network.end1.pulse, network.end2.pulse);
  return network.lineLength;
}

bool AdmittanceOf(const ProblemState& s, const TwoPortNetwork& network, TwoPortAdmittance& y) {
  if (network.kind == TwoPortNetwork::Kind::kAdmittances) {
    y = {network.y11, network.y12, network.y22};
    return true;
  }
  const Real t = s.waveNumber * LineLength(s, network);
  const Real sine = Sin(t);
  const Real cosine = Cos(t);
  if (!(Abs(sine) >= HalfWaveBound())) return false;
  const Real z0 = Abs(network.lineImpedance);
  const Real self = -(cosine / (z0 * sine));
  Real mutual = Real(1) / (z0 * sine);
  if (network.lineImpedance < Real(0)) mutual = -mutual;
  y.y11 = Complex{network.shunt1.re, self + network.shunt1.im};
  y.y22 = Complex{network.shunt2.re, self + network.shunt2.im};
  y.y12 = Complex{0, mutual};
  return true;
}

const NetworkPort* NetworkSolution::PortAt(int pulse) const {
  for (const NetworkPort& port : ports) {
    if (port.pulse == pulse) return &port;
  }
  return nullptr;
}

std::string NetworkFindingText(const NetworkSolution& solution) {
  switch (solution.outcome) {
    case NetworkOutcome::kSolved: return {};
    case NetworkOutcome::kInfiniteAdmittance:
      return "NETWORK " + std::to_string(solution.network) +
             " IS A LINE A WHOLE NUMBER OF HALF WAVES LONG: ITS ADMITTANCES ARE INFINITE - NO CURRENTS.";
    case NetworkOutcome::kSingular: return "THE NETWORK EQUATIONS ARE SINGULAR - NO CURRENTS.";
    case NetworkOutcome::kStructureSingular: return "MATRIX IS SINGULAR - NO CURRENTS.";
    case NetworkOutcome::kOverflow: return std::string(kRealOverflowText) + " - NO CURRENTS.";
  }
  return {};
}

NetworkSolution SolveNetworks(ProblemState& s, const std::vector<TwoPortNetwork>& networks, ProgressLine& progress) {
  // Factors that cannot be divided by give no currents, with or without networks.
  if (s.pulseCount < 1 || !s.matrixFactored || FactorisationFailed(s) || HasZeroDiagonal(s.matrixRow, s.pulseCount)) {
    return Found(NetworkOutcome::kStructureSingular);
  }
  try {
    return Solve(s, networks, progress);
  } catch (const RealOverflowError&) {
    return Found(NetworkOutcome::kOverflow);
  }
}

}  // namespace kov
