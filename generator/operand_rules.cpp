#include "operand_rules.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "limit_text.h"

namespace {

// Every draw of a rule goes through here, so that each limit is converted from its text at the
// moment the draw needs it, and anew every time: a limit of an operation that no rule reaches is
// never read.
class Draws {
 public:
  Draws(const ExerciseSettings& settings, RandomSource& random)
      : settings_(settings), random_(random) {}

  double add() { return plain(settings_.addLimit); }
  double sub() { return plain(settings_.subLimit); }
  double mul() { return plain(settings_.mulLimit); }
  // A divisor or a quotient, 1..divLimit: never 0, so every division comes out even.
  double divisor() { return static_cast<double>(random_.rnd(parseLimit(settings_.divLimit)) + 1); }
  // The plain rnd(divLimit) of the one-step division and of the redrawn C of row 23 (× ÷ table).
  double div() { return plain(settings_.divLimit); }
  // rnd(trunc(x)): a subtrahend kept below the value it is taken from.
  double below(double x) { return static_cast<double>(random_.rnd(trunc64(x))); }
  // The margin that a built minuend keeps above what it loses.
  std::int64_t margin() { return random_.rnd(kMarginBound); }
  std::int64_t subMargin() { return random_.rnd(parseLimit(settings_.subLimit)); }

  [[nodiscard]] std::int32_t subLimit() const { return parseLimit(settings_.subLimit); }
  [[nodiscard]] bool negative() const { return settings_.allowNegative; }

 private:
  static constexpr std::int64_t kMarginBound = 10;

  double plain(const std::string& limit) {
    return static_cast<double>(random_.rnd(parseLimit(limit)));
  }

  const ExerciseSettings& settings_;
  RandomSource& random_;
};

// ---------------------------------------------------------------------------------------------
// One step: A op1 B.

Operands plus1(Draws& r) {
  Operands o;
  o.a = r.add();
  o.b = r.add();
  o.answer = o.a + o.b;
  return o;
}

Operands minus1(Draws& r) {
  Operands o;
  do {
    o.a = r.sub();
    o.b = r.sub();
  } while (o.a - o.b < 0 && !r.negative());
  o.answer = o.a - o.b;
  return o;
}

Operands times1(Draws& r) {
  Operands o;
  o.a = r.mul();
  o.b = r.mul();
  o.answer = o.a * o.b;
  return o;
}

Operands divide1(Draws& r, const ExerciseSettings& settings) {
  Operands o;
  double q = 0;
  if (parseLimit(settings.divLimit) <= 1) {
    // No divisor above 0 can be drawn: divide by 1 instead of redrawing for ever.
    o.b = 1;
    q = r.div();
  } else {
    do {
      o.b = r.div();
      q = r.div();
    } while (o.b == 0);
  }
  o.a = o.b * q;
  o.answer = q;
  return o;
}

// ---------------------------------------------------------------------------------------------
// Two steps: A op1 B op2 C, numbered as tried, op2 slowest.

// C = rnd(trunc(t)) while t is below subLimit, else rnd(subLimit); with negatives always the
// latter.
double subtrahendBelow(Draws& r, double t) {
  if (!r.negative() && t < r.subLimit()) return r.below(t);
  return r.sub();
}

Operands rule2Plus(Draws& r, Operands o) {  // rows 1-4 end "＋ C"
  o.c = r.add();
  o.answer = o.answer + o.c;
  return o;
}

Operands two1(Draws& r) { return rule2Plus(r, plus1(r)); }
Operands two2(Draws& r) { return rule2Plus(r, minus1(r)); }
Operands two3(Draws& r) { return rule2Plus(r, times1(r)); }
Operands two4(Draws& r) {
  Operands o;
  o.b = r.divisor();
  const double q = r.divisor();
  o.a = q * o.b;
  o.answer = o.a / o.b;
  return rule2Plus(r, o);
}

Operands two5(Draws& r) {
  Operands o;
  do {
    o.a = r.add();
    o.b = r.add();
    o.c = r.sub();
  } while ((o.a + o.b) - o.c < 0 && !r.negative());
  o.answer = (o.a + o.b) - o.c;
  return o;
}

Operands two6(Draws& r) {
  Operands o = minus1(r);
  o.c = r.negative() ? r.sub() : r.below(o.a - o.b);
  o.answer = (o.a - o.b) - o.c;
  return o;
}

Operands two7(Draws& r) {
  Operands o;
  o.a = r.mul();
  o.b = r.mul();
  const double t = o.a * o.b;
  o.c = subtrahendBelow(r, t);
  o.answer = (o.a * o.b) - o.c;
  return o;
}

Operands two8(Draws& r) {
  Operands o;
  o.b = r.divisor();
  const double q = r.divisor();
  o.a = q * o.b;
  const double t = o.a / o.b;
  o.c = subtrahendBelow(r, t);
  o.answer = (o.a / o.b) - o.c;
  return o;
}

Operands two9(Draws& r) {
  Operands o;
  o.a = r.add();
  o.b = r.mul();
  o.c = r.mul();
  o.answer = (o.b * o.c) + o.a;
  return o;
}

Operands two10(Draws& r) {
  Operands o;
  o.b = r.mul();
  o.c = r.mul();
  const double t = o.b * o.c;
  o.a = r.negative() ? r.sub() : r.sub() + t;
  o.answer = o.a - (o.b * o.c);
  return o;
}

Operands two11(Draws& r) {
  Operands o;
  o.a = r.mul();
  o.b = r.mul();
  o.c = r.mul();
  o.answer = (o.a * o.b) * o.c;
  return o;
}

Operands two12(Draws& r) {
  Operands o;
  o.b = r.divisor();
  const double q = r.divisor();
  o.a = q * o.b;
  o.c = r.mul();
  o.answer = (o.a / o.b) * o.c;
  return o;
}

Operands two13(Draws& r) {
  Operands o;
  o.a = r.add();
  o.c = r.divisor();
  const double q = r.divisor();
  o.b = q * o.c;
  o.answer = (o.b / o.c) + o.a;
  return o;
}

Operands two14(Draws& r) {
  Operands o;
  o.c = r.divisor();
  const double q = r.divisor();
  o.b = q * o.c;
  const double t = o.b / o.c;
  o.a = r.negative() ? r.sub() : r.sub() + t;
  o.answer = o.a - (o.b / o.c);
  return o;
}

Operands two15(Draws& r) {
  Operands o;
  o.a = r.mul();
  o.c = r.divisor();
  const double q = r.divisor();
  o.b = q * o.c;
  o.answer = (o.a * o.b) / o.c;
  return o;
}

Operands two16(Draws& r) {
  Operands o;
  o.b = r.divisor();
  o.c = r.divisor();
  const double q = r.divisor();
  const double t = q * o.c;
  o.a = t * o.b;
  o.answer = (o.a / o.b) / o.c;
  return o;
}

using TwoStepRule = Operands (*)(Draws&);
constexpr std::array<TwoStepRule, 16> kTwoStep = {
    two1, two2,  two3,  two4,  two5,  two6,  two7,  two8,
    two9, two10, two11, two12, two13, two14, two15, two16,
};

int rowIndex(Op first, Op second) { return static_cast<int>(second) * 4 + static_cast<int>(first); }

// ---------------------------------------------------------------------------------------------
// Three steps ending in ＋ or －: the two-step rule of (op1, op2) draws A, B and C and gives X;
// D is added, or taken away without going below zero.

Operands threeStepAddSub(Draws& r, Op op1, Op op2, Op op3) {
  Operands o = kTwoStep[rowIndex(op1, op2)](r);
  const double x = o.answer;
  if (op3 == Op::kPlus) {
    o.d = r.add();
    o.answer = x + o.d;
  } else {
    o.d = r.negative() ? r.sub() : r.below(x);
    o.answer = x - o.d;
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// Three steps ending in × or ÷.

// Draws a run of operands joined only by × and ÷ and returns its value, worked left to right.
// A factor is rnd(mulLimit). A dividend is built, not drawn: the divisors that follow it are
// drawn first, in order, then one quotient, and the dividend is the quotient times those divisors
// from the last back to the first ((q × C) × B), so that every division comes out even.
double product(Draws& r, std::initializer_list<double*> operands, std::initializer_list<Op> signs) {
  double* const* x = operands.begin();
  const Op* op = signs.begin();
  const int n = static_cast<int>(operands.size());
  int i = 0;
  while (i < n) {
    if (i + 1 < n && op[i] == Op::kDivide) {
      int last = i + 1;
      while (last + 1 < n && op[last] == Op::kDivide) ++last;
      for (int j = i + 1; j <= last; ++j) *x[j] = r.divisor();
      double dividend = r.divisor();
      for (int j = last; j > i; --j) dividend *= *x[j];
      *x[i] = dividend;
      i = last + 1;
    } else {
      *x[i] = r.mul();
      ++i;
    }
  }
  double value = *x[0];
  for (int k = 1; k < n; ++k) value = op[k - 1] == Op::kTimes ? value * *x[k] : value / *x[k];
  return value;
}

// product() of two operands, x op y with op × or ÷, written out: a row that repeats C op3 D
// comes here on every repeat.
double pair(Draws& r, double& x, double& y, Op op) {
  if (op == Op::kDivide) {
    y = r.divisor();
    x = r.divisor() * y;
    return x / y;
  }
  x = r.mul();
  y = r.mul();
  return x * y;
}

// The first pair of rows that join two groups: A op1 B as the two-step rules start it.
double leadingPair(Draws& r, Operands& o, Op op1) {
  switch (op1) {
    case Op::kPlus:
      o.a = r.add();
      o.b = r.add();
      return o.a + o.b;
    case Op::kMinus:
      do {
        o.a = r.sub();
        o.b = r.sub();
      } while (o.a - o.b < 0 && !r.negative());
      return o.a - o.b;
    default:
      return pair(r, o.a, o.b, op1);
  }
}

// The shape of a row: which groups the question falls into and how it keeps off negatives.
enum class Form : std::int8_t {
  kPairPlusGroup,    // A op1 B ＋ C op3 D
  kPlusMinusGroup,   // A ＋ B － C op3 D: B built as margin + C op3 D
  kMinusMinusGroup,  // A － B － C op3 D: A built as (margin + C op3 D) + B
  kGroupMinusGroup,  // A op1 B － C op3 D: repeat C op3 D while it exceeds A op1 B
  kPlusProduct,      // A ＋ B op2 C op3 D
  kMinusProduct,     // A － B op2 C op3 D: A built as margin + trunc(B op2 C op3 D)
  kProduct,          // A op1 B op2 C op3 D, all × and ÷
};

// What a row does differently from the other rows of its form.
enum class Variant : std::int8_t {
  kUsual,
  kFloatMargin,   // rows 5, 6: the margin is added in floating point, without trunc
  kPlainFromSub,  // row 21: with negatives B = rnd(subLimit), not rnd(addLimit)
  kSubMargin,     // rows 14, 30: the margin is rnd(subLimit), not rnd(10)
  kPlainRedrawC,  // row 23: the repeat draws C = rnd(divLimit), then D = rnd(divLimit)+1
};

struct MulDivRow {
  Op op1, op2, op3;
  Form form;
  Variant variant = Variant::kUsual;
};

constexpr Op P = Op::kPlus, M = Op::kMinus, T = Op::kTimes, D = Op::kDivide;

// Rows in the order tried: op3 first, then op2 slowest and op1 fastest, each ＋ － × ÷.
constexpr std::array<MulDivRow, 32> kMulDiv = {{
    {P, P, T, Form::kPairPlusGroup},                            // 1  A＋B＋C×D
    {M, P, T, Form::kPairPlusGroup},                            // 2  A－B＋C×D
    {T, P, T, Form::kPairPlusGroup},                            // 3  A×B＋C×D
    {D, P, T, Form::kPairPlusGroup},                            // 4  A÷B＋C×D
    {P, M, T, Form::kPlusMinusGroup, Variant::kFloatMargin},    // 5  A＋B－C×D
    {M, M, T, Form::kMinusMinusGroup, Variant::kFloatMargin},   // 6  A－B－C×D
    {T, M, T, Form::kGroupMinusGroup},                          // 7  A×B－C×D
    {D, M, T, Form::kGroupMinusGroup},                          // 8  A÷B－C×D
    {P, T, T, Form::kPlusProduct},                              // 9  A＋B×C×D
    {M, T, T, Form::kMinusProduct},                             // 10 A－B×C×D
    {T, T, T, Form::kProduct},                                  // 11 A×B×C×D
    {D, T, T, Form::kProduct},                                  // 12 A÷B×C×D
    {P, D, T, Form::kPlusProduct},                              // 13 A＋B÷C×D
    {M, D, T, Form::kMinusProduct, Variant::kSubMargin},        // 14 A－B÷C×D
    {T, D, T, Form::kProduct},                                  // 15 A×B÷C×D
    {D, D, T, Form::kProduct},                                  // 16 A÷B÷C×D
    {P, P, D, Form::kPairPlusGroup},                            // 17 A＋B＋C÷D
    {M, P, D, Form::kPairPlusGroup},                            // 18 A－B＋C÷D
    {T, P, D, Form::kPairPlusGroup},                            // 19 A×B＋C÷D
    {D, P, D, Form::kPairPlusGroup},                            // 20 A÷B＋C÷D
    {P, M, D, Form::kPlusMinusGroup, Variant::kPlainFromSub},   // 21 A＋B－C÷D
    {M, M, D, Form::kMinusMinusGroup},                          // 22 A－B－C÷D
    {T, M, D, Form::kGroupMinusGroup, Variant::kPlainRedrawC},  // 23 A×B－C÷D
    {D, M, D, Form::kGroupMinusGroup},                          // 24 A÷B－C÷D
    {P, T, D, Form::kPlusProduct},                              // 25 A＋B×C÷D
    {M, T, D, Form::kMinusProduct},                             // 26 A－B×C÷D
    {T, T, D, Form::kProduct},                                  // 27 A×B×C÷D
    {D, T, D, Form::kProduct},                                  // 28 A÷B×C÷D
    {P, D, D, Form::kPlusProduct},                              // 29 A＋B÷C÷D
    {M, D, D, Form::kMinusProduct, Variant::kSubMargin},        // 30 A－B÷C÷D
    {T, D, D, Form::kProduct},                                  // 31 A×B÷C÷D
    {D, D, D, Form::kProduct},                                  // 32 A÷B÷C÷D
}};

constexpr bool rowsInTableOrder() {
  for (int i = 0; i < 32; ++i) {
    const MulDivRow& row = kMulDiv[i];
    if (static_cast<int>(row.op1) != i % 4 || static_cast<int>(row.op2) != i / 4 % 4 ||
        static_cast<int>(row.op3) != 2 + i / 16) {
      return false;
    }
  }
  return true;
}
static_assert(rowsInTableOrder(), "the × ÷ rows must stay in the order in which they are tried");

// The margin of a built minuend plus what it loses: trunc, then integer addition.
double marginPlus(std::int64_t margin, double value) {
  return static_cast<double>(margin + trunc64(value));
}

Operands threeStepMulDiv(Draws& r, Op op1, Op op2, Op op3) {
  const MulDivRow& row =
      kMulDiv[static_cast<std::size_t>(16 * (static_cast<int>(op3) - 2) + rowIndex(op1, op2))];
  Operands o;
  switch (row.form) {
    case Form::kPairPlusGroup: {
      const double left = leadingPair(r, o, op1);
      const double right = pair(r, o.c, o.d, op3);
      o.answer = left + right;
      break;
    }
    case Form::kPlusMinusGroup: {
      o.a = r.add();
      const double right = pair(r, o.c, o.d, op3);
      if (r.negative()) {
        o.b = row.variant == Variant::kPlainFromSub ? r.sub() : r.add();
      } else if (row.variant == Variant::kFloatMargin) {
        o.b = static_cast<double>(r.margin()) + right;
      } else {
        o.b = marginPlus(r.margin(), right);
      }
      o.answer = (o.a + o.b) - right;
      break;
    }
    case Form::kMinusMinusGroup: {
      o.b = r.sub();
      const double right = pair(r, o.c, o.d, op3);
      if (r.negative()) {
        o.a = r.sub();
      } else if (row.variant == Variant::kFloatMargin) {
        o.a = (static_cast<double>(r.margin()) + right) + o.b;
      } else {
        o.a = marginPlus(r.margin(), right) + o.b;
      }
      o.answer = (o.a - o.b) - right;
      break;
    }
    case Form::kGroupMinusGroup: {
      const double left = pair(r, o.a, o.b, op1);
      double right = pair(r, o.c, o.d, op3);
      while (right > left && !r.negative()) {
        if (row.variant == Variant::kPlainRedrawC) {
          // C is no longer built from D, so the answer may have a fraction.
          o.c = r.div();
          o.d = r.divisor();
          right = o.c / o.d;
        } else {
          right = pair(r, o.c, o.d, op3);
        }
      }
      o.answer = left - right;
      break;
    }
    case Form::kPlusProduct: {
      o.a = r.add();
      const double value = product(r, {&o.b, &o.c, &o.d}, {op2, op3});
      o.answer = value + o.a;
      break;
    }
    case Form::kMinusProduct: {
      const double value = product(r, {&o.b, &o.c, &o.d}, {op2, op3});
      if (r.negative()) {
        o.a = r.sub();
      } else {
        // The margin is drawn before the product is converted, as the row reads.
        const std::int64_t margin = row.variant == Variant::kSubMargin ? r.subMargin() : r.margin();
        o.a = marginPlus(margin, value);
      }
      o.answer = o.a - value;
      break;
    }
    case Form::kProduct:
      o.answer = product(r, {&o.a, &o.b, &o.c, &o.d}, {op1, op2, op3});
      break;
  }
  return o;
}

}  // namespace

std::int64_t trunc64(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) throw FloatingPointError();
  return static_cast<std::int64_t>(value);
}

Operands drawOperands(const ExerciseSettings& settings, RandomSource& random, Op op1, Op op2,
                      Op op3) {
  Draws r(settings, random);
  if (op2 == Op::kNone) {
    switch (op1) {
      case Op::kPlus:
        return plus1(r);
      case Op::kMinus:
        return minus1(r);
      case Op::kTimes:
        return times1(r);
      default:
        return divide1(r, settings);
    }
  }
  if (op3 == Op::kNone) return kTwoStep[rowIndex(op1, op2)](r);
  if (op3 == Op::kPlus || op3 == Op::kMinus) return threeStepAddSub(r, op1, op2, op3);
  return threeStepMulDiv(r, op1, op2, op3);
}
