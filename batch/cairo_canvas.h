#pragma once
// The plotting library's drawing helpers on a cairo canvas: the file kinds,
// the font and placed text, the titles every picture carries.

#include <cairo.h>

#include <functional>
#include <string>

#include "batch/chart.h"

namespace kov::batch::canvas {

// Draws with `draw` on a white canvas of width x height points into the file
// kind (a PNG pngScale pixels to the point); empty when cairo failed.
std::string Render(ChartFile kind, double width, double height, double pngScale,
                   const std::function<void(cairo_t*)>& draw);
void Font(cairo_t* cr, double size, bool bold = false);
// Text placed by a point of its box: ax, ay 0 = left/top, 0.5 = centre, 1 = right/bottom.
void Text(cairo_t* cr, double x, double y, const std::string& text, double ax, double ay);
double TextWidth(cairo_t* cr, const std::string& text);
// The title, bold and centred at the top, and the subtitle under it.
void Titles(cairo_t* cr, double width, const std::string& title, const std::string& subtitle);

}  // namespace kov::batch::canvas
