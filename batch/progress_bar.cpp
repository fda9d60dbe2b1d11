#include "batch/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kov::batch {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);

int TerminalWidth() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 80;
}

void Put(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

ProgressBar::ProgressBar(std::string label, std::size_t total, bool enabled)
    : label_(std::move(label)), total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

bool ProgressBar::StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string ProgressBar::Line(const std::string& label, std::size_t done, std::size_t total, int width) {
  if (total == 0) total = 1;
  if (done > total) done = total;
  const std::string count = " " + std::to_string(done) + "/" + std::to_string(total);
  int barWidth = width - 1 - static_cast<int>(label.size()) - 3 - static_cast<int>(count.size());
  if (barWidth < 10) barWidth = 10;
  const auto filled = static_cast<int>(done * static_cast<std::size_t>(barWidth) / total);
  return label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]" + count;
}

void ProgressBar::Update(std::size_t done) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < kQuietTime) return;
  if (shown_ && now - lastDraw_ < kRedrawTime && done < total_) return;
  lastDraw_ = now;
  shown_ = true;
  Put("\r" + Line(label_, done, total_, TerminalWidth()) + "\x1b[K");
}

void ProgressBar::Finish() {
  if (!shown_) return;
  shown_ = false;
  Put("\r\x1b[K");
}

SolveProgress::SolveProgress(std::string label, int pulses, bool enabled)
    : label_(std::move(label)), pulses_(pulses), enabled_(enabled) {}

void SolveProgress::Start(std::string_view text) {
  struct Step {
    std::string_view start;  // how the numerical code's line begins
    const char* name;
    int column;
    int less;  // the count is the pulses less this
  };
  static constexpr Step kSteps[] = {{" Matrix Computation", "fill", 29, 0},
                                    {" Elimination", "factorisation", 23, 1},
                                    {" Forward Substitution", "forward substitution", 36, 0},
                                    {" Backward Substitution", "backward substitution", 37, 1}};
  bar_.reset();
  column_ = 0;
  for (const Step& step : kSteps) {
    if (text.substr(0, step.start.size()) != step.start) continue;
    column_ = step.column;
    bar_.emplace(label_ + " " + step.name, static_cast<std::size_t>(std::max(pulses_ - step.less, 1)), enabled_);
    return;
  }
}

void SolveProgress::Number(int column, int value, int) {
  if (column == column_ && bar_ && value > 0) bar_->Update(static_cast<std::size_t>(value));
}

}  // namespace kov::batch
