#pragma once
// The progress line on screen row 25: the one thing the numerical code shows.
// The numerical code sees only this interface; the interactive programs pass
// the console's (console_progress.h), tests, benchmarks and programs without
// a screen the silent one.

#include <string_view>

namespace kov {

class ProgressLine {
 public:
  virtual ~ProgressLine() = default;
  // Cursor to column 1 of row 25, the text, the rest of the row cleared.
  virtual void Start(std::string_view text) = 0;
  // `value` right-aligned in `width` at `column` of row 25.
  virtual void Number(int column, int value, int width) = 0;
  // A line end after the progress line.
  virtual void EndLine() = 0;
};

class SilentProgress : public ProgressLine {
 public:
  void Start(std::string_view) override {}
  void Number(int, int, int) override {}
  void EndLine() override {}
};

}  // namespace kov
