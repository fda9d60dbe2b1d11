#pragma once
// The printer: a finished report handed to the system's print spooler.

#include <chrono>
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

// What Print gives when the spooler has not taken the report and finished
// within its time: a whole message, as it says what was not done.
inline constexpr std::string_view kPrinterSilentText = "REPORT NOT PRINTED - PRINTER DID NOT ANSWER";
// How long the system's spooler may take to read a report and finish.
inline constexpr std::chrono::milliseconds kSpoolerPatience{30000};

// The system's print spooler: lp, or lpr where lp is missing. A spooler that
// has not read the whole report and ended within `patience` is ended (that
// process alone) and the report counts as not printed.
std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds patience = kSpoolerPatience);

}  // namespace kov
