#pragma once
// The progress line shown on row 25 of the console.

#include <string_view>

#include "platform/console.h"
#include "platform/format.h"
#include "platform/progress.h"

namespace kov {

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
