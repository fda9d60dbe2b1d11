#include "platform/format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/settings.h"

namespace kov {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits of |x| exactly as stored: glibc's printf writes the exact
// expansion of a double when given enough digits (a double never needs more
// than 767 significant ones), so half-up rounding below sees the true tail.
struct Decimal {
  std::string digits;  // first digit non-zero unless the value is zero
  int exponent = 0;    // value = 0.d1d2d3... scaled so that d1 is the units digit times 10^exponent
};

Decimal ExactScientific(double magnitude) {
  char buffer[900];  // 800 digits, the point, the sign and the exponent
  std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);
  Decimal d;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

// The first `needed` digits of |x|'s exact expansion (and some after them),
// from a short conversion where that is proven to give them: printf rounds
// the last of its needed + 20 digits, and a carry of that rounding that ran
// into the first `needed` would have left the 20 after them all zeros. When
// any of those is not a zero, the first `needed` are the exact ones;
// otherwise the whole expansion is written out.
Decimal LeadingDigits(double magnitude, std::size_t needed) {
  constexpr int kGuard = 20;
  char buffer[96];
  const int precision = static_cast<int>(needed) + kGuard - 1;  // digits after the point
  if (needed < 1 || precision > 60) return ExactScientific(magnitude);
  std::snprintf(buffer, sizeof buffer, "%.*e", precision, magnitude);
  Decimal d;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  if (d.digits.find_first_not_of('0', needed) == std::string::npos) return ExactScientific(magnitude);
  d.exponent = std::atoi(p + 1);
  return d;
}

// Keeps `keep` digits of `digits`, rounding half up on the rest; returns true
// when the carry ran out of the first digit (the result is then a 1 followed
// by `keep` zeros).
bool RoundHalfUp(std::string& digits, std::size_t keep) {
  const bool up = keep < digits.size() && digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  digits.insert(digits.begin(), '1');  // one digit longer than kept
  return true;
}

// A value without digits (the double build's infinities and NaN, which
// an overflowing solve can leave in the currents) is named, right-aligned in
// its field; ExactScientific below expects digits and an exponent.
std::string NonFiniteText(double x, int width) {
  return FormatText(std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF"), width);
}

}  // namespace

std::string FormatExponent(double x, int width, int exponentDigits, int fractionReserve) {
  if (!std::isfinite(x)) return NonFiniteText(x, width);
  int fraction = width - fractionReserve;
  if (fraction < 1) fraction = 1;
  const bool negative = x < 0;
  std::string digits;
  int exponent = 0;
  if (x == 0) {
    digits.assign(static_cast<std::size_t>(fraction) + 1, '0');
  } else {
    // Rounding half up to fraction + 1 digits reads the one after them.
    Decimal d = LeadingDigits(std::fabs(x), static_cast<std::size_t>(fraction) + 2);
    digits = d.digits;
    exponent = d.exponent;
    if (RoundHalfUp(digits, static_cast<std::size_t>(fraction) + 1)) {
      ++exponent;
      digits.pop_back();
    }
  }
  std::string out;
  out.push_back(negative ? '-' : ' ');
  out.push_back(digits[0]);
  out.push_back('.');
  out.append(digits, 1, std::string::npos);
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  std::string e = std::to_string(std::abs(exponent));
  if (static_cast<int>(e.size()) < exponentDigits) {
    e.insert(0, static_cast<std::size_t>(exponentDigits) - e.size(), '0');
  }
  out += e;
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

std::string FormatReal(Real x, int width) {
  return FormatExponent(ToDouble(x), width, kBuild.exponentDigits, kBuild.fractionReserve);
}

std::string FormatFixed(Real value, int width, int decimals) {
  const double x = ToDouble(value);
  if (!std::isfinite(x)) return NonFiniteText(x, width);
  const bool negative = x < 0;
  std::string body;
  if (x == 0) {
    body = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
  } else {
    Decimal d = ExactScientific(std::fabs(x));
    // Digits before the point: exponent + 1 (at least one, a leading 0).
    std::string digits = d.digits;
    int pointAt = d.exponent + 1;  // position of the point within digits
    if (pointAt <= 0) {
      digits.insert(0, static_cast<std::size_t>(1 - pointAt), '0');
      pointAt = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(pointAt + decimals);
    if (digits.size() < keep) digits.append(keep - digits.size(), '0');
    if (RoundHalfUp(digits, keep)) ++pointAt;
    body = digits.substr(0, static_cast<std::size_t>(pointAt));
    if (decimals > 0) body += "." + digits.substr(static_cast<std::size_t>(pointAt));
  }
  if (negative) body.insert(0, "-");
  return FormatText(body, width);
}

std::string FormatInt(long n, int width) { return FormatText(std::to_string(n), width); }

std::string FormatText(std::string_view text, int width) {
  std::string out;
  if (static_cast<int>(text.size()) < width) out.assign(static_cast<std::size_t>(width) - text.size(), ' ');
  out += text;
  return out;
}

std::string FormatChar(char c, int width) {
  std::string out;
  if (width > 1) out.assign(static_cast<std::size_t>(width - 1), ' ');
  out.push_back(c);
  return out;
}

std::string Blanks(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

bool ParseReal(std::string_view text, Real& value, int& errorPosition) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  std::size_t firstDigit = i;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  std::size_t exponentAt = std::string_view::npos;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    exponentAt = i;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) {
      errorPosition = static_cast<int>(i) + 1;
      return false;
    }
  }
  if (i < n) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  const std::string number(text.substr(start));
  errno = 0;
  const double d = std::strtod(number.c_str(), nullptr);
  const int rangeAt = static_cast<int>(exponentAt != std::string_view::npos ? exponentAt : firstDigit) + 1;
  if (errno == ERANGE && (d > 1.0 || d < -1.0)) {
    errorPosition = rangeAt;
    return false;
  }
  try {
    value = Real(d);
  } catch (const RealOverflowError&) {
    errorPosition = rangeAt;
    return false;
  }
  return true;
}

bool ParseInteger(std::string_view text, int& value, int& errorPosition) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < n && text[i] == '$';
  if (hex) ++i;
  const long limit = negative ? 32768 : 32767;
  long magnitude = 0;
  std::size_t digits = 0;
  for (; i < n; ++i) {
    const int d = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) break;
    magnitude = magnitude * (hex ? 16 : 10) + d;
    ++digits;
    if (magnitude > limit) {
      errorPosition = static_cast<int>(i) + 1;
      return false;
    }
  }
  if (digits == 0 || i < n) {
    errorPosition = static_cast<int>(i) + 1;
    return false;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

std::string RealToText(Real x, int width) { return FormatReal(x, width); }

void AppendShortestText(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
  } else if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
  } else {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    out.append(buffer, end);
  }
}

std::string ShortestText(double x) {
  std::string text;
  AppendShortestText(text, x);
  return text;
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

char UpperKey(int key) {
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  return static_cast<char>(key);
}

}  // namespace kov
