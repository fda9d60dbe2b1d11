#pragma once
// The plotting library: everything that draws with cairo, in a shared
// object of its own (kovalen-plot.so, installed in lib/kovalen/plugins
// beside the program's bin, a folder ldconfig does not search) that
// kovalen-batch loads only when a plot is asked for, so that a run without
// a plot starts without cairo, its fonts and X11.
//
// Both sides are built from the same sources in the same build; the
// interface number tells a library from another build apart.

#include <string>

#include "batch/chart.h"
#include "batch/picture3d.h"

namespace kov::batch {

inline constexpr int kPlotLibraryInterface = 1;
inline constexpr const char* kPlotLibraryFile = "kovalen-plot.so";
inline constexpr const char* kPlotLibraryEntry = "kovalen_plot_library";

struct PlotLibrary {
  int interface = 0;
  std::string (*renderChart)(const Chart&, ChartFile) = nullptr;
  std::string (*renderPolarChart)(const PolarChart&, ChartFile) = nullptr;
  std::string (*renderGeometryPicture)(const GeometryPicture&, ChartFile) = nullptr;
  std::string (*renderPatternPicture)(const PatternPicture&, ChartFile) = nullptr;
};

// The library, loaded at the first call and kept: looked for in
// ../lib/kovalen/plugins beside the running program (as installed), then beside it
// (as built). Null when it cannot be loaded, with the reason in `error`,
// which names the package to install.
const PlotLibrary* LoadPlotLibrary(std::string& error);

}  // namespace kov::batch

// The library's one exported symbol.
extern "C" const kov::batch::PlotLibrary* kovalen_plot_library();
