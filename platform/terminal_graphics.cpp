#include "platform/terminal_graphics.h"

namespace kov {

// Not built yet.
bool DetectSixel(int, int) { return false; }
void PresentFrame(const Framebuffer&, bool, int, int, int) {}

}  // namespace kov
