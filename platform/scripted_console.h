#pragma once
// The console backend of the tests: keys come from a queue, delays are
// recorded and not slept, and the screen is read through the Console model.
// Asking for a key when the queue is empty throws ScriptExhausted, so a test
// that feeds too few keys fails instead of hanging.

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kov {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the script has no more keys") {}
};

class ScriptedConsole : public Console {
 public:
  // Queues every byte of `keys` as a key ('\r' is Enter).
  ScriptedConsole& Type(std::string_view keys);
  // Queues a line and Enter.
  ScriptedConsole& Line(std::string_view text);
  ScriptedConsole& Enter() { return Type("\r"); }
  // Queues an extended key by its scan code.
  ScriptedConsole& Extended(int scanCode);
  std::size_t KeysLeft() const { return keys_.size(); }

  const std::vector<int>& Delays() const { return delays_; }
  int GraphicsSessions() const { return graphicsSessions_; }
  // A text copy of the screen each time the program waited for a key, newest
  // last; lets a test look at a screen that a later command cleared.
  const std::vector<std::string>& Snapshots() const { return snapshots_; }
  // Whether the screens are kept at all (a long session that no test reads
  // need not copy them).
  void KeepSnapshots(bool keep) { keepSnapshots_ = keep; }
  std::string ScreenText() const;  // 25 lines joined by '\n', trailing blanks kept

 protected:
  int NextKey(bool wait) override;
  void Sleep(int milliseconds) override { delays_.push_back(milliseconds); }
  void Show() override;
  void GraphicsChanged() override;

 private:
  std::deque<int> keys_;
  std::vector<int> delays_;
  std::vector<std::string> snapshots_;
  int graphicsSessions_ = 0;
  bool keepSnapshots_ = true;
};

}  // namespace kov
