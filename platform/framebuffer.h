#pragma once
// The 640 x 200 two-colour picture of the graphics mode; origin top left,
// y growing downwards. `Version` changes on every drawing so that a presenter
// can tell when the picture must be shown again.

#include <cstdint>
#include <vector>

namespace kov {

class Framebuffer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  Framebuffer() : bits_(kWidth * kHeight, 0) {}
  void Clear() {
    bits_.assign(bits_.size(), 0);
    ++version_;
  }
  // Pixels outside the screen are ignored.
  void Set(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    bits_[static_cast<std::size_t>(y * kWidth + x)] = 1;
    ++version_;
  }
  bool Get(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return false;
    return bits_[static_cast<std::size_t>(y * kWidth + x)] != 0;
  }
  std::uint64_t Version() const { return version_; }

 private:
  std::vector<std::uint8_t> bits_;
  std::uint64_t version_ = 0;
};

}  // namespace kov
