/*
 * Turns chart records into the bytes of a PNG, SVG or PDF file with cairo. The two public
 * functions hand a drawing callback to Render, which makes the surface, paints it white, runs the
 * callback and collects the output in a string. Cartesian charts work out one horizontal range for
 * all panels and then draw panel by panel; polar charts map angle and value straight to a circle.
 * Both end in the same curve and legend code, which reaches the canvas only through a
 * point-mapping function. Colour, dash, font and current point live in the cairo context, so they
 * must be set before the call that draws or measures with them.
 */
#include "batch/chart.h"

#include "batch/cairo_canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>

namespace kov::batch {
namespace {

constexpr const char* kFont = "DejaVu Sans";

struct Rgb {
  double r, g, b;
};
// A palette that stays apart in print and for the common colour blindnesses.
constexpr Rgb kPalette[] = {{0.00, 0.45, 0.70}, {0.84, 0.37, 0.00}, {0.00, 0.62, 0.45},
                            {0.80, 0.47, 0.65}, {0.34, 0.71, 0.91}, {0.90, 0.62, 0.00}};
constexpr Rgb kInk = {0.10, 0.10, 0.10};
constexpr Rgb kGrid = {0.85, 0.85, 0.85};

void SetColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
// The double modulo wraps an index past either end: with six colours, 7 gives entry 1 and -1 gives
// entry 5.
Rgb Colour(int index) {
  const int n = static_cast<int>(std::size(kPalette));
  return kPalette[((index % n) + n) % n];
}

// Sets width, cap, join and dash together, so nothing of the previous style carries over into the
// next stroke.
void SetStyle(cairo_t* cr, LineStyle style, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, style == LineStyle::kDotted ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (style == LineStyle::kDashed) {
    const double dashes[] = {7.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0);
  } else if (style == LineStyle::kDotted) {
    // The round caps make the dots: a dash of 0.1 grows by half the line width at both ends. At
    // width 2 that is a dot about 2 long with 1.5 clear before the next.
    const double dashes[] = {0.1, 3.5};
    cairo_set_dash(cr, dashes, 2, 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

}  // namespace

namespace canvas {

void Font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Text placed by a point of its box: ax, ay 0 = left/top, 0.5 = centre, 1 = right/bottom.
void Text(cairo_t* cr, double x, double y, const std::string& text, double ax, double ay) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_font_extents_t f;
  cairo_font_extents(cr, &f);
  // The font's ascent is used rather than the text's own height, so labels in one font share a
  // baseline whatever their letters. With an ascent of 10, ay 0.5 puts the baseline 5 below y, and
  // ay 1 puts it on y with descenders hanging below.
  const double height = f.ascent;
  cairo_move_to(cr, x - e.x_advance * ax, y - height * ay + height);
  cairo_show_text(cr, text.c_str());
}

double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

namespace {
// The write callback for cairo's streams. The closure is Render's string, and output may arrive in
// several pieces, so it appends.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Draws with `draw` on a canvas of width x height points into the file kind.
std::string Render(ChartFile kind, double width, double height, double pngScale,
                   const std::function<void(cairo_t*)>& draw) {
  // Must outlive the surface: the SVG and PDF streams keep its address and write to it until they
  // are finished.
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  if (kind == ChartFile::kPng) {
    // Rounded, not truncated, so that a product such as 720 * (1200 / 720) cannot lose a pixel to
    // floating-point error.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(width * pngScale)),
                                         static_cast<int>(std::lround(height * pngScale)));
  } else if (kind == ChartFile::kSvg) {
    surface = cairo_svg_surface_create_for_stream(Append, &bytes, width, height);
  } else {
    surface = cairo_pdf_surface_create_for_stream(Append, &bytes, width, height);
  }
  cairo_t* cr = cairo_create(surface);
  // After this scaling the callback draws in points for all three kinds and needs no knowledge of
  // pixels.
  if (kind == ChartFile::kPng) cairo_scale(cr, pngScale, pngScale);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  draw(cr);
  cairo_destroy(cr);
  if (kind == ChartFile::kPng) {
    // The PNG is encoded here, while the pixels can still be read; this has to come before the
    // surface is finished.
    cairo_surface_flush(surface);
    cairo_surface_write_to_png_stream(surface, Append, &bytes);
  }
  // Finishing makes the SVG and PDF surfaces write out what they still hold, so `bytes` is
  // complete only after this call. The status is read afterwards, and before the surface is
  // released.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return {};
  return bytes;
}

// `text` on one line within `room` points: line breaks and other control
// characters (a deck's comment cards) become " / ", and a text still too
// wide loses characters from its end for an ellipsis.
std::string OneLineWithin(cairo_t* cr, const std::string& text, double room) {
  std::string line;
  for (char c : text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative
    // and be taken for control characters.
    if (static_cast<unsigned char>(c) >= 0x20) {
      // A separator ends in a space, so a run of control characters yields just one: "a\r\nb"
      // becomes "a / b". Those before the first printed character yield none.
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += " / ";
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Widths are measured in the context's current font, so the caller selects the font first.
  if (TextWidth(cr, line) <= room) return line;
  // The ellipsis is measured along with the text so that the result fits with it. Each pass
  // removes at least one byte, and if nothing fits the ellipsis is returned alone.
  while (!line.empty() && TextWidth(cr, line + "\u2026") > room) {
    // One whole character off the end: a UTF-8 lead byte with its continuation bytes.
    std::size_t n = line.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
    line.resize(n);
  }
  return line + "\u2026";
}

void Titles(cairo_t* cr, double width, const std::string& title, const std::string& subtitle) {
  SetColour(cr, kInk);
  Font(cr, 15, true);
  // The limit of width - 24 leaves 12 points free on either side of the centred line.
  Text(cr, width / 2, 12, OneLineWithin(cr, title, width - 24), 0.5, 0);
  Font(cr, 10.5);
  Text(cr, width / 2, 33, OneLineWithin(cr, subtitle, width - 24), 0.5, 0);
}

}  // namespace canvas

namespace {

using namespace canvas;

// A rectangle in canvas points. The y axis points down, so bottom is the larger number.
struct Box {
  double left, top, right, bottom;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// The finite data range of the panel's series on one coordinate.
void DataRange(const std::vector<Series>& series, bool useX, double& lo, double& hi) {
  // Starts as an inverted infinite range. With no finite value it stays that way, and AxisRange
  // recognises it by its infinite ends.
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (const Series& s : series) {
    for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
      // The horizontal extent counts points without a value too.
      const double v = useX ? s.x[i] : s.y[i];
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
}

// The axis's ends: fixed ones as given, the others from the data, widened to
// whole ticks.
void AxisRange(const Axis& axis, double dataLo, double dataHi, double& lo, double& hi, bool widen) {
  lo = axis.min.value_or(dataLo);
  hi = axis.max.value_or(dataHi);
  // No finite data leaves an infinite end; the range then becomes 0 to 1 so that the axis can
  // still be drawn.
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (axis.includeZero) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
  // A flat range would make the point mapping divide by zero. Data all at 50 get a pad of 5 and
  // run from 45 to 55; data all at 0 run from -1 to 1.
  if (hi - lo <= std::abs(hi) * 1e-12) {
    const double pad = hi == 0 ? 1 : std::abs(hi) * 0.1;
    lo -= pad;
    hi += pad;
  }
  if (widen) {
    // Widening works on copies, so that an end fixed by the axis is not moved to a whole tick
    // along with the free one.
    double wideLo = lo, wideHi = hi;
    NiceRange(wideLo, wideHi, 6);
    if (!axis.min) lo = wideLo;
    if (!axis.max) hi = wideHi;
  }
}

using PointMap = std::function<void(double, double, double&, double&)>;

void Polyline(cairo_t* cr, const Series& s, const PointMap& map) {
  bool open = false;
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) {
      // The next finite point then starts a new piece: y values 1, 2, NaN, 4, 5 give one line from
      // 1 to 2 and another from 4 to 5, with nothing across the gap.
      open = false;
      continue;
    }
    double px, py;
    map(s.x[i], s.y[i], px, py);
    if (open) cairo_line_to(cr, px, py);
    else cairo_move_to(cr, px, py);
    open = true;
  }
  cairo_stroke(cr);
  if (!s.markers) return;
  cairo_set_dash(cr, nullptr, 0, 0);
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
    double px, py;
    map(s.x[i], s.y[i], px, py);
    // Without a new sub-path, the arc would be joined to the previous circle by a line and the
    // single fill below would cover the area between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, px, py, 2.2, 0, 2 * std::numbers::pi);
  }
  cairo_fill(cr);
}

// The legend of `series` inside `box`, in the corner that covers the fewest
// of the series' points (`map` places them; without it, the top right).
void Legend(cairo_t* cr, const std::vector<Series>& series, const Box& box, const PointMap& map = {}) {
  std::vector<const Series*> shown;
  for (const Series& s : series) {
    if (!s.label.empty()) shown.push_back(&s);
  }
  if (shown.empty()) return;
  Font(cr, 10);
  double textWidth = 0;
  for (const Series* s : shown) textWidth = std::max(textWidth, TextWidth(cr, s->label));
  const double lineLength = 28, rowHeight = 15, pad = 6;
  const double width = pad + lineLength + 6 + textWidth + pad;
  // Rows are centred 12, 27, 42 and so on below the top. Taking 3 off leaves 12 below the last
  // centre too: two rows give a height of 39 with centres at 12 and 27.
  const double height = pad + rowHeight * static_cast<double>(shown.size()) + pad - 3;
  double left = box.right - width - 8, top = box.top + 8;
  if (map) {
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const auto& [x, y] : {std::pair{box.right - width - 8, box.top + 8}, std::pair{box.left + 8, box.top + 8},
                               std::pair{box.right - width - 8, box.bottom - height - 8},
                               std::pair{box.left + 8, box.bottom - height - 8}}) {
      // The points and eight steps along each line between them.
      std::size_t covered = 0;
      for (const Series& s : series) {
        for (std::size_t i = 0; i + 1 < s.x.size() && i + 1 < s.y.size(); ++i) {
          if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i]) || !std::isfinite(s.x[i + 1]) ||
              !std::isfinite(s.y[i + 1])) {
            continue;
          }
          double ax, ay, bx, by;
          map(s.x[i], s.y[i], ax, ay);
          map(s.x[i + 1], s.y[i + 1], bx, by);
          // Sampling along the line catches one that crosses the legend while both its ends lie
          // outside. A piece from 100 to 180 across is tested every 10 points.
          for (int k = 0; k <= 8; ++k) {
            const double px = ax + (bx - ax) * k / 8, py = ay + (by - ay) * k / 8;
            if (px >= x - 4 && px <= x + width + 4 && py >= y - 4 && py <= y + height + 4) ++covered;
          }
        }
      }
      // The strict comparison keeps the earlier corner on a tie, so the order of the list is the
      // order of preference, top right first.
      if (covered < fewest) {
        fewest = covered;
        left = x;
        top = y;
      }
    }
  }
  cairo_rectangle(cr, left, top, width, height);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  // Keeps the rectangle's path so that the border can be stroked along it.
  cairo_fill_preserve(cr);
  SetColour(cr, kGrid);
  SetStyle(cr, LineStyle::kSolid, 0.8);
  cairo_stroke(cr);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const double y = top + pad + rowHeight * static_cast<double>(i) + 6;
    SetColour(cr, Colour(shown[i]->colour));
    SetStyle(cr, shown[i]->style, 2);
    cairo_move_to(cr, left + pad, y);
    cairo_line_to(cr, left + pad + lineLength, y);
    cairo_stroke(cr);
    SetColour(cr, kInk);
    Text(cr, left + pad + lineLength + 6, y, shown[i]->label, 0, 0.5);
  }
}

// Draws from back to front: grid, ticks and labels, then the reference line, markers and curves
// clipped to the box, and last the frame and legend over them. The horizontal range and ticks come
// from the caller, so stacked panels line up; the vertical ones are worked out here from this
// panel's series.
void DrawPanel(cairo_t* cr, const Panel& panel, const Box& box, double xLo, double xHi,
               const std::vector<double>& xTicks, double xStep, bool xLabels, const std::string& xLabel) {
  double dataLo, dataHi;
  DataRange(panel.series, false, dataLo, dataHi);
  double yLo, yHi;
  AxisRange(panel.y, dataLo, dataHi, yLo, yHi, true);
  const std::vector<double> yTicks = NiceTicks(yLo, yHi, 6);
  // With fewer than two ticks there is no spacing to measure, so the whole range sets the
  // precision of the labels.
  const double yStep = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : yHi - yLo;
  auto map = [&](double x, double y, double& px, double& py) {
    // Linear in both directions, with y flipped because canvas y grows downwards. In a box from 78
    // to 696, x = 5 on a range of 0 to 10 lands at 387.
    px = box.left + (x - xLo) / (xHi - xLo) * box.Width();
    py = box.bottom - (y - yLo) / (yHi - yLo) * box.Height();
  };

  // Grid, then the frame.
  SetColour(cr, kGrid);
  SetStyle(cr, LineStyle::kSolid, 0.6);
  for (double t : xTicks) {
    double px, py;
    map(t, yLo, px, py);
    cairo_move_to(cr, px, box.top);
    cairo_line_to(cr, px, box.bottom);
  }
  for (double t : yTicks) {
    double px, py;
    map(xLo, t, px, py);
    cairo_move_to(cr, box.left, py);
    cairo_line_to(cr, box.right, py);
  }
  cairo_stroke(cr);

  // Tick marks and labels.
  SetColour(cr, kInk);
  SetStyle(cr, LineStyle::kSolid, 0.9);
  Font(cr, 10);
  for (double t : yTicks) {
    double px, py;
    map(xLo, t, px, py);
    cairo_move_to(cr, box.left - 4, py);
    cairo_line_to(cr, box.left, py);
    cairo_stroke(cr);
    Text(cr, box.left - 7, py, TickLabel(t, yStep), 1, 0.5);
  }
  for (double t : xTicks) {
    double px, py;
    map(t, yLo, px, py);
    cairo_move_to(cr, px, box.bottom);
    cairo_line_to(cr, px, box.bottom + 4);
    cairo_stroke(cr);
    if (xLabels) Text(cr, px, box.bottom + 7, TickLabel(t, xStep), 0.5, 0);
  }
  if (xLabels) {
    Font(cr, 11);
    Text(cr, (box.left + box.right) / 2, box.bottom + 24, xLabel, 0.5, 0);
  }
  // The y label, reading upwards, left of the tick labels.
  Font(cr, 11);
  // The move and quarter turn apply to this label alone; the restore brings back the panel's
  // coordinates.
  cairo_save(cr);
  cairo_translate(cr, box.left - 52, (box.top + box.bottom) / 2);
  cairo_rotate(cr, -std::numbers::pi / 2);
  Text(cr, 0, 0, panel.y.label, 0.5, 0.5);
  cairo_restore(cr);

  // Fixed axis ends can leave data outside the range, and the clip cuts them off at the frame. The
  // restore after the curves lifts it again, or the frame's outer half and the next panel would be
  // cut away.
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_clip(cr);
  // The reference value does not take part in the vertical range, so one outside it is left out.
  if (panel.referenceY && *panel.referenceY >= yLo && *panel.referenceY <= yHi) {
    double px, py;
    map(xLo, *panel.referenceY, px, py);
    SetColour(cr, {0.55, 0.55, 0.55});
    SetStyle(cr, LineStyle::kSolid, 0.8);
    cairo_move_to(cr, box.left, py);
    cairo_line_to(cr, box.right, py);
    cairo_stroke(cr);
  }
  // Markers in the order of their positions; where many crowd together
  // (a structure of hundreds of short wires), a line is drawn only 4 pixels
  // or more past the last one drawn and a label only where the last ends.
  double lastLine = -1e300, labelEnd = -1e300;
  for (const Marker& m : panel.markers) {
    double px, py;
    map(m.x, yLo, px, py);
    // Relies on markers sorted by x, since one to the left of the last line is skipped as well.
    // Lines at 100, 103 and 105 draw the first and third: 103 is below 104, 105 is not.
    if (px < lastLine + 4) continue;
    lastLine = px;
    SetColour(cr, {0.45, 0.45, 0.45});
    SetStyle(cr, LineStyle::kDashed, 0.8);
    cairo_move_to(cr, px, box.top);
    cairo_line_to(cr, px, box.bottom);
    cairo_stroke(cr);
    Font(cr, 9);
    // Only the label is dropped here; the line is already drawn. A label 20 wide at a line at 100
    // ends at 123, so the next needs its line at 124 or beyond.
    if (px + 3 < labelEnd + 4) continue;
    Text(cr, px + 3, box.top + 3, m.label, 0, 0);
    labelEnd = px + 3 + TextWidth(cr, m.label);
  }
  for (const Series& s : panel.series) {
    SetColour(cr, Colour(s.colour));
    SetStyle(cr, s.style, 1.8);
    Polyline(cr, s, map);
  }
  cairo_restore(cr);

  SetColour(cr, kInk);
  SetStyle(cr, LineStyle::kSolid, 1);
  cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
  cairo_stroke(cr);
  Legend(cr, panel.series, box, map);
}

}  // namespace

std::string RenderChart(const Chart& chart, ChartFile kind) {
  const double width = 720, height = 480;
  return Render(kind, width, height, 1200.0 / 720.0, [&](cairo_t* cr) {
    Titles(cr, width, chart.title, chart.subtitle);
    // The series of all panels are pooled to find one horizontal extent. It is not widened to
    // whole ticks, so free ends stay at the data's own.
    std::vector<Series> all;
    for (const Panel& p : chart.panels) all.insert(all.end(), p.series.begin(), p.series.end());
    double dataLo, dataHi;
    DataRange(all, true, dataLo, dataHi);
    double xLo, xHi;
    AxisRange(chart.x, dataLo, dataHi, xLo, xHi, false);
    const std::vector<double> xTicks = NiceTicks(xLo, xHi, 8);
    const double xStep = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : xHi - xLo;
    const double top = 56, bottom = height - 48, gap = 16;
    // Counting at least one panel keeps the division below defined for a chart without panels.
    const auto n = static_cast<double>(std::max<std::size_t>(chart.panels.size(), 1));
    // The gaps lie only between panels: two panels share 376 points less one gap of 16, so each is
    // 180 high, with tops at 56 and 252.
    const double panelHeight = (bottom - top - gap * (n - 1)) / n;
    for (std::size_t i = 0; i < chart.panels.size(); ++i) {
      const double panelTop = top + static_cast<double>(i) * (panelHeight + gap);
      const Box box{78, panelTop, width - 24, panelTop + panelHeight};
      DrawPanel(cr, chart.panels[i], box, xLo, xHi, xTicks, xStep, i + 1 == chart.panels.size(), chart.x.label);
    }
  });
}

std::string RenderPolarChart(const PolarChart& chart, ChartFile kind) {
  const double width = 600, height = 600;
  return Render(kind, width, height, 1000.0 / 600.0, [&](cairo_t* cr) {
    Titles(cr, width, chart.title, chart.subtitle);
    const double cx = width / 2, cy = 318, radius = 220;
    const double centre = chart.outer - chart.range;
    auto map = [&](double angle, double value, double& px, double& py) {
      // The clamp keeps curves inside the circle, so no clip is needed. With outer 0 and range 40,
      // a value of -10 lies at 0.75 of the radius, 165 points out; -40 and anything lower falls on
      // the centre.
      const double r = radius * std::clamp((value - centre) / chart.range, 0.0, 1.0);
      const double a = angle * std::numbers::pi / 180;
      // Sine for x and minus cosine for y put 0 degrees at the top and 90 at the right, clockwise.
      px = cx + r * std::sin(a);
      py = cy - r * std::cos(a);
    };
    // Rings and spokes.
    SetColour(cr, kGrid);
    SetStyle(cr, LineStyle::kSolid, 0.7);
    // Steps inwards from the outer ring and needs a ringStep above 0 to end. The small margin
    // keeps rounding from adding a ring of no size at the centre: 0, -10, -20 and -30 are drawn
    // for a range of 40.
    for (double v = chart.outer; v > centre + 1e-9; v -= chart.ringStep) {
      // Text leaves a current point behind, and without this the first ring would be joined to the
      // end of the subtitle by a line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, radius * (v - centre) / chart.range, 0, 2 * std::numbers::pi);
    }
    for (int a = 0; a < 360; a += 30) {
      double px, py;
      map(a, chart.outer, px, py);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);
    SetColour(cr, kInk);
    SetStyle(cr, LineStyle::kSolid, 1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    // Angle labels outside the outer ring, ring labels along the 0 degree spoke.
    Font(cr, 10);
    for (int a = 0; a < 360; a += 30) {
      const double r = radius + 14, rad = a * std::numbers::pi / 180;
      Text(cr, cx + r * std::sin(rad), cy - r * std::cos(rad), std::to_string(a) + "\u00b0", 0.5, 0.5);
    }
    Font(cr, 9);
    for (double v = chart.outer; v > centre + 1e-9; v -= chart.ringStep) {
      const double r = radius * (v - centre) / chart.range;
      Text(cr, cx + 3, cy - r + 2, TickLabel(v, chart.ringStep) + " " + chart.unit, 0, 0);
    }
    Font(cr, 10.5);
    Text(cr, cx, height - 16, chart.angleLabel, 0.5, 1);
    for (const Series& s : chart.series) {
      SetColour(cr, Colour(s.colour));
      SetStyle(cr, s.style, 1.8);
      Polyline(cr, s, map);
    }
    // The box is the canvas below the titles, not the circle, so the legend can settle in a corner
    // outside the rings.
    Legend(cr, chart.series, Box{0, 46, width - 4, height});
  });
}

}  // namespace kov::batch
