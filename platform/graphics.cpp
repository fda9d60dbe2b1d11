#include "platform/graphics.h"

#include <cstdlib>
#include <string>

namespace kov {
namespace {

// The 8 x 8 font of the graphics mode, drawn for this program: every printable
// ASCII character as 8 rows of 5 columns ('#' set), placed in columns 1 to 5
// of its cell so that neighbouring characters keep two blank columns between
// them. Row 8 is for descenders only.
struct GlyphArt {
  char ch;
  const char* rows;  // 8 rows of 5, separated by '|'
};

constexpr GlyphArt kGlyphArt[] = {
    {' ', ".....|.....|.....|.....|.....|.....|.....|....."},
    {'!', "..#..|..#..|..#..|..#..|..#..|.....|..#..|....."},
    {'"', ".#.#.|.#.#.|.....|.....|.....|.....|.....|....."},
    {'#', ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.|....."},
    {'$', "..#..|.####|#.#..|.###.|..#.#|####.|..#..|....."},
    {'%', "##...|##..#|...#.|..#..|.#...|#..##|...##|....."},
    {'&', ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#|....."},
    {'\'', "..#..|..#..|.#...|.....|.....|.....|.....|....."},
    {'(', "...#.|..#..|.#...|.#...|.#...|..#..|...#.|....."},
    {')', ".#...|..#..|...#.|...#.|...#.|..#..|.#...|....."},
    {'*', ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....|....."},
    {'+', ".....|..#..|..#..|#####|..#..|..#..|.....|....."},
    {',', ".....|.....|.....|.....|.....|.##..|..#..|.#..."},
    {'-', ".....|.....|.....|#####|.....|.....|.....|....."},
    {'.', ".....|.....|.....|.....|.....|.##..|.##..|....."},
    {'/', ".....|....#|...#.|..#..|.#...|#....|.....|....."},
    {'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.|....."},
    {'1', "..#..|.##..|..#..|..#..|..#..|..#..|.###.|....."},
    {'2', ".###.|#...#|....#|...#.|..#..|.#...|#####|....."},
    {'3', "#####|...#.|..#..|...#.|....#|#...#|.###.|....."},
    {'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.|....."},
    {'5', "#####|#....|####.|....#|....#|#...#|.###.|....."},
    {'6', "..##.|.#...|#....|####.|#...#|#...#|.###.|....."},
    {'7', "#####|....#|...#.|..#..|.#...|.#...|.#...|....."},
    {'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###.|....."},
    {'9', ".###.|#...#|#...#|.####|....#|...#.|.##..|....."},
    {':', ".....|.##..|.##..|.....|.##..|.##..|.....|....."},
    {';', ".....|.##..|.##..|.....|.##..|..#..|.#...|....."},
    {'<', "...#.|..#..|.#...|#....|.#...|..#..|...#.|....."},
    {'=', ".....|.....|#####|.....|#####|.....|.....|....."},
    {'>', ".#...|..#..|...#.|....#|...#.|..#..|.#...|....."},
    {'?', ".###.|#...#|....#|...#.|..#..|.....|..#..|....."},
    {'@', ".###.|#...#|....#|.##.#|#.#.#|#.#.#|.###.|....."},
    {'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#|....."},
    {'B', "####.|#...#|#...#|####.|#...#|#...#|####.|....."},
    {'C', ".###.|#...#|#....|#....|#....|#...#|.###.|....."},
    {'D', "###..|#..#.|#...#|#...#|#...#|#..#.|###..|....."},
    {'E', "#####|#....|#....|####.|#....|#....|#####|....."},
    {'F', "#####|#....|#....|####.|#....|#....|#....|....."},
    {'G', ".###.|#...#|#....|#.###|#...#|#...#|.####|....."},
    {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#|....."},
    {'I', ".###.|..#..|..#..|..#..|..#..|..#..|.###.|....."},
    {'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##..|....."},
    {'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#|....."},
    {'L', "#....|#....|#....|#....|#....|#....|#####|....."},
    {'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#|....."},
    {'N', "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#|....."},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###.|....."},
    {'P', "####.|#...#|#...#|####.|#....|#....|#....|....."},
    {'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#|....."},
    {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#|....."},
    {'S', ".####|#....|#....|.###.|....#|....#|####.|....."},
    {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#..|....."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###.|....."},
    {'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..|....."},
    {'W', "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.|....."},
    {'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#|....."},
    {'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..|....."},
    {'Z', "#####|....#|...#.|..#..|.#...|#....|#####|....."},
    {'[', ".###.|.#...|.#...|.#...|.#...|.#...|.###.|....."},
    {'\\', ".....|#....|.#...|..#..|...#.|....#|.....|....."},
    {']', ".###.|...#.|...#.|...#.|...#.|...#.|.###.|....."},
    {'^', "..#..|.#.#.|#...#|.....|.....|.....|.....|....."},
    {'_', ".....|.....|.....|.....|.....|.....|.....|#####"},
    {'`', ".#...|..#..|...#.|.....|.....|.....|.....|....."},
    {'a', ".....|.....|.###.|....#|.####|#...#|.####|....."},
    {'b', "#....|#....|#.##.|##..#|#...#|#...#|####.|....."},
    {'c', ".....|.....|.###.|#....|#....|#...#|.###.|....."},
    {'d', "....#|....#|.##.#|#..##|#...#|#...#|.####|....."},
    {'e', ".....|.....|.###.|#...#|#####|#....|.###.|....."},
    {'f', "..##.|.#..#|.#...|###..|.#...|.#...|.#...|....."},
    {'g', ".....|.....|.####|#...#|#...#|.####|....#|.###."},
    {'h', "#....|#....|#.##.|##..#|#...#|#...#|#...#|....."},
    {'i', "..#..|.....|.##..|..#..|..#..|..#..|.###.|....."},
    {'j', "...#.|.....|..##.|...#.|...#.|...#.|#..#.|.##.."},
    {'k', "#....|#....|#..#.|#.#..|##...|#.#..|#..#.|....."},
    {'l', ".##..|..#..|..#..|..#..|..#..|..#..|.###.|....."},
    {'m', ".....|.....|##.#.|#.#.#|#.#.#|#...#|#...#|....."},
    {'n', ".....|.....|#.##.|##..#|#...#|#...#|#...#|....."},
    {'o', ".....|.....|.###.|#...#|#...#|#...#|.###.|....."},
    {'p', ".....|.....|####.|#...#|#...#|####.|#....|#...."},
    {'q', ".....|.....|.####|#...#|#...#|.####|....#|....#"},
    {'r', ".....|.....|#.##.|##..#|#....|#....|#....|....."},
    {'s', ".....|.....|.###.|#....|.###.|....#|####.|....."},
    {'t', ".#...|.#...|###..|.#...|.#...|.#..#|..##.|....."},
    {'u', ".....|.....|#...#|#...#|#...#|#..##|.##.#|....."},
    {'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#..|....."},
    {'w', ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.|....."},
    {'x', ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#|....."},
    {'y', ".....|.....|#...#|#...#|#...#|.####|....#|.###."},
    {'z', ".....|.....|#####|...#.|..#..|.#...|#####|....."},
    {'{', "...#.|..#..|..#..|.#...|..#..|..#..|...#.|....."},
    {'|', "..#..|..#..|..#..|..#..|..#..|..#..|..#..|....."},
    {'}', ".#...|..#..|..#..|...#.|..#..|..#..|.#...|....."},
    {'~', ".....|.....|.#...|#.#.#|...#.|.....|.....|....."},
};

constexpr int kFirstGlyph = ' ';
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphArt / sizeof kGlyphArt[0]);
static_assert(kGlyphCount == 95, "one glyph for every printable ASCII character");

// Row bits of every glyph: bit 7 is column 0 of the cell, bit 0 column 7.
struct FontBits {
  unsigned char rows[kGlyphCount][8];
};

constexpr FontBits BuildFont() {
  FontBits font{};
  for (int g = 0; g < kGlyphCount; ++g) {
    const char* art = kGlyphArt[g].rows;
    for (int r = 0; r < 8; ++r) {
      unsigned bits = 0;
      for (int c = 0; c < 5; ++c) {
        if (art[r * 6 + c] == '#') bits |= 1u << (6 - c);
      }
      font.rows[g][r] = static_cast<unsigned char>(bits);
    }
  }
  return font;
}

constexpr bool FontInOrder() {
  for (int g = 0; g < kGlyphCount; ++g) {
    if (kGlyphArt[g].ch != kFirstGlyph + g) return false;
  }
  return true;
}
static_assert(FontInOrder(), "the glyphs are listed in ASCII order");

constexpr FontBits kFont = BuildFont();

}  // namespace

bool GlyphPixel(unsigned char ch, int column, int row) {
  if (column < 0 || column > 7 || row < 0 || row > 7) return false;
  if (ch < kFirstGlyph || ch >= kFirstGlyph + kGlyphCount) return false;  // drawn blank
  return (kFont.rows[ch - kFirstGlyph][row] >> (7 - column)) & 1u;
}

int Graphics::RegisterBGIdriver() { return 0; }

void Graphics::InitGraph(int, int, std::string_view) {
  frame_.Clear();
  justifyH_ = 0;
  justifyV_ = 2;
  direction_ = 0;
  lineStyle_ = 0;
  thickness_ = 1;
  active_ = true;
  console_.BeginGraphics(&frame_);
}

void Graphics::SetTextJustify(int horizontal, int vertical) {
  justifyH_ = horizontal;
  justifyV_ = vertical;
}

void Graphics::SetTextStyle(int, int direction, int) { direction_ = direction; }

void Graphics::SetLineStyle(int style, unsigned, int thickness) {
  lineStyle_ = style;
  thickness_ = thickness;
}

void Graphics::Plot(int x, int y, int along, bool xMajor) {
  if (lineStyle_ == kDashedLine && along % kDashPeriod >= kDashOn) return;
  frame_.Set(x, y);
  if (thickness_ >= 2) {
    if (xMajor) {
      frame_.Set(x, y + 1);
    } else {
      frame_.Set(x + 1, y);
    }
  }
}

namespace {

// Step k of the walk below, across its longer axis: the number of pixels it
// has moved along the shorter one, for a line `major` pixels long along the
// longer axis and `minor` across. The walk moves across when its error term
// says that the ideal line has passed the midpoint between two pixels, so
// step k lies round(k * minor / major) across with halves rounded back
// towards the start: ceil((2 k minor - major) / (2 major)). The product
// needs more than 64 bits for a line between far-off points.
long long Across(long long k, long long major, long long minor) {
  if (major == 0) return 0;
  const __int128 numerator = static_cast<__int128>(2 * k) * minor - major;
  const __int128 denominator = static_cast<__int128>(2) * major;
  // The ceiling of numerator / denominator for a positive denominator.
  __int128 quotient = numerator / denominator;
  if (numerator % denominator > 0) ++quotient;
  return static_cast<long long>(quotient);
}

// The first k of [low, high] whose Across is at least `least` (Across never
// decreases with k); high + 1 when there is none.
long long FirstAcross(long long low, long long high, long long least, long long major, long long minor) {
  long long lo = low, hi = high + 1;
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (Across(mid, major, minor) >= least) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The steps k (0 <= k <= length) at which start + direction * k lies within
// [low, high].
void StepsWithin(long long start, int direction, long long length, long long low, long long high, long long& first,
                 long long& last) {
  if (direction > 0) {
    first = low - start;
    last = high - start;
  } else {
    first = start - high;
    last = start - low;
  }
  if (first < 0) first = 0;
  if (last > length) last = length;
}

}  // namespace

void Graphics::Line(int x1, int y1, int x2, int y2) {
  // Bresenham's walk, both end points included; the dash pattern counts the
  // steps along the longer axis from (x1, y1). Only the steps that can touch
  // the picture are taken (a thick line's second pixel lies one past the
  // shorter axis's step, so one pixel above or left of the picture counts),
  // each placed where the whole walk would place it: a line from a far-off
  // point costs no more than one across the picture.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy;
  const long long minor = xMajor ? dy : dx;
  const long long majorStart = xMajor ? x1 : y1;
  const long long minorStart = xMajor ? y1 : x1;
  const int majorStep = xMajor ? sx : sy;
  const int minorStep = xMajor ? sy : sx;
  const long long majorSize = xMajor ? Framebuffer::kWidth : Framebuffer::kHeight;
  const long long minorSize = xMajor ? Framebuffer::kHeight : Framebuffer::kWidth;

  long long first = 0, last = 0;
  StepsWithin(majorStart, majorStep, major, 0, majorSize - 1, first, last);
  if (first > last) return;
  // Across the line: minorStart + minorStep * Across(k) within -1 .. size - 1.
  const long long least = minorStep > 0 ? -1 - minorStart : minorStart - (minorSize - 1);
  const long long most = minorStep > 0 ? minorSize - 1 - minorStart : minorStart + 1;
  first = FirstAcross(first, last, least, major, minor);
  last = FirstAcross(first, last, most + 1, major, minor) - 1;
  for (long long k = first; k <= last; ++k) {
    const long long along = majorStart + majorStep * k;
    const long long across = minorStart + minorStep * Across(k, major, minor);
    const int x = static_cast<int>(xMajor ? along : across);
    const int y = static_cast<int>(xMajor ? across : along);
    Plot(x, y, static_cast<int>(k % kDashPeriod), xMajor);
  }
}

void Graphics::OutTextXY(int x, int y, std::string_view text) {
  const int length = 8 * static_cast<int>(text.size());
  // Offsets of the text's start along its reading direction and of its top
  // across it: 0 left (bottom) or top, 1 centred, 2 right or bottom.
  const int along = justifyH_ == 1 ? length / 2 : justifyH_ == 2 ? length : 0;
  const int across = justifyV_ == 1 ? 4 : justifyV_ == 0 ? 8 : 0;
  if (direction_ == 1) {
    frame_.AddLabel({x - across, y + along - length, x - across + 7, y + along - 1, true, std::string(text)});
  } else {
    frame_.AddLabel({x - along, y - across, x - along + length - 1, y - across + 7, false, std::string(text)});
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char ch = static_cast<unsigned char>(text[k]);
    const int start = 8 * static_cast<int>(k);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (!GlyphPixel(ch, column, row)) continue;
        if (direction_ == 1) {
          // Reading upwards: the glyph turned a quarter anticlockwise, its top
          // to the left, the text running from y + along - 1 upwards.
          frame_.SetText(x - across + row, y + along - 1 - (start + column));
        } else {
          frame_.SetText(x - along + start + column, y - across + row);
        }
      }
    }
  }
}

void Graphics::CloseGraph() {
  active_ = false;
  console_.EndGraphics();
}

}  // namespace kov
