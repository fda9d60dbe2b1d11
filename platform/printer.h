#pragma once
// The printer: a finished report handed to the system's print spooler.

#include <memory>
#include <string>
#include <string_view>

namespace kov {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends `document` to the printer. Returns an empty text on success, else a
  // short upper-case message saying why it could not be printed.
  virtual std::string Print(std::string_view document) = 0;
};

// The system's print spooler: lp, or lpr where lp is missing.
std::unique_ptr<Printer> MakeSystemPrinter();

}  // namespace kov
