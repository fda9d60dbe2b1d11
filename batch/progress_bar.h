#pragma once
// A progress bar on standard error for work that takes more than about a
// second, shown only when standard error is a terminal: the bar, the count,
// the percentage and the time left; it draws from the calling thread and
// erases itself at the end.

#include <chrono>
#include <cstddef>
#include <string>

namespace kov::batch {

class ProgressBar {
 public:
  // `enabled` false keeps it silent (standard error is not a terminal).
  ProgressBar(std::string label, std::size_t total, bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar();

  // `done` of the total finished; redrawn at most ten times a second, and
  // only once the work has run for a second.
  void Update(std::size_t done);
  // Erases the bar if it was shown.
  void Finish() noexcept;

  // The bar's line for `done` of `total` in `width` columns (no line end),
  // `elapsed` seconds after the start: "LABEL [###---] DONE/TOTAL P% M:SS left",
  // the time left being the time so far for each point done times the
  // points still to do (left out before the first is done).
  static std::string Line(const std::string& label, std::size_t done, std::size_t total, int width, double elapsed);
  // A time as M:SS, or H:MM:SS from an hour on.
  static std::string Clock(double seconds);

  // True when standard error is a terminal.
  static bool StandardErrorIsTerminal();

 private:
  std::string label_;
  std::size_t total_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kov::batch
