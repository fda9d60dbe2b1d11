#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/settings.h"

namespace kov {
namespace {

// Decimal digits of |x| exactly as stored: glibc's printf writes the exact
// expansion of a double when given enough digits (a double never needs more
// than 767 significant ones), so half-up rounding below sees the true tail.
struct Decimal {
  std::string digits;  // first digit non-zero unless the value is zero
  int exponent = 0;    // value = 0.d1d2d3... scaled so that d1 is the units digit times 10^exponent
};

Decimal ExactScientific(double magnitude) {
  static thread_local char buffer[900];
  std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);
  Decimal d;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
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

// A value without digits (the coprocessor build's infinities and NaN, which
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
    Decimal d = ExactScientific(std::fabs(x));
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

}  // namespace kov
