/*
 * Draws a gain pattern as a translucent 3-D surface, and an antenna's wires in four views coloured
 * by current. Each renderer passes Render a callback that does all the drawing on an 800 by 600
 * page. Points in space become page positions through an orthographic projection, and since page
 * coordinates grow downwards, the upward component is subtracted. Nothing is clipped by depth:
 * surface patches and wires are sorted from far to near and painted in that order. Values are
 * first brought to a fraction from 0 to 1, which picks the colour both in the drawing and in the
 * colour bar.
 */
#include "batch/picture3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <tuple>

#include "batch/cairo_canvas.h"

namespace kov::batch {
namespace {

using namespace canvas;

constexpr double kDegree = std::numbers::pi / 180;

// The ramps of the HTML view (batch/view_page.js): stops of t, r, g, b.
constexpr std::array<std::array<double, 4>, 5> kCurrentStops = {{{0.0, 0.05, 0.12, 0.55},
                                                                 {0.25, 0.0, 0.55, 0.95},
                                                                 {0.5, 0.1, 0.8, 0.35},
                                                                 {0.75, 1.0, 0.85, 0.0},
                                                                 {1.0, 0.85, 0.05, 0.05}}};
constexpr std::array<std::array<double, 4>, 5> kGainStops = {{{0.0, 0.27, 0.0, 0.33},
                                                              {0.25, 0.23, 0.32, 0.55},
                                                              {0.5, 0.13, 0.57, 0.55},
                                                              {0.75, 0.37, 0.79, 0.38},
                                                              {1.0, 0.99, 0.91, 0.14}}};

// Finds the first stop at or above t and mixes it linearly with the one before. For t = 0.1 on the
// current ramp u is 0.4, which gives red 0.03, green 0.292 and blue 0.71. The stops must start at
// 0, end at 1 and rise strictly, since u divides by the distance between neighbours.
Rgb3 Ramp(const std::array<std::array<double, 4>, 5>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i][0]) {
      const auto& a = stops[i - 1];
      const auto& b = stops[i];
      const double u = (t - a[0]) / (b[0] - a[0]);
      return {a[1] + u * (b[1] - a[1]), a[2] + u * (b[2] - a[2]), a[3] + u * (b[3] - a[3])};
    }
  }
  // With the last stop at 1 the loop returns for any number after clamping. A NaN fails each
  // comparison and ends here with the last colour.
  return {stops.back()[1], stops.back()[2], stops.back()[3]};
}

void Colour(cairo_t* cr, const Rgb3& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

std::string Fixed(double x, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return buffer;
}

// An orthographic view: the viewer looks from azimuth `psi` and elevation
// `epsilon` (degrees) towards the origin; u runs to the right, v up, depth
// towards the viewer.
struct View {
  // The sines and cosines are worked out once per view, since each projected point uses them.
  double cp, sp, ce, se;
  View(double psi, double epsilon)
      : cp(std::cos(psi * kDegree)),
        sp(std::sin(psi * kDegree)),
        ce(std::cos(epsilon * kDegree)),
        se(std::sin(epsilon * kDegree)) {}
  // U, V and Depth are dot products with three unit vectors at right angles to each other, so
  // lengths keep one scale in every direction. With both angles 0 they reduce to y, z and x, the
  // view from the +x side. U ignores z because the vector to the right is horizontal.
  double U(double x, double y, double) const { return -x * sp + y * cp; }
  double V(double x, double y, double z) const { return -x * cp * se - y * sp * se + z * ce; }
  // A larger depth is nearer to the viewer, so sorting in ascending order paints from far to near.
  double Depth(double x, double y, double z) const { return x * cp * ce + y * sp * ce + z * se; }
};

// The oblique view of both pictures: from the front right and above.
const View kOblique(-55, 25);

// A horizontal colour bar from `left` at `top`, `width` wide, with labels
// under its ticks (t from 0 to 1).
void ColourBar(cairo_t* cr, double left, double top, double width, Rgb3 (*colour)(double),
               const std::vector<std::pair<double, std::string>>& ticks, const std::string& title) {
  const double height = 12;
  for (int i = 0; i < 200; ++i) {
    // Each of the 200 slices takes the colour at its middle, so the first stands for t = 0.0025
    // and not 0.
    Colour(cr, colour((i + 0.5) / 200));
    // The extra 0.3 makes neighbouring slices overlap, so that no fine gaps show between them. The
    // last slice sticks out by 0.3, which the frame's line, 0.6 wide and centred on the edge,
    // covers.
    cairo_rectangle(cr, left + width * i / 200, top, width / 200 + 0.3, height);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_line_width(cr, 0.6);
  cairo_rectangle(cr, left, top, width, height);
  cairo_stroke(cr);
  Font(cr, 9);
  for (const auto& [t, text] : ticks) {
    cairo_move_to(cr, left + width * t, top + height);
    cairo_line_to(cr, left + width * t, top + height + 3);
    cairo_stroke(cr);
    Text(cr, left + width * t, top + height + 5, text, 0.5, 0);
  }
  Font(cr, 10);
  Text(cr, left + width / 2, top - 4, title, 0.5, 1);
}

// An arrow of an axis from the origin to (x, y, z), named at its tip.
void AxisArrow(cairo_t* cr, const View& view, double cx, double cy, double scale, double x, double y, double z,
               const std::string& name) {
  const double u = cx + scale * view.U(x, y, z), v = cy - scale * view.V(x, y, z);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, u, v);
  cairo_stroke(cr);
  const double du = u - cx, dv = v - cy, length = std::hypot(du, dv);
  // The name is set 9 units beyond the tip, along the arrow's own direction. An axis that points
  // almost at the viewer has nearly no length on the page, and dividing by it would give no usable
  // direction, so it gets no name.
  if (length > 1 && !name.empty()) Text(cr, u + 9 * du / length, v + 9 * dv / length, name, 0.5, 0.5);
}

}  // namespace

// Takes only t, like GainColour, so that both can be passed to ColourBar as plain function
// pointers.
Rgb3 CurrentColour(double t) { return Ramp(kCurrentStops, t); }
Rgb3 GainColour(double t) { return Ramp(kGainStops, t); }

std::string RenderPatternPicture(const PatternPicture& p, ChartFile kind) {
  const double width = 800, height = 600;
  return Render(kind, width, height, 1.5, [&](cairo_t* cr) {
    Titles(cr, width, p.title, p.subtitle);
    const std::size_t nz = p.zenith.size(), na = p.azimuth.size();
    // One angle cannot span a surface, and the loops below index gainDbi as azimuth * nz + zenith
    // without further checks. Data that does not fit leaves a page with its titles only.
    if (nz < 2 || na < 2 || p.gainDbi.size() != nz * na) return;
    const double floor = p.largestDbi - p.range;
    // The radius is linear in decibels: with a largest value of 8.2 and a range of 30 the floor is
    // -21.8, and a gain of -6.8 lands at 0.5. Values below the floor go to the centre, and -999 or
    // less does so whatever the range. The range is a divisor and must be above 0.
    auto fraction = [&](double g) { return g <= -999 ? 0.0 : std::clamp((g - floor) / p.range, 0.0, 1.0); };
    struct Vertex {
      double x, y, z, t;
    };
    std::vector<Vertex> v(nz * na);
    for (std::size_t a = 0; a < na; ++a) {
      const double phi = p.azimuth[a] * kDegree;
      for (std::size_t z = 0; z < nz; ++z) {
        const double theta = p.zenith[z] * kDegree, t = fraction(p.gainDbi[a * nz + z]);
        // t serves twice, as the distance from the origin and as the colour. Theta is measured
        // from the z axis, so a zenith angle of 0 points straight up.
        v[a * nz + z] = {t * std::sin(theta) * std::cos(phi), t * std::sin(theta) * std::sin(phi), t * std::cos(theta),
                         t};
      }
    }
    const double step = p.azimuth[1] - p.azimuth[0];
    // The circle is closed when one more step after the last cut arrives at the first: 72 cuts of
    // 5 degrees give 355 + 5 - 0 = 360. With 73 cuts the last already lies on the first, the sum
    // is 365 and no extra strip is needed. The step comes from the first two cuts, so the cuts
    // must be evenly spaced; the tolerance absorbs rounding.
    const bool wraps = na >= 3 && step > 0 && std::abs(p.azimuth.back() + step - p.azimuth.front() - 360) < 1e-6;
    const double cx = 360, cy = 318, scale = 205;
    auto place = [&](const Vertex& q, double& u, double& w) {
      u = cx + scale * kOblique.U(q.x, q.y, q.z);
      w = cy - scale * kOblique.V(q.x, q.y, q.z);
    };

    // The ground, and the axes, first: the surface lies over them.
    if (p.ground) {
      cairo_set_source_rgba(cr, 0.63, 0.55, 0.38, 0.25);
      // The square reaches 1.1 while the surface reaches at most 1. The corners are listed in
      // order round the edge, as the path joins them one after another.
      const Vertex corners[] = {{-1.1, -1.1, 0, 0}, {1.1, -1.1, 0, 0}, {1.1, 1.1, 0, 0}, {-1.1, 1.1, 0, 0}};
      for (int k = 0; k < 4; ++k) {
        double u, w;
        place(corners[k], u, w);
        k == 0 ? cairo_move_to(cr, u, w) : cairo_line_to(cr, u, w);
      }
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    auto axes = [&](bool names) {
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      cairo_set_line_width(cr, 1);
      Font(cr, 11, true);
      AxisArrow(cr, kOblique, cx, cy, scale, 1.15, 0, 0, names ? "x" : "");
      AxisArrow(cr, kOblique, cx, cy, scale, 0, 1.15, 0, names ? "y" : "");
      AxisArrow(cr, kOblique, cx, cy, scale, 0, 0, 1.15, names ? "z" : "");
    };
    axes(false);

    // The quads far to near, each translucent: what lies behind the front
    // of the surface shows through it, lighter.
    struct Quad {
      std::array<std::size_t, 4> corner;
      double depth, t;
    };
    std::vector<Quad> quads;
    // A closed pattern has one strip of quads per cut, the last one joining back to cut 0 through
    // the modulo below. An open one has a strip less.
    const std::size_t cuts = wraps ? na : na - 1;
    for (std::size_t a = 0; a < cuts; ++a) {
      const std::size_t b = (a + 1) % na;
      for (std::size_t z = 0; z + 1 < nz; ++z) {
        // The corners go round the quad; listing them row by row would make the outline cross
        // itself.
        Quad q{{a * nz + z, b * nz + z, b * nz + z + 1, a * nz + z + 1}, 0, 0};
        for (std::size_t c : q.corner) {
          q.depth += kOblique.Depth(v[c].x, v[c].y, v[c].z) / 4;
          q.t += v[c].t / 4;
        }
        // A quad with all four corners at the centre has no area, so it is left out before the
        // sort.
        if (q.t > 0) quads.push_back(q);
      }
    }
    // Quads are ordered by the mean depth of their corners. The stable sort keeps equal depths in
    // the order they were built, so the same data gives the same picture.
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& l, const Quad& r) { return l.depth < r.depth; });
    // Quads near the centre are narrow, and mitred joins would throw spikes at their sharp
    // corners.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.45);
    for (const Quad& q : quads) {
      for (int k = 0; k < 4; ++k) {
        double u, w;
        place(v[q.corner[static_cast<std::size_t>(k)]], u, w);
        k == 0 ? cairo_move_to(cr, u, w) : cairo_line_to(cr, u, w);
      }
      cairo_close_path(cr);
      const Rgb3 c = GainColour(q.t);
      Colour(cr, c, 0.62);
      // Keeps the path, so that the stroke below outlines the same quad in a darker shade of its
      // colour.
      cairo_fill_preserve(cr);
      Colour(cr, {c.r * 0.55, c.g * 0.55, c.b * 0.55}, 0.7);
      cairo_stroke(cr);
    }

    // The axes' names over the surface, so that none is hidden.
    cairo_set_line_width(cr, 1);
    Font(cr, 11, true);
    for (const auto& [x, y, z, name] :
         {std::tuple{1.15, 0.0, 0.0, "x"}, std::tuple{0.0, 1.15, 0.0, "y"}, std::tuple{0.0, 0.0, 1.15, "z"}}) {
      const double u = cx + scale * kOblique.U(x, y, z), w = cy - scale * kOblique.V(x, y, z);
      const double du = u - cx, dw = w - cy, length = std::hypot(du, dw);
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      if (length > 1) Text(cr, u + 9 * du / length, w + 9 * dw / length, name, 0.5, 0.5);
    }
    std::vector<std::pair<double, std::string>> ticks;
    // Seven ticks from the floor to the largest value, spaced as the colours are: a floor of -21.8
    // with a range of 30 gives -21.8, -16.8 and so on up to 8.2.
    for (int k = 0; k <= 6; ++k) ticks.push_back({k / 6.0, Fixed(floor + p.range * k / 6.0, 1)});
    ColourBar(cr, 560, 470, 210, GainColour, ticks, (p.unit == "dBi" ? "gain (" : "pattern (") + p.unit + ")");
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Font(cr, 11);
    Text(cr, 24, height - 40, p.largestText, 0, 0);
    Font(cr, 9.5);
    Text(cr, 24, height - 22,
         "radius: " + Fixed(floor, 1) + " " + p.unit + " (centre) to the largest; oblique view, hidden parts lighter",
         0, 0);
  });
}

std::string RenderGeometryPicture(const GeometryPicture& g, ChartFile kind) {
  const double width = 800, height = 600;
  return Render(kind, width, height, 1.5, [&](cairo_t* cr) {
    Titles(cr, width, g.title, g.subtitle);
    // Panels: top (x right, y up), front (x right, z up), side (y right,
    // z up) and the oblique view, all at one scale.
    struct ViewPanel {
      std::string name;
      // Each panel has its own functions for right, up and towards the viewer. The front view
      // looks from the -y side, so its depth is -y; the top view looks down from +z and the side
      // view in from +x.
      std::function<double(double, double, double)> u, v, depth;
    };
    const ViewPanel panels[4] = {
        {"top: x to the right, y up", [](double x, double, double) { return x; },
         [](double, double y, double) { return y; }, [](double, double, double z) { return z; }},
        {"front: x to the right, z up", [](double x, double, double) { return x; },
         [](double, double, double z) { return z; }, [](double, double y, double) { return -y; }},
        {"side: y to the right, z up", [](double, double y, double) { return y; },
         [](double, double, double z) { return z; }, [](double x, double, double) { return x; }},
        {"oblique", [](double x, double y, double z) { return kOblique.U(x, y, z); },
         [](double x, double y, double z) { return kOblique.V(x, y, z); },
         [](double x, double y, double z) { return kOblique.Depth(x, y, z); }},
    };
    const double top = 56, panelWidth = 370, panelHeight = 228, gap = 20, left = 20;
    // Starts at infinity and drops to the smallest scale that any panel needs, so lengths can be
    // compared across panels. This takes a first pass over all four before anything is drawn.
    double scale = std::numeric_limits<double>::infinity();
    std::array<std::array<double, 4>, 4> bounds{};
    for (int k = 0; k < 4; ++k) {
      double uLo = INFINITY, uHi = -INFINITY, vLo = INFINITY, vHi = -INFINITY;
      auto take = [&](double x, double y, double z) {
        uLo = std::min(uLo, panels[k].u(x, y, z)), uHi = std::max(uHi, panels[k].u(x, y, z));
        vLo = std::min(vLo, panels[k].v(x, y, z)), vHi = std::max(vHi, panels[k].v(x, y, z));
      };
      for (const PicturePiece& p : g.pieces) take(p.x1, p.y1, p.z1), take(p.x2, p.y2, p.z2);
      // Without pieces the bounds would stay infinite and spoil the scale, so a span from -1 to 1
      // is used instead.
      if (g.pieces.empty()) uLo = vLo = -1, uHi = vHi = 1;
      bounds[static_cast<std::size_t>(k)] = {uLo, uHi, vLo, vHi};
      // A straight wire has no extent in some views. The small floor avoids a division by zero and
      // keeps that direction from limiting the scale: a 10 m wire along x asks for 330 / 10 = 33
      // units per metre in the top panel, and its height asks for nothing.
      const double du = std::max(uHi - uLo, 1e-9), dv = std::max(vHi - vLo, 1e-9);
      scale = std::min(scale, std::min((panelWidth - 40) / du, (panelHeight - 44) / dv));
    }
    for (int k = 0; k < 4; ++k) {
      const double px = left + (k % 2) * (panelWidth + gap), py = top + (k / 2) * (panelHeight + gap);
      const auto& b = bounds[static_cast<std::size_t>(k)];
      // The top 18 units of a panel are kept for its name, and the drawing is centred in the rest.
      // Of those 210 units the scale uses at most 184, which leaves 13 above and below.
      const double cu = px + panelWidth / 2, cv = py + 18 + (panelHeight - 18) / 2;
      const double mu = (b[0] + b[1]) / 2, mv = (b[2] + b[3]) / 2;
      auto U = [&](double x, double y, double z) { return cu + scale * (panels[k].u(x, y, z) - mu); };
      auto V = [&](double x, double y, double z) { return cv - scale * (panels[k].v(x, y, z) - mv); };
      cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
      cairo_set_line_width(cr, 0.8);
      cairo_rectangle(cr, px, py, panelWidth, panelHeight);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      Font(cr, 10);
      Text(cr, px + 6, py + 4, panels[k].name, 0, 0);
      // The top view looks straight down on the ground, so there is no edge to show; the oblique
      // view is excluded further on, because the plane is not a line there.
      if (g.ground && k != 0) {
        // The ground plane's edge: z = 0 across the panel.
        const double w = k == 3 ? V(0, 0, 0) : V(0, 0, 0);
        cairo_set_source_rgb(cr, 0.55, 0.45, 0.25);
        cairo_set_line_width(cr, 1.2);
        if (k != 3) {
          cairo_move_to(cr, px + 4, w);
          cairo_line_to(cr, px + panelWidth - 4, w);
          cairo_stroke(cr);
        }
      }
      // Far pieces first.
      std::vector<std::size_t> order(g.pieces.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      auto depth = [&](const PicturePiece& p) {
        // The sum of the depths of both ends is twice the depth of the middle, which sorts the
        // same way.
        return panels[k].depth(p.x1, p.y1, p.z1) + panels[k].depth(p.x2, p.y2, p.z2);
      };
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t l, std::size_t r) { return depth(g.pieces[l]) < depth(g.pieces[r]); });
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(cr, 2.4);
      for (std::size_t i : order) {
        const PicturePiece& p = g.pieces[i];
        // A negative value marks a piece without a colour of its own. The ramp would clamp it to 0
        // and show it as the smallest current, hence the grey.
        if (p.value < 0) cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        else Colour(cr, CurrentColour(p.value));
        cairo_move_to(cr, U(p.x1, p.y1, p.z1), V(p.x1, p.y1, p.z1));
        cairo_line_to(cr, U(p.x2, p.y2, p.z2), V(p.x2, p.y2, p.z2));
        cairo_stroke(cr);
      }
      // Drawn after all the wires, so that no wire covers a marker: a diamond for a source, a
      // square for a load.
      for (const PictureMarker& m : g.markers) {
        const double u = U(m.x, m.y, m.z), w = V(m.x, m.y, m.z);
        if (m.source) {
          cairo_set_source_rgb(cr, 0.88, 0.13, 0.56);
          cairo_move_to(cr, u, w - 5), cairo_line_to(cr, u + 5, w), cairo_line_to(cr, u, w + 5),
              cairo_line_to(cr, u - 5, w);
          cairo_close_path(cr);
        } else {
          cairo_set_source_rgb(cr, 1.0, 0.55, 0.0);
          cairo_rectangle(cr, u - 4, w - 4, 8, 8);
        }
        cairo_fill(cr);
      }
    }
    // The scale in metres and the current's colours.
    double metres = 1;
    {
      // Looks for a round length near 100 page units. At 33 units per metre raw is 3.03, which
      // rounds to 2 m and a bar of 66 units. The thresholds keep the bar between about 57 and 143
      // units, so from x = 24 it ends before the legend at x = 200.
      const double raw = 100 / scale, power = std::pow(10.0, std::floor(std::log10(raw))), f = raw / power;
      metres = (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 1.5);
    const double barLeft = 24, barTop = height - 34;
    cairo_move_to(cr, barLeft, barTop - 4), cairo_line_to(cr, barLeft, barTop);
    cairo_line_to(cr, barLeft + metres * scale, barTop), cairo_line_to(cr, barLeft + metres * scale, barTop - 4);
    cairo_stroke(cr);
    Font(cr, 10);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g m", metres);
    Text(cr, barLeft + metres * scale / 2, barTop + 4, buffer, 0.5, 0);
    std::vector<std::pair<double, std::string>> ticks;
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      // The ticks are even in milliamperes and the decibels are only a second label: half the
      // largest current reads -6.0 dB. The tick at 0 has none, as its logarithm is minus infinity.
      ticks.push_back(
          {f, Fixed(g.largestCurrentMa * f, 3) + (f > 0 ? " (" + Fixed(20 * std::log10(f), 1) + " dB)" : "")});
    }
    ColourBar(cr, 400, height - 46, 360, CurrentColour, ticks, "current magnitude (mA, and dB below the largest)");
    Font(cr, 9.5);
    // A legend entry is written only for a kind of marker that the picture contains.
    const bool sources = std::any_of(g.markers.begin(), g.markers.end(),
                                     [](const PictureMarker& m) { return m.source; });
    const bool loads = std::any_of(g.markers.begin(), g.markers.end(),
                                   [](const PictureMarker& m) { return !m.source; });
    if (sources) {
      cairo_set_source_rgb(cr, 0.88, 0.13, 0.56);
      Text(cr, 200, height - 40, "\u25c6 source", 0, 0);
    }
    if (loads) {
      cairo_set_source_rgb(cr, 1.0, 0.55, 0.0);
      Text(cr, 200, height - 26, "\u25a0 load", 0, 0);
    }
  });
}

}  // namespace kov::batch
