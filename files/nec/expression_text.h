#pragma once
// The pieces of text that the expression evaluator and the card's field and
// symbol reading share: byte classes, blanks, comments, quoting for messages,
// and which names are taken by the functions and constants.

#include <string>
#include <string_view>

namespace kov::nec::text {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsNameByte(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
inline bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// The text quoted for a message: control bytes and bytes outside ASCII as
// '?', cut after 40 characters.
inline std::string Quoted(std::string_view t) {
  constexpr std::size_t kLongest = 40;
  std::string out = "'";
  for (char c : t.substr(0, kLongest)) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < ' ' || u >= 0x7f) ? '?' : c;
  }
  return out + (t.size() > kLongest ? "...'" : "'");
}

inline std::string_view TrimBlanks(std::string_view t, std::size_t* cut = nullptr) {
  std::size_t front = 0;
  while (front < t.size() && IsBlank(t[front])) ++front;
  t.remove_prefix(front);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  if (cut != nullptr) *cut = front;
  return t;
}

// The index where an end-of-line comment starts (a ' or !, or a # that is
// not a wire gauge), or the line's end.
inline std::size_t CommentStart(std::string_view line, std::size_t from) {
  for (std::size_t k = from; k < line.size(); ++k) {
    const char c = line[k];
    if (c == '\'' || c == '!' || (c == '#' && (k + 1 == line.size() || !IsDigit(line[k + 1])))) return k;
  }
  return line.size();
}

// True when `upper` names a function, a constant, a unit or a wire gauge,
// which no symbol may be called.
bool IsReservedName(std::string_view upper);
// A symbol's name: a letter, then letters, digits or '_'.
bool IsSymbolName(std::string_view name);
// True when `upper` names a function (such a name before '(' keeps blanks
// inside a field).
bool IsFunctionName(std::string_view upper);

}  // namespace kov::nec::text
