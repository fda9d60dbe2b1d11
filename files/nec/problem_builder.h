#pragma once
// The deck's content turned into the stored problem, on a scratch state:
// sources and loads found on their wires, wire ends that meet joined, the
// wires ordered and given their connection codes, the geometry derived, and
// the frequency, loads, sources and pattern filled in, each choice the
// mapping made noted.

#include <memory>
#include <string>
#include <vector>

#include "files/nec/content.h"
#include "files/nec/joints.h"
#include "model/problem_state.h"
#include "model/pulse_map.h"

namespace kov::nec {

// The inner junctions of the wires by where they lie (joints.cpp).
class JunctionIndex;

class ProblemBuilder {
 public:
  ProblemBuilder(const DeckMessages& m, DeckContent& d, const NecImportOptions& o) : m_(m), d_(d), options_(o) {}

  // Builds the problem into `scratch` (a state fresh but for maxPulses), the
  // deck's loads and its networks; false with the message when the deck is
  // refused.
  bool Build(ProblemState& scratch, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards,
             std::vector<TwoPortNetwork>& networks, std::string& error) {
    return Fits(scratch, error) && Split(error) && Fits(scratch, error) && Locate(error) && Ground(error) &&
           CutGroundedFeeds() && Join(error) && Junctions(error) && Order(error) && Codes(scratch) && Recheck(error) &&
           Derive(scratch, error) && Fill(scratch, loads, cards, error) && Networks(scratch, networks, error);
  }

 private:
  struct FedEnd {
    PlaceIn* at;
    int end;
  };

  bool Fail(int line, const std::string& what, std::string& error) {
    error = m_.At(line, what);
    return false;
  }
  void Note(int line, const std::string& what) { d_.notes.push_back(m_.At(line, what)); }
  int WireTotal() const { return static_cast<int>(d_.wires.size()); }
  const WireIn& WireAt(int w) const { return d_.wires[static_cast<std::size_t>(w)]; }
  WireIn& WireAt(int w) { return d_.wires[static_cast<std::size_t>(w)]; }
  std::vector<PlaceIn*> Places();

  // Placing (problem_builder.cpp).
  bool Fits(const ProblemState& t, std::string& error);
  bool LocateOne(PlaceIn& at, std::string& error);
  bool LocateRange(LoadIn& l, std::string& error);
  long SegmentsOfTag(long tag, bool& found) const;
  long SegmentAtPercentOf(long tag, double percentage, int line);
  bool Locate(std::string& error);
  bool Junctions(std::string& error);
  bool Codes(ProblemState& t);
  bool Derive(ProblemState& t, std::string& error);
  int PulseOf(const PulseMap& map, const PlaceIn& at);
  void NoteMoved(const ProblemState& t, const PlaceIn& at, int pulse);
  std::vector<int> PulsesAt(const PulseMap& map, int wire, int junction);
  bool FillLoads(ProblemState& t, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards, std::string& error);
  bool Fill(ProblemState& t, std::vector<NecLoad>& loads, std::vector<NecLoadCard>& cards, std::string& error);
  bool Networks(const ProblemState& t, std::vector<TwoPortNetwork>& networks, std::string& error);
  int Orientation(const ProblemState& t, const PlaceIn& at, int pulse) const;
  void SegmentCentre(const PlaceIn& at, double centre[3]) const;

  // Joints (joints.cpp).
  double Tolerance(int a, int b) const;
  bool Split(std::string& error);
  bool CutCrossing(const JunctionIndex& index);
  void CutAt(int w, int k, const double* p);
  bool Ground(std::string& error);
  bool CutGroundedFeeds();
  bool Join(std::string& error);
  bool Recheck(std::string& error);
  bool CheckMeetings(std::string& error);
  const double* EndOf(int e) const { return WireAt(e / 2).end[e % 2]; }
  bool Grounded(int e) const { return grounded_[static_cast<std::size_t>(e)]; }
  std::vector<int> Members(int e);
  bool EndPulse(int e) { return Grounded(e) || Members(e).size() >= 2; }
  bool Order(std::string& error);
  int HubOf(int e);
  int WireNumber(int wireIndex) const { return position_[static_cast<std::size_t>(wireIndex)] + 1; }

  const DeckMessages& m_;
  DeckContent& d_;
  const NecImportOptions& options_;
  void TakeFarField(ProblemState& t);
  bool ground_ = false;
  std::vector<bool> grounded_;
  std::unique_ptr<Groups> groups_;
  std::vector<FedEnd> fedEnds_;
  std::vector<int> order_;     // wire index at each new number - 1
  std::vector<int> position_;  // new number - 1 of each wire index
};

}  // namespace kov::nec
