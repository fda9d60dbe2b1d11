#pragma once
// A progress bar on standard error for work that takes more than about a
// second, shown only when standard error is a terminal: the bar, the count,
// the percentage and the time left; it draws from the calling thread and
// erases itself at the end.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/progress.h"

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

// The steps of one long solve (the fill, the factorisation, the two
// substitutions) as a bar each, fed by the progress line the numerical code
// writes: the row of the fill, the step of the elimination, the element of
// the substitution, each counted on its own column. Drawn only on a terminal
// and, like every bar, only once its step has run for a second.
class SolveProgress : public ProgressLine {
 public:
  SolveProgress(std::string label, int pulses, bool enabled);
  void Start(std::string_view text) override;
  void Number(int column, int value, int width) override;
  void EndLine() override {}
  // Erases the present step's bar.
  void Finish() { bar_.reset(); }

 private:
  std::string label_;
  int pulses_;
  bool enabled_;
  int column_ = 0;  // the column of the present step's count
  std::optional<ProgressBar> bar_;
};

}  // namespace kov::batch
