#pragma once
// A program context for the antenna-model dialogues whose console also keeps,
// for every key read, where the cursor stood when the program asked for it:
// that is the field the key went to.

#include <string>
#include <vector>

#include "fixture.h"

namespace kov::test {

class KeyLogConsole : public ScriptedConsole {
 public:
  struct Read {
    int key, column, row;
  };
  std::vector<Read> reads;

  // Index of the first key read at (column, row) after read number `from`; -1 if none.
  int FirstReadAt(int column, int row, std::size_t from = 0) const {
    for (std::size_t k = from; k < reads.size(); ++k) {
      if (reads[k].column == column && reads[k].row == row) return static_cast<int>(k);
    }
    return -1;
  }
  // True when some screen the program waited on had `text` at (column, row).
  bool EverShowed(int column, int row, const std::string& text) const {
    for (const std::string& screen : Snapshots()) {
      const std::size_t at = static_cast<std::size_t>(row - 1) * (kScreenColumns + 1) +
                             static_cast<std::size_t>(column - 1);
      if (screen.compare(at, text.size(), text) == 0) return true;
    }
    return false;
  }

 protected:
  int NextKey(bool wait) override {
    const int column = WhereX();
    const int row = WhereY();
    const int key = ScriptedConsole::NextKey(wait);
    if (key >= 0) reads.push_back({key, column, row});
    return key;
  }
};

using DialogueContext = BasicTestContext<KeyLogConsole>;

// The keys that answer N to a wire's question, type every field (a value
// and Enter; an empty text keeps the field) and accept the screen with Y.
struct WireKeys {
  std::string segments, x1, y1, z1, code1, x2, y2, z2, code2, radius;
  std::string Keys() const {
    std::string k = "N";
    for (const std::string* f : {&segments, &x1, &y1, &z1, &code1, &x2, &y2, &z2, &code2, &radius}) k += *f + "\r";
    return k + "Y";
  }
};

}  // namespace kov::test
