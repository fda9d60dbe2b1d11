#pragma once
// The graphics operations the two plots call, drawing into a 640 x 200
// one-bit framebuffer. The console presents the picture while graphics mode
// is active (Console::BeginGraphics) and brings the text screen back when
// CloseGraph ends it.

#include <string_view>

#include "platform/console.h"
#include "platform/framebuffer.h"

namespace kov {

class Graphics {
 public:
  explicit Graphics(Console& console) : console_(console) {}

  // The CGA driver is part of the program; nothing to load.
  int RegisterBGIdriver();
  // Driver 1 (CGA), mode 4 (640 x 200, two colours): clears the picture and
  // enters graphics mode.
  void InitGraph(int driver, int mode, std::string_view driverPath);
  // 1, 1 centres every text horizontally and vertically on its point.
  void SetTextJustify(int horizontal, int vertical);
  // Font 0 (8 x 8 bitmap), direction 0 horizontal or 1 vertical reading upwards.
  void SetTextStyle(int font, int direction, int size);
  // Style 0 solid or 3 dashed, pattern unused, thickness 1 or 2 (3 is drawn as 2).
  void SetLineStyle(int style, unsigned pattern, int thickness);
  void Line(int x1, int y1, int x2, int y2);
  void OutTextXY(int x, int y, std::string_view text);
  // Leaves graphics mode; the text screen is shown again.
  void CloseGraph();

  const Framebuffer& Frame() const { return frame_; }
  bool Active() const { return active_; }

 private:
  Console& console_;
  Framebuffer frame_;
  bool active_ = false;
  int justifyH_ = 0, justifyV_ = 2;
  int direction_ = 0;
  int lineStyle_ = 0;
  int thickness_ = 1;
};

}  // namespace kov
