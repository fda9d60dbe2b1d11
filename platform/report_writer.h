#pragma once
// The open report (reportFile): text gathered with CR LF line ends, then
// handed whole to a disk file or the printer when the report is closed.

#include <string>
#include <string_view>

namespace kov {

class ReportWriter {
 public:
  void Write(std::string_view text) { text_ += text; }
  // A line end: carriage return and line feed.
  void EndLine() { text_ += "\r\n"; }
  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
  void FormFeed() { text_ += '\f'; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace kov
