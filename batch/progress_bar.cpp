/*
 * Draws a bar by rewriting one line of standard error in place. ProgressBar::Update decides
 * whether a redraw is due, Line and Clock make the text, and Finish wipes it, also from the
 * destructor. SolveProgress sits on top: Start picks the step from the opening words of a progress
 * line and makes a fresh bar, and Number feeds it.
 */
#include "batch/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kov::batch {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawTime = std::chrono::milliseconds(100);

int TerminalWidth() {
  winsize size{};
  // Asked at each redraw, so a resized window is followed; a failed call or a width under 20
  // columns gives 80.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 80;
}

}  // namespace

ProgressBar::ProgressBar(std::string label, std::size_t total, bool enabled)
    : label_(std::move(label)), total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

bool ProgressBar::StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string ProgressBar::Clock(double seconds) {
  // Rounded up, so 0.2 s left shows as 0:01 rather than 0:00.
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  char text[32];
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  }
  return text;
}

std::string ProgressBar::Line(const std::string& label, std::size_t done, std::size_t total, int width,
                              double elapsed) {
  // These limits prevent a division by zero and keep `filled` within the bar.
  if (total == 0) total = 1;
  if (done > total) done = total;
  std::string count = " " + std::to_string(done) + "/" + std::to_string(total) + " " +
                      std::to_string(done * 100 / total) + "%";
  if (done > 0 && done < total) {
    count += " " + Clock(elapsed / static_cast<double>(done) * static_cast<double>(total - done)) + " left";
  }
  // One column stays free and 3 go to the brackets and space: width 80, a label of 5 and a count
  // of 21 leave 50 cells, of which 25 of 100 done fills 12. The minimum of 10 keeps the string
  // lengths below from going negative.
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
  // The first drawing and the final count are exempt from the redraw interval.
  if (shown_ && now - lastDraw_ < kRedrawTime && done < total_) return;
  lastDraw_ = now;
  shown_ = true;
  const std::chrono::duration<double> elapsed = now - start_;
  const std::string line = "\r" + Line(label_, done, total_, TerminalWidth(), elapsed.count()) + "\x1b[K";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressBar::Finish() noexcept {
  if (!shown_) return;
  // Makes a second call do nothing, and lets a later Update draw again at once.
  shown_ = false;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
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
  // Erases the previous step's bar; text that matches no step leaves no bar, so its numbers are
  // ignored.
  bar_.reset();
  column_ = 0;
  for (const Step& step : kSteps) {
    if (text.substr(0, step.start.size()) != step.start) continue;
    column_ = step.column;
    // With 50 pulses the totals are 50, 49, 50 and 49; one pulse still gives 1.
    bar_.emplace(label_ + " " + step.name, static_cast<std::size_t>(std::max(pulses_ - step.less, 1)), enabled_);
    return;
  }
}

void SolveProgress::Number(int column, int value, int) {
  if (column == column_ && bar_ && value > 0) bar_->Update(static_cast<std::size_t>(value));
}

}  // namespace kov::batch
