#pragma once
// How a plot reaches the person at the terminal: sixel graphics where the
// terminal says it can show them, otherwise the plot's lines in Unicode
// braille cells with its texts written as terminal characters, or, on a
// terminal whose locale is not UTF-8, the same in plain ASCII.

#include <string_view>
#include <vector>

#include "platform/framebuffer.h"

namespace kov {

enum class PlotOutput { kSixel, kBraille, kAscii };

// How far `text` goes as the primary device-attributes answer
// ESC [ ? n ; n ... c: kNo once it cannot be one, kPartial while it may
// still become one, kComplete when it is one.
enum class AnswerMatch { kNo, kPartial, kComplete };
AnswerMatch MatchDeviceAttributes(std::string_view text);

// True when a complete device-attributes answer lists attribute 4 (sixel
// graphics).
bool AnswerListsSixel(std::string_view answer);

// The same for the answers of the window-size reports ESC [ 14 t (the text
// area in pixels: ESC [ 4 ; height ; width t) and ESC [ 16 t (a character
// cell: ESC [ 6 ; height ; width t), and for either kind of answer.
AnswerMatch MatchWindowReport(std::string_view text);
AnswerMatch MatchTerminalAnswer(std::string_view text);
// A complete window-size report: its kind (4 or 6), height and width.
struct WindowReport {
  int kind = 0, height = 0, width = 0;
};
bool ReadWindowReport(std::string_view text, WindowReport& report);

// The picture's size in pixels on a text area of width x height pixels:
// the largest that fits with the CGA screen's shape (640 x 200 pixels shown
// 4 : 3, so 8 : 5 in square pixels), or 640 x 400 when the area is unknown
// (a size of 0).
struct PixelSize {
  int width = 0, height = 0;
};
PixelSize SixelPictureSize(int areaWidth, int areaHeight);
// The picture at that size, one byte a pixel (1 set, 0 not), row by row: a
// pixel is set when any pixel of the frame it stands for is, so that a line
// one pixel thin survives a smaller picture.
std::vector<unsigned char> SixelPixels(const Framebuffer& frame, PixelSize size);

// Draws the frame on a terminal of `termRows` x `termColumns` cells behind
// curses, writing straight to outputFd: as sixels, scaled to the terminal's
// text area of `areaWidth` x `areaHeight` pixels (0 when unknown), or as
// braille or ASCII cells filling the whole terminal with the frame's texts
// at the cells nearest their places.
void PresentFrame(const Framebuffer& frame, PlotOutput output, int termRows, int termColumns, int areaWidth,
                  int areaHeight, int outputFd);

}  // namespace kov
