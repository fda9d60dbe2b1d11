#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "fixture.h"
#include "geometry_fixture.h"
#include "platform/graphics.h"
#include "platform/png_writer.h"
#include "platform/terminal_graphics.h"
#include "results/current.h"
#include "screens/current_screen.h"

namespace kov {
namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels SetPixels(const Framebuffer& f) {
  Pixels out;
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      if (f.Get(x, y)) out.insert({x, y});
    }
  }
  return out;
}

struct Graph {
  test::TestContext t;
  Graphics& g = t.graphics;
  Graph() { g.InitGraph(1, 4, ""); }
};

TEST(GraphicsLines, SolidLinesTakeTheNearestPixelOfEveryStep) {
  // The ideal line through both end points, one pixel per step along the
  // longer axis, rounded to the nearest pixel across it (no halves occur).
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case& c :
       {Case{10, 5, 14, 5}, Case{0, 0, 6, 2}, Case{6, 2, 0, 0}, Case{2, 0, 0, 6}, Case{3, 3, 3, 0}, Case{5, 5, 9, 9}}) {
    Graph gr;
    gr.g.Line(c.x1, c.y1, c.x2, c.y2);
    Pixels expected;
    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k <= steps; ++k) {
      const double t = steps == 0 ? 0 : static_cast<double>(k) / steps;
      expected.insert({static_cast<int>(std::lround(c.x1 + t * dx)), static_cast<int>(std::lround(c.y1 + t * dy))});
    }
    EXPECT_EQ(SetPixels(gr.g.Frame()), expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(GraphicsLines, DashedAndThickLines) {
  {
    // Dashed, thickness 1: six pixels on, four off, from the first end.
    Graph gr;
    gr.g.SetLineStyle(Graphics::kDashedLine, 0, 1);
    gr.g.Line(100, 10, 129, 10);
    Pixels expected;
    for (int x = 100; x <= 129; ++x) {
      if ((x - 100) % 10 < 6) expected.insert({x, 10});
    }
    EXPECT_EQ(SetPixels(gr.g.Frame()), expected);
  }
  {
    // Dashed from right to left: the pattern starts at (x1, y1).
    Graph gr;
    gr.g.SetLineStyle(Graphics::kDashedLine, 0, 1);
    gr.g.Line(129, 10, 100, 10);
    EXPECT_TRUE(gr.g.Frame().Get(129, 10));
    EXPECT_TRUE(gr.g.Frame().Get(124, 10));
    EXPECT_FALSE(gr.g.Frame().Get(123, 10));
    EXPECT_FALSE(gr.g.Frame().Get(120, 10));
    EXPECT_TRUE(gr.g.Frame().Get(119, 10));
  }
  {
    // Thickness 2: a second pixel below a horizontal line, right of a vertical one.
    Graph gr;
    gr.g.SetLineStyle(Graphics::kSolidLine, 0, 2);
    gr.g.Line(10, 20, 13, 20);
    gr.g.Line(50, 30, 50, 32);
    const Pixels expected = {{10, 20}, {11, 20}, {12, 20}, {13, 20}, {10, 21}, {11, 21}, {12, 21},
                             {13, 21}, {50, 30}, {50, 31}, {50, 32}, {51, 30}, {51, 31}, {51, 32}};
    EXPECT_EQ(SetPixels(gr.g.Frame()), expected);
  }
  {
    // InitGraph brings back the solid style of thickness 1 and a clear picture.
    Graph gr;
    gr.g.SetLineStyle(Graphics::kDashedLine, 0, 2);
    gr.g.Line(0, 0, 20, 0);
    gr.g.InitGraph(1, 4, "");
    gr.g.Line(0, 0, 9, 0);
    EXPECT_EQ(SetPixels(gr.g.Frame()).size(), 10u);
  }
}

// The plain walk of every step, kept as the oracle of the clipped one: the
// integer line walk over the whole length, each pixel set as Plot sets it
// (dash counted along the longer axis, a thick line's second pixel below or
// to the right), pixels off the picture ignored.
Pixels WholeWalk(long long x1, long long y1, long long x2, long long y2, bool dashed, bool thick) {
  Pixels out;
  const long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const long long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool xMajor = dx >= dy;
  auto set = [&out](long long x, long long y) {
    if (x >= 0 && x < Framebuffer::kWidth && y >= 0 && y < Framebuffer::kHeight) {
      out.insert({static_cast<int>(x), static_cast<int>(y)});
    }
  };
  long long error = dx - dy, x = x1, y = y1;
  for (long long along = 0;; ++along) {
    if (!dashed || along % Graphics::kDashPeriod < Graphics::kDashOn) {
      set(x, y);
      if (thick) xMajor ? set(x, y + 1) : set(x + 1, y);
    }
    if (x == x2 && y == y2) break;
    const long long twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x += sx;
    }
    if (twice < dx) {
      error += dx;
      y += sy;
    }
  }
  return out;
}

// Lines that start or end far off the picture (a plot row computed from a
// value far beyond its maximum) are walked only where they can touch it, and
// set exactly the pixels of the whole walk.
TEST(GraphicsLines, LinesReachingFarOffThePictureSetThePixelsOfTheWholeWalk) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> x(-2500, 3100), y(-2500, 2700);
  for (int n = 0; n < 3000; ++n) {
    const int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
    const bool dashed = n % 2 == 1, thick = n % 3 == 0;
    Graph gr;
    gr.g.SetLineStyle(dashed ? Graphics::kDashedLine : Graphics::kSolidLine, 0, thick ? 2 : 1);
    gr.g.Line(x1, y1, x2, y2);
    ASSERT_EQ(SetPixels(gr.g.Frame()), WholeWalk(x1, y1, x2, y2, dashed, thick))
        << x1 << "," << y1 << " to " << x2 << "," << y2 << (dashed ? " dashed" : "") << (thick ? " thick" : "");
  }
  // At the ends of the integer range: the diagonal crosses the picture on
  // x = y; a line from the frame to a row a billion pixels down leaves
  // column 31 only after 1e9 / 16 / 2 rows, far below the picture.
  constexpr int kLeast = std::numeric_limits<int>::min(), kMost = std::numeric_limits<int>::max();
  {
    Graph gr;
    gr.g.Line(kLeast, kLeast, kMost, kMost);
    Pixels expected;
    for (int k = 0; k < Framebuffer::kHeight; ++k) expected.insert({k, k});
    EXPECT_EQ(SetPixels(gr.g.Frame()), expected);
  }
  {
    Graph gr;
    gr.g.SetLineStyle(Graphics::kSolidLine, 0, 2);
    gr.g.Line(31, 179, 47, 1000000000);
    Pixels expected;
    for (int row = 179; row < Framebuffer::kHeight; ++row) expected.insert({31, row}), expected.insert({32, row});
    EXPECT_EQ(SetPixels(gr.g.Frame()), expected);
  }
  {
    Graph gr;
    gr.g.Line(kMost, -5, kMost - 10, kLeast);  // wholly off the picture
    gr.g.Line(-700, kLeast, -700, kMost);
    EXPECT_TRUE(SetPixels(gr.g.Frame()).empty());
  }
}

// The 5 x 7 letter "H" of the font: strokes in cell columns 1 and 5, the bar on row 3.
bool IsHAt(const Framebuffer& f, int left, int top) {
  for (int r = 0; r < 7; ++r) {
    for (int c = 1; c <= 5; ++c) {
      const bool ink = c == 1 || c == 5 || r == 3;
      if (f.Get(left + c, top + r) != ink) return false;
    }
  }
  return true;
}

TEST(GraphicsText, HorizontalTextIsCentredOnItsPoint) {
  Graph gr;
  gr.g.SetTextJustify(1, 1);
  gr.g.OutTextXY(100, 50, "H");
  // One 8 x 8 cell centred on (100, 50): columns 96..103, rows 46..53.
  EXPECT_TRUE(IsHAt(gr.g.Frame(), 96, 46));
  EXPECT_EQ(SetPixels(gr.g.Frame()).size(), 17u);  // two strokes of 7 and the bar's 3 between them
  gr.g.InitGraph(1, 4, "");
  gr.g.SetTextJustify(1, 1);
  gr.g.OutTextXY(320, 100, "HH");  // 16 columns: 312..327
  EXPECT_TRUE(IsHAt(gr.g.Frame(), 312, 96));
  EXPECT_TRUE(IsHAt(gr.g.Frame(), 320, 96));
}

TEST(GraphicsText, VerticalTextReadsUpwardsCentredOnItsPoint) {
  Graph gr;
  gr.g.SetTextJustify(1, 1);
  gr.g.SetTextStyle(0, 1, 1);
  gr.g.OutTextXY(15, 100, "L");
  // The cell covers columns 11..18 and rows 96..103. Turned a quarter
  // anticlockwise, the L's upright (cell column 1, rows 0..6) lies along
  // row 102 from column 11 to 17, and its foot (cell row 6) runs up column 17.
  Pixels expected;
  for (int x = 11; x <= 17; ++x) expected.insert({x, 102});
  for (int y = 98; y <= 102; ++y) expected.insert({17, y});
  EXPECT_EQ(SetPixels(gr.g.Frame()), expected);

  gr.g.InitGraph(1, 4, "");
  gr.g.SetTextJustify(1, 1);
  gr.g.SetTextStyle(0, 1, 1);
  gr.g.OutTextXY(15, 100, "LL");  // 16 rows, 92..107; the first L at the bottom
  for (int x = 11; x <= 17; ++x) {
    EXPECT_TRUE(gr.g.Frame().Get(x, 106));
    EXPECT_TRUE(gr.g.Frame().Get(x, 98));
  }
  EXPECT_EQ(SetPixels(gr.g.Frame()).size(), 2 * expected.size());
}

TEST(GraphicsText, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::string> seen;
  for (int ch = 33; ch <= 126; ++ch) {
    std::string bits;
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) bits += GlyphPixel(static_cast<unsigned char>(ch), c, r) ? '#' : '.';
    }
    EXPECT_NE(bits.find('#'), std::string::npos) << static_cast<char>(ch);
    EXPECT_TRUE(seen.insert(bits).second) << static_cast<char>(ch) << " looks like another character";
    // Columns 0, 6 and 7 stay blank: two blank columns between characters.
    for (int r = 0; r < 8; ++r) {
      EXPECT_FALSE(GlyphPixel(static_cast<unsigned char>(ch), 0, r));
      EXPECT_FALSE(GlyphPixel(static_cast<unsigned char>(ch), 7, r));
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      EXPECT_FALSE(GlyphPixel(' ', c, r));
      EXPECT_FALSE(GlyphPixel(200, c, r));
    }
  }
}

// The frame of the current plot, drawn around an all-zero current (its curve
// is then a flat line on the frame's bottom row).
TEST(GraphicsFrame, CurrentPlotFrameAtItsExactPixels) {
  test::TestContext t;
  ProblemState& s = t.s();
  test::SetTypedGeometry(s, {{0, 0, 0, 0, 0, 1, 4, 0}});  // grounded: the curve starts at column 30
  test::SetUniformCurrent(s, {0, 0});
  t.console.Type("x");
  PlotCurrent(t.ctx);
  EXPECT_EQ(t.console.GraphicsSessions(), 1);
  EXPECT_EQ(t.console.GraphicsFrame(), nullptr);
  const Framebuffer& f = t.graphics.Frame();
  for (int x = 31; x <= 607; ++x) {
    EXPECT_TRUE(f.Get(x, 175)) << x;
    EXPECT_TRUE(f.Get(x, 25)) << x;
    EXPECT_FALSE(f.Get(x, 24)) << x;
    EXPECT_FALSE(f.Get(x, 176)) << x;  // one wire: no boundary marks
    if (x > 31 && x < 607) {
      EXPECT_FALSE(f.Get(x, 26)) << x;
    }
  }
  for (int y = 25; y <= 175; ++y) {
    EXPECT_TRUE(f.Get(31, y)) << y;
    EXPECT_TRUE(f.Get(607, y)) << y;
    EXPECT_FALSE(f.Get(608, y)) << y;
    if (y > 25 && y < 175) {
      EXPECT_FALSE(f.Get(32, y)) << y;
    }
    if (y < 175) {
      EXPECT_FALSE(f.Get(30, y)) << y;  // the vertical label lies in columns 11..18
    }
  }
  EXPECT_TRUE(f.Get(30, 175));  // the curve's leftmost point, column 607 - 577
  EXPECT_FALSE(f.Get(30, 174));
}

std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

// Renders into a pipe and returns what the terminal would receive.
std::string Presented(const Framebuffer& f, PlotOutput output, int rows, int columns, int areaWidth = 0,
                      int areaHeight = 0) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::string out;
  std::thread reader([&] { out = ReadAll(fds[0]); });
  PresentFrame(f, output, rows, columns, areaWidth, areaHeight, fds[1]);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  return out;
}

TEST(GraphicsPresenter, BrailleCellsCoverTheWholeTerminal) {
  Framebuffer f;
  f.Set(0, 0);      // dot 1 of the first cell
  f.Set(639, 199);  // dot 8 of the last cell
  const std::string out = Presented(f, PlotOutput::kBraille, 25, 80);
  // Every row is placed, then 80 cells of three UTF-8 bytes.
  EXPECT_EQ(out.rfind("\x1b[1;1H\xe2\xa0\x81", 0), 0u);  // U+2801
  const std::size_t last = out.rfind("\x1b[25;1H");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(out.size() - last, 7 + 80 * 3u);
  EXPECT_EQ(out.substr(out.size() - 3), "\xe2\xa2\x80");  // U+2880
  // A 160 x 50 terminal: every dot stands for 2 x 1 pixels, so (2, 0) is dot
  // 4 of the first cell (left column of the second pair is the right dot).
  Framebuffer g;
  g.Set(2, 0);
  const std::string wide = Presented(g, PlotOutput::kBraille, 50, 160);
  EXPECT_EQ(wide.rfind("\x1b[1;1H\xe2\xa0\x88", 0), 0u);  // U+2808
}

TEST(GraphicsPresenter, SixelImageHasEveryRowTwice) {
  Framebuffer f;
  f.Set(10, 0);
  const std::string out = Presented(f, PlotOutput::kSixel, 25, 80);
  EXPECT_EQ(out.rfind("\x1b[H", 0), 0u);
  EXPECT_NE(out.find("\x1bP"), std::string::npos);    // device control string
  EXPECT_NE(out.find("640;400"), std::string::npos);  // raster: 640 x 400
  EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\");    // string terminator
}

// An 80 x 25 xterm of the VT340 kind with its default font has a text area
// of 484 x 329 pixels: the picture, 8 : 5 like the CGA screen it stands for,
// is 484 x 302 there (484 x 5 / 8 = 302.5), all of it on the screen. Pins a
// fault: the picture was always 640 x 400, and its right side, titles and
// maxima were cut off.
TEST(GraphicsPresenter, TheSixelPictureFitsTheTextAreaAndKeepsItsShape) {
  const struct {
    int areaWidth, areaHeight, width, height;
  } cases[] = {
      {484, 329, 484, 302},   // the width decides
      {1200, 400, 640, 400},  // the height decides: 400 x 8 / 5 = 640
      {1920, 1080, 1728, 1080},
      {0, 0, 640, 400},  // unknown: as the CGA screen, each row twice
  };
  for (const auto& c : cases) {
    const PixelSize size = SixelPictureSize(c.areaWidth, c.areaHeight);
    EXPECT_EQ(size.width, c.width) << c.areaWidth;
    EXPECT_EQ(size.height, c.height) << c.areaWidth;
    EXPECT_LE(size.width, c.areaWidth > 0 ? c.areaWidth : 640);
  }
  Framebuffer f;
  f.Set(10, 0);
  const std::string out = Presented(f, PlotOutput::kSixel, 25, 80, 484, 329);
  EXPECT_NE(out.find("484;302"), std::string::npos);
  // Shrunk, a line one pixel thin stays whole: the frame's top edge (row
  // 29, columns 31 to 607) and its left side (column 31, rows 29 to 179).
  // Picture pixel k of n stands for the frame's pixels k * N / n to
  // (k + 1) * N / n - 1 of N (at least one).
  Framebuffer frame;
  for (int x = 31; x <= 607; ++x) frame.Set(x, 29);
  for (int y = 29; y <= 179; ++y) frame.Set(31, y);
  const std::vector<unsigned char> p = SixelPixels(frame, {484, 302});
  auto covers = [](int k, int n, int total, int lo, int hi) {
    const int first = k * total / n, last = std::max(first, (k + 1) * total / n - 1);
    return first <= hi && last >= lo;
  };
  std::size_t expected = 0;
  for (int y = 0; y < 302; ++y) {
    for (int x = 0; x < 484; ++x) {
      const bool edge = covers(y, 302, 200, 29, 29) && covers(x, 484, 640, 31, 607);
      const bool side = covers(x, 484, 640, 31, 31) && covers(y, 302, 200, 29, 179);
      expected += edge || side;
      ASSERT_EQ(p[static_cast<std::size_t>(y) * 484 + static_cast<std::size_t>(x)], edge || side ? 1 : 0)
          << x << " " << y;
    }
  }
  EXPECT_GT(expected, 484u / 2 + 302u / 2);  // the edge and the side are both there, unbroken
  // At 640 x 400 every frame row is shown twice, as before.
  const std::vector<unsigned char> full = SixelPixels(frame, {640, 400});
  EXPECT_EQ(full[58 * 640 + 100], 1);
  EXPECT_EQ(full[59 * 640 + 100], 1);
  EXPECT_EQ(full[60 * 640 + 100], 0);
}

TEST(GraphicsPresenter, WindowSizeReportsAreRead) {
  WindowReport r;
  ASSERT_TRUE(ReadWindowReport("\x1b[4;329;484t", r));
  EXPECT_EQ(r.kind, 4);
  EXPECT_EQ(r.height, 329);
  EXPECT_EQ(r.width, 484);
  ASSERT_TRUE(ReadWindowReport("\x1b[6;13;6t", r));
  EXPECT_EQ(r.kind, 6);
  EXPECT_EQ(r.width, 6);
  for (const char* partial : {"\x1b", "\x1b[", "\x1b[4", "\x1b[4;", "\x1b[4;329;48"}) {
    EXPECT_EQ(MatchWindowReport(partial), AnswerMatch::kPartial) << partial + 1;
  }
  for (const char* no : {"\x1b[8;25;80t", "\x1b[4;;1t", "\x1b[4;1t", "\x1b[4;1;2;3t", "\x1b[A", "\x1b[4;1;2tx"}) {
    EXPECT_EQ(MatchWindowReport(no), AnswerMatch::kNo) << no + 1;
    EXPECT_FALSE(ReadWindowReport(no, r));
  }
  EXPECT_EQ(MatchTerminalAnswer("\x1b[?62;4c"), AnswerMatch::kComplete);
  EXPECT_EQ(MatchTerminalAnswer("\x1b[4;1;2t"), AnswerMatch::kComplete);
  EXPECT_EQ(MatchTerminalAnswer("\x1b["), AnswerMatch::kPartial);
}

TEST(GraphicsPresenter, SixelIsDetectedFromTheDeviceAttributes) {
  EXPECT_TRUE(AnswerListsSixel("\x1b[?63;1;2;4;6;9;15;22c"));  // a VT340-like answer
  EXPECT_TRUE(AnswerListsSixel("\x1b[?4c"));
  EXPECT_FALSE(AnswerListsSixel("\x1b[?1;2c"));  // a VT100 with advanced video
  EXPECT_FALSE(AnswerListsSixel("\x1b[?64;14;44c"));
  EXPECT_FALSE(AnswerListsSixel("\x1b[?64;1;4"));  // not ended: no answer yet
  EXPECT_FALSE(AnswerListsSixel(""));
}

TEST(GraphicsPresenter, DeviceAttributesAnswerIsRecognisedAsItArrives) {
  struct Case {
    const char* text;
    AnswerMatch match;
  };
  for (const Case& c :
       {Case{"\x1b", AnswerMatch::kPartial}, Case{"\x1b[", AnswerMatch::kPartial},
        Case{"\x1b[?", AnswerMatch::kPartial}, Case{"\x1b[?62;4", AnswerMatch::kPartial},
        Case{"\x1b[?62;4;22c", AnswerMatch::kComplete}, Case{"\x1b[A", AnswerMatch::kNo},  // cursor up
        Case{"\x1b[1~", AnswerMatch::kNo}, Case{"\x1bOA", AnswerMatch::kNo}, Case{"\x1b[?62;x", AnswerMatch::kNo},
        Case{"\x1b[?1;2cx", AnswerMatch::kNo}, Case{"x", AnswerMatch::kNo}}) {
    EXPECT_EQ(MatchDeviceAttributes(c.text), c.match) << c.text + 1;
  }
  // A run of digits far longer than any terminal sends is not an answer.
  EXPECT_EQ(MatchDeviceAttributes("\x1b[?" + std::string(80, '1')), AnswerMatch::kNo);
}

// The terminal's cells after a braille or ASCII presentation: each row is
// placed with ESC [ row ; 1 H and then written cell by cell, a braille cell
// as its three UTF-8 bytes (kept as "#" for a set dot pattern and " " for
// the blank U+2800), a text character as itself.
struct Grid {
  std::vector<std::string> rows;  // one character per cell
  std::vector<std::string> dots;  // 'd' where a braille cell has dots, else ' '
};

Grid Cells(const std::string& out, int rows) {
  Grid g;
  for (int r = 1; r <= rows; ++r) {
    const std::string place = "\x1b[" + std::to_string(r) + ";1H";
    std::size_t at = out.find(place);
    EXPECT_NE(at, std::string::npos) << "row " << r;
    if (at == std::string::npos) break;
    at += place.size();
    const std::size_t end = r < rows ? out.find("\x1b[", at) : out.size();
    std::string text, dots;
    for (std::size_t i = at; i < end;) {
      const unsigned char b = static_cast<unsigned char>(out[i]);
      if (b == 0xE2) {
        const bool blank = out.compare(i, 3, "\xe2\xa0\x80") == 0;
        text += blank ? ' ' : '#';
        dots += blank ? ' ' : 'd';
        i += 3;
      } else {
        text += static_cast<char>(b);
        dots += ' ';
        ++i;
      }
    }
    g.rows.push_back(text);
    g.dots.push_back(dots);
  }
  return g;
}

// Column `column` (1-based) of rows first..last read downwards.
std::string Downwards(const Grid& g, int column, int first, int last) {
  std::string out;
  for (int r = first; r <= last; ++r)
    out += g.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(column - 1)];
  return out;
}

TEST(GraphicsPresenter, BrailleWritesTheTextsAsCharactersNearestTheirPlaces) {
  Graph gr;
  gr.g.SetTextJustify(1, 1);
  gr.g.OutTextXY(320, 4, "Plot of Horizontal-E and Vertical-E Patterns");  // 44 characters
  gr.g.OutTextXY(320, 196, "Zenith");
  gr.g.SetTextStyle(0, 1, 1);
  gr.g.OutTextXY(15, 100, "Amplitude");
  gr.g.Line(31, 100, 607, 100);  // a line through the vertical text's row band
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{60, 200}}) {
    const Grid g = Cells(Presented(gr.g.Frame(), PlotOutput::kBraille, rows, columns), rows);
    ASSERT_EQ(g.rows.size(), static_cast<std::size_t>(rows));
    // The title is centred on pixel column 320, the middle of the terminal;
    // its 8 pixel rows 0..7 centre on 4: cell row 4 * rows / 200 (from 0).
    const int start = columns / 2 - 22 + 1;
    EXPECT_EQ(g.rows[static_cast<std::size_t>(4 * rows / 200)].substr(static_cast<std::size_t>(start - 1), 44),
              "Plot of Horizontal-E and Vertical-E Patterns")
        << columns;
    // Rows 192..199 centre on 196: cell row 196 * rows / 200 (from 0).
    EXPECT_EQ(g.rows[static_cast<std::size_t>(196 * rows / 200)].substr(static_cast<std::size_t>(columns / 2 - 3), 6),
              "Zenith");
    // The vertical text stands in the cell column of pixel 15 (15 * columns
    // / 640, from 0), its nine characters centred on the row of pixel 100
    // and stacked downwards so that it reads as a word.
    const int column = 15 * columns / 640 + 1;
    const int first = static_cast<int>(std::lround(100.0 * rows / 200 - 4.5)) + 1;
    EXPECT_EQ(Downwards(g, column, first, first + 8), "Amplitude") << columns;
    // The glyphs' pixels never show as dots: apart from the line's cell row
    // every cell without a text is blank.
    const int lineRow = 100 * rows / 200 + 1;
    for (int r = 1; r <= rows; ++r) {
      if (r == lineRow) continue;
      EXPECT_EQ(g.dots[static_cast<std::size_t>(r - 1)].find('d'), std::string::npos) << "row " << r << " of " << rows;
    }
    EXPECT_NE(g.dots[static_cast<std::size_t>(lineRow - 1)].find('d'), std::string::npos);
  }
}

TEST(GraphicsPresenter, TextsThatWouldMeetMoveToTheNearestFreeRow) {
  Graph gr;
  gr.g.SetTextJustify(1, 1);
  gr.g.OutTextXY(320, 4, "FIRST");
  gr.g.OutTextXY(320, 6, "SECOND");  // also in the first of 25 rows
  gr.g.OutTextXY(100, 4, "APART");   // the same row, other columns: stays
  const Grid g = Cells(Presented(gr.g.Frame(), PlotOutput::kBraille, 25, 80), 25);
  ASSERT_EQ(g.rows.size(), 25u);
  EXPECT_EQ(g.rows[0].substr(38, 5), "FIRST");  // cells 37.5 to 42.5, rounded up
  EXPECT_EQ(g.rows[1].substr(37, 6), "SECOND");
  EXPECT_EQ(g.rows[0].substr(10, 5), "APART");  // centred on cell 12.5
}

// At 80 x 25 a cell is 8 pixel rows: the pattern plot's second legend
// (pixel rows 20 to 27) falls in cell row 3 (from 0), which also holds the
// frame's top edge (pixel row 29). The legend moves to the nearer
// neighbouring row without lines, row 2 (its centre, pixel 24, is the top
// of row 3), and the edge stays whole. Pins a fault: the legend was written
// over the frame. On 60 rows (3.3 pixel rows a cell) they lie apart anyway.
TEST(GraphicsPresenter, ALegendThatWouldCoverTheFrameMovesToAFreeNeighbouringRow) {
  Graph gr;
  gr.g.SetTextJustify(1, 1);
  const std::string horizontal = "Horizontal - solid : Max = -9.990E+0002 dB";
  const std::string vertical = "Vertical - dashed  : Max =  2.133E+0000 dB";
  gr.g.OutTextXY(320, 14, horizontal);
  gr.g.OutTextXY(320, 24, vertical);
  gr.g.Line(31, 179, 607, 179);
  gr.g.Line(31, 179, 31, 29);
  gr.g.Line(31, 29, 607, 29);
  gr.g.Line(607, 29, 607, 179);
  const std::size_t start = 40 - 21;  // 42 characters centred on cell 40 (from 0)
  const Grid g = Cells(Presented(gr.g.Frame(), PlotOutput::kBraille, 25, 80), 25);
  ASSERT_EQ(g.rows.size(), 25u);
  EXPECT_EQ(g.rows[1].substr(start, horizontal.size()), horizontal);
  EXPECT_EQ(g.rows[2].substr(start, vertical.size()), vertical);
  // The top edge: pixel columns 31 to 607 are cells 3 to 75, every one dotted.
  EXPECT_EQ(g.dots[3].substr(3, 73), std::string(73, 'd'));
  const Grid tall = Cells(Presented(gr.g.Frame(), PlotOutput::kBraille, 60, 80), 60);
  ASSERT_EQ(tall.rows.size(), 60u);
  EXPECT_EQ(tall.rows[24 * 60 / 200].substr(start, vertical.size()), vertical);
  EXPECT_EQ(tall.dots[29 * 60 / 200].substr(3, 73), std::string(73, 'd'));
}

TEST(GraphicsPresenter, AsciiPlotDrawsLinesWithAsciiStrokes) {
  Graph gr;
  // At 80 x 25 every cell is 8 x 8 pixels. A frame from cell (2, 2) to
  // (9, 9) (from 0) drawn on the cells' middle pixels, a falling and a
  // rising diagonal inside it, and a text.
  gr.g.Line(20, 20, 76, 20);
  gr.g.Line(20, 76, 76, 76);
  gr.g.Line(20, 20, 20, 76);
  gr.g.Line(76, 20, 76, 76);
  gr.g.Line(33, 33, 38, 38);  // within cell (4, 4)
  gr.g.Line(46, 33, 41, 38);  // within cell (5, 4), rising to the right
  gr.g.SetTextJustify(1, 1);
  gr.g.OutTextXY(320, 100, "dB");
  const std::string out = Presented(gr.g.Frame(), PlotOutput::kAscii, 25, 80);
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 128u) << "only ASCII is sent";
  const Grid g = Cells(out, 25);
  ASSERT_EQ(g.rows.size(), 25u);
  EXPECT_EQ(g.rows[2].substr(2, 8), "+------+");
  EXPECT_EQ(g.rows[3].substr(2, 8), "|      |");
  EXPECT_EQ(g.rows[4].substr(2, 8), "| \\/   |");
  EXPECT_EQ(g.rows[9].substr(2, 8), "+------+");
  EXPECT_EQ(g.rows[12].substr(39, 2), "dB");
  EXPECT_EQ(g.rows[0], std::string(80, ' '));
}

TEST(GraphicsPng, WritesThePictureWithEveryRowTwice) {
  Framebuffer f;
  f.Set(5, 3);
  // A name of this process's own: both builds' tests run at the same time.
  const std::string path = ::testing::TempDir() + "kovalen_png_writer_test_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(WritePng(f, path));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  EXPECT_EQ(pixels[6 * 640 + 5], 255);
  EXPECT_EQ(pixels[7 * 640 + 5], 255);
  EXPECT_EQ(pixels[8 * 640 + 5], 0);
  EXPECT_EQ(pixels[6 * 640 + 6], 0);
  std::remove(path.c_str());
  EXPECT_FALSE(WritePng(f, "/nonexistent-directory/x.png"));
}

}  // namespace
}  // namespace kov
