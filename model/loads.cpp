#include "model/loads.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/format.h"

namespace kov {
namespace {

// Loads are limited by the pulses of the geometry and by the load table.
int LoadLimit(const ProblemState& s) { return s.pulseCount < EntryLimit(s) ? s.pulseCount : EntryLimit(s); }

// The circuit's impedance in doubles.
void CircuitImpedance(const LoadCircuit& load, double frequencyMHz, double& re, double& im) {
  const double omega = 2 * std::numbers::pi * frequencyMHz * 1e6;
  if (load.kind == LoadCircuit::kFixed) {
    re = load.resistance;
    im = load.reactance;
    return;
  }
  if (load.kind == LoadCircuit::kSeries) {
    double x = omega * load.inductance;
    if (load.capacitance != 0) x -= 1 / (omega * load.capacitance);
    re = load.resistance;
    im = x;
    return;
  }
  // The parallel circuit's admittance.
  const double g = load.resistance != 0 ? 1 / load.resistance : 0;
  double b = omega * load.capacitance;
  if (load.inductance != 0) b -= 1 / (omega * load.inductance);
  const double y2 = g * g + b * b;
  re = g / y2;
  im = -b / y2;
}

// Complex numbers in doubles for the wire's internal impedance, each
// operation written out so that no library form rounds differently.
struct Cx {
  double re, im;
};
Cx Add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx Mul(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Cx Div(Cx a, Cx b) {
  // Scaled by the larger part of b, so that neither square leaves the doubles.
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const double r = b.im / b.re, d = b.re + b.im * r;
    return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  const double r = b.re / b.im, d = b.re * r + b.im;
  return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

// J0(z) / J1(z) for z = (1 - j) x, x > 0. Up to |z| = 2000 from the
// continued fraction of the ratio of Bessel functions of neighbouring
// orders (from J(n-1) + J(n+1) = (2n/z) J(n)),
//   J1/J0 = 1 / (2/z - 1 / (4/z - 1 / (6/z - ...))),
// evaluated backwards from far enough that its start no longer matters (the
// terms settle once 2n/|z| passes 1 by a good margin). Beyond, from the
// asymptotic forms of the Hankel function H1, which dominates J where
// Im z < 0: J0/J1 = j (P0 + jQ0) / (P1 + jQ1) with P and Q to 1/z^3,
// whose error is of order |z|^-4.
Cx BesselRatio01(double x) {
  const Cx z{x, -x};
  const double modulus = std::sqrt(2.0) * x;
  if (modulus > 2000) {
    const Cx w = Div({1, 0}, z);  // 1/z
    const Cx w2 = Mul(w, w), w3 = Mul(w2, w);
    auto scaled = [](Cx v, double f) { return Cx{v.re * f, v.im * f}; };
    const Cx p0 = Add({1, 0}, scaled(w2, -9.0 / 128));
    const Cx q0 = Add(scaled(w, -1.0 / 8), scaled(w3, -75.0 / 1024));
    const Cx p1 = Add({1, 0}, scaled(w2, 15.0 / 128));
    const Cx q1 = Add(scaled(w, 3.0 / 8), scaled(w3, -105.0 / 1024));
    const Cx j{0, 1};
    return Mul(j, Div(Add(p0, Mul(j, q0)), Add(p1, Mul(j, q1))));
  }
  const Cx inverse = Div({2, 0}, z);  // 2/z
  const int terms = static_cast<int>(modulus + 40 + 4 * std::sqrt(modulus + 1));
  Cx tail{0, 0};  // J(n+1)/J(n) at the far end
  for (int n = terms; n >= 1; --n) {
    const Cx twoNOverZ{inverse.re * n, inverse.im * n};
    tail = Div({1, 0}, Add(twoNOverZ, {-tail.re, -tail.im}));
  }
  return Div({1, 0}, tail);  // tail is J1/J0
}

}  // namespace

std::string LoadPulseFault(const ProblemState& s, int pulse) {
  if (pulse >= 1 && pulse <= s.pulseCount) return {};
  if (s.pulseCount < 1) return "THIS GEOMETRY HAS NO PULSES FOR A LOAD";
  return "PULSE NO. MUST BE 1 TO " + FormatInt(s.pulseCount);
}

std::string LoadCountFault(const ProblemState& s, int n) {
  return n <= LoadLimit(s) ? std::string() : "NO. OF LOADS MUST BE AT MOST " + FormatInt(LoadLimit(s));
}

Complex LoadCircuitImpedance(const LoadCircuit& load, double frequencyMHz) {
  double re = 0, im = 0;
  CircuitImpedance(load, frequencyMHz, re, im);
  return Complex{Real(re), Real(im)};
}

void WireInternalImpedance(double a, double sigma, double frequencyMHz, double& re, double& im) {
  constexpr double kMu0 = 4e-7 * std::numbers::pi;
  const double omega = 2 * std::numbers::pi * frequencyMHz * 1e6;
  const double delta = std::sqrt(2 / (omega * kMu0 * sigma));
  const double x = a / delta;
  // Z = k J0(ka) / (2 pi a sigma J1(ka)), k = (1 - j)/delta.
  const Cx ratio = BesselRatio01(x);
  const Cx k{1 / delta, -1 / delta};
  const Cx z = Mul(k, ratio);
  const double scale = 2 * std::numbers::pi * a * sigma;
  re = z.re / scale;
  im = z.im / scale;
}

void LoadCircuitValues(const LoadCircuit& load, double frequencyMHz, double& re, double& im) {
  CircuitImpedance(load, frequencyMHz, re, im);
}

bool LoadCircuitOpen(const LoadCircuit& load, double frequencyMHz) {
  double re = 0, im = 0;
  CircuitImpedance(load, frequencyMHz, re, im);
  return std::isnan(re) || std::isnan(im);
}

bool LoadTermsOpen(const std::vector<LoadTerm>& terms, double frequencyMHz) {
  for (const LoadTerm& t : terms) {
    if (t.kind == LoadTerm::kCircuit && LoadCircuitOpen(t.circuit, frequencyMHz)) return true;
  }
  return false;
}

Complex LoadTermsImpedance(const std::vector<LoadTerm>& terms, double frequencyMHz) {
  if (terms.size() == 1 && terms.front().kind == LoadTerm::kCircuit && terms.front().share == 1) {
    return LoadCircuitImpedance(terms.front().circuit, frequencyMHz);
  }
  double sumRe = 0, sumIm = 0;
  for (const LoadTerm& t : terms) {
    double re = 0, im = 0;
    if (t.kind == LoadTerm::kCircuit) {
      CircuitImpedance(t.circuit, frequencyMHz, re, im);
    } else {
      WireInternalImpedance(t.wireRadius, t.conductivity, frequencyMHz, re, im);
      re *= t.length;
      im *= t.length;
    }
    sumRe += t.share * re;
    sumIm += t.share * im;
  }
  return Complex{Real(sumRe), Real(sumIm)};
}

std::string LoadsRefusal(const ProblemState& s) {
  std::string fault = LoadCountFault(s, s.loadCount);
  for (int k = 1; fault.empty() && k <= s.loadCount; ++k) {
    fault = LoadPulseFault(s, s.loadPulse[k]);
    if (!fault.empty()) fault = "LOAD " + FormatInt(k) + ": " + fault;
  }
  return fault;
}

}  // namespace kov
