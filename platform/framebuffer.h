#pragma once
// The 640 x 200 two-colour picture of the graphics mode; origin top left,
// y growing downwards. `Version` changes on every drawing so that a presenter
// can tell when the picture must be shown again.
//
// Each pixel remembers whether a line or a text set it, and every text is
// kept with the box it covers, so that a presenter too coarse for the 8 x 8
// font can write the texts as characters and draw only the lines.

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

// A text drawn into the picture and the pixels it covers (inclusive).
struct FrameLabel {
  int left, top, right, bottom;
  bool vertical;  // reading upwards, its first character at the bottom
  std::string text;
};

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  Framebuffer() : bits_(kWidth * kHeight, 0) {}
  void Clear() {
    bits_.assign(bits_.size(), 0);
    labels_.clear();
    ++version_;
  }
  // A pixel of a line; pixels outside the screen are ignored.
  void Set(int x, int y) { Mark(x, y, kLineBit); }
  // A pixel of a text.
  void SetText(int x, int y) { Mark(x, y, kTextBit); }
  bool Get(int x, int y) const { return Bits(x, y) != 0; }
  bool GetLine(int x, int y) const { return (Bits(x, y) & kLineBit) != 0; }

  void AddLabel(FrameLabel label) {
    labels_.push_back(std::move(label));
    ++version_;
  }
  const std::vector<FrameLabel>& Labels() const { return labels_; }
  std::uint64_t Version() const { return version_; }

 private:
  static constexpr std::uint8_t kLineBit = 1;
  static constexpr std::uint8_t kTextBit = 2;

  void Mark(int x, int y, std::uint8_t bit) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    bits_[static_cast<std::size_t>(y * kWidth + x)] |= bit;
    ++version_;
  }
  std::uint8_t Bits(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    return bits_[static_cast<std::size_t>(y * kWidth + x)];
  }

  std::vector<std::uint8_t> bits_;
  std::vector<FrameLabel> labels_;
  std::uint64_t version_ = 0;
};

}  // namespace kov
