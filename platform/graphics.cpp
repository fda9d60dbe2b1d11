#include "platform/graphics.h"

namespace kov {

// Not built yet: the calls only enter and leave graphics mode.
int Graphics::RegisterBGIdriver() { return 0; }
void Graphics::InitGraph(int, int, std::string_view) {
  frame_.Clear();
  active_ = true;
  console_.BeginGraphics(&frame_);
}
void Graphics::SetTextJustify(int h, int v) {
  justifyH_ = h;
  justifyV_ = v;
}
void Graphics::SetTextStyle(int, int direction, int) { direction_ = direction; }
void Graphics::SetLineStyle(int style, unsigned, int thickness) {
  lineStyle_ = style;
  thickness_ = thickness;
}
void Graphics::Line(int, int, int, int) {}
void Graphics::OutTextXY(int, int, std::string_view) {}
void Graphics::CloseGraph() {
  active_ = false;
  console_.EndGraphics();
}

}  // namespace kov
