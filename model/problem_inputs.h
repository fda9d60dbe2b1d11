#pragma once
// The problem's input fields: what a person types into the dialogues and a
// data file keeps (the wires, the frequency, the environment, the loads and
// the excitation), and the pattern request. Everything else in ProblemState
// is derived from them, a result, or the dialogues' own. This is the one
// list of them: the data file writes and reads the fields of every wire,
// load, source and plane wave through it, and a copy or a comparison of two
// problems goes over it.

#include "model/problem_state.h"

namespace kov {

// One input field as the data file keeps it: the name the reader's messages
// give it (followed by the wire's, load's or source's number), its width in
// the writer's line (0: its digits alone), whether the record ends after it,
// and whether it names a pulse of the tables (1 to EntryLimit: the reader
// refuses any other).
struct InputField {
  const char* name;
  int width = 0;
  bool endsRecord = false;
  bool tablePulse = false;
};

// Each visitor below calls visit(field, value...) for every field of its
// group, in the data file's order, with that field of each state given (one
// state to write or read it; two to copy or compare them).

// Wire i: segments, radius and the stored connection codes of its ends,
// then its end coordinates.
template <class Visit, class... State>
void VisitWireInputs(int i, Visit&& visit, State&... s) {
  visit(InputField{"SEGMENTS OF WIRE", 3}, s.wireSegments[i]...);
  visit(InputField{"RADIUS OF WIRE", 14}, s.wireRadius[i]...);
  visit(InputField{"END 1 CONNECTION OF WIRE", 14}, s.wireEnd1Connection[i]...);
  visit(InputField{"END 2 CONNECTION OF WIRE", 14, true}, s.wireEnd2Connection[i]...);
  visit(InputField{"X1 OF WIRE", 14}, s.wireX1[i]...);
  visit(InputField{"Y1 OF WIRE", 14}, s.wireY1[i]...);
  visit(InputField{"Z1 OF WIRE", 14}, s.wireZ1[i]...);
  visit(InputField{"X2 OF WIRE", 14}, s.wireX2[i]...);
  visit(InputField{"Y2 OF WIRE", 14}, s.wireY2[i]...);
  visit(InputField{"Z2 OF WIRE", 14, true}, s.wireZ2[i]...);
}

// Load k: its pulse, resistance and reactance.
template <class Visit, class... State>
void VisitLoadInputs(int k, Visit&& visit, State&... s) {
  visit(InputField{"PULSE OF LOAD", 0, false, true}, s.loadPulse[k]...);
  visit(InputField{"RESISTANCE OF LOAD", kBuild.dataRealWidth}, s.loadImpedance[k].re...);
  visit(InputField{"REACTANCE OF LOAD", kBuild.dataRealWidth, true}, s.loadImpedance[k].im...);
}

// Voltage source k: its pulse, magnitude and phase.
template <class Visit, class... State>
void VisitSourceInputs(int k, Visit&& visit, State&... s) {
  visit(InputField{"PULSE OF SOURCE", 0, false, true}, s.sourcePulse[k]...);
  visit(InputField{"MAGNITUDE OF SOURCE", kBuild.dataRealWidth}, s.sourceMagnitude[k]...);
  visit(InputField{"PHASE OF SOURCE", kBuild.dataRealWidth, true}, s.sourcePhase[k]...);
}

// The plane wave: its direction, polarization, Poynting amplitude and phase.
template <class Visit, class... State>
void VisitWaveInputs(Visit&& visit, State&... s) {
  visit(InputField{"PLANE-WAVE THETA", kBuild.dataRealWidth}, s.waveTheta...);
  visit(InputField{"PLANE-WAVE PHI", kBuild.dataRealWidth}, s.wavePhi...);
  visit(InputField{"POLARIZATION ANGLE", kBuild.dataRealWidth}, s.wavePolarization...);
  visit(InputField{"POYNTING AMPLITUDE", kBuild.dataRealWidth}, s.waveAmplitude...);
  visit(InputField{"FIELD PHASE", kBuild.dataRealWidth, true}, s.wavePhase...);
}

// The fields that stand alone: the counts, the frequency, the environment,
// the kind of excitation and the pattern request. The data file places
// each of them (but the pattern request, which it does not keep) in a record
// of its own form.
template <class Visit, class... State>
void VisitSingleInputs(Visit&& visit, State&... s) {
  visit(InputField{"NUMBER OF WIRES", 3}, s.wireCount...);
  visit(InputField{"FREQUENCY", kBuild.dataRealWidth, true}, s.frequencyMHz...);
  visit(InputField{"ENVIRONMENT", 0, true}, s.groundPlane...);
  visit(InputField{"NUMBER OF LOADS", 0, true}, s.loadCount...);
  visit(InputField{"EXCITATION KIND", 0, true}, s.sourceKind...);
  visit(InputField{"NUMBER OF SOURCES", 0, true}, s.sourceCount...);
  visit(InputField{"PATTERN", 0, true}, s.pattern...);
}

// Every input field of `from` into `to`: the single fields, and the rows of
// the wires, loads and sources up to from's counts (the rows past them are
// left as they are).
void CopyInputs(const ProblemState& from, ProblemState& to);
// True when every input field of the two problems is equal, over the whole
// of the tables they share (the rows past the counts too).
bool SameInputs(const ProblemState& a, const ProblemState& b);

}  // namespace kov
