/*
 * Turns a view model into plain picture descriptions and has a loaded plot library render them as
 * SVG, PDF or PNG contents. DrawPicture3d is the way in: it refuses what cannot be drawn, gets the
 * library, then passes the result of GeometryPictureOf or PatternPictureOf to the matching
 * renderer. Both builders take the first point and accept a model without points, but leave the
 * checks for a usable pattern to DrawPicture3d.
 */
#include "batch/plots3d.h"

#include <cmath>
#include <cstdio>

#include "batch/plot_library.h"
#include "platform/format.h"
#include "results/far_field.h"

namespace kov::batch {
namespace {

std::string Fixed(double x, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return buffer;
}

std::string Subtitle(const ViewModel& model, const ViewPoint& point) {
  std::string text = model.file + " at " + ShortestText(point.frequencyMHz) + " MHz";
  // The name goes in front when it adds something; a run named after its file shows the file
  // alone.
  if (model.name != model.file && !model.name.empty()) text = model.name + " \u2014 " + text;
  return text;
}

}  // namespace

std::string LargestGainText(const ViewPoint& point, const std::string& unit) {
  if (!point.hasLargest) return "no field";
  return Fixed(point.largestGainDbi, 2) + " " + unit + " at zenith " + ShortestText(point.largestZenith) +
         "\u00b0, azimuth " + ShortestText(point.largestAzimuth) + "\u00b0";
}

GeometryPicture GeometryPictureOf(const ViewModel& model) {
  GeometryPicture picture;
  picture.title = "Structure and current magnitude";
  picture.ground = model.ground;
  const ViewPoint* point = model.points.empty() ? nullptr : &model.points.front();
  if (point != nullptr) picture.subtitle = Subtitle(model, *point);
  // A first pass finds the largest magnitude, which the second needs as its scale; with no point,
  // or a failed one, each piece counts as 0.
  double largest = 0;
  std::vector<double> magnitude;
  for (const ViewPiece& piece : model.pieces) {
    const double m = point != nullptr && point->error.empty() ? ToDouble(ComplexMagnitude(PieceCurrent(piece, *point)))
                                                              : 0;
    magnitude.push_back(m);
    largest = std::max(largest, m);
  }
  // A piece carries its share of the largest magnitude: 0.002 and 0.005 A give 0.4 and 1. When
  // there is no current at all each gets -1, outside the 0 to 1 scale, which also avoids dividing
  // by zero.
  for (std::size_t k = 0; k < model.pieces.size(); ++k) {
    const ViewPiece& p = model.pieces[k];
    picture.pieces.push_back({p.x1, p.y1, p.z1, p.x2, p.y2, p.z2, largest > 0 ? magnitude[k] / largest : -1});
  }
  for (const ViewMarker& m : model.markers) {
    // Ports are left out; the last field of a kept marker tells a source from the other kinds.
    if (m.kind == MarkerKind::kPort) continue;
    picture.markers.push_back({m.x, m.y, m.z, m.kind == MarkerKind::kSource});
  }
  picture.largestCurrentMa = largest * 1e3;
  return picture;
}

PatternPicture PatternPictureOf(const ViewModel& model) {
  PatternPicture picture;
  picture.title = "Radiation pattern: gain in dBi";
  picture.ground = model.ground;
  if (model.points.empty()) return picture;
  const ViewPoint& point = model.points.front();
  picture.subtitle = Subtitle(model, point);
  picture.zenith = point.zenith;
  picture.azimuth = point.azimuth;
  picture.gainDbi = point.gainDbi;
  picture.largestDbi = point.largestGainDbi;
  picture.range = kPatternRangeDb;
  picture.largestText = "largest " + LargestGainText(point);
  if (model.planeWave) {
    // Under a plane wave the pattern is normalised by the wave's amplitude,
    // not by a power put in: its values are no gain.
    picture.title = "Radiation pattern under the plane wave: dB, as the tables give it";
    picture.unit = "dB";
    picture.largestText = "largest " + LargestGainText(point, "dB");
  }
  return picture;
}

std::string DrawPicture3d(PlotKind kind, PictureKind picture, const ViewModel& model, std::string& error) {
  const ChartFile file = picture == PictureKind::kSvg   ? ChartFile::kSvg
                         : picture == PictureKind::kPdf ? ChartFile::kPdf
                                                        : ChartFile::kPng;
  // This test comes first because front() below needs a point.
  if (model.points.empty()) {
    error = "NOTHING TO PLOT";
    return {};
  }
  const ViewPoint& point = model.points.front();
  if (!point.error.empty()) {
    error = point.error;
    return {};
  }
  const PlotLibrary* library = LoadPlotLibrary(error);
  if (library == nullptr) return {};
  // The structure needs no pattern, so it is returned before the pattern's checks, which could
  // otherwise refuse it.
  if (kind == PlotKind::kGeometry) return library->renderGeometryPicture(GeometryPictureOf(model), file);
  if (!point.patternError.empty()) {
    error = point.patternError;
    return {};
  }
  if (point.zenith.size() < 2 || point.azimuth.size() < 2) {
    error = "A PATTERN SURFACE NEEDS AT LEAST TWO ZENITH ANGLES AND TWO AZIMUTHS";
    return {};
  }
  if (!point.hasLargest) {
    error = "NO FIELD IN ANY DIRECTION - NOTHING TO PLOT";
    return {};
  }
  return library->renderPatternPicture(PatternPictureOf(model), file);
}

}  // namespace kov::batch
