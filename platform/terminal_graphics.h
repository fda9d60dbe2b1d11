#pragma once
// How a plot reaches the person at the terminal: sixel graphics where the
// terminal says it can show them, otherwise Unicode braille cells.

#include "platform/framebuffer.h"

namespace kov {

// Asks the terminal on /dev/tty (a device-attributes query) whether it shows
// sixel graphics. Called once at start-up, before curses takes the terminal.
bool DetectSixel(int inputFd, int outputFd);

// Draws the frame on a terminal of `termRows` x `termColumns` cells behind curses,
// writing straight to outputFd: as sixels (each pixel row twice, keeping the
// CGA aspect) or as braille cells filling as much of the terminal as it has.
void PresentFrame(const Framebuffer& frame, bool sixel, int termRows, int termColumns, int outputFd);

}  // namespace kov
