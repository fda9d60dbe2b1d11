#include "files/nec/card.h"

#include <charconv>
#include <cmath>

#include "files/directory_listing.h"
#include "files/nec/card_table.h"
#include "platform/format.h"

namespace kov::nec {
namespace {

bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

bool IsIntegerText(std::string_view t) {
  std::size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (k == t.size()) return false;
  for (; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
  }
  return true;
}

// A decimal number: sign, digits with at most one point (at least one
// digit), and an exponent of E or e, a sign and digits.
bool IsRealText(std::string_view t) {
  std::size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  int digits = 0;
  bool point = false;
  for (; k < t.size(); ++k) {
    if (t[k] >= '0' && t[k] <= '9') {
      ++digits;
    } else if (t[k] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (k == t.size()) return true;
  if (t[k] != 'e' && t[k] != 'E') return false;
  ++k;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  if (k == t.size()) return false;
  for (; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
  }
  return true;
}

}  // namespace

std::string Printable(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u >= 0x7f) c = '?';
  }
  return out;
}

std::string Quoted(std::string_view t) {
  constexpr std::size_t kLongest = 40;
  return "'" + Printable(t.substr(0, kLongest)) + (t.size() > kLongest ? "...'" : "'");
}

std::string Number(double x) { return x == 0 ? "0" : ShortestText(x); }

std::string Number(double x, int significant) {
  if (x == 0) return "0";
  char buffer[48];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, significant);
  return std::string(buffer, r.ptr);
}

bool ParseCard(std::string_view raw, int line, const DeckMessages& messages, Card& card, std::string& error) {
  card = Card{};
  card.line = line;
  std::size_t start = 0;
  while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) ++start;
  std::string_view t = raw.substr(start);
  if (t.size() < 2 || Separator(t[1])) {
    error = messages.At(line, "a card starts with its two-letter name: " + Quoted(t));
    return false;
  }
  card.name = Printable(UpperText(t.substr(0, 2)));
  if (card.name == "CM" || card.name == "CE") {
    std::string_view rest = t.substr(2);
    while (!rest.empty() && Separator(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && Separator(rest.back())) rest.remove_suffix(1);
    card.text = ShownName(rest);  // other bytes kept as written
    return true;
  }
  const FieldLayout layout = LayoutOf(card.name);
  const int integers = layout.integers;
  const int reals = layout.reals;
  int field = 0;
  std::size_t k = 2;
  for (;;) {
    while (k < t.size() && Separator(t[k])) ++k;
    if (k >= t.size() || t[k] == '!' || t[k] == '\'') break;  // an end-of-line comment
    std::size_t end = k;
    while (end < t.size() && !Separator(t[end])) ++end;
    const std::string_view token = t.substr(k, end - k);
    k = end;
    ++field;
    const std::string which = "field " + std::to_string(field) + " of " + card.name;
    if (field > integers + reals) {
      error = messages.At(line, card.name + " has " + std::to_string(integers + reals) + " fields; " + Quoted(token) +
                                    " is one too many");
      return false;
    }
    if (field <= integers) {
      long value = 0;
      if (!IsIntegerText(token) || token.size() > 7) {
        error = messages.At(line, which + " is not an integer: " + Quoted(token));
        return false;
      }
      const std::string_view digits = token[0] == '+' ? token.substr(1) : token;
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
      card.i[field - 1] = value;
    } else {
      double value = 0;
      const std::string_view digits = token[0] == '+' ? token.substr(1) : token;
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (!IsRealText(token) || r.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kLargestNumber) {
        error = messages.At(line, which + " is not a number KOVALEN can hold: " + Quoted(token));
        return false;
      }
      card.f[field - 1 - integers] = value;
    }
  }
  return true;
}

}  // namespace kov::nec
