#pragma once
// The progress line on screen row 25: the one thing the numerical code shows.
// Tests and benchmarks pass the silent one.

#include <string_view>

#include "platform/console.h"
#include "platform/format.h"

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

class ConsoleProgress : public ProgressLine {
 public:
  explicit ConsoleProgress(Console& console) : console_(console) {}
  // Each new progress line is brought to the display at once; the numbers
  // are not, as they change thousands of times a second.
  void Start(std::string_view text) override {
    console_.GotoXY(1, kScreenRows);
    console_.Write(text);
    console_.ClrEol();
    console_.Refresh();
  }
  void Number(int column, int value, int width) override {
    console_.GotoXY(column, kScreenRows);
    console_.Write(FormatInt(value, width));
  }
  void EndLine() override { console_.WriteLn(); }

 private:
  Console& console_;
};

}  // namespace kov
