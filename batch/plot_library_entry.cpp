// The plotting library's entry: the table of its drawing functions.

#include "batch/plot_library.h"

namespace {

const kov::batch::PlotLibrary kLibrary = {
    kov::batch::kPlotLibraryInterface, kov::batch::RenderChart,          kov::batch::RenderPolarChart,
    kov::batch::RenderGeometryPicture, kov::batch::RenderPatternPicture,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kov::batch::PlotLibrary* kovalen_plot_library() {
  return &kLibrary;
}
