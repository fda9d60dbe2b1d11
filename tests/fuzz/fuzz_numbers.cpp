// Fuzz target of the number conversions behind every typed field and the data
// file: any text either converts to a value of the real type's range that an
// independent reading of the same text agrees with, or is refused with the
// caret inside the text or one past it.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "platform/format.h"

namespace {

// Blanks may only lead. "5." and ".5" match; a lone "." or an exponent without digits, as in "1e",
// does not.
const std::regex kReal(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
// The sign comes before the dollar, as in "-$1F", and at least one digit must follow.
const std::regex kInteger(R"( *[+-]?([0-9]+|\$[0-9a-fA-F]+))");

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
  std::abort();
}

}  // namespace

// Both parsers get the same text and are checked in both directions: what they accept must match
// the grammar and the C library's value, and what they refuse must be outside the grammar or the
// range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // strtod and strtol stop at a zero byte, so only a text without one can be compared with them.
  const bool printable = text.find('\0') == std::string::npos;

  kov::Real value = 0;
  int position = 0;
  if (kov::ParseReal(text, value, position)) {
    if (!printable || !std::regex_match(text, kReal)) Fail("real accepted outside the grammar", text);
    const double expected = std::strtod(text.c_str(), nullptr);
    const double got = kov::ToDouble(value);
    if (!std::isfinite(got)) Fail("real not finite", text);
    // The tolerance is relative: 100 may be off by 1e-9. Values of magnitude 1e-37 or less are not
    // compared.
    if (std::fabs(got - expected) > std::fabs(expected) * 1e-11 && std::fabs(expected) > 1e-37)
      Fail("real differs from an independent conversion", text);
  } else {
    // The caret counts from 1, so an empty text allows only position 1.
    if (position < 1 || position > static_cast<int>(size) + 1) Fail("real caret outside the text", text);
    if (printable && std::regex_match(text, kReal)) {
      const double d = std::strtod(text.c_str(), nullptr);
      const double largest = kov::ToDouble(std::numeric_limits<kov::Real>::max());
      // A refusal within 0.1 percent of the largest Real, or beyond it, is accepted; "1e999"
      // becomes infinity in strtod and passes too.
      if (std::isfinite(d) && std::fabs(d) < largest * 0.999) Fail("valid real refused", text);
    }
  }

  int n = 0;
  position = 0;
  if (kov::ParseInteger(text, n, position)) {
    if (!printable || !std::regex_match(text, kInteger)) Fail("integer accepted outside the grammar", text);
    std::string digits = text;
    const auto dollar = digits.find('$');
    // strtol does not know the dollar, so the hex digits are read after it and the sign is applied
    // apart: "-$1F" gives -1 * 31 = -31.
    const long expected = dollar == std::string::npos ? std::strtol(digits.c_str(), nullptr, 10)
                                                      : (digits.find('-') != std::string::npos ? -1 : 1) *
                                                            std::strtol(digits.c_str() + dollar + 1, nullptr, 16);
    if (expected != n) Fail("integer differs from an independent conversion", text);
  } else {
    if (position < 1 || position > static_cast<int>(size) + 1) Fail("integer caret outside the text", text);
    // At most 11 characters, so the magnitude fits a long long with room to spare.
    if (printable && std::regex_match(text, kInteger) && text.size() < 12) {
      const auto dollar = text.find('$');
      const long long magnitude = dollar == std::string::npos ? std::llabs(std::strtoll(text.c_str(), nullptr, 10))
                                                              : std::strtoll(text.c_str() + dollar + 1, nullptr, 16);
      const bool negative = text.find('-') != std::string::npos;
      // The range is lopsided: "-$8000" must be accepted, while "$8000", which is 32768, may be
      // refused.
      if (magnitude <= (negative ? 32768 : 32767)) Fail("valid integer refused", text);
    }
  }
  // Runs after a refusal as well, so n must stay in range then too.
  if (n < -32768 || n > 32767) Fail("integer outside 16 bits", text);
  return 0;
}
