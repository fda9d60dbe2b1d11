#pragma once
#include <string>
#include <vector>

#include "model/problem_state.h"

namespace kov {

// The loads dialogue's words for a load count it refuses (above the pulses
// of the geometry or the load table), and for a load pulse that names no
// pulse of the geometry; empty when the value is taken. A count of 0 or
// below means no loads.
std::string LoadCountFault(const ProblemState& s, int count);
std::string LoadPulseFault(const ProblemState& s, int pulse);

// A load given as a circuit, whose impedance depends on the frequency: R, L
// and C in series or in parallel, or a fixed R + jX.
struct LoadCircuit {
  enum Kind { kSeries = 0, kParallel = 1, kFixed = 4 };
  Kind kind = kFixed;
  double resistance = 0;   // ohms
  double inductance = 0;   // henries; 0: none
  double capacitance = 0;  // farads; 0: none
  double reactance = 0;    // ohms, kFixed only
};
// The impedance of the circuit at the frequency (MHz): series R + jwL +
// 1/(jwC), the parallel circuit's 1 / (1/R + 1/(jwL) + jwC), or the fixed
// R + jX. An element given as 0 is left out of the circuit: no capacitor in
// series, no resistor or inductor in parallel.
Complex LoadCircuitImpedance(const LoadCircuit& load, double frequencyMHz);
// The same resistance and reactance in doubles, before they are rounded to
// Real: both not a number where a parallel L and C with no resistor
// resonate exactly (the ideal circuit is open there, its impedance 0/0),
// either one as large as the arithmetic gives near such a resonance.
void LoadCircuitValues(const LoadCircuit& load, double frequencyMHz, double& re, double& im);
// True where the circuit is open: no impedance, however large, stands for it.
bool LoadCircuitOpen(const LoadCircuit& load, double frequencyMHz);

// The internal impedance per metre (ohms/m) of a round wire of radius a (m)
// and conductivity sigma (S/m) at the frequency (MHz), skin effect included:
// Z = k J0(ka) / (2 pi a sigma J1(ka)) with k = (1 - j) / delta and the skin
// depth delta = sqrt(2 / (omega mu0 sigma)). It tends to 1/(pi a^2 sigma) at
// low frequency and to (1 + j) / (2 pi a sigma delta) when a >> delta.
void WireInternalImpedance(double a, double sigma, double frequencyMHz, double& re, double& im);

// One part of a pulse's load: a circuit, or `length` metres of round wire of
// a conductivity, of which the pulse takes the fraction `share` (a load
// spread along a segment belongs half to each junction of the segment).
struct LoadTerm {
  enum Kind { kCircuit, kWireConductivity };
  Kind kind = kCircuit;
  LoadCircuit circuit;      // kCircuit
  double conductivity = 0;  // S/m, kWireConductivity
  double wireRadius = 0;    // m
  double length = 0;        // m
  double share = 1;
};
// The impedance of a pulse's load at the frequency (MHz): the sum of its
// terms in their order. One whole circuit is LoadCircuitImpedance's value.
Complex LoadTermsImpedance(const std::vector<LoadTerm>& terms, double frequencyMHz);
// True where one of the terms is a circuit that is open (LoadCircuitOpen).
bool LoadTermsOpen(const std::vector<LoadTerm>& terms, double frequencyMHz);

// What the loads dialogue refuses of the loads as they stand (a problem read
// from a data file, accepted without a screen): an empty text, or its words
// for the count, or "LOAD k: " and its words for load k's pulse.
std::string LoadsRefusal(const ProblemState& s);

}  // namespace kov
