#pragma once
#include <string_view>
#include <vector>

#include "model/problem_state.h"

namespace kov {

// One block of the source data: a voltage source, or a load under a plane wave.
struct SourceDataLine {
  int pulse = 0;
  Complex voltage;           // as shown: V / f for a voltage source, I x Z for a load
  Complex current;           // a source's: its pulse's, and at a network port the networks' there too
  Complex impedance;         // meaningless when zeroCurrent
  Real power{};              // this block's share of the total power (one-sided over ground)
  bool zeroCurrent = false;  // a voltage source whose pulse current is exactly zero: no impedance
};

struct SourceData {
  std::vector<SourceDataLine> lines;
  Real totalPower{};        // the printed POWER (one-sided over ground)
  Real normalisingPower{};  // T for voltage sources, waveAmplitude for a plane wave; doubled over ground
};

// Shown after " IMPEDANCE = " in place of the two numbers when a voltage
// source's pulse carries no current (the impedance divides by it).
inline constexpr std::string_view kNoImpedanceText = "UNDEFINED - THE SOURCE CURRENT IS ZERO";

// The note beside results that no antenna of the thin-wire method could give.
inline constexpr std::string_view kNotPhysicalText = "RESULTS ARE NOT PHYSICAL - CHECK THE GEOMETRY";

// True when the problem has no load of negative resistance (nothing in it
// gives out power): its loads dissipate or store power.
bool PassiveLoads(const ProblemState& s);
// True for voltage sources, some of them not zero, on a problem with passive
// loads, that take in no power (`data` is its source data): an antenna
// radiates and dissipates what its sources give, so a power at or below zero
// says the geometry lies outside what the method models (wires that nearly
// coincide, a wire on the ground plane, a frequency far too high).
bool InputPowerNotPhysical(const ProblemState& s, const SourceData& data);

// The source data of the present currents, in the order of operations of the
// source-data rule: shared by the screen, the report and the solve, and
// usable as plain data by any program. A source at a network port sees the
// structure and the networks in parallel: its current, impedance and power
// are those of both (networkPorts).
SourceData ComputeSourceData(const ProblemState& s);
// normalisingPower by the source-data rule for the present currents.
Real NormalisingPowerOf(const ProblemState& s);
// ComputeSourceData, with its normalisingPower stored in the state: the one
// place that sets it (after a solve, and at the screen and the report).
SourceData TakeSourceData(ProblemState& s);

}  // namespace kov
