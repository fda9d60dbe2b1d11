#include "platform/terminal_graphics.h"

#include <sixel.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/write_all.h"

namespace kov {
namespace {

int WriteSixel(char* data, int size, void* priv) {
  WriteAll(*static_cast<int*>(priv), data, static_cast<std::size_t>(size));
  return 0;
}

// The pixels one terminal cell (or picture pixel) stands for when the
// picture fills `cells` columns (or rows) over `pixels`: from first to last,
// inclusive.
struct Span {
  int first, last;
};

Span CellSpan(int cell, int cells, int pixels) {
  Span s{cell * pixels / cells, (cell + 1) * pixels / cells - 1};
  if (s.last < s.first) s.last = s.first;
  return s;
}

void PresentSixel(const Framebuffer& frame, int areaWidth, int areaHeight, int outputFd) {
  // Two palette entries, black and white.
  const PixelSize size = SixelPictureSize(areaWidth, areaHeight);
  std::vector<unsigned char> pixels = SixelPixels(frame, size);
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  int fd = outputFd;
  if (SIXEL_FAILED(sixel_output_new(&output, WriteSixel, &fd, nullptr))) return;
  if (SIXEL_SUCCEEDED(sixel_dither_new(&dither, 2, nullptr))) {
    unsigned char palette[6] = {0, 0, 0, 255, 255, 255};
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    WriteAll(outputFd, "\x1b[H");
    sixel_encode(pixels.data(), size.width, size.height, 1, dither, output);
    sixel_dither_unref(dither);
  }
  sixel_output_unref(output);
}

bool AnyLinePixel(const Framebuffer& frame, Span xs, Span ys) {
  for (int y = ys.first; y <= ys.last; ++y) {
    for (int x = xs.first; x <= xs.last; ++x) {
      if (frame.GetLine(x, y)) return true;
    }
  }
  return false;
}

// A braille cell (Unicode U+2800 block, 2 x 4 dots) as UTF-8. A dot is set
// when any line pixel of the part of the picture it stands for is set, so
// that thin lines survive the reduction.
std::string BrailleCell(const Framebuffer& frame, int column, int row, int termRows, int termColumns) {
  static constexpr unsigned kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  unsigned bits = 0;
  for (int dc = 0; dc < 2; ++dc) {
    const Span xs = CellSpan(2 * column + dc, 2 * termColumns, Framebuffer::kWidth);
    for (int dr = 0; dr < 4; ++dr) {
      if (AnyLinePixel(frame, xs, CellSpan(4 * row + dr, 4 * termRows, Framebuffer::kHeight))) {
        bits |= kDotBit[dc][dr];
      }
    }
  }
  const unsigned code = 0x2800u + bits;  // three bytes of UTF-8
  return {static_cast<char>(0xE0u | (code >> 12)), static_cast<char>(0x80u | ((code >> 6) & 0x3Fu)),
          static_cast<char>(0x80u | (code & 0x3Fu))};
}

// An ASCII cell: the character whose stroke is closest to the line pixels
// the cell stands for. A run over half the cell or more (and of three
// pixels at least) one way that meets a line the other way is a corner or a
// crossing ('+'); otherwise the extent of the pixels decides between
// '-' and '|', and the direction of a diagonal between '\' and '/'.
char AsciiCell(const Framebuffer& frame, int column, int row, int termRows, int termColumns) {
  const Span xs = CellSpan(column, termColumns, Framebuffer::kWidth);
  const Span ys = CellSpan(row, termRows, Framebuffer::kHeight);
  const int width = xs.last - xs.first + 1;
  const int height = ys.last - ys.first + 1;
  int count = 0, minX = xs.last, maxX = xs.first, minY = ys.last, maxY = ys.first;
  long sumX = 0, sumY = 0, sumXY = 0;
  bool acrossRun = false, downRun = false;
  for (int y = ys.first; y <= ys.last; ++y) {
    int inRow = 0;
    for (int x = xs.first; x <= xs.last; ++x) {
      if (!frame.GetLine(x, y)) continue;
      ++inRow;
      ++count;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
      sumX += x;
      sumY += y;
      sumXY += static_cast<long>(x) * y;
    }
    if (inRow >= 3 && 2 * inRow >= width) acrossRun = true;
  }
  if (count == 0) return ' ';
  for (int x = xs.first; x <= xs.last && !downRun; ++x) {
    int inColumn = 0;
    for (int y = ys.first; y <= ys.last; ++y) inColumn += frame.GetLine(x, y) ? 1 : 0;
    if (inColumn >= 3 && 2 * inColumn >= height) downRun = true;
  }
  // A straight line that leaves the cell through its side (or its top or
  // bottom) and runs on in the next cell: where it meets a run the other way
  // the cell is a corner.
  auto runsOn = [&frame](int x, int y, int dx, int dy) {
    for (int k = 1; k <= 3; ++k) {
      if (!frame.GetLine(x + k * dx, y + k * dy)) return false;
    }
    return true;
  };
  bool leavesAcross = acrossRun, leavesDown = downRun;
  for (int y = ys.first; y <= ys.last && !leavesAcross; ++y) {
    leavesAcross = (frame.GetLine(xs.last, y) && runsOn(xs.last, y, 1, 0)) ||
                   (frame.GetLine(xs.first, y) && runsOn(xs.first, y, -1, 0));
  }
  for (int x = xs.first; x <= xs.last && !leavesDown; ++x) {
    leavesDown = (frame.GetLine(x, ys.last) && runsOn(x, ys.last, 0, 1)) ||
                 (frame.GetLine(x, ys.first) && runsOn(x, ys.first, 0, -1));
  }
  if ((acrossRun || downRun) && leavesAcross && leavesDown) return '+';
  const int extentX = maxX - minX + 1;
  const int extentY = maxY - minY + 1;
  if (extentX >= 2 * extentY && extentX >= 2) return '-';
  if (extentY >= 2 * extentX && extentY >= 2) return '|';
  // Covariance of the pixels' x and y, times count squared: y grows downwards,
  // so a positive value is a line falling to the right.
  const long covariance = count * sumXY - sumX * sumY;
  if (covariance > 0) return '\\';
  if (covariance < 0) return '/';
  return count == 1 ? '.' : '+';
}

// The texts of the frame as characters on the cell grid: each at the cells
// nearest its place (a horizontal text centred on the cell of its centre, a
// vertical one stacked downwards from its first character), moved to the
// nearest free row (or column) where an earlier text has taken its cells.
// A text that would cover a line of the picture (a legend on the frame's top
// edge, where the cells are coarser than the text's own pixel rows) moves to
// a neighbouring row (or column) where it covers none, when there is one.
class TextCells {
 public:
  // lineAt(row, column): whether the picture has a line in that cell.
  TextCells(int rows, int columns, std::function<bool(int, int)> lineAt)
      : rows_(rows),
        columns_(columns),
        cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0),
        lineAt_(std::move(lineAt)) {}

  void Place(const FrameLabel& label) {
    const int n = static_cast<int>(label.text.size());
    if (n == 0) return;
    const double cellX = (label.left + label.right + 1) / 2.0 * columns_ / Framebuffer::kWidth;
    const double cellY = (label.top + label.bottom + 1) / 2.0 * rows_ / Framebuffer::kHeight;
    const int along = label.vertical ? rows_ : columns_;
    const int across = label.vertical ? columns_ : rows_;
    const double centreAlong = label.vertical ? cellY : cellX;
    const int start = std::clamp(static_cast<int>(std::lround(centreAlong - n / 2.0)), 0, std::max(0, along - n));
    const int line = std::clamp(static_cast<int>(std::floor(label.vertical ? cellX : cellY)), 0, across - 1);
    const int length = std::min(n, along - start);
    int chosen = line;
    bool found = false;
    // The neighbour nearer the text's own centre first.
    const double centreAcross = label.vertical ? cellX : cellY;
    const int nearer = centreAcross - line < 0.5 ? line - 1 : line + 1;
    for (const int candidate : {line, nearer, 2 * line - nearer}) {
      if (candidate < 0 || candidate >= across) continue;
      if (Free(label.vertical, candidate, start, length) && Clear(label.vertical, candidate, start, length)) {
        chosen = candidate;
        found = true;
        break;
      }
    }
    for (int offset = 0; !found && offset < 2 * across; ++offset) {
      const int candidate = line + (offset % 2 == 0 ? offset / 2 : -(offset / 2 + 1));
      if (candidate < 0 || candidate >= across) continue;
      if (Free(label.vertical, candidate, start, length)) {
        chosen = candidate;
        found = true;
      }
    }
    for (int k = 0; k < length; ++k) {
      const int row = label.vertical ? start + k : chosen;
      const int column = label.vertical ? chosen : start + k;
      const char ch = label.text[static_cast<std::size_t>(k)];
      At(row, column) = (ch >= 32 && ch < 127) ? ch : '?';
    }
  }
  // The character of a text at the cell, or 0 where no text stands.
  char Get(int row, int column) const { return cells_[Index(row, column)]; }

 private:
  bool Free(bool vertical, int line, int start, int length) const {
    for (int k = 0; k < length; ++k) {
      if (vertical ? Get(start + k, line) != 0 : Get(line, start + k) != 0) return false;
    }
    return true;
  }
  // No line of the picture under the cells.
  bool Clear(bool vertical, int line, int start, int length) const {
    for (int k = 0; k < length; ++k) {
      if (vertical ? lineAt_(start + k, line) : lineAt_(line, start + k)) return false;
    }
    return true;
  }
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  char& At(int row, int column) { return cells_[Index(row, column)]; }

  int rows_, columns_;
  std::vector<char> cells_;
  std::function<bool(int, int)> lineAt_;
};

void PresentCells(const Framebuffer& frame, bool braille, int termRows, int termColumns, int outputFd) {
  if (termRows < 1 || termColumns < 1) return;
  TextCells texts(termRows, termColumns, [&](int row, int column) {
    return AnyLinePixel(frame, CellSpan(column, termColumns, Framebuffer::kWidth),
                        CellSpan(row, termRows, Framebuffer::kHeight));
  });
  for (const FrameLabel& label : frame.Labels()) texts.Place(label);
  std::string out;
  out.reserve(static_cast<std::size_t>(termRows) * (static_cast<std::size_t>(termColumns) * 3 + 12));
  for (int row = 0; row < termRows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < termColumns; ++column) {
      if (const char ch = texts.Get(row, column)) {
        out += ch;
      } else if (braille) {
        out += BrailleCell(frame, column, row, termRows, termColumns);
      } else {
        out += AsciiCell(frame, column, row, termRows, termColumns);
      }
    }
  }
  WriteAll(outputFd, out);
}

}  // namespace

PixelSize SixelPictureSize(int areaWidth, int areaHeight) {
  if (areaWidth <= 0 || areaHeight <= 0) return {Framebuffer::kWidth, 2 * Framebuffer::kHeight};
  // Width : height = 8 : 5, as wide as the area allows.
  int width = std::min(areaWidth, areaHeight * 8 / 5);
  width = std::max(width, 8);
  return {width, std::max(width * 5 / 8, 1)};
}

std::vector<unsigned char> SixelPixels(const Framebuffer& frame, PixelSize size) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    const Span ys = CellSpan(y, size.height, Framebuffer::kHeight);
    for (int x = 0; x < size.width; ++x) {
      const Span xs = CellSpan(x, size.width, Framebuffer::kWidth);
      bool set = false;
      for (int fy = ys.first; fy <= ys.last && !set; ++fy) {
        for (int fx = xs.first; fx <= xs.last && !set; ++fx) set = frame.Get(fx, fy);
      }
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)] =
          set ? 1 : 0;
    }
  }
  return pixels;
}

AnswerMatch MatchDeviceAttributes(std::string_view text) {
  static constexpr std::string_view kStart = "\x1b[?";
  constexpr std::size_t kLongest = 64;  // far beyond any terminal's list
  if (text.size() > kLongest) return AnswerMatch::kNo;
  const std::size_t head = std::min(text.size(), kStart.size());
  if (text.substr(0, head) != kStart.substr(0, head)) return AnswerMatch::kNo;
  for (std::size_t i = kStart.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'c') return i + 1 == text.size() ? AnswerMatch::kComplete : AnswerMatch::kNo;
    if (!(c == ';' || (c >= '0' && c <= '9'))) return AnswerMatch::kNo;
  }
  return AnswerMatch::kPartial;
}

bool AnswerListsSixel(std::string_view answer) {
  if (MatchDeviceAttributes(answer) != AnswerMatch::kComplete) return false;
  int value = -1;
  for (std::size_t i = 3; i < answer.size(); ++i) {
    const char c = answer[i];
    if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value * 10) + (c - '0'), 100000);  // no overflow on long runs
    } else {
      if (value == 4) return true;
      value = -1;
    }
  }
  return false;
}

AnswerMatch MatchWindowReport(std::string_view text) {
  // ESC [ 4 ; n ; n t or ESC [ 6 ; n ; n t.
  constexpr std::size_t kLongest = 32;
  if (text.size() > kLongest) return AnswerMatch::kNo;
  static constexpr std::string_view kStart = "\x1b[";
  const std::size_t head = std::min(text.size(), kStart.size());
  if (text.substr(0, head) != kStart.substr(0, head)) return AnswerMatch::kNo;
  if (text.size() <= kStart.size()) return AnswerMatch::kPartial;
  if (text[2] != '4' && text[2] != '6') return AnswerMatch::kNo;
  int separators = 0;
  bool digit = false;  // a digit since the last separator
  for (std::size_t i = 3; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (separators == 0) return AnswerMatch::kNo;
      digit = true;
    } else if (c == ';') {
      if ((separators > 0 && !digit) || separators == 2) return AnswerMatch::kNo;
      ++separators;
      digit = false;
    } else if (c == 't') {
      return separators == 2 && digit && i + 1 == text.size() ? AnswerMatch::kComplete : AnswerMatch::kNo;
    } else {
      return AnswerMatch::kNo;
    }
  }
  return AnswerMatch::kPartial;
}

AnswerMatch MatchTerminalAnswer(std::string_view text) {
  const AnswerMatch a = MatchDeviceAttributes(text), b = MatchWindowReport(text);
  if (a == AnswerMatch::kComplete || b == AnswerMatch::kComplete) return AnswerMatch::kComplete;
  if (a == AnswerMatch::kPartial || b == AnswerMatch::kPartial) return AnswerMatch::kPartial;
  return AnswerMatch::kNo;
}

bool ReadWindowReport(std::string_view text, WindowReport& report) {
  if (MatchWindowReport(text) != AnswerMatch::kComplete) return false;
  int values[3] = {0, 0, 0};
  int k = 0;
  for (std::size_t i = 2; i + 1 < text.size(); ++i) {
    if (text[i] == ';') {
      ++k;
    } else {
      values[k] = std::min(values[k] * 10 + (text[i] - '0'), 100000);
    }
  }
  report = {values[0], values[1], values[2]};
  return true;
}

void PresentFrame(const Framebuffer& frame, PlotOutput output, int termRows, int termColumns, int areaWidth,
                  int areaHeight, int outputFd) {
  if (output == PlotOutput::kSixel) {
    PresentSixel(frame, areaWidth, areaHeight, outputFd);
  } else {
    PresentCells(frame, output == PlotOutput::kBraille, termRows, termColumns, outputFd);
  }
}

}  // namespace kov
