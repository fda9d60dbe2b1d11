#pragma once
// The graphics operations the two plots call, drawing into a 640 x 200
// one-bit framebuffer. The console presents the picture while graphics mode
// is active (Console::BeginGraphics) and brings the text screen back when
// CloseGraph ends it.

#include <string_view>

#include "platform/console.h"
#include "platform/framebuffer.h"

namespace kov {

// Whether pixel (column, row) of character ch's 8 x 8 cell is set; characters
// outside printable ASCII are blank.
bool GlyphPixel(unsigned char ch, int column, int row);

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
  // InitGraph sets solid, thickness 1.
  void SetLineStyle(int style, unsigned pattern, int thickness);
  // Both end points included. A dashed line is on for kDashOn pixels and off
  // for the rest of every kDashPeriod, counted along its longer axis from
  // (x1, y1). Thickness 2 adds the pixel below (lines closer to horizontal)
  // or to the right (closer to vertical).
  void Line(int x1, int y1, int x2, int y2);
  // 8 x 8 pixels per character. With justification (1, 1) a horizontal text
  // of n characters covers columns x - 4n .. x + 4n - 1 and rows y - 4 .. y + 3;
  // a vertical one (reading upwards) columns x - 4 .. x + 3 and rows
  // y - 4n .. y + 4n - 1, its first character at the bottom.
  void OutTextXY(int x, int y, std::string_view text);
  // Leaves graphics mode; the text screen is shown again.
  void CloseGraph();

  const Framebuffer& Frame() const { return frame_; }
  bool Active() const { return active_; }

  static constexpr int kSolidLine = 0;
  static constexpr int kDashedLine = 3;
  static constexpr int kDashOn = 6;
  static constexpr int kDashPeriod = 10;

 private:
  void Plot(int x, int y, int along, bool xMajor);

  Console& console_;
  Framebuffer frame_;
  bool active_ = false;
  int justifyH_ = 0, justifyV_ = 2;
  int direction_ = 0;
  int lineStyle_ = 0;
  int thickness_ = 1;
};

}  // namespace kov
