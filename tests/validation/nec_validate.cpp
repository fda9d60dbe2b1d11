// The KOVALEN side of the comparison with NEC-2: reads a deck as the import
// does, solves it on the engine and prints, for the script beside it, the
// impedance at every source and the gain in the direction of the deck's first
// RP card.
//
// usage: nec_validate DECK [--segments-even] [--to-nec OUT]
// Output lines: "pulses N", "source PULSE R X" per source, "current PULSE X
// Y Z RE IM" per pulse (its centre point), "gain THETA PHI HORIZONTAL
// VERTICAL TOTAL" (dB); notes of the import on standard error.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "files/nec_deck.h"
#include "results/far_field.h"
#include "results/source_data.h"
#include "solver/solve.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: nec_validate DECK [--segments-even] [--to-nec OUT]\n";
    return 2;
  }
  const std::string path = argv[1];
  kov::NecImportOptions options;
  std::string toNec;
  for (int k = 2; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--segments-even") {
      options.segmentsEven = true;
    } else if (a == "--to-nec" && k + 1 < argc) {
      toNec = argv[++k];
    } else {
      std::cerr << "nec_validate: unknown argument " << a << "\n";
      return 2;
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return 1;
  }
  auto s = std::make_unique<kov::ProblemState>();
  kov::InitialiseProblem(*s, 160);
  kov::NecDeck deck;
  const std::string error = kov::ReadNecDeck(text.str(), path, options, *s, deck);
  if (!error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  for (const std::string& n : deck.notes) std::cerr << n << "\n";
  if (!toNec.empty()) {
    std::string out;
    const std::string fault = kov::WriteNecDeck(*s, path, out);
    if (!fault.empty()) {
      std::cerr << path << ": " << fault << "\n";
      return 1;
    }
    std::ofstream(toNec, std::ios::binary) << out;
  }

  kov::SilentProgress progress;
  kov::SolveOptions solve;
  solve.excitation = kov::ExcitationSource::kFromSources;
  const kov::SolveFinding finding = kov::SolveProblem(*s, progress, solve);
  if (!finding.Solved()) {
    std::cerr << path << ": " << kov::FindingText(finding) << "\n";
    return 1;
  }
  const kov::SourceData data = kov::ComputeSourceData(*s);
  std::printf("pulses %d\n", s->pulseCount);
  for (const kov::SourceDataLine& line : data.lines) {
    std::printf("source %d %.17g %.17g\n", line.pulse, kov::ToDouble(line.impedance.re), kov::ToDouble(line.impedance.im));
  }
  for (int p = 1; p <= s->pulseCount; ++p) {
    const int c = kov::CentrePoint(*s, p);
    std::printf("current %d %.17g %.17g %.17g %.17g %.17g\n", p, kov::ToDouble(s->pointX[c]), kov::ToDouble(s->pointY[c]),
                kov::ToDouble(s->pointZ[c]), kov::ToDouble(s->current[p].re), kov::ToDouble(s->current[p].im));
  }
  if (kov::PatternDefined(*s)) {
    const kov::FarFieldValue v = kov::FarFieldAt(*s, s->zenithStart, kov::AzimuthTrigOf(s->azimuthStart), 1);
    const double total = kov::ToDouble(v.horizontal) + kov::ToDouble(v.vertical);
    std::printf("gain %.17g %.17g %.17g %.17g %.17g\n", kov::ToDouble(s->zenithStart), kov::ToDouble(s->azimuthStart),
                kov::ToDouble(v.horizontalDb), kov::ToDouble(v.verticalDb), 10 * std::log10(total));
  }
  return 0;
}
