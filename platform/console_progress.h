#pragma once
// The progress line shown on row 25 of the console.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/progress.h"

namespace kov {

// The progress line on the console. Every line and every number goes into
// the screen at once, so the screen always holds the latest; the terminal is
// brought up to date only when a change has waited a frame (about 16 ms) and
// once more at the end of the line, so that drawing costs the computation
// next to nothing however fast the numbers change.
class ConsoleProgress : public ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

  explicit ConsoleProgress(Console& console) : console_(console) {}
  void Start(std::string_view text) override;
  // A counter that steps up by one is counted up in the cells it stands
  // in; any other number is written whole.
  void Number(int column, int value, int width) override;
  void EndLine() override;

 private:
  // A number on the line as last written: its last digit and where it is.
  struct Counter {
    int column = 0, width = 0, value = 0, last = 0;
    std::uint8_t digit = 0;
  };
  // Writes the number whole (kept out of the counting path, which stays small).
  [[gnu::noinline]] void WriteNumber(int column, int value, int width);
  // Counts a number ending in 9 up by one in its cells; false when it does
  // not fit its width any more.
  [[gnu::noinline]] bool CarryOver(Counter& c);
  // Looks at the clock (about once a millisecond, however often it is
  // called) and shows what has waited a frame.
  [[gnu::noinline]] void Check();
  void Show();

  Console& console_;
  Counter counters_[2];
  int nextCounter_ = 0;
  bool changed_ = false;
  std::uint64_t ownChanges_ = 0;  // the console's count after our last write
  Clock::time_point changedSince_{};
  Clock::time_point lastCheck_{};
  int untilCheck_ = 1;
  int callsPerCheck_ = 1;
};

}  // namespace kov
