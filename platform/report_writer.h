#pragma once
// The open report (reportFile): text gathered with CR LF line ends, then
// handed whole to a disk file or the printer when the report is closed, or
// handed on in pieces as it is written (StreamTo).

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace kov {

class ReportWriter {
 public:
  void Write(std::string_view text) { text_ += text; }
  // A line end: carriage return and line feed.
  void EndLine() {
    text_ += "\r\n";
    if (sink_ && text_.size() >= kPiece) Flush();
  }
  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
  void FormFeed() { text_ += '\f'; }
  // The text not yet handed on: all of it unless StreamTo was called.
  const std::string& Text() const { return text_; }

  // From now on whole lines are handed to `sink` whenever about kPiece bytes
  // have gathered, so that a long report is never held whole; Flush hands
  // on the rest.
  void StreamTo(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
  void Flush() {
    if (!sink_) return;
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::string text_;
  std::function<void(std::string_view)> sink_;
};

}  // namespace kov
