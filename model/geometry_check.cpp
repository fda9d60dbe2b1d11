#include "model/geometry_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/format.h"

namespace kov {
namespace {

// The checks are judgements, not results: they run in double in both builds.
struct Vec {
  double x, y, z;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double t, const Vec& a) { return {t * a.x, t * a.y, t * a.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool operator==(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Vec EndOf(const ProblemState& s, int i, int end) {
  const Point3 p = WireEnd(s, i, end);
  return {ToDouble(p.x), ToDouble(p.y), ToDouble(p.z)};
}

// A wire the checks can look at: segments, a radius and a length.
bool Checkable(const ProblemState& s, int i) {
  if (s.wireSegments[i] < 1 || !(s.wireRadius[i] > Real(0))) return false;
  const Vec d = EndOf(s, i, 2) - EndOf(s, i, 1);
  const double length = std::sqrt(Dot(d, d));
  return length > 0 && std::isfinite(length);
}

double SegmentLength(const ProblemState& s, int i) {
  const Vec d = EndOf(s, i, 2) - EndOf(s, i, 1);
  return std::sqrt(Dot(d, d)) / s.wireSegments[i];
}

// Junction k (0 .. segments) of wire i; the ends exactly as entered, so that
// the ends two wires share compare equal.
Vec Junction(const ProblemState& s, int i, int k) {
  const int n = s.wireSegments[i];
  if (k == 0) return EndOf(s, i, 1);
  if (k == n) return EndOf(s, i, 2);
  const Vec a = EndOf(s, i, 1);
  return a + (static_cast<double>(k) / n) * (EndOf(s, i, 2) - a);
}

// The least distance between the segments p0-p1 and q0-q1 (closest points of
// two segments, clamped to their ends).
double SegmentDistance(const Vec& p0, const Vec& p1, const Vec& q0, const Vec& q1) {
  const Vec d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  const double c = Dot(d1, r), b = Dot(d1, d2);
  const double denominator = a * e - b * b;
  double s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
  double t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1) {
    t = 1;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
  const Vec gap = (p0 + s * d1) - (q0 + t * d2);
  return std::sqrt(Dot(gap, gap));
}

// Wires i and j come closer than their radii: some segment of one within
// ri + rj of a segment of the other. Two segments that meet at an end of
// both wires (a junction, also of several wires at one point) do not count;
// wires that cross at points inside them do.
bool WiresTouch(const ProblemState& s, int i, int j) {
  const double reach = ToDouble(s.wireRadius[i]) + ToDouble(s.wireRadius[j]);
  const Vec endsI[2] = {EndOf(s, i, 1), EndOf(s, i, 2)};
  auto isEndOfJ = [&](const Vec& p) { return p == EndOf(s, j, 1) || p == EndOf(s, j, 2); };
  auto junction = [&](const Vec& p) { return (p == endsI[0] || p == endsI[1]) && isEndOfJ(p); };
  for (int a = 1; a <= s.wireSegments[i]; ++a) {
    const Vec p0 = Junction(s, i, a - 1), p1 = Junction(s, i, a);
    for (int b = 1; b <= s.wireSegments[j]; ++b) {
      const Vec q0 = Junction(s, j, b - 1), q1 = Junction(s, j, b);
      const bool meet = ((p0 == q0 || p0 == q1) && junction(p0)) || ((p1 == q0 || p1 == q1) && junction(p1));
      if (!meet && SegmentDistance(p0, p1, q0, q1) < reach) return true;
    }
  }
  return false;
}

// The box of a wire's junctions, and the largest magnitude of a coordinate
// in it.
struct Box {
  Vec low, high;
  double scale;
};
Box BoxOf(const ProblemState& s, int i) {
  Box box{Junction(s, i, 0), Junction(s, i, 0), 0};
  for (int k = 1; k <= s.wireSegments[i]; ++k) {
    const Vec p = Junction(s, i, k);
    box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y), std::min(box.low.z, p.z)};
    box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y), std::max(box.high.z, p.z)};
  }
  box.scale = std::max({std::abs(box.low.x), std::abs(box.low.y), std::abs(box.low.z), std::abs(box.high.x),
                        std::abs(box.high.y), std::abs(box.high.z)});
  return box;
}

// Wires i and j cannot touch: their boxes lie further apart than their
// radii. Every segment lies in its wire's box, and SegmentDistance measures
// between points of the two segments (its parameters stay in [0, 1]), each
// found with an error of a few units in the last place of the largest
// coordinate; so a computed distance falls short of the boxes' gap by far
// less than the margin (1e-9 of the largest coordinate and of the reach),
// and WiresTouch would find no segments closer than the reach.
bool BoxesApart(const Box& a, const Box& b, double reach) {
  auto gap = [](double lowA, double highA, double lowB, double highB) {
    return std::max({0.0, lowB - highA, lowA - highB});
  };
  const double gx = gap(a.low.x, a.high.x, b.low.x, b.high.x);
  const double gy = gap(a.low.y, a.high.y, b.low.y, b.high.y);
  const double gz = gap(a.low.z, a.high.z, b.low.z, b.high.z);
  const double margin = 1e-9 * (std::max(a.scale, b.scale) + reach);
  const double bound = reach + margin;
  return std::isfinite(bound) && gx * gx + gy * gy + gz * gz > bound * bound;
}

// Over a ground plane: kBelowGround when a segment of wire i reaches below
// z = 0, kOnGround when one comes nearer to it than the radius and does not
// end at a grounded end of the wire; false when neither.
bool GroundDoubt(const ProblemState& s, int i, GeometryDoubt& doubt) {
  const double radius = ToDouble(s.wireRadius[i]);
  const int n = s.wireSegments[i];
  const bool grounded1 = s.wireEnd1Connection[i] == -i, grounded2 = s.wireEnd2Connection[i] == -i;
  bool near = false;
  for (int k = 1; k <= n; ++k) {
    const double low = std::min(Junction(s, i, k - 1).z, Junction(s, i, k).z);
    if (low < 0) {
      doubt = GeometryDoubt::kBelowGround;
      return true;
    }
    const bool atGroundedEnd = (k == 1 && grounded1) || (k == n && grounded2);
    if (low < radius && !atGroundedEnd) near = true;
  }
  doubt = GeometryDoubt::kOnGround;
  return near;
}

// A power of ten as "1E+08".
std::string PowerOfTenText(double power) {
  const long exponent = std::lround(std::log10(power));
  return std::string("1E") + (exponent < 0 ? "-" : "+") + (std::labs(exponent) < 10 ? "0" : "") +
         FormatInt(std::labs(exponent));
}

}  // namespace

std::vector<GeometryFinding> GeometryFindings(const ProblemState& s) {
  std::vector<GeometryFinding> findings;
  for (int i = 1; i <= s.wireCount; ++i) {
    if (!Checkable(s, i)) continue;
    const double ratio = SegmentLength(s, i) / ToDouble(s.wireRadius[i]);
    if (ratio < kThickWireRatio) findings.push_back({GeometryDoubt::kThickWire, i});
    if (ratio > kBuild.thinWireRatio) findings.push_back({GeometryDoubt::kThinWire, i});
  }
  std::vector<Box> boxes(static_cast<std::size_t>(std::max(s.wireCount, 0)) + 1);
  std::vector<char> checkable(boxes.size(), 0);
  for (int i = 1; i <= s.wireCount; ++i) {
    checkable[static_cast<std::size_t>(i)] = Checkable(s, i);
    if (checkable[static_cast<std::size_t>(i)]) boxes[static_cast<std::size_t>(i)] = BoxOf(s, i);
  }
  for (int i = 1; i <= s.wireCount; ++i) {
    if (!checkable[static_cast<std::size_t>(i)]) continue;
    for (int j = i + 1; j <= s.wireCount; ++j) {
      if (!checkable[static_cast<std::size_t>(j)]) continue;
      const double reach = ToDouble(s.wireRadius[i]) + ToDouble(s.wireRadius[j]);
      if (BoxesApart(boxes[static_cast<std::size_t>(i)], boxes[static_cast<std::size_t>(j)], reach)) continue;
      if (WiresTouch(s, i, j)) findings.push_back({GeometryDoubt::kWiresTouch, i, j});
    }
  }
  return findings;
}

std::vector<GeometryFinding> EnvironmentFindings(const ProblemState& s) {
  std::vector<GeometryFinding> findings;
  const double frequency = ToDouble(s.frequencyMHz);
  const double wavelength = kLightSpeed / frequency;
  for (int i = 1; i <= s.wireCount; ++i) {
    if (!Checkable(s, i)) continue;
    if (frequency > 0 && std::isfinite(wavelength) && SegmentLength(s, i) > kLongSegmentWavelengths * wavelength) {
      findings.push_back({GeometryDoubt::kLongSegments, i});
    }
    GeometryDoubt doubt{};
    if (s.groundPlane == 2 && GroundDoubt(s, i, doubt)) findings.push_back({doubt, i});
  }
  return findings;
}

std::string ShortSegmentWarning(const ProblemState& s) {
  int first = 0, more = 0;
  for (int i = 1; i <= s.wireCount; ++i) {
    if (!Checkable(s, i) || !(SegmentLength(s, i) < ToDouble(s.wireRadius[i]))) continue;
    if (first == 0) {
      first = i;
    } else {
      ++more;
    }
  }
  if (first == 0) return {};
  std::string text = "WIRE " + FormatInt(first);
  if (more > 0) text += " AND " + FormatInt(more) + (more == 1 ? " MORE" : " MORE WIRES");
  return text + ": SEGMENTS SHORTER THAN THE RADIUS - THE THIN-WIRE MODEL DOES NOT HOLD";
}

std::string GeometryFindingText(const GeometryFinding& finding) {
  const std::string wire = "WIRE " + FormatInt(finding.wire);
  const char* const doubtful = " - RESULTS DOUBTFUL";
  switch (finding.doubt) {
    case GeometryDoubt::kThickWire: return wire + ": SEGMENTS SHORTER THAN 2 RADII" + doubtful;
    case GeometryDoubt::kThinWire:
      return wire + ": SEGMENTS OVER " + PowerOfTenText(kBuild.thinWireRatio) + " RADII" + doubtful;
    case GeometryDoubt::kWiresTouch:
      return "WIRES " + FormatInt(finding.wire) + " AND " + FormatInt(finding.other) + " ARE CLOSER THAN THEIR RADII" +
             doubtful;
    case GeometryDoubt::kBelowGround: return wire + " LIES BELOW THE GROUND PLANE" + doubtful;
    case GeometryDoubt::kOnGround: return wire + " IS WITHIN ITS RADIUS OF THE GROUND" + doubtful;
    case GeometryDoubt::kLongSegments: return wire + ": SEGMENTS OVER 0.1 WAVELENGTH" + doubtful;
  }
  return {};
}

}  // namespace kov
