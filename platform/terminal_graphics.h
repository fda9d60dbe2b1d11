#pragma once
// How a plot reaches the person at the terminal: sixel graphics where the
// terminal says it can show them, otherwise the plot's lines in Unicode
// braille cells with its texts written as terminal characters, or, on a
// terminal whose locale is not UTF-8, the same in plain ASCII.

#include <string_view>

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

// Draws the frame on a terminal of `termRows` x `termColumns` cells behind
// curses, writing straight to outputFd: as sixels (each pixel row twice,
// keeping the CGA aspect), or as braille or ASCII cells filling the whole
// terminal with the frame's texts at the cells nearest their places.
void PresentFrame(const Framebuffer& frame, PlotOutput output, int termRows, int termColumns, int outputFd);

}  // namespace kov
