#include "platform/console_progress.h"

#include <string>

#include "platform/format.h"

namespace kov {

void ConsoleProgress::Start(std::string_view text) {
  console_.GotoXY(1, kScreenRows);
  console_.Write(text);
  console_.ClrEol();
  counters_[0] = counters_[1] = Counter{};
  changed_ = true;
  ownChanges_ = console_.Changes();
  Check();
}

void ConsoleProgress::Number(int column, int value, int width) {
  if (--untilCheck_ <= 0) Check();
  // Counted on in place only when nothing else has written since.
  if (console_.Changes() == ownChanges_) {
    for (Counter& c : counters_) {
      if (c.column != column || c.value + 1 != value || c.width != width) continue;
      if (c.digit != '9') {
        console_.PutAt(c.last, kScreenRows, ++c.digit);
      } else if (!CarryOver(c)) {
        break;
      }
      c.value = value;
      changed_ = true;
      ownChanges_ = console_.Changes();
      return;
    }
  }
  WriteNumber(column, value, width);
}

void ConsoleProgress::WriteNumber(int column, int value, int width) {
  // What someone else wrote may have covered the other counter too.
  if (console_.Changes() != ownChanges_) counters_[0] = counters_[1] = Counter{};
  const std::string digits = FormatInt(value, width);
  console_.GotoXY(column, kScreenRows);
  console_.Write(digits);
  changed_ = true;
  ownChanges_ = console_.Changes();
  // Remembered for the one-digit step when it fills its width exactly and
  // ends before the last column (where writing would move to a new line).
  Counter& c = counters_[0].column == column   ? counters_[0]
               : counters_[1].column == column ? counters_[1]
                                               : counters_[nextCounter_ ^= 1];
  c = Counter{};
  if (value >= 0 && static_cast<int>(digits.size()) == width && column + width - 1 < kScreenColumns) {
    c = Counter{column, width, value, column + width - 1, static_cast<std::uint8_t>(digits.back())};
  }
}

bool ConsoleProgress::CarryOver(Counter& c) {
  for (int column = c.last; column >= c.column; --column) {
    const std::uint8_t ch = console_.CellAt(column, kScreenRows).ch;
    if (ch == '9') continue;
    if (ch != ' ' && (ch < '0' || ch > '8')) return false;
    console_.PutAt(column, kScreenRows, ch == ' ' ? '1' : static_cast<std::uint8_t>(ch + 1));
    for (int zero = column + 1; zero <= c.last; ++zero) console_.PutAt(zero, kScreenRows, '0');
    c.digit = '0';
    return true;
  }
  return false;
}

void ConsoleProgress::EndLine() {
  if (changed_) Show();  // the last state of the line, whatever its age
  console_.WriteLn();
}

void ConsoleProgress::Check() {
  const Clock::time_point now = Clock::now();
  // Calls come from loops of every speed: the number of calls between two
  // looks at the clock follows them, so that a look comes about once a
  // millisecond.
  const Clock::duration since = now - lastCheck_;
  if (since < std::chrono::microseconds(500) && callsPerCheck_ < (1 << 16)) {
    callsPerCheck_ *= 2;
  } else if (since > std::chrono::milliseconds(2) && callsPerCheck_ > 1) {
    callsPerCheck_ /= 2;
  }
  lastCheck_ = now;
  untilCheck_ = callsPerCheck_;
  if (!changed_) return;
  if (changedSince_ == Clock::time_point{}) changedSince_ = now;
  if (now - changedSince_ >= kFrame) Show();
}

void ConsoleProgress::Show() {
  console_.Refresh();
  changed_ = false;
  changedSince_ = Clock::time_point{};
}

}  // namespace kov
