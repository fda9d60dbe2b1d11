#pragma once
// The 3-D pictures for documents, from the view model of a run: the
// pattern surface (--plot pattern3d) and the structure in four views
// (--plot geometry), both of the run's first frequency.

#include <string>

#include "batch/options.h"
#include "batch/picture3d.h"
#include "batch/view_model.h"

namespace kov::batch {

// The dynamic range of the pattern surface: dB shown below the largest gain.
inline constexpr double kPatternRangeDb = 30;

GeometryPicture GeometryPictureOf(const ViewModel& model);
PatternPicture PatternPictureOf(const ViewModel& model);

// "7.81 dBi at zenith 90°, azimuth 0°": the point's largest gain.
std::string LargestGainText(const ViewPoint& point, const std::string& unit = "dBi");

// The picture of `kind` (kGeometry or kPattern3d) as file contents; an
// empty text when nothing can be drawn, with the reason in `error`.
std::string DrawPicture3d(PlotKind kind, PictureKind picture, const ViewModel& model, std::string& error);

}  // namespace kov::batch
