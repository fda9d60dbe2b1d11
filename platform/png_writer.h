#pragma once
// Writes the graphics picture to a PNG file for a person to look at: white
// on black as the CGA screen showed it, every pixel row twice (640 x 400) so
// that it keeps the screen's shape.

#include <string>

#include "platform/framebuffer.h"

namespace kov {

// False when the file cannot be written.
bool WritePng(const Framebuffer& frame, const std::string& path);

}  // namespace kov
