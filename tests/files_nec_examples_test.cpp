// Every example deck of xnec2c's documentation (Debian's xnec2c package,
// installed by tools/deps.sh test) through the reader: a deck whose cards are
// all read and that fits the pulse limit imports, and its segments equal
// those nec2c (a black box) prints for the same geometry. The test prints
// how many decks import and the first refused card of each that does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/nec/deck.h"
#include "files_fixture.h"
#include "fixture.h"

namespace kov {
namespace {

const char* const kExamples = "/usr/share/doc/xnec2c/examples";
const char* const kNec2c = "/usr/bin/nec2c";
// nec2c prints four decimals: the geometry is scaled by this much first.
constexpr double kScale = 1e6;

struct Segment {
  double a[3], b[3];  // end 1 and end 2
  double radius;
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

std::string Upper2(const std::string& line) {
  std::string n = line.substr(0, 2);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// The deck's geometry as nec2c reads it, scaled by kScale before GE. A GS
// card over a range of tags (xnec2c's form, which nec2c reads as global) is
// applied by hand to the GW cards of those tags, when only GW and GS cards
// come before it; otherwise the deck cannot be given to nec2c: empty. The
// GW cards of the tags in `cut` (one-segment feed wires the import cuts in
// two) get two segments, as the import gives them.
std::string GeometryCopy(const std::string& deck, const std::set<long>& cut = {}) {
  std::vector<std::vector<std::string>> wires;  // the GW cards' words
  std::string out;
  bool onlyWires = true;
  for (const std::string& line : LinesOf(deck)) {
    const std::string name = Upper2(line);
    if (name == "CM" || name == "CE") {
      out += line + "\n";
      continue;
    }
    std::vector<std::string> w = Words(line);
    if (name == "GE") {
      for (const auto& gw : wires) {
        std::string card;
        for (const std::string& x : gw) card += x + " ";
        out += card + "\n";
      }
      return out + "GS 0 0 " + std::to_string(kScale) + "\nGE " + (w.size() > 1 ? w[1] : "0") + "\nEN\n";
    }
    if (name == "GS" && w.size() >= 4 && (std::atol(w[1].c_str()) != 0 || std::atol(w[2].c_str()) != 0)) {
      if (!onlyWires) return {};
      const long from = std::atol(w[1].c_str()), to = std::atol(w[2].c_str());
      const double f = std::atof(w[3].c_str());
      for (auto& gw : wires) {
        if (gw[0] != "GW") continue;
        const long tag = std::atol(gw[1].c_str());
        if (tag < from || tag > to) continue;
        for (std::size_t k = 3; k < 10 && k < gw.size(); ++k) {
          char number[40];
          std::snprintf(number, sizeof number, "%.12g", std::atof(gw[k].c_str()) * f);
          gw[k] = number;
        }
      }
      continue;
    }
    if (name != "GW" && name != "GS") onlyWires = false;
    if (name == "GW" && w.size() > 2 && cut.count(std::atol(w[1].c_str())) != 0 && w[2] == "1") w[2] = "2";
    w[0] = name;
    wires.push_back(w);
  }
  return {};
}

// nec2c's segment table of the geometry copy, unscaled; empty when it fails.
std::vector<Segment> Nec2cSegments(const test::TempFolder& folder, const std::string& copy) {
  {
    std::FILE* f = std::fopen((folder / "g.nec").c_str(), "w");
    std::fputs(copy.c_str(), f);
    std::fclose(f);
  }
  const std::string command = std::string(kNec2c) + " -i " + (folder / "g.nec") + " -o " + (folder / "g.out") +
                              " > /dev/null 2>&1";
  std::vector<Segment> segments;
  if (std::system(command.c_str()) != 0) return segments;
  const std::vector<std::string> lines = LinesOf(test::ReadWhole(folder / "g.out"));
  bool table = false;
  for (const std::string& line : lines) {
    if (line.find("SEGMENTATION DATA") != std::string::npos) table = true;
    if (!table) continue;
    const std::vector<std::string> w = Words(line);
    if (w.size() != 12 || w[0].find_first_not_of("0123456789") != std::string::npos) {
      if (!segments.empty() && w.empty()) break;
      continue;
    }
    double centre[3], length = std::atof(w[4].c_str()) / kScale;
    for (int c = 0; c < 3; ++c) centre[c] = std::atof(w[1 + static_cast<std::size_t>(c)].c_str()) / kScale;
    const double alpha = std::atof(w[5].c_str()) * M_PI / 180, beta = std::atof(w[6].c_str()) * M_PI / 180;
    const double d[3] = {std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
    Segment s;
    for (int c = 0; c < 3; ++c) {
      s.a[c] = centre[c] - length / 2 * d[c];
      s.b[c] = centre[c] + length / 2 * d[c];
    }
    s.radius = std::atof(w[7].c_str()) / kScale;
    segments.push_back(s);
  }
  return segments;
}

// The segments of the imported problem's wires.
std::vector<Segment> KovalenSegments(const ProblemState& s) {
  std::vector<Segment> segments;
  for (int i = 1; i <= s.wireCount; ++i) {
    const double p[3] = {ToDouble(s.wireX1[i]), ToDouble(s.wireY1[i]), ToDouble(s.wireZ1[i])};
    const double q[3] = {ToDouble(s.wireX2[i]), ToDouble(s.wireY2[i]), ToDouble(s.wireZ2[i])};
    const int n = s.wireSegments[i];
    for (int k = 0; k < n; ++k) {
      Segment g;
      for (int c = 0; c < 3; ++c) {
        g.a[c] = p[c] + k * (q[c] - p[c]) / n;
        g.b[c] = p[c] + (k + 1) * (q[c] - p[c]) / n;
      }
      g.radius = ToDouble(s.wireRadius[i]);
      segments.push_back(g);
    }
  }
  return segments;
}

double Apart(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Each of nec2c's segments has one of KOVALEN's with the same ends (end 1
// to end 1) within 1e-6 of the structure's size, and the same radius within
// 1e-6 of it; "" or what differs. (Where ends that nearly meet are joined at
// their mean, nec2c moves the end segments' ends only, KOVALEN the whole
// straight wire, whose inner junctions then move by as little as its ends:
// less than a thousandth of a segment.)
std::string CompareSegments(const std::vector<Segment>& nec, const std::vector<Segment>& ours) {
  if (nec.size() != ours.size()) {
    return std::to_string(ours.size()) + " segments against nec2c's " + std::to_string(nec.size());
  }
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  for (const Segment& n : nec) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min({low[c], n.a[c], n.b[c]});
      high[c] = std::max({high[c], n.a[c], n.b[c]});
    }
  }
  const double tol = 1e-6 * Apart(low, high);
  std::vector<bool> used(ours.size(), false);
  for (std::size_t k = 0; k < nec.size(); ++k) {
    const Segment& n = nec[k];
    bool found = false;
    for (std::size_t m = 0; m < ours.size() && !found; ++m) {
      if (used[m] || Apart(n.a, ours[m].a) > tol || Apart(n.b, ours[m].b) > tol) continue;
      if (std::fabs(n.radius - ours[m].radius) > 1e-6 * n.radius) continue;
      used[m] = true;
      found = true;
    }
    if (!found) {
      return "nec2c's segment " + std::to_string(k + 1) + " from (" + std::to_string(n.a[0]) + ", " +
             std::to_string(n.a[1]) + ", " + std::to_string(n.a[2]) + ") has no match";
    }
  }
  return {};
}

// The card a refusal names: "card XX is not supported" gives XX (and GN's
// kind), any other message is no refusal of a card.
std::string RefusedCard(const std::string& message) {
  const std::size_t at = message.find(": card ");
  if (at == std::string::npos || message.find(" is not supported") == std::string::npos) return {};
  const std::size_t start = at + 7;
  return message.substr(start, message.find(" is not supported") - start);
}

TEST(NecExamples, EveryDeckOfReadCardsImportsWithNec2csSegments) {
  if (!std::filesystem::is_directory(kExamples) || !std::filesystem::exists(kNec2c)) {
    GTEST_SKIP() << "xnec2c's examples or nec2c are not installed (tools/deps.sh test installs them)";
  }
  std::vector<std::filesystem::path> decks;
  for (const auto& e : std::filesystem::directory_iterator(kExamples)) {
    if (e.path().extension() == ".nec") decks.push_back(e.path());
  }
  std::sort(decks.begin(), decks.end());
  test::TempFolder folder;
  int imported = 0, tooLarge = 0, compared = 0;
  std::map<std::string, std::vector<std::string>> refused;  // first refused card: decks
  for (const auto& path : decks) {
    const std::string name = path.filename().string();
    const std::string text = test::ReadWhole(path.string());
    test::TestContext t;
    NecDeck deck;
    const std::string message = ReadNecDeck(text, name, NecImportOptions{}, t.s(), deck);
    if (!message.empty()) {
      if (message.find("KOVALEN holds") != std::string::npos) {
        ++tooLarge;
        continue;
      }
      const std::string card = RefusedCard(message);
      EXPECT_NE(card, "") << "a deck of cards that are read is refused: " << message;
      refused[card].push_back(name);
      continue;
    }
    ++imported;
    // The feed wires of one segment the import cut in two, from its notes.
    std::set<long> cut;
    for (const std::string& note : deck.notes) {
      const std::size_t at = note.find(": tag ");
      if (at != std::string::npos && note.find(" is cut into 2 segments: ", at) != std::string::npos) {
        cut.insert(std::atol(note.c_str() + at + 6));
      }
    }
    const std::string copy = GeometryCopy(text, cut);
    if (copy.empty()) {
      ADD_FAILURE() << name << ": its geometry cannot be given to nec2c";
      continue;
    }
    const std::vector<Segment> nec = Nec2cSegments(folder, copy);
    ASSERT_FALSE(nec.empty()) << name << ": nec2c printed no segments for\n" << copy;
    EXPECT_EQ(CompareSegments(nec, KovalenSegments(t.s())), "") << name;
    ++compared;
  }
  std::printf(
      "%d of %zu example decks import (%d compared with nec2c's segments); %d are refused for more than %d"
      " pulses or wires\n",
      imported, decks.size(), compared, tooLarge, PulseLimit(test::TestContext().s()));
  for (const auto& [card, names] : refused) {
    std::printf("  first refused card %s: %zu (", card.c_str(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) std::printf("%s%s", k ? ", " : "", names[k].c_str());
    std::printf(")\n");
  }
  EXPECT_EQ(
      imported + tooLarge +
          [&] {
            int n = 0;
            for (const auto& r : refused) n += static_cast<int>(r.second.size());
            return n;
          }(),
      static_cast<int>(decks.size()));
}

}  // namespace
}  // namespace kov
