#include "platform/printer.h"

namespace kov {
namespace {

// Not built yet: every job is refused.
class NoPrinter : public Printer {
 public:
  std::string Print(std::string_view) override { return "NO PRINTER AVAILABLE"; }
};

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<NoPrinter>(); }

}  // namespace kov
