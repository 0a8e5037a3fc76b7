#include "operand_rules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "draws.h"
#include "paper_options.h"
#include "repeats.h"
#include "table_runs.h"

namespace {

constexpr Op P = Op::kPlus, M = Op::kMinus, T = Op::kTimes, D = Op::kDivide;

constexpr int rowIndex(Op op1, Op op2) { return static_cast<int>(op2) * 4 + static_cast<int>(op1); }

// ---------------------------------------------------------------------------------------------
// The pieces every table is made of.

// u in uFirst..nu−1 and v in vFirst..vFirst+nv−1 (uFirst and vFirst 0 or 1) with u × v at most
// `most`, each such pair as likely as any other; nothing when there is none. One draw picks a
// cell of a staircase that covers them: the column u = 0, where every v passes, and the blocks of
// columns [2^k, 2^(k+1)), each as high as its first column allows; again while the cell's product
// is too large (at most about half of the cells).
std::optional<std::pair<std::int64_t, std::int64_t>> pairAtMost(Draws& r, std::int64_t uFirst,
                                                                std::int64_t nu,
                                                                std::int64_t vFirst,
                                                                std::int64_t nv,
                                                                std::int64_t most) {
  struct Block {
    std::int64_t first, columns, height;
  };
  std::vector<Block> blocks;
  if (uFirst == 0) blocks.push_back({0, 1, nv});
  for (std::int64_t first = 1; first < nu; first *= 2) {
    const std::int64_t height = std::clamp<std::int64_t>(most / first - vFirst + 1, 0, nv);
    blocks.push_back({first, std::min(2 * first, nu) - first, height});
  }
  std::int64_t cells = 0;
  for (const Block& b : blocks) cells += b.columns * b.height;
  if (cells == 0) return std::nullopt;
  for (;;) {
    std::int64_t cell = r.rnd(cells);
    for (const Block& b : blocks) {
      if (cell < b.columns * b.height) {
        const std::int64_t u = b.first + cell / b.height, v = vFirst + cell % b.height;
        if (u == 0 || v <= most / u) return std::pair{u, v};
        break;
      }
      cell -= b.columns * b.height;
    }
    r.again();
  }
}

// x, y, z each in 0..n−1 (1..n−1 when `positive`) with x × y × z at most `most`, each such triple
// as likely as any other; nothing when there is none. One draw among the triples with a 0 and the
// cells of blocks [2^i, 2^(i+1)) × [2^j, 2^(j+1)) of x and y, each as high in z as its first
// corner allows; again while the cell is too large.
std::optional<std::array<std::int64_t, 3>> tripleAtMost(Draws& r, std::int64_t n, std::int64_t most,
                                                        bool positive) {
  struct Block {
    std::int64_t x, columns, y, rows, height;
  };
  std::vector<Block> blocks;
  std::int64_t cells = 0;
  for (std::int64_t x = 1; x < n && x <= most; x *= 2) {
    for (std::int64_t y = 1; y < n && y <= most / x; y *= 2) {
      const Block b{x, std::min(2 * x, n) - x, y, std::min(2 * y, n) - y,
                    std::min(n - 1, most / x / y)};
      blocks.push_back(b);
      cells += b.columns * b.rows * b.height;
    }
  }
  const auto wn = static_cast<WideCount>(n);
  const WideCount zeros = positive ? 0 : wn * wn * wn - (wn - 1) * (wn - 1) * (wn - 1);
  if (zeros == 0 && cells == 0) return std::nullopt;
  for (;;) {
    const WideCount drawn = r.wide(zeros + static_cast<WideCount>(cells));
    if (drawn < zeros) {
      // x = 0 with any y, z; then x > 0 with y = 0; then x, y > 0 with z = 0.
      const auto square = wn * wn;
      using Triple = std::array<std::int64_t, 3>;
      if (drawn < square) {
        return Triple{0, static_cast<std::int64_t>(drawn / wn),
                      static_cast<std::int64_t>(drawn % wn)};
      }
      WideCount rest = drawn - square;
      if (rest < (wn - 1) * wn) {
        return Triple{static_cast<std::int64_t>(rest / wn) + 1, 0,
                      static_cast<std::int64_t>(rest % wn)};
      }
      rest -= (wn - 1) * wn;
      return Triple{static_cast<std::int64_t>(rest / (wn - 1)) + 1,
                    static_cast<std::int64_t>(rest % (wn - 1)) + 1, 0};
    }
    auto cell = static_cast<std::int64_t>(drawn - zeros);
    for (const Block& b : blocks) {
      const std::int64_t size = b.columns * b.rows * b.height;
      if (cell < size) {
        const std::int64_t x = b.x + cell / (b.rows * b.height);
        const std::int64_t y = b.y + cell / b.height % b.rows;
        const std::int64_t z = 1 + cell % b.height;
        if (z <= most / x / y) return std::array<std::int64_t, 3>{x, y, z};
        break;
      }
      cell -= size;
    }
    r.again();
  }
}

// A run of two or three operands joined by × and ÷ whose value the options hold to at most
// `most` (and, when `positive`, to at least 1): drawn among the runs the plain draws give with such
// a value, each as likely as any other; nothing when there is none. Its value is the product of
// its factors and its one quotient (a ÷ builds its dividend from the quotient and the divisors
// after it), so the factors and the quotient are drawn under `most` together and the divisors as
// usual. A dividend is worked out in floating point, as the plain draw builds it.
std::optional<double> cappedGroup(Draws& r, double* const* x, const Op* op, int n,
                                  std::int64_t most, bool positive) {
  const std::int64_t nm = r.mulCount(), nd = r.divCount(), low = positive ? 1 : 0;
  const auto whole = [](std::int64_t v) { return static_cast<double>(v); };
  if (most < low) return std::nullopt;
  if (n == 2 && op[0] == Op::kTimes) {
    const auto uv = pairAtMost(r, low, nm, low, nm - low, most);
    if (!uv) return std::nullopt;
    *x[0] = whole(uv->first);
    *x[1] = whole(uv->second);
  } else if (n == 2) {  // (q × x1) ÷ x1
    *x[1] = r.divisor();
    *x[0] = whole(r.rnd(std::min(nd, most)) + 1) * *x[1];
  } else if (op[0] == Op::kTimes && op[1] == Op::kTimes) {
    const auto t = tripleAtMost(r, nm, most, positive);
    if (!t) return std::nullopt;
    for (int i = 0; i < 3; ++i) *x[i] = whole((*t)[static_cast<std::size_t>(i)]);
  } else if (op[0] == Op::kTimes) {  // x0 × (q × x2) ÷ x2
    const auto uq = pairAtMost(r, low, nm, 1, nd, most);
    if (!uq) return std::nullopt;
    *x[0] = whole(uq->first);
    *x[2] = r.divisor();
    *x[1] = whole(uq->second) * *x[2];
  } else if (op[1] == Op::kTimes) {  // (q × x1) ÷ x1 × x2
    const auto vq = pairAtMost(r, low, nm, 1, nd, most);
    if (!vq) return std::nullopt;
    *x[1] = r.divisor();
    *x[0] = whole(vq->second) * *x[1];
    *x[2] = whole(vq->first);
  } else {  // (q × x2 × x1) ÷ x1 ÷ x2
    *x[1] = r.divisor();
    *x[2] = r.divisor();
    *x[0] = whole(r.rnd(std::min(nd, most)) + 1) * *x[2] * *x[1];
  }
  double value = *x[0];
  for (int k = 1; k < n; ++k) value = op[k - 1] == Op::kTimes ? value * *x[k] : value / *x[k];
  return value;
}

// Draws a run of operands joined only by × and ÷ and returns its value, worked left to right.
// A factor is rnd(mulLimit). A dividend is built, not drawn: the divisors that follow it are drawn
// first, in order, then one quotient, and the dividend is the quotient times those divisors from
// the last back to the first ((q × C) × B), so that every division comes out even.
// `first` names the operand the run starts at, for a cap the answer range puts on its value.
double product(Draws& r, std::initializer_list<double*> operands, std::initializer_list<Op> signs,
               Slot first = Slot::kFree) {
  // A run of two stays in the table as drawn (row 23's repeated C aside, which the test of the
  // options refuses); a longer one is drawn among the runs that do, under the range's cap.
  if (r.withinTable() && operands.size() >= 3) {
    std::int64_t most = kNoCap;
    bool positive = false;
    if (first != Slot::kFree) {
      most = r.caps().groupAtMost[static_cast<std::size_t>(first)];
      positive = r.caps().groupPositive[static_cast<std::size_t>(first)];
    }
    const auto value = tableRun(r, operands.begin(), signs.begin(),
                                static_cast<int>(operands.size()), most, positive);
    // With no such run no question keeps the options, and the plain draw is refused.
    if (value) return *value;
  }
  if (operands.size() <= 3 && first != Slot::kFree) {
    const auto slot = static_cast<std::size_t>(first);
    const std::int64_t most = r.caps().groupAtMost[slot];
    if (most != kNoCap) {
      const auto value =
          cappedGroup(r, operands.begin(), signs.begin(), static_cast<int>(operands.size()), most,
                      r.caps().groupPositive[slot]);
      // With no such run no question keeps the options, and the plain draw is refused.
      if (value) return *value;
    }
  }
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

// A and B of A － B ± C when the answer range bounds A − B: drawn among the pairs in that band,
// each as likely as any other, as the table's A and B are among all pairs (without negatives,
// those with A ≥ B). B and the difference are drawn over a rectangle that holds the band and
// again while A = B + difference lies outside A's draws: at least about half the tries pass.
double bandPair(Draws& r, double& x, double& y) {
  const OperandCaps& caps = r.caps();
  const std::int64_t na = r.subCount(Slot::kA), nb = r.subCount(Slot::kB);
  const std::int64_t low = std::max(caps.bandLow, r.negative() ? 1 - nb : 0);
  const std::int64_t high = std::min(caps.bandHigh, na - 1);
  const std::int64_t bFirst = std::max<std::int64_t>(0, -high);
  const std::int64_t bEnd = std::min(nb, na - low);
  if (low > high || bFirst >= bEnd) {
    // No pair lies in the band, so no question keeps the range.
    x = y = 0;
    return 0;
  }
  for (;;) {
    const std::int64_t b = bFirst + r.rnd(bEnd - bFirst);
    const std::int64_t a = b + low + r.rnd(high - low + 1);
    if (a >= 0 && a < na) {
      x = static_cast<double>(a);
      y = static_cast<double>(b);
      return x - y;
    }
    r.again();
  }
}

// x op y as a question starts it (x is A), and C op3 D of the × ÷ rows: ＋ and × draw both
// operands, － draws them again while x − y < 0 without negatives (at least half the pairs pass),
// ÷ builds x from a drawn divisor y and quotient. Returns its value.
double pair(Draws& r, double& x, double& y, Op op, Slot first) {
  switch (op) {
    case Op::kPlus:
      if (r.caps().columns) return columnPair(r, x, y, true);
      x = r.add(Slot::kA);
      y = r.add(Slot::kB);
      return x + y;
    case Op::kMinus:
      if (r.caps().band) return bandPair(r, x, y);
      if (r.caps().columns) return columnPair(r, x, y, false);
      for (;;) {
        x = r.sub(Slot::kA);
        y = r.sub(Slot::kB);
        if (x - y >= 0 || r.negative()) return x - y;
        r.again();
      }
    default:
      return product(r, {&x, &y}, {op}, first);
  }
}

// C = rnd(trunc(t)) while t is below subLimit, else rnd(subLimit); with negatives always the
// latter (only then is C's draw the same on every pass, and so kept under C's cap).
double subtrahendBelow(Draws& r, double t) {
  if (r.negative()) return r.sub(Slot::kC);
  if (t < r.subLimit()) return r.below(t);
  return r.sub(Slot::kFree);
}

// The margin of a built minuend plus what it loses: trunc, then integer addition.
double marginPlus(std::int64_t margin, double value) {
  return static_cast<double>(margin + trunc64(value));
}

// ---------------------------------------------------------------------------------------------
// One step: A op1 B.

Operands oneStep(Draws& r, Op op) {
  Operands o;
  if (op != Op::kDivide) {
    o.answer = pair(r, o.a, o.b, op, Slot::kA);
    return o;
  }
  // Divisor and quotient are both rnd(divLimit), drawn again while the divisor is 0. Under a
  // divLimit of 0 or 1 no divisor above 0 exists: divide by 1 instead of drawing for ever.
  double q = 0;
  if (r.divLimit() <= 1) {
    o.b = 1;
    q = r.plainDiv();
  } else {
    do {
      o.b = r.plainDiv();
      q = r.plainDiv();
    } while (o.b == 0);
  }
  o.a = o.b * q;
  o.answer = q;
  return o;
}

// ---------------------------------------------------------------------------------------------
// Two steps: A op1 B op2 C.

enum class TwoStepShape : std::int8_t {
  kPairPlusAddend,        // A op1 B ＋ C
  kSumMinusSubtrahend,    // A ＋ B － C: A, B and C again while the result is below 0
  kDifferenceMinusBelow,  // A － B － C: C below A − B
  kGroupMinusBelow,       // A × B － C, A ÷ B － C: C below the group, or under subLimit
  kAddendPlusGroup,       // A ＋ B op2 C
  kRaisedMinusGroup,      // A － B op2 C: A raised by B op2 C
  kProduct,               // A op1 B op2 C, × and ÷ only
};

struct TwoStepRow {
  Op op1, op2;
  TwoStepShape shape;
};

// Rows in the order tried: op2 slowest, op1 fastest, each ＋ － × ÷.
constexpr std::array<TwoStepRow, 16> kTwoStep = {{
    {P, P, TwoStepShape::kPairPlusAddend},        // 1  A＋B＋C
    {M, P, TwoStepShape::kPairPlusAddend},        // 2  A－B＋C
    {T, P, TwoStepShape::kPairPlusAddend},        // 3  A×B＋C
    {D, P, TwoStepShape::kPairPlusAddend},        // 4  A÷B＋C
    {P, M, TwoStepShape::kSumMinusSubtrahend},    // 5  A＋B－C
    {M, M, TwoStepShape::kDifferenceMinusBelow},  // 6  A－B－C
    {T, M, TwoStepShape::kGroupMinusBelow},       // 7  A×B－C
    {D, M, TwoStepShape::kGroupMinusBelow},       // 8  A÷B－C
    {P, T, TwoStepShape::kAddendPlusGroup},       // 9  A＋B×C
    {M, T, TwoStepShape::kRaisedMinusGroup},      // 10 A－B×C
    {T, T, TwoStepShape::kProduct},               // 11 A×B×C
    {D, T, TwoStepShape::kProduct},               // 12 A÷B×C
    {P, D, TwoStepShape::kAddendPlusGroup},       // 13 A＋B÷C
    {M, D, TwoStepShape::kRaisedMinusGroup},      // 14 A－B÷C
    {T, D, TwoStepShape::kProduct},               // 15 A×B÷C
    {D, D, TwoStepShape::kProduct},               // 16 A÷B÷C
}};

Operands twoStep(Draws& r, Op op1, Op op2) {
  Operands o;
  switch (kTwoStep[rowIndex(op1, op2)].shape) {
    case TwoStepShape::kPairPlusAddend: {
      const double x = pair(r, o.a, o.b, op1, Slot::kA);
      o.c = r.add(Slot::kC);
      o.answer = x + o.c;
      break;
    }
    case TwoStepShape::kSumMinusSubtrahend: {
      const SumMinus s = drawSumMinus(r);
      o.a = s.a;
      o.b = s.b;
      o.c = s.c;
      o.answer = (o.a + o.b) - o.c;
      break;
    }
    case TwoStepShape::kDifferenceMinusBelow: {
      const double x = pair(r, o.a, o.b, Op::kMinus, Slot::kA);
      o.c = r.negative() ? r.sub(Slot::kC) : r.below(x);
      o.answer = x - o.c;
      break;
    }
    case TwoStepShape::kGroupMinusBelow: {
      const double t = pair(r, o.a, o.b, op1, Slot::kA);
      o.c = subtrahendBelow(r, t);
      o.answer = t - o.c;
      break;
    }
    case TwoStepShape::kAddendPlusGroup: {
      o.a = r.add(Slot::kA);
      const double t = product(r, {&o.b, &o.c}, {op2}, Slot::kB);
      o.answer = t + o.a;
      break;
    }
    case TwoStepShape::kRaisedMinusGroup: {
      const double t = product(r, {&o.b, &o.c}, {op2}, Slot::kB);
      // Without negatives the drawn answer is at most A, so A's cap holds for it too.
      o.a = r.negative() ? r.sub(Slot::kA) : r.sub(Slot::kA) + t;
      o.answer = o.a - t;
      break;
    }
    case TwoStepShape::kProduct:
      o.answer = product(r, {&o.a, &o.b, &o.c}, {op1, op2}, Slot::kA);
      break;
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// Three steps ending in ＋ or －: the two-step rule of (op1, op2) draws A, B and C and gives X;
// D is added, or taken away without going below zero.

Operands threeStepAddSub(Draws& r, Op op1, Op op2, Op op3) {
  Operands o = twoStep(r, op1, op2);
  const double x = o.answer;
  if (op3 == Op::kPlus) {
    o.d = r.add(Slot::kD);
    o.answer = x + o.d;
  } else {
    o.d = r.negative() ? r.sub(Slot::kD) : r.below(x);
    o.answer = x - o.d;
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// Three steps ending in × or ÷.

enum class MulDivShape : std::int8_t {
  kPairPlusGroup,         // A op1 B ＋ C op3 D
  kSumMinusGroup,         // A ＋ B － C op3 D: B built as margin + C op3 D
  kDifferenceMinusGroup,  // A － B － C op3 D: A built as (margin + C op3 D) + B
  kGroupMinusGroup,       // A op1 B － C op3 D: C op3 D again while it exceeds A op1 B
  kAddendPlusProduct,     // A ＋ B op2 C op3 D
  kRaisedMinusProduct,    // A － B op2 C op3 D: A built as margin + B op2 C op3 D
  kProduct,               // A op1 B op2 C op3 D, × and ÷ only
};

// What a row does differently from the other rows of its shape.
enum class Variant : std::int8_t {
  kUsual,
  kPlainFromSub,  // row 21: with negatives B = rnd(subLimit), not rnd(addLimit)
  kSubMargin,     // rows 14, 30: the margin is rnd(subLimit), not rnd(10)
  kPlainRedrawC,  // row 23: the repeat draws C = rnd(divLimit), then D = rnd(divLimit)+1
};

struct MulDivRow {
  Op op1, op2, op3;
  MulDivShape shape;
  Variant variant = Variant::kUsual;
};

// Rows in the order tried: op3 first, then op2 slowest and op1 fastest, each ＋ － × ÷. Rows 5
// and 6 add their margin to C × D in floating point; with trunc and integer addition, as here,
// the whole number C × D gives the same sum.
constexpr std::array<MulDivRow, 32> kMulDiv = {{
    {P, P, T, MulDivShape::kPairPlusGroup},                            // 1  A＋B＋C×D
    {M, P, T, MulDivShape::kPairPlusGroup},                            // 2  A－B＋C×D
    {T, P, T, MulDivShape::kPairPlusGroup},                            // 3  A×B＋C×D
    {D, P, T, MulDivShape::kPairPlusGroup},                            // 4  A÷B＋C×D
    {P, M, T, MulDivShape::kSumMinusGroup},                            // 5  A＋B－C×D
    {M, M, T, MulDivShape::kDifferenceMinusGroup},                     // 6  A－B－C×D
    {T, M, T, MulDivShape::kGroupMinusGroup},                          // 7  A×B－C×D
    {D, M, T, MulDivShape::kGroupMinusGroup},                          // 8  A÷B－C×D
    {P, T, T, MulDivShape::kAddendPlusProduct},                        // 9  A＋B×C×D
    {M, T, T, MulDivShape::kRaisedMinusProduct},                       // 10 A－B×C×D
    {T, T, T, MulDivShape::kProduct},                                  // 11 A×B×C×D
    {D, T, T, MulDivShape::kProduct},                                  // 12 A÷B×C×D
    {P, D, T, MulDivShape::kAddendPlusProduct},                        // 13 A＋B÷C×D
    {M, D, T, MulDivShape::kRaisedMinusProduct, Variant::kSubMargin},  // 14 A－B÷C×D
    {T, D, T, MulDivShape::kProduct},                                  // 15 A×B÷C×D
    {D, D, T, MulDivShape::kProduct},                                  // 16 A÷B÷C×D
    {P, P, D, MulDivShape::kPairPlusGroup},                            // 17 A＋B＋C÷D
    {M, P, D, MulDivShape::kPairPlusGroup},                            // 18 A－B＋C÷D
    {T, P, D, MulDivShape::kPairPlusGroup},                            // 19 A×B＋C÷D
    {D, P, D, MulDivShape::kPairPlusGroup},                            // 20 A÷B＋C÷D
    {P, M, D, MulDivShape::kSumMinusGroup, Variant::kPlainFromSub},    // 21 A＋B－C÷D
    {M, M, D, MulDivShape::kDifferenceMinusGroup},                     // 22 A－B－C÷D
    {T, M, D, MulDivShape::kGroupMinusGroup, Variant::kPlainRedrawC},  // 23 A×B－C÷D
    {D, M, D, MulDivShape::kGroupMinusGroup},                          // 24 A÷B－C÷D
    {P, T, D, MulDivShape::kAddendPlusProduct},                        // 25 A＋B×C÷D
    {M, T, D, MulDivShape::kRaisedMinusProduct},                       // 26 A－B×C÷D
    {T, T, D, MulDivShape::kProduct},                                  // 27 A×B×C÷D
    {D, T, D, MulDivShape::kProduct},                                  // 28 A÷B×C÷D
    {P, D, D, MulDivShape::kAddendPlusProduct},                        // 29 A＋B÷C÷D
    {M, D, D, MulDivShape::kRaisedMinusProduct, Variant::kSubMargin},  // 30 A－B÷C÷D
    {T, D, D, MulDivShape::kProduct},                                  // 31 A×B÷C÷D
    {D, D, D, MulDivShape::kProduct},                                  // 32 A÷B÷C÷D
}};

constexpr bool rowsInTableOrder() {
  for (int i = 0; i < 16; ++i) {
    if (rowIndex(kTwoStep[i].op1, kTwoStep[i].op2) != i) return false;
  }
  for (int i = 0; i < 32; ++i) {
    const MulDivRow& row = kMulDiv[i];
    if (rowIndex(row.op1, row.op2) != i % 16 || static_cast<int>(row.op3) != 2 + i / 16) {
      return false;
    }
  }
  return true;
}
static_assert(rowsInTableOrder(), "the rows must stay in the order in which they are tried");

// C op3 D after "－" in rows 7, 8, 23 and 24, drawn again while it exceeds `left`.
Group groupNotAbove(Draws& r, const MulDivRow& row, double left) {
  if (row.op3 == Op::kTimes) return drawProductNotAbove(r, left);
  if (row.variant != Variant::kPlainRedrawC) return drawQuotientNotAbove(r, left);
  // Row 23 builds its first C as a multiple of D, but draws C plainly when it repeats, so the
  // answer may then have a fraction.
  if (const auto first = quotientTry(r, left)) return *first;
  return drawPlainQuotientNotAbove(r, left);
}

Operands threeStepMulDiv(Draws& r, Op op1, Op op2, Op op3) {
  const MulDivRow& row = kMulDiv[16 * (static_cast<int>(op3) - 2) + rowIndex(op1, op2)];
  Operands o;
  switch (row.shape) {
    case MulDivShape::kPairPlusGroup: {
      const double left = pair(r, o.a, o.b, op1, Slot::kA);
      const double right = pair(r, o.c, o.d, op3, Slot::kC);
      o.answer = left + right;
      break;
    }
    case MulDivShape::kSumMinusGroup: {
      o.a = r.add(Slot::kA);
      const double right = pair(r, o.c, o.d, op3, Slot::kC);
      if (r.negative()) {
        o.b = row.variant == Variant::kPlainFromSub ? r.sub(Slot::kB) : r.add(Slot::kB);
      } else {
        o.b = marginPlus(r.margin(), right);
      }
      o.answer = (o.a + o.b) - right;
      break;
    }
    case MulDivShape::kDifferenceMinusGroup: {
      o.b = r.sub(Slot::kB);
      const double right = pair(r, o.c, o.d, op3, Slot::kC);
      o.a = r.negative() ? r.sub(Slot::kA) : marginPlus(r.margin(), right) + o.b;
      o.answer = (o.a - o.b) - right;
      break;
    }
    case MulDivShape::kGroupMinusGroup: {
      const double left = pair(r, o.a, o.b, op1, Slot::kA);
      const Group right = groupNotAbove(r, row, left);
      o.c = right.c;
      o.d = right.d;
      o.answer = left - right.value;
      break;
    }
    case MulDivShape::kAddendPlusProduct: {
      o.a = r.add(Slot::kA);
      const double value = product(r, {&o.b, &o.c, &o.d}, {op2, op3}, Slot::kB);
      o.answer = value + o.a;
      break;
    }
    case MulDivShape::kRaisedMinusProduct: {
      const double value = product(r, {&o.b, &o.c, &o.d}, {op2, op3}, Slot::kB);
      if (r.negative()) {
        o.a = r.sub(Slot::kA);
      } else {
        // The margin is drawn before the product is converted, as the row reads.
        const std::int64_t margin =
            row.variant == Variant::kSubMargin ? r.rnd(r.subLimit()) : r.margin();
        o.a = marginPlus(margin, value);
      }
      o.answer = o.a - value;
      break;
    }
    case MulDivShape::kProduct:
      o.answer = product(r, {&o.a, &o.b, &o.c, &o.d}, {op1, op2, op3});
      break;
  }
  return o;
}

}  // namespace

Operands drawOperands(const ExerciseSettings& settings, RandomSource& random, Op op1, Op op2,
                      Op op3, const OperandCaps& caps, bool firstPassOnly) {
  Draws r(settings, random, caps, firstPassOnly);
  if (op2 == Op::kNone) return oneStep(r, op1);
  if (op3 == Op::kNone) return twoStep(r, op1, op2);
  if (op3 == Op::kPlus || op3 == Op::kMinus) return threeStepAddSub(r, op1, op2, op3);
  return threeStepMulDiv(r, op1, op2, op3);
}
