/*
 * Turns a question's text into column layouts, one figure for each arithmetic step, and can print
 * a figure as plain text. workOf parses the text into operands and signs, then repeatedly replaces
 * two neighbouring operands with their result. Each replacement calls a layout function, which
 * takes carries, borrows, partial products or division steps from the arithmetic helpers and
 * places them through a Builder. Glyphs and rules refer to rows by index. A refusal at any step
 * gives an empty Working, so a question is laid out completely or not at all.
 */
#include "vertical_working.h"

#include <algorithm>
#include <optional>

#include "question_eval.h"

namespace vertical {
namespace {

// The signs take more than one byte in UTF-8, so they are compared whole and skipped by size(). An
// ASCII '+' or '-' in a question does not match and makes parse refuse it.
constexpr std::string_view kPlus = "＋";
constexpr std::string_view kMinus = "－";
constexpr std::string_view kTimes = "×";
constexpr std::string_view kDivide = "÷";
constexpr std::string_view kBorrowDot = "•";
constexpr int kMostDigits = 12;  // a product of two still fits 64 bits

std::string digitsText(std::int64_t v) { return std::to_string(v); }
// Counts digits only for values of zero or more, since a minus sign would count too; parse and the
// check in workOf keep negatives out. 0 has length 1.
int lengthOf(std::int64_t v) { return static_cast<int>(digitsText(v).size()); }

// One number of the working: its value and whether the child reads it on the paper.
struct Number {
  std::int64_t value = 0;
  bool given = true;
};

// Collects one figure. The column count is fixed at the start and put does not check against it,
// so a layout function must work out its width before placing glyphs.
class Builder {
 public:
  explicit Builder(int cols) { figure_.cols = cols; }

  // Rows are only appended, so the order of the addRow calls is the order down the page.
  int addRow(bool small = false) {
    figure_.smallRows.push_back(small);
    return figure_.rows() - 1;
  }
  void put(int row, int col, std::string_view text, Ink ink) {
    figure_.glyphs.push_back({row, col, std::string(text), ink});
  }
  // v's digits with its units in column last.
  void number(int row, int last, std::int64_t v, Ink ink) {
    const std::string d = digitsText(v);
    const int first = last - static_cast<int>(d.size()) + 1;
    for (std::size_t i = 0; i < d.size(); ++i)
      put(row, first + static_cast<int>(i), std::string(1, d[i]), ink);
  }
  void rule(int row, int from, int to, Ink ink = Ink::kGiven) {
    figure_.rules.push_back({row, from, to, ink});
  }
  void bracket(int row, int from, int to) { figure_.bracket = {row, from, to}; }
  // Moves the figure out, so it has to be the last call on a builder.
  Figure take() { return std::move(figure_); }

 private:
  Figure figure_;
};

Ink operandInk(const Number& n) { return n.given ? Ink::kGiven : Ink::kWorking; }

// For 58＋67 the result 125 sets width 3: 4 columns, units in column 3. The carries {0, 1, 1} put a
// small 1 in columns 2 and 1. A subtraction needs a ≥ b, which workOf checks first.
Figure addOrSubtract(const Number& a, const Number& b, bool add) {
  const std::int64_t result = add ? a.value + b.value : a.value - b.value;
  const int width = std::max({lengthOf(a.value), lengthOf(b.value), lengthOf(result)});
  Builder f(width + 1);
  const int last = width;  // the units' column; column 0 holds the sign
  // The 退位点 above the digit that lends, the 进位 1 small above the rule, as in the textbook.
  const int borrowRow = add ? -1 : f.addRow(true);
  const int top = f.addRow();
  const int lower = f.addRow();
  const int carryRow = add ? f.addRow(true) : -1;
  const int answer = f.addRow();
  f.number(top, last, a.value, operandInk(a));
  f.put(lower, 0, add ? kPlus : kMinus, Ink::kGiven);
  f.number(lower, last, b.value, operandInk(b));
  // In an addition the carry row lies between the second operand and the rule, so the rule hangs
  // under that row.
  f.rule(add ? carryRow : lower, 0, last);
  f.number(answer, last, result, Ink::kAnswer);
  if (add) {
    const std::vector<int> carries = additionCarries(a.value, b.value);
    for (std::size_t k = 1; k < carries.size(); ++k)
      if (carries[k] > 0)
        f.put(carryRow, last - static_cast<int>(k), std::to_string(carries[k]), Ink::kWorking);
  } else {
    const std::vector<bool> borrows = subtractionBorrows(a.value, b.value);
    for (std::size_t k = 0; k < borrows.size(); ++k)
      if (borrows[k]) f.put(borrowRow, last - static_cast<int>(k), kBorrowDot, Ink::kWorking);
  }
  return f.take();
}

// Takes copies, so the swap stays local. The given flag moves with its value, and an earlier
// result stays key-only whichever row it lands in.
Figure multiply(Number a, Number b) {
  // The number with more digits on top, as a teacher writes 48×3 and 3×48 alike.
  if (lengthOf(b.value) > lengthOf(a.value)) std::swap(a, b);
  const std::int64_t product = a.value * b.value;
  // The extra 1 keeps a cell free after the sign: 3×2 gives width 2, with × in column 0 and the 2
  // in column 2.
  const int width = std::max({lengthOf(a.value), lengthOf(b.value) + 1, lengthOf(product)});
  Builder f(width + 1);
  const int last = width;
  const std::vector<std::int64_t> partials = partialProducts(a.value, b.value);
  const auto nonzero =
      std::count_if(partials.begin(), partials.end(), [](std::int64_t p) { return p != 0; });
  // A single nonzero partial would only repeat the product: 36×20 gives 0 and 720, so 720 is
  // written straight away as the answer.
  const bool withPartials = nonzero >= 2;
  const int top = f.addRow();
  const int lower = f.addRow();
  const int carryRow = withPartials ? -1 : f.addRow(true);
  f.number(top, last, a.value, operandInk(a));
  f.put(lower, 0, kTimes, Ink::kGiven);
  f.number(lower, last, b.value, operandInk(b));
  f.rule(withPartials ? lower : carryRow, 0, last);
  if (withPartials) {
    // Each partial product ends under its multiplier digit; its trailing zeros are not written.
    int place = 0;
    int lastPartial = lower;
    for (const std::int64_t p : partials) {
      if (p != 0) {
        lastPartial = f.addRow();
        std::int64_t shown = p;
        for (int i = 0; i < place; ++i) shown /= 10;
        f.number(lastPartial, last - place, shown, Ink::kWorking);
      }
      // Zero partials get no row but still count as a place: in 123×302 the 36900 is shown as 369,
      // ending two columns left of the units.
      ++place;
    }
    f.rule(lastPartial, 0, last);
  } else if (lengthOf(b.value) == 1) {
    // 多位数乘一位数: the carry of each column small above the rule.
    std::int64_t carry = 0;
    std::int64_t rest = a.value;
    for (int k = 0; rest > 0; ++k, rest /= 10) {
      // 48×3: 8×3 = 24 carries 2, drawn above the tens; 4×3 + 2 = 14 carries 1, not drawn because
      // no digit of a is left and it is simply the product's first digit.
      carry = (rest % 10 * b.value + carry) / 10;
      if (carry > 0 && rest >= 10)
        f.put(carryRow, last - k - 1, std::to_string(carry), Ink::kWorking);
    }
  }
  f.number(f.addRow(), last, product, Ink::kAnswer);
  return f.take();
}

// 96÷4 puts the divisor in column 0, the bracket in column 1 and the dividend in columns 2 and 3.
// The divisor must not be zero.
Figure divide(const Number& dividend, const Number& divisor) {
  const LongDivision d = longDivision(dividend.value, divisor.value);
  const int divisorCells = lengthOf(divisor.value);
  const int first = divisorCells + 1;  // the dividend's first column; the 厂 stands before it
  const int digits = lengthOf(dividend.value);
  Builder f(first + digits);
  const int quotient = f.addRow();
  const int row = f.addRow();
  f.number(row, divisorCells - 1, divisor.value, operandInk(divisor));
  f.number(row, first + digits - 1, dividend.value, operandInk(dividend));
  f.bracket(row, divisorCells, first + digits - 1);
  f.number(quotient, first + digits - 1, d.quotient, Ink::kAnswer);
  std::vector<DivisionStep> steps = d.steps;
  // A dividend below the divisor: 0 taken off the whole of it, as the teacher still writes it.
  if (steps.empty()) steps.push_back({digits - 1, dividend.value, 0});
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const int end = first + steps[k].column;
    // The first step divides the dividend's own leading digits, which are already on the paper.
    if (k > 0) f.number(f.addRow(), end, steps[k].value, Ink::kWorking);
    const int taken = f.addRow();
    f.number(taken, end, steps[k].product, Ink::kWorking);
    // The rule covers the longer number: taking 8 from 10 rules two cells.
    f.rule(taken, end - lengthOf(std::max(steps[k].product, steps[k].value)) + 1, end,
           Ink::kWorking);
  }
  f.number(f.addRow(), first + digits - 1, d.remainder,
           d.remainder != 0 ? Ink::kAnswer : Ink::kWorking);
  return f.take();
}

// The question's operands and signs, or nothing when one is not a whole number we lay out.
struct Parsed {
  std::vector<std::int64_t> operands;
  std::vector<std::string_view> signs;
};
// Reads operand, sign, operand and so on until the end mark follows an operand, so there is always
// one sign fewer than operands.
std::optional<Parsed> parse(std::string_view text) {
  Parsed p;
  while (true) {
    const std::size_t n = operandLength(text);
    if (n == 0 || n > static_cast<std::size_t>(kMostDigits)) return std::nullopt;
    const std::string_view operand = text.substr(0, n);
    if (!std::all_of(operand.begin(), operand.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    // At most 12 characters, all digits, so stoll can neither throw nor overflow.
    p.operands.push_back(std::stoll(std::string(operand)));
    text.remove_prefix(n);
    if (text == kQuestionEnd) return p;
    bool found = false;
    for (const std::string_view sign : {kPlus, kMinus, kTimes, kDivide}) {
      if (text.substr(0, sign.size()) == sign) {
        p.signs.push_back(sign);
        text.remove_prefix(sign.size());
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
}

}  // namespace

std::vector<int> additionCarries(std::int64_t a, std::int64_t b) {
  std::vector<int> carries{0};
  int carry = 0;
  while (a > 0 || b > 0) {
    carry = static_cast<int>((a % 10 + b % 10 + carry) / 10);
    carries.push_back(carry);
    a /= 10;
    b /= 10;
  }
  return carries;
}

// For 503－78 the result is {false, true, true}: the units need a ten, the 0 must borrow before it
// can lend, and the 5 lends last.
std::vector<bool> subtractionBorrows(std::int64_t a, std::int64_t b) {
  std::vector<bool> lends;
  bool needed = false;  // the column below needed 1 more than it had
  for (; a > 0 || b > 0; a /= 10, b /= 10) {
    lends.push_back(needed);
    needed = a % 10 - (needed ? 1 : 0) < b % 10;
  }
  if (lends.empty()) lends.push_back(false);
  return lends;
}

std::vector<std::int64_t> partialProducts(std::int64_t a, std::int64_t b) {
  std::vector<std::int64_t> partials;
  std::int64_t place = 1;
  // The body runs once even for b = 0, so there is always at least one partial.
  do {
    partials.push_back(a * (b % 10) * place);
    b /= 10;
    place *= 10;
  } while (b > 0);
  return partials;
}

LongDivision longDivision(std::int64_t dividend, std::int64_t divisor) {
  LongDivision d;
  const std::string digits = digitsText(dividend);
  std::int64_t value = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    value = value * 10 + (digits[i] - '0');
    // The value carried over is below the divisor, so q is at most 9 and adds exactly one digit to
    // the quotient. In 412÷4 the middle digit gives q = 0: no step, but the quotient still gets
    // its 0 (103).
    const std::int64_t q = value / divisor;
    d.quotient = d.quotient * 10 + q;
    if (q > 0) {
      d.steps.push_back({static_cast<int>(i), value, q * divisor});
      value -= q * divisor;
    }
  }
  d.remainder = value;
  return d;
}

Working workOf(std::string_view questionText) {
  const std::optional<Parsed> parsed = parse(questionText);
  if (!parsed) return {};
  std::vector<Number> values;
  for (const std::int64_t v : parsed->operands) values.push_back({v, true});
  std::vector<std::string_view> signs = parsed->signs;
  Working work;
  // One step at index i: its 竖式, and its result in place of its two operands.
  auto step = [&](std::size_t i) -> bool {
    const Number a = values[i];
    const Number b = values[i + 1];
    const std::string_view sign = signs[i];
    std::int64_t result = 0;
    if (sign == kPlus) {
      result = a.value + b.value;
      work.steps.push_back(addOrSubtract(a, b, true));
    } else if (sign == kMinus) {
      if (a.value < b.value) return false;  // below zero: no 竖式 for it in the textbook
      result = a.value - b.value;
      work.steps.push_back(addOrSubtract(a, b, false));
    } else if (sign == kTimes) {
      // Checked before multiplying: lengths that add up to at most 14 keep the product within 14
      // digits, far inside 64 bits.
      if (lengthOf(a.value) + lengthOf(b.value) > kMostDigits + 2) return false;
      result = a.value * b.value;
      work.steps.push_back(multiply(a, b));
    } else {
      if (b.value == 0) return false;
      // A remainder only ends a question: a later step would need a fraction.
      if (a.value % b.value != 0 && signs.size() > 1) return false;
      result = a.value / b.value;
      work.steps.push_back(divide(a, b));
    }
    // The figure is already in work.steps here, but a refusal makes workOf return an empty
    // Working, so it is dropped.
    if (lengthOf(result) > kMostDigits || work.steps.back().cols > kMostColumns) return false;
    // One value and one sign go together, which keeps values one longer than signs. Marking the
    // result as not given makes later figures draw it in key-only ink.
    values[i] = {result, false};
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    signs.erase(signs.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  };
  const std::size_t total = signs.size();
  // After a step the next sign slides into index i, so i stays put. In 2＋3×4÷6 index 1 is worked
  // twice, 12 then 2, leaving 2＋2 for the loop below.
  for (std::size_t i = 0; i < signs.size();) {
    if (signs[i] == kTimes || signs[i] == kDivide) {
      if (!step(i)) return {};
    } else {
      ++i;
    }
  }
  while (!signs.empty())
    if (!step(0)) return {};
  if (work.steps.size() != total) return {};
  return work;
}

std::vector<std::string> sketch(const Figure& figure, bool key) {
  std::vector<std::string> grid(static_cast<std::size_t>(figure.rows()),
                                std::string(static_cast<std::size_t>(figure.cols), ' '));
  for (const Glyph& g : figure.glyphs) {
    if (!key && g.ink != Ink::kGiven) continue;
    // A longer text without a case below shows as '?'.
    char c = g.text.size() == 1 ? g.text[0] : '?';
    if (g.text == kPlus) c = '+';
    if (g.text == kMinus) c = '-';
    if (g.text == kTimes) c = 'x';
    if (g.text == kBorrowDot) c = '.';
    grid[static_cast<std::size_t>(g.row)][static_cast<std::size_t>(g.col)] = c;
  }
  auto line = [&](int from, int to, char c) {
    std::string s(static_cast<std::size_t>(figure.cols), ' ');
    for (int i = from; i <= to; ++i) s[static_cast<std::size_t>(i)] = c;
    return s;
  };
  std::vector<std::string> lines;
  for (int r = 0; r < figure.rows(); ++r) {
    std::string row = grid[static_cast<std::size_t>(r)];
    if (figure.bracket.row == r) {
      // The bar goes in as a line before its row, while rules follow theirs.
      lines.push_back(line(figure.bracket.from + 1, figure.bracket.to, '^'));
      row[static_cast<std::size_t>(figure.bracket.from)] = ')';
    }
    // The mark shifts a small row one character right of the other lines.
    lines.push_back((figure.smallRows[static_cast<std::size_t>(r)] ? "'" : "") + row);
    for (const Rule& rule : figure.rules)
      if (rule.row == r && (key || rule.ink == Ink::kGiven))
        lines.push_back(line(rule.from, rule.to, '_'));
  }
  // Trailing blanks say nothing.
  for (std::string& s : lines) s.erase(s.find_last_not_of(' ') + 1);
  return lines;
}

}  // namespace vertical
