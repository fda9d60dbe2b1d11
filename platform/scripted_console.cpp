/*
 * Plain bytes and extended keys share one first-in, first-out queue of ints, which NextKey drains.
 */
#include "platform/scripted_console.h"

namespace kov {

ScriptedConsole& ScriptedConsole::Type(std::string_view keys) {
  // Without the cast a byte above 127 could turn negative and pass for NextKey's -1, no key.
  for (char c : keys) keys_.push_back(static_cast<unsigned char>(c));
  return *this;
}

ScriptedConsole& ScriptedConsole::Line(std::string_view text) {
  Type(text);
  return Enter();
}

ScriptedConsole& ScriptedConsole::Extended(int scanCode) {
  // Scan code 72 is queued as 328, clear of the bytes 0 to 255.
  keys_.push_back(256 + scanCode);
  return *this;
}

int ScriptedConsole::NextKey(bool wait) {
  if (keys_.empty()) {
    if (wait) throw ScriptExhausted();
    return -1;
  }
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedConsole::Show() {
  // Once 4096 screens are kept, later ones are dropped, not the oldest.
  if (keepSnapshots_ && snapshots_.size() < 4096) snapshots_.push_back(ScreenText());
}

void ScriptedConsole::GraphicsChanged() {
  // A change that leaves no frame is not counted.
  if (GraphicsFrame() != nullptr) ++graphicsSessions_;
}

std::string ScriptedConsole::ScreenText() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += RowText(r);
    if (r < kScreenRows) out.push_back('\n');
  }
  return out;
}

}  // namespace kov
