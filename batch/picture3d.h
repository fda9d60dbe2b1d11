#pragma once
// The 3-D pictures for documents, as plain records the plotting library
// draws with cairo: the pattern as a surface seen obliquely, and the
// structure in three orthogonal views and an oblique one. Knows nothing of
// antennas beyond these records; batch/plots3d.h fills them.

#include <string>
#include <vector>

#include "batch/chart.h"

namespace kov::batch {

// A straight piece of wire, its colour value 0 (no current) to 1 (the
// largest), or below 0 for a piece drawn without current colour.
struct PicturePiece {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  double value = 0;
};

struct PictureMarker {
  double x = 0, y = 0, z = 0;
  bool source = true;  // else a load
};

struct GeometryPicture {
  std::string title, subtitle;
  std::vector<PicturePiece> pieces;
  std::vector<PictureMarker> markers;
  bool ground = false;
  double largestCurrentMa = 0;  // the legend's top
};

// The pattern on a grid of directions: gainDbi[a * zenith.size() + z],
// at or below -999 where there is no field.
struct PatternPicture {
  std::string title, subtitle;
  std::vector<double> zenith, azimuth;  // degrees
  std::vector<double> gainDbi;
  double largestDbi = 0;
  double range = 30;         // dB shown below the largest
  std::string largestText;   // the largest gain and its direction, as printed
  std::string unit = "dBi";  // "dB" where the values are no gain (under a plane wave)
  bool ground = false;
};

// PNG at 1200 x 900 pixels, SVG and PDF at 800 x 600 points.
std::string RenderGeometryPicture(const GeometryPicture& picture, ChartFile kind);
std::string RenderPatternPicture(const PatternPicture& picture, ChartFile kind);

// The colour of the wires' current ramp (0 to 1) and of the pattern's
// (0 the range's floor, 1 the largest gain), as r, g, b in 0..1: the same
// ramps as the HTML view's.
struct Rgb3 {
  double r, g, b;
};
Rgb3 CurrentColour(double t);
Rgb3 GainColour(double t);

}  // namespace kov::batch
