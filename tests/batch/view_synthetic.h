#pragma once
// A synthetic view model of any size, for the page's size and load-time
// checks before the engine solves problems that large: parallel wires of
// free ends, a current that varies smoothly along them, and the pattern of
// a short dipole (sin squared of the zenith angle) on the grid asked for.

#include <cmath>
#include <numbers>

#include "batch/view_model.h"

namespace kov::batch::test {

inline ViewModel SyntheticView(int wires, int segments, int zenithCount, int azimuthCount, int points = 1) {
  ViewModel m;
  m.name = "synthetic: " + std::to_string(wires) + " wires of " + std::to_string(segments) + " segments";
  m.file = "synthetic";
  m.excitation = "voltage sources";
  int pulse = 0;
  for (int w = 1; w <= wires; ++w) {
    ViewWire wire{0.1 * w, 0, -0.5, 0.1 * w, 0, 0.5, 0.001, segments};
    m.wires.push_back(wire);
    for (int h = 0; h < 2 * segments; ++h) {
      ViewPiece p;
      p.wire = w;
      p.x1 = p.x2 = wire.x1;
      p.z1 = -0.5 + h / (2.0 * segments);
      p.z2 = -0.5 + (h + 1) / (2.0 * segments);
      const int junction = (h + 1) / 2;
      if (junction > 0 && junction < segments) p.terms.push_back({pulse + junction, 1});
      m.pieces.push_back(p);
    }
    pulse += segments - 1;
  }
  m.pulseCount = pulse;
  m.markers.push_back({MarkerKind::kSource, 1, segments / 2, 0.1, 0, 0, "source 1", "1 V at 0\u00b0"});
  for (int k = 0; k < points; ++k) {
    ViewPoint p;
    p.frequencyMHz = 100 + k;
    for (int i = 0; i < pulse; ++i) {
      p.currentRe.push_back(1e-3 * std::cos(0.01 * i));
      p.currentIm.push_back(1e-3 * std::sin(0.01 * i));
    }
    p.sources.push_back({1, segments / 2, 50, 0, 1, 0.01, false});
    p.inputPowerW = 0.01;
    for (int z = 0; z < zenithCount; ++z) p.zenith.push_back(180.0 * z / (zenithCount - 1));
    for (int a = 0; a < azimuthCount; ++a) p.azimuth.push_back(360.0 * a / (azimuthCount - 1));
    for (int a = 0; a < azimuthCount; ++a) {
      for (int z = 0; z < zenithCount; ++z) {
        const double s = std::sin(p.zenith[static_cast<std::size_t>(z)] * std::numbers::pi / 180);
        p.gainDbi.push_back(s * s > 1e-30 ? 1.76 + 10 * std::log10(s * s) : -999);
      }
    }
    p.hasLargest = true;
    p.largestGainDbi = 1.76;
    p.largestZenith = 90;
    m.points.push_back(p);
  }
  return m;
}

}  // namespace kov::batch::test
