/*
 * Evaluates the text of one card field as an expression and gives a real number, a whole number or
 * a position along a wire. The Evaluator goes down from sums through products, signs and powers to
 * single values, and its methods share one cursor and one fault: each returns false as soon as
 * something fails, and the first fault recorded is the one reported. EvaluateInteger and
 * EvaluateSegment are built on EvaluateReal and add their own limits. The name tables behind
 * functions and constants also answer which names a symbol may not take.
 */
#include "files/nec/expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "files/nec/degrees.h"
#include "files/nec/expression_text.h"
#include "platform/format.h"

namespace kov::nec {
namespace {

using namespace text;

enum class Function { kSin, kCos, kTan, kAtn, kSqrt, kExp, kLog, kLog10, kAbs, kSgn, kInt, kFix, kMod, kMax, kMin };

struct FunctionName {
  std::string_view name;
  Function function;
  int arguments;  // 0: two or more
};

// Names are upper case because the lookup is exact; the caller converts first. SQR and SQRT are
// the same function, and LOG is the natural logarithm beside LOG10.
constexpr FunctionName kFunctions[] = {
    {"SIN", Function::kSin, 1}, {"COS", Function::kCos, 1},  {"TAN", Function::kTan, 1},
    {"ATN", Function::kAtn, 1}, {"SQR", Function::kSqrt, 1}, {"SQRT", Function::kSqrt, 1},
    {"EXP", Function::kExp, 1}, {"LOG", Function::kLog, 1},  {"LOG10", Function::kLog10, 1},
    {"ABS", Function::kAbs, 1}, {"SGN", Function::kSgn, 1},  {"INT", Function::kInt, 1},
    {"FIX", Function::kFix, 1}, {"MOD", Function::kMod, 2},  {"MAX", Function::kMax, 0},
    {"MIN", Function::kMin, 0},
};

struct Constant {
  std::string_view name;
  double value;
};

// Units are plain factors to metres, farads and henries, so they have to be multiplied: 5*MM is
// 0.005, while 5MM is refused with a hint to write the '*'.
constexpr Constant kConstants[] = {{"PI", std::numbers::pi},
                                   {"MM", 1e-3},
                                   {"CM", 1e-2},
                                   {"IN", 0.0254},
                                   {"FT", 0.3048},
                                   {"PF", 1e-12},
                                   {"NF", 1e-9},
                                   {"UF", 1e-6},
                                   {"NH", 1e-9},
                                   {"UH", 1e-6}};

const FunctionName* FindFunction(std::string_view upper) {
  for (const FunctionName& f : kFunctions) {
    if (f.name == upper) return &f;
  }
  return nullptr;
}

// The gauge that the digits after '#' or "AWG_" name: 0000, 000 and 00 are
// -3, -2 and -1, then 0 to 40 without leading zeros; false otherwise.
bool GaugeOf(std::string_view digits, int& gauge) {
  // Four digits at most also keep the conversion below within an int, so its result needs no
  // check.
  if (digits.empty() || digits.size() > 4) return false;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  // A leading zero is accepted only in a run of zeros, whose length gives the gauge: 0000 has
  // four, and 1 - 4 is -3. A form such as 07 is refused, and a single 0 goes on to the ordinary
  // conversion.
  if (digits.size() > 1 && digits[0] == '0') {
    if (digits.find_first_not_of('0') != std::string_view::npos) return false;
    gauge = 1 - static_cast<int>(digits.size());
    return true;
  }
  int n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Set even when the gauge is above 40, so a caller may use it only after a true result.
  gauge = n;
  return n <= 40;
}

// A constant's value (PI, a unit, AWG_n), or false.
bool FindConstant(std::string_view upper, double& value) {
  for (const Constant& c : kConstants) {
    if (c.name == upper) {
      value = c.value;
      return true;
    }
  }
  int gauge = 0;
  // The value is the wire's radius in metres, not its diameter: AWG_12 gives about 0.00103.
  if (upper.starts_with("AWG_") && GaugeOf(upper.substr(4), gauge)) {
    value = AwgRadius(gauge);
    return true;
  }
  return false;
}

// A recursive-descent evaluator of one field's text; see the grammar in the
// header. Every recursion passes through Signed, which bounds the depth.
class Evaluator {
 public:
  // Holds a view of the field's text and a reference to the symbols, so both must outlive the
  // evaluator. The cursor is not reset, which makes an evaluator good for one Run.
  Evaluator(const FieldText& field, const SymbolTable& symbols)
      : t_(field.text), column_(field.column), symbols_(symbols) {}

  // Reads one whole expression and then insists that nothing is left over. The length limit is
  // tested before any parsing.
  RealValue Run() {
    RealValue out;
    if (t_.size() > kLongestExpression) {
      Fail(0, "an expression longer than " + std::to_string(kLongestExpression) + " characters is not read");
    } else if (SkipBlanks(); k_ == t_.size()) {
      Fail(0, "a value is missing");
    } else if (Expression(out.value)) {
      SkipBlanks();
      // Expression stops without a fault at the first character it cannot use, so leftovers have
      // to be looked for here; "2 3" stops at the 3 and is reported as a missing operator.
      if (k_ < t_.size()) {
        if (t_[k_] == ')') {
          Fail(k_, "')' without '('");
        } else if (t_[k_] == '%') {
          // EvaluateSegment takes the closing '%' off before it evaluates, so one that gets here
          // stands in another kind of field or in the wrong place.
          Fail(k_, "'%' marks a segment position and ends only a segment field");
        } else {
          Fail(k_, "an operator is missing before " + Quoted(t_.substr(k_)));
        }
      }
    }
    out.fault = fault_;
    // A failed evaluation can leave a partial result behind; it is cleared so that a fault comes
    // with the value 0.
    if (fault_.Failed()) out.value = 0;
    return out;
  }

 private:
  // Keeps the first fault, so a later call cannot replace the more exact message from deeper down.
  // `at` is an offset in the field: offset 3 in a field at column 10 is reported as column 13.
  // Returning false lets callers fail in one statement.
  bool Fail(std::size_t at, std::string what) {
    if (!fault_.Failed()) fault_ = {column_ + static_cast<int>(at), std::move(what)};
    return false;
  }
  bool Beyond(std::size_t at, std::string_view what) {
    return Fail(at, "the result of " + std::string(what) + " is beyond the range of numbers");
  }
  void SkipBlanks() {
    while (k_ < t_.size() && IsBlank(t_[k_])) ++k_;
  }
  // Skips blanks but does not consume the character, so after a true result k_ stands exactly on
  // it and k_++ both records its place and passes it.
  bool At(char c) {
    SkipBlanks();
    return k_ < t_.size() && t_[k_] == c;
  }

  // The loop groups from the left: 8-3-2 is (8-3)-2, which is 3.
  bool Expression(double& v) {
    if (!Term(v)) return false;
    while (At('+') || At('-')) {
      const std::size_t op = k_++;
      double b = 0;
      if (!Term(b)) return false;
      v = t_[op] == '+' ? v + b : v - b;
      // Tested after each step, so that an infinity is reported at the operator that produced it
      // and does not travel on into later arithmetic.
      if (!std::isfinite(v)) return Beyond(op, Quoted(t_.substr(op, 1)));
    }
    return true;
  }

  // Operands are read by Signed, so a sign may follow an operator, as in 2*-3. Grouping is from
  // the left: 12/4*3 is 9.
  bool Term(double& v) {
    if (!Signed(v)) return false;
    while (At('*') || At('/')) {
      const std::size_t op = k_++;
      double b = 0;
      if (!Signed(b)) return false;
      if (t_[op] == '/' && b == 0) return Fail(op, "division by zero");
      v = t_[op] == '*' ? v * b : v / b;
      if (!std::isfinite(v)) return Beyond(op, Quoted(t_.substr(op, 1)));
    }
    return true;
  }

  // The sign is applied to the result of Power, so it binds more loosely than '^': -2^2 is -4.
  // Level counts the depth up on entry and down again on every way out, including the failing
  // ones.
  bool Signed(double& v) {
    struct Level {
      int& depth;
      explicit Level(int& d) : depth(++d) {}
      ~Level() { --depth; }
    } level(depth_);
    SkipBlanks();
    // Signs, parentheses, exponents and function arguments each come back through here, so this
    // one test bounds the use of the stack. "((1))" reaches depth 3, and so does "--1".
    if (depth_ > kDeepestNesting) {
      return Fail(k_, "the expression nests deeper than " + std::to_string(kDeepestNesting) + " levels");
    }
    if (At('-') || At('+')) {
      const bool minus = t_[k_++] == '-';
      if (!Signed(v)) return false;
      if (minus) v = -v;
      return true;
    }
    return Power(v);
  }

  // The exponent is read by Signed, which leads back to Power, so powers group from the right and
  // may be signed: 2^3^2 is 2^9, or 512, and 2^-1 is 0.5.
  bool Power(double& v) {
    if (!Primary(v)) return false;
    if (!At('^')) return true;
    const std::size_t op = k_++;
    double e = 0;
    if (!Signed(e)) return false;
    // std::pow would give an infinity or a NaN for these two cases; testing first gives each its
    // own message. (-2)^3 passes, since its exponent is whole.
    if (v == 0 && e < 0) return Fail(op, "division by zero (0 to a negative power)");
    if (v < 0 && e != std::trunc(e)) return Fail(op, "a negative number to a fractional power");
    v = std::pow(v, e);
    if (!std::isfinite(v)) return Beyond(op, "'^'");
    return true;
  }

  // The first character alone decides what kind of value follows. Signs never get here as part of
  // a value, because Signed has taken them.
  bool Primary(double& v) {
    SkipBlanks();
    if (k_ == t_.size()) return Fail(k_, "a value is missing at the end");
    const char c = t_[k_];
    if (c == '(') {
      const std::size_t open = k_++;
      if (!Expression(v)) return false;
      // Reported at the opening parenthesis, since the place where the closing one belongs is not
      // known.
      if (!At(')')) return Fail(open, "'(' is not closed");
      ++k_;
      return true;
    }
    if (IsDigit(c) || c == '.') return Number(v);
    if (c == '#') return Gauge(v);
    if (IsLetter(c)) return Name(v);
    return Fail(k_, Quoted(t_.substr(k_, 1)) + " where a value is expected");
  }

  // The letters, digits, points and '_' from `from` on: a malformed token as
  // a message quotes it.
  std::string_view Word(std::size_t from) const {
    std::size_t end = from;
    while (end < t_.size() && (IsNameByte(t_[end]) || t_[end] == '.')) ++end;
    return t_.substr(from, end - from);
  }

  // Finds the end of the number by hand before converting it, so that whatever is stuck to it can
  // be named in the message. 5. and .5 are both numbers; a lone point has no digits and is
  // refused.
  bool Number(double& v) {
    const std::size_t start = k_;
    std::size_t j = k_;
    int digits = 0;
    for (; j < t_.size() && IsDigit(t_[j]); ++j) ++digits;
    if (j < t_.size() && t_[j] == '.') {
      for (++j; j < t_.size() && IsDigit(t_[j]); ++j) ++digits;
    }
    if (digits == 0) return Fail(start, Quoted(Word(start)) + " is not a number");
    if (j < t_.size() && (t_[j] == 'E' || t_[j] == 'e')) {
      std::size_t e = j + 1;
      if (e < t_.size() && (t_[e] == '+' || t_[e] == '-')) ++e;
      if (e == t_.size() || !IsDigit(t_[e])) return Fail(start, Quoted(Word(start)) + " is not a number");
      // The empty loop moves j past the exponent's digits.
      for (j = e; j < t_.size() && IsDigit(t_[j]); ++j) {
      }
    }
    const std::string_view text = t_.substr(start, j - start);
    // A number must not run straight into a name byte or a second point. The D exponent is tested
    // before the general letter case, because 1.5D3 would otherwise be taken for a number times a
    // name; its message suggests '1.5E3'.
    if (j < t_.size() && (IsNameByte(t_[j]) || t_[j] == '.')) {
      const char d = t_[j];
      std::size_t e = j + 1 < t_.size() && (t_[j + 1] == '+' || t_[j + 1] == '-') ? j + 2 : j + 1;
      if ((d == 'D' || d == 'd') && e < t_.size() && IsDigit(t_[e])) {
        while (e < t_.size() && IsDigit(t_[e])) ++e;
        std::string written(t_.substr(start, e - start));
        // j still marks the D, so j - start is its place in the copied text.
        written[j - start] = 'E';
        return Fail(j, "a D exponent is not read: write " + Quoted(written));
      }
      if (IsLetter(d)) {
        return Fail(j, "a number and a name need an operator between them: write " +
                           Quoted(std::string(text) + "*" + std::string(Word(j))));
      }
      // What remains here is a '_' or another point, as in 1.2.3.
      return Fail(start, Quoted(Word(start)) + " is not a number");
    }
    // from_chars does not depend on the locale, so the decimal sign is always a point. A value
    // such as 1e400 comes back as an error, and the cursor moves only after success.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return Fail(start, Quoted(text) + " is outside the range of numbers");
    k_ = j;
    return true;
  }

  // Word takes letters and points along with the digits, so #12a is refused as a whole instead of
  // being read as #12 with something left over.
  bool Gauge(double& v) {
    const std::size_t start = k_;
    const std::string_view digits = Word(start + 1);
    int gauge = 0;
    if (!GaugeOf(digits, gauge)) {
      return Fail(start, Quoted(t_.substr(start, digits.size() + 1)) + " is not a wire gauge (#0000 to #40)");
    }
    v = AwgRadius(gauge);
    k_ = start + 1 + digits.size();
    return true;
  }

  // Functions come first, then constants, then symbols, so a symbol cannot hide a built-in name.
  // The lookup uses the upper-case form, while messages quote the name as written.
  bool Name(double& v) {
    const std::size_t start = k_;
    while (k_ < t_.size() && IsNameByte(t_[k_])) ++k_;
    const std::string_view name = t_.substr(start, k_ - start);
    const std::string upper = UpperText(name);
    if (const FunctionName* f = FindFunction(upper)) return Call(*f, start, v);
    // Nothing is left to do in this branch: FindConstant has already stored the value in v.
    if (FindConstant(upper, v)) {
    } else if (const double* value = symbols_.Value(upper)) {
      v = *value;
    } else if (const int line = symbols_.DeclaredOn(upper); line > 0) {
      return Fail(start, Quoted(name) + " is used before its definition on line " + std::to_string(line));
    } else {
      return Fail(start, Quoted(name) + " is not a symbol, function or constant");
    }
    // Without this test, PI(2) would be reported as a missing operator. At skips blanks, so PI (2)
    // is caught as well.
    if (At('(')) return Fail(start, Quoted(name) + " is not a function");
    return true;
  }

  bool Call(const FunctionName& f, std::size_t at, double& v) {
    const std::string name = "'" + std::string(f.name) + "'";
    if (!At('(')) return Fail(at, name + " needs its argument in parentheses");
    const std::size_t open = k_++;
    // Two slots are enough for any number of arguments, because from the third on each is folded
    // into the second. MAX(1,5,3) keeps 1 and max(5,3) = 5, and the final step gives 5. The
    // folding also runs for functions that take fewer values, but the count below refuses those.
    double a[2]{};
    int count = 0;
    for (;;) {
      // Each argument is a full expression, so calls and parentheses may nest in it. Empty
      // parentheses fail here, as a ')' where a value is expected.
      double x = 0;
      if (!Expression(x)) return false;
      if (count < 2) {
        a[count] = x;
      } else {
        a[1] = f.function == Function::kMax ? std::max(a[1], x) : std::min(a[1], x);
      }
      ++count;
      if (At(',')) {
        ++k_;
        continue;
      }
      if (!At(')')) return Fail(open, "'(' is not closed");
      ++k_;
      break;
    }
    if (f.arguments == 1 && count != 1) return Fail(at, name + " takes one value");
    if (f.arguments == 2 && count != 2) return Fail(at, name + " takes two values");
    if (f.arguments == 0 && count < 2) return Fail(at, name + " takes two or more values");
    const double x = a[0];
    double s = 0, c = 0;
    switch (f.function) {
      case Function::kSin: SinCosDegrees(x, v, c); break;
      case Function::kCos: SinCosDegrees(x, s, v); break;
      case Function::kTan:
        // SinCosDegrees gives an exact 0 for the cosine of 90 or 270 degrees, which is what makes
        // the comparison with 0 dependable.
        SinCosDegrees(x, s, c);
        if (c == 0) return Fail(at, "TAN of an odd multiple of 90 degrees");
        v = s / c;
        break;
      // Angles are in degrees in both directions: ATN(1) is 45.
      case Function::kAtn: v = std::atan(x) * 180 / std::numbers::pi; break;
      case Function::kSqrt:
        if (x < 0) return Fail(at, "the square root of a negative number");
        v = std::sqrt(x);
        break;
      case Function::kExp: v = std::exp(x); break;
      case Function::kLog:
      case Function::kLog10:
        if (x <= 0) return Fail(at, "the logarithm of a number that is not positive");
        v = f.function == Function::kLog ? std::log(x) : std::log10(x);
        break;
      case Function::kAbs: v = std::fabs(x); break;
      case Function::kSgn: v = x > 0 ? 1 : x < 0 ? -1 : 0; break;
      // INT rounds down and FIX rounds toward zero: for -2.5 they give -3 and -2.
      case Function::kInt: v = std::floor(x); break;
      case Function::kFix: v = std::trunc(x); break;
      case Function::kMod:
        if (a[1] == 0) return Fail(at, "division by zero");
        // fmod keeps the sign of the first value: MOD(-7,3) is -1.
        v = std::fmod(x, a[1]);
        break;
      case Function::kMax: v = std::max(a[0], a[1]); break;
      case Function::kMin: v = std::min(a[0], a[1]); break;
    }
    // Catches what the cases above do not test for themselves, such as the overflow of EXP(1000).
    if (!std::isfinite(v)) return Beyond(at, name);
    return true;
  }

  std::string_view t_;
  int column_;
  const SymbolTable& symbols_;
  std::size_t k_ = 0;
  int depth_ = 0;
  ExpressionFault fault_;
};

}  // namespace

namespace text {

// Expects upper case. The whole AWG_ prefix is reserved, so even AWG_99, which is no gauge, cannot
// become a symbol.
bool IsReservedName(std::string_view upper) {
  double ignored = 0;
  return FindFunction(upper) != nullptr || FindConstant(upper, ignored) || upper.starts_with("AWG_");
}

// Tests the form alone; whether the name is already taken by a function or constant is the
// question IsReservedName answers.
bool IsSymbolName(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsNameByte(c)) return false;
  }
  return true;
}

bool IsFunctionName(std::string_view upper) { return FindFunction(upper) != nullptr; }

}  // namespace text

// The gauge scale is geometric: number 36 is 0.127 mm in diameter, and 39 steps multiply that by
// 92. Gauge -3 (0000) is therefore 0.127 * 92 = 11.684 mm across, a radius of 5.842 mm. The result
// is in metres.
double AwgRadius(int gauge) { return 0.127e-3 * std::pow(92.0, (36 - gauge) / 39.0) / 2; }

// Segments count from 1, and 0 means that there are none. Of 10 segments, 0% is the first and 50%
// is floor(5) + 1 = 6; 100% would give 11 and is held at 10.
long SegmentAtPercent(double percentage, long segments) {
  if (segments <= 0) return 0;
  const double at = std::floor(percentage * static_cast<double>(segments) / 100) + 1;
  return at >= static_cast<double>(segments) ? segments : static_cast<long>(at);
}

RealValue EvaluateReal(const FieldText& field, const SymbolTable& symbols) { return Evaluator(field, symbols).Run(); }

IntegerValue EvaluateInteger(const FieldText& field, const SymbolTable& symbols) {
  // The limit of a 32-bit integer, so that the cast to long below is in range even where long has
  // 32 bits.
  constexpr double kLargest = 2147483647;
  IntegerValue out;
  const RealValue real = EvaluateReal(field, symbols);
  if (real.fault.Failed()) {
    out.fault = real.fault;
    return out;
  }
  const double whole = std::round(real.value);
  // Allows for the rounding of an expression: 0.3/0.1 comes out just under 3 and is taken as 3,
  // while 2.5 is refused. The margin is relative for values above 1 in size.
  if (std::fabs(real.value - whole) > 1e-9 * std::max(1.0, std::fabs(whole))) {
    out.fault = {field.column, "the value " + ShortestText(real.value) + " is not a whole number"};
  } else if (std::fabs(whole) > kLargest) {
    out.fault = {field.column, "the value " + ShortestText(real.value) + " is too large for a whole number"};
  } else {
    out.value = static_cast<long>(whole);
  }
  return out;
}

// Without a closing '%' the field is an ordinary whole number. With one, just the percentage is
// stored and `value` is left alone, because turning it into a segment needs the number of
// segments.
SegmentValue EvaluateSegment(const FieldText& field, const SymbolTable& symbols) {
  SegmentValue out;
  const std::string_view text = TrimBlanks(field.text);
  if (text.empty() || text.back() != '%') {
    const IntegerValue n = EvaluateInteger(field, symbols);
    out.value = n.value;
    out.fault = n.fault;
    return out;
  }
  // Cutting at the last '%' leaves the start of the text in place, so columns in messages stay
  // right. A lone '%' leaves nothing and is reported as a missing value.
  const RealValue p = EvaluateReal({field.text.substr(0, field.text.rfind('%')), field.column}, symbols);
  if (p.fault.Failed()) {
    out.fault = p.fault;
  } else if (p.value < 0 || p.value > 100) {
    out.fault = {field.column, "a position of " + ShortestText(p.value) + "% is not on the wire (0% to 100%)"};
  } else {
    out.percent = true;
    out.percentage = p.value;
  }
  return out;
}

}  // namespace kov::nec
