#include "paper_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "digit_columns.h"
#include "draws.h"

const char* const kTooRareMessage =
    "这样的出题设置很难出到合要求的题，请放宽得数范围、进位或退位的要求哟！";
const char* const kTooRareTableMessage =
    "这样的出题设置很难出到合要求的题，请放宽乘除在口诀表内、得数范围、进位或退位的要求哟！";

using namespace digit_columns;

namespace {

bool ruleHolds(ColumnRule rule, bool columnDid) {
  return rule == ColumnRule::kAny || (rule == ColumnRule::kYes) == columnDid;
}

// The exact decimal digits of a whole double, units first; values beyond 2^53 are whole already.
std::string wholeDigits(double v) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(std::fabs(v)),
                                       std::chars_format::fixed, 0);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  std::reverse(text.begin(), text.end());
  return text;
}

int digitAt(const std::string& units, std::size_t i) {
  return i < units.size() ? units[i] - '0' : 0;
}

bool carries(double x, double y) {
  const std::string a = wholeDigits(x), b = wholeDigits(y);
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    carry = (digitAt(a, i) + digitAt(b, i) + carry) / 10;
    if (carry) return true;
  }
  return false;
}

// The larger minus the smaller of |x| and |y|, as written in columns.
bool borrows(double x, double y) {
  if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
  const std::string a = wholeDigits(x), b = wholeDigits(y);
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    borrow = digitAt(a, i) - digitAt(b, i) - borrow < 0 ? 1 : 0;
    if (borrow) return true;
  }
  return false;
}

std::int64_t countOf(const std::string& limit) { return std::max<std::int64_t>(1, toLimit(limit)); }

std::shared_ptr<const PairColumns> columnsFor(PairColumns::Kind kind, std::int64_t top,
                                              std::optional<std::int64_t> cap, ColumnRule rule,
                                              bool negative) {
  using Key = std::tuple<PairColumns::Kind, std::int64_t, std::int64_t, ColumnRule, bool>;
  thread_local std::map<Key, std::shared_ptr<const PairColumns>> cache;
  return keptCounts(cache, Key{kind, top, cap.value_or(-1), rule, negative}, 64,
                    [&] { return PairColumns(kind, top, cap, rule, negative); });
}

}  // namespace

// A state packs the comparison of x with top and of y with top (3 × 3) and 16 more: for a sum
// the carry, the comparison with the cap and whether a column carried (2 × 3 × 2); for a
// difference the borrows of x − y and of y − x and whether each borrowed (2 × 2 × 2 × 2).
PairColumns::PairColumns(Kind kind, std::int64_t top, std::optional<std::int64_t> sumAtMost,
                         ColumnRule rule, bool negative)
    : kind_(kind),
      rule_(rule),
      negative_(negative),
      capped_(sumAtMost.has_value()),
      top_(digitsOf(top)),
      cap_(digitsOf(sumAtMost.value_or(0))) {
  const std::size_t columns = std::max(top_.size(), capped_ ? cap_.size() : 0);
  top_.resize(columns, 0);
  cap_.resize(columns, 0);
  start_ = kEqual + 3 * kEqual + 9 * (kind_ == Kind::kSum ? 2 * kEqual : 0);
  ways_.assign(columns + 1, {});
  // A sum has 108 states; the rest of the table stays 0.
  const int states = kind_ == Kind::kSum ? 108 : kStates;
  for (int s = 0; s < states; ++s) ways_[columns][s] = accepts(s) ? 1 : 0;
  for (int c = static_cast<int>(columns) - 1; c >= 0; --c) {
    for (int s = 0; s < states; ++s) {
      std::int64_t ways = 0;
      for (int dx = 0; dx < 10; ++dx) {
        for (int dy = 0; dy < 10; ++dy) ways += ways_[c + 1][step(s, c, dx, dy)];
      }
      ways_[c][s] = ways;
    }
  }
}

int PairColumns::step(int state, int column, int dx, int dy) const {
  const int cx = compared(dx, top_[column], state % 3);
  const int cy = compared(dy, top_[column], state / 3 % 3);
  int rest = state / 9;
  if (kind_ == Kind::kSum) {
    const int sum = dx + dy + rest % 2;
    const int cs = capped_ ? compared(sum % 10, cap_[column], rest / 2 % 3) : kEqual;
    const int carried = rest / 6 | (sum >= 10);
    rest = sum / 10 + 2 * cs + 6 * carried;
  } else {
    const int bxy = dx - dy - rest % 2 < 0, byx = dy - dx - rest / 2 % 2 < 0;
    rest = bxy + 2 * byx + 4 * (rest / 4 % 2 | bxy) + 8 * (rest / 8 | byx);
  }
  return cx + 3 * cy + 9 * rest;
}

bool PairColumns::accepts(int state) const {
  if (state % 3 == kGreater || state / 3 % 3 == kGreater) return false;
  const int rest = state / 9;
  if (kind_ == Kind::kSum) {
    // A carry out of the top column makes the sum longer than the cap.
    if (capped_ && (rest % 2 == 1 || rest / 2 % 3 == kGreater)) return false;
    return ruleHolds(rule_, rest / 6 == 1);
  }
  const bool xAtLeastY = rest % 2 == 0;
  if (!xAtLeastY && !negative_) return false;
  return ruleHolds(rule_, xAtLeastY ? rest / 4 % 2 == 1 : rest / 8 == 1);
}

std::pair<std::int64_t, std::int64_t> PairColumns::at(std::int64_t rank) const {
  std::int64_t x = 0, y = 0, place = 1;
  int s = start_;
  for (std::size_t c = 0; c + 1 < ways_.size(); ++c, place *= 10) {
    for (int d = 0; d < 100; ++d) {
      const int next = step(s, static_cast<int>(c), d / 10, d % 10);
      const std::int64_t ways = ways_[c + 1][next];
      if (rank < ways) {
        x += d / 10 * place;
        y += d % 10 * place;
        s = next;
        break;
      }
      rank -= ways;
    }
  }
  return {x, y};
}

std::optional<std::int64_t> PairColumns::rankOf(std::int64_t x, std::int64_t y) const {
  std::int64_t rank = 0;
  int s = start_;
  for (std::size_t c = 0; c + 1 < ways_.size(); ++c) {
    const int chosen = static_cast<int>(x % 10 * 10 + y % 10);
    x /= 10;
    y /= 10;
    for (int d = 0; d < chosen; ++d)
      rank += ways_[c + 1][step(s, static_cast<int>(c), d / 10, d % 10)];
    s = step(s, static_cast<int>(c), chosen / 10, chosen % 10);
  }
  if (x != 0 || y != 0 || !accepts(s)) return std::nullopt;
  return rank;
}

// ---------------------------------------------------------------------------------------------

OneStepDeck::OneStepDeck(const ExerciseSettings& s, Op op) : op_(op) {
  switch (op) {
    case Op::kPlus: {
      const std::int64_t n = countOf(s.addLimit);
      std::optional<std::int64_t> cap;
      if (s.answerWithin) cap = std::max<std::int64_t>(0, toLimit(s.addLimit));
      columns_ = columnsFor(PairColumns::Kind::kSum, n - 1, cap, s.carry, false);
      count_ = columns_->count();
      break;
    }
    case Op::kMinus:
      // The minuend stays under subLimit and, without negatives, the result at 0 or above, so
      // the answer range asks nothing more of one step.
      columns_ = columnsFor(PairColumns::Kind::kDifference, countOf(s.subLimit) - 1, std::nullopt,
                            s.borrow, s.allowNegative);
      count_ = columns_->count();
      break;
    case Op::kTimes:
      n_ = countOf(s.mulLimit);
      count_ = n_ * n_;
      break;
    default:
      // Divisors 1..divLimit−1 and quotients 0..divLimit−1; divide by 1 under 0 and 1.
      n_ = countOf(s.divLimit);
      count_ = n_ == 1 ? 1 : (n_ - 1) * n_;
      break;
  }
}

Operands OneStepDeck::at(std::int64_t rank) const {
  Operands o;
  switch (op_) {
    case Op::kPlus:
    case Op::kMinus: {
      const auto [x, y] = columns_->at(rank);
      o.a = static_cast<double>(x);
      o.b = static_cast<double>(y);
      o.answer = op_ == Op::kPlus ? o.a + o.b : o.a - o.b;
      break;
    }
    case Op::kTimes:
      o.a = static_cast<double>(rank / n_);
      o.b = static_cast<double>(rank % n_);
      o.answer = o.a * o.b;
      break;
    default: {
      const double q = static_cast<double>(n_ == 1 ? 0 : rank % n_);
      o.b = static_cast<double>(n_ == 1 ? 1 : rank / n_ + 1);
      o.a = o.b * q;
      o.answer = q;
      break;
    }
  }
  return o;
}

std::optional<std::int64_t> OneStepDeck::rankOf(double a, double b) const {
  if (a < 0 || b < 0 || a >= 9.2e18 || b >= 9.2e18) return std::nullopt;
  const auto x = static_cast<std::int64_t>(a), y = static_cast<std::int64_t>(b);
  switch (op_) {
    case Op::kPlus:
    case Op::kMinus:
      return columns_->rankOf(x, y);
    case Op::kTimes:
      if (x >= n_ || y >= n_) return std::nullopt;
      return x * n_ + y;
    default:
      if (n_ == 1) return x == 0 && y == 1 ? std::optional<std::int64_t>(0) : std::nullopt;
      if (y < 1 || y >= n_ || x % y != 0 || x / y >= n_) return std::nullopt;
      return (y - 1) * n_ + x / y;
  }
}

bool optionsTouch(const ExerciseSettings& s, Op op1, Op op2, Op op3) {
  if (op2 == Op::kNone) return oneStepByDeck(s, op1);
  bool plus = false, minus = false;
  for (const Op op : {op1, op2, op3}) {
    plus |= op == Op::kPlus;
    minus |= op == Op::kMinus;
  }
  return (s.answerWithin && (plus || minus)) || (plus && s.carry != ColumnRule::kAny) ||
         (minus && s.borrow != ColumnRule::kAny) || tableTouches(s, {op1, op2, op3});
}

bool tableTouches(const ExerciseSettings& s, std::array<Op, 3> ops) {
  // One step of × or ÷ draws its factors, divisor and quotient within the limits already.
  return s.withinTable && ops[1] != Op::kNone && std::any_of(ops.begin(), ops.end(), [](Op op) {
           return op == Op::kTimes || op == Op::kDivide;
         });
}

bool oneStepByDeck(const ExerciseSettings& s, Op op) {
  if (op == Op::kPlus) return s.answerWithin || s.carry != ColumnRule::kAny;
  if (op == Op::kMinus) return s.borrow != ColumnRule::kAny;
  return false;
}

namespace {

// The caps and the band of the answer range alone.
OperandCaps rangeCaps(const ExerciseSettings& s, std::array<Op, 3> ops) {
  OperandCaps caps = kNoCaps;
  if (!s.answerWithin) return caps;
  // The terms between ＋ and － (× and ÷ join an operand to the term before it), and for each
  // value V0 = term 0, Vj = Vj−1 ± term j, the range [lo, hi] the answer range leaves it. Terms
  // are never below 0. Values far beyond any limit stand for "no bound".
  constexpr std::int64_t kFar = std::int64_t{1} << 60;
  std::array<int, 4> termOf{};
  std::array<int, 4> size{1, 0, 0, 0};
  std::vector<Op> joins;
  for (int i = 0; i < 3 && ops[i] != Op::kNone; ++i) {
    if (ops[i] == Op::kPlus || ops[i] == Op::kMinus) joins.push_back(ops[i]);
    termOf[i + 1] = static_cast<int>(joins.size());
    ++size[termOf[i + 1]];
  }
  const std::size_t k = joins.size();
  std::vector<std::int64_t> lo(k + 1, -kFar), hi(k + 1, kFar);
  lo[0] = 0;
  for (std::size_t j = 1; j <= k; ++j) {
    const bool plus = joins[j - 1] == Op::kPlus;
    const std::int64_t limit = std::max(0, toLimit(plus ? s.addLimit : s.subLimit));
    const std::int64_t floor = s.allowNegative ? -limit : 0;
    lo[j] = std::max(lo[j], floor);
    std::int64_t& top = plus ? hi[j] : hi[j - 1];  // ＋: the result; －: the minuend
    top = std::min(top, limit);
  }
  // A ＋ step never lowers the value and a － step never raises it; three rounds settle it.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t j = 1; j <= k; ++j) {
      if (joins[j - 1] == Op::kPlus) {
        hi[j - 1] = std::min(hi[j - 1], hi[j]);
        lo[j] = std::max(lo[j], lo[j - 1]);
      } else {
        hi[j] = std::min(hi[j], hi[j - 1]);
        lo[j - 1] = std::max(lo[j - 1], lo[j]);
      }
    }
  }
  // A term's value is at most what its step leaves it: a lone operand is drawn below that, and a
  // run of operands joined by × and ÷ (A × B, B × C ÷ D) among the runs whose value is at most
  // that.
  for (int slot = 0; slot < 4; ++slot) {
    if (slot > 0 && ops[slot - 1] == Op::kNone) continue;
    const auto j = static_cast<std::size_t>(termOf[slot]);
    const bool startsTerm = slot == 0 || termOf[slot - 1] != termOf[slot];
    if (!startsTerm) continue;
    std::int64_t top = hi[0];
    if (j > 0) top = joins[j - 1] == Op::kPlus ? hi[j] - lo[j - 1] : hi[j - 1] - lo[j];
    if (top >= kFar / 2) continue;
    if (size[j] == 1) {
      caps.below[static_cast<std::size_t>(slot)] = std::max<std::int64_t>(top, 0) + 1;
    } else {
      caps.groupAtMost[static_cast<std::size_t>(slot)] = top;
    }
  }
  // A － B as the first step of two: A − B is V1.
  if (k >= 2 && joins[0] == Op::kMinus && size[0] == 1 && size[1] == 1 && hi[1] < kFar / 2) {
    caps.band = true;
    caps.bandLow = lo[1];
    caps.bandHigh = hi[1];
    // With negatives, A − B ＋ C is bounded below, and C is a plain draw under addLimit, so
    // A − B is at least that bound less the largest C.
    if (joins[1] == Op::kPlus && size[2] == 1) {
      const std::int64_t largestC =
          std::min<std::int64_t>(caps.below[2], std::max(1, toLimit(s.addLimit))) - 1;
      caps.bandLow = std::max(caps.bandLow, lo[2] - largestC);
    }
  }
  return caps;
}

}  // namespace

OperandCaps operandCaps(const ExerciseSettings& s, std::array<Op, 3> ops) {
  OperandCaps caps = rangeCaps(s, ops);
  // Under 要 the one ＋ (－) step of a question carries (borrows) only when neither side is 0: a
  // run of × ÷ on either side is drawn among those worth at least 1 (a left side only when it is
  // the first term).
  for (int i = 0; i < 3; ++i) {
    const bool plus = ops[i] == Op::kPlus;
    if (!plus && ops[i] != Op::kMinus) continue;
    if ((plus ? s.carry : s.borrow) != ColumnRule::kYes ||
        std::count(ops.begin(), ops.end(), ops[i]) != 1) {
      continue;
    }
    caps.groupPositive[static_cast<std::size_t>(i + 1)] = true;
    const bool firstJoin = std::none_of(ops.begin(), ops.begin() + i,
                                        [](Op op) { return op == Op::kPlus || op == Op::kMinus; });
    if (firstJoin) caps.groupPositive[0] = true;
  }
  // A op1 B as the first of several steps, A and B standing alone.
  const bool firstPair = ops[1] == Op::kPlus || ops[1] == Op::kMinus;
  const ColumnRule rule = ops[0] == Op::kPlus ? s.carry : s.borrow;
  if (!firstPair || rule == ColumnRule::kAny) return caps;
  if (ops[0] != Op::kPlus && ops[0] != Op::kMinus) return caps;
  // 要 asks it of some step of that sign: only when A op1 B is the question's one such step
  // must that pair carry (borrow).
  if (rule == ColumnRule::kYes && std::count(ops.begin() + 1, ops.end(), ops[0]) > 0) return caps;
  if (caps.band) {
    // A band that holds every difference of the pairs drawn (A − B − C within the range without
    // negatives: 0 to A) leaves them all, each as likely: the pair is drawn as without it.
    const std::int64_t na = std::min(countOf(s.subLimit), caps.below[0]);
    const std::int64_t nb = std::min(countOf(s.subLimit), caps.below[1]);
    const std::int64_t least = s.allowNegative ? 1 - nb : 0;
    if (caps.bandLow > least || caps.bandHigh < na - 1) return caps;
    caps.band = false;
  }
  caps.columns = true;
  caps.rule = rule;
  // The range caps B at the most that A + B may be (A is at least 0).
  if (ops[0] == Op::kPlus && caps.below[1] != kNoCap) caps.sumAtMost = caps.below[1] - 1;
  return caps;
}

double columnPair(Draws& r, double& x, double& y, bool plus) {
  const OperandCaps& caps = r.caps();
  const std::int64_t na = plus ? r.addCount(Slot::kA) : r.subCount(Slot::kA);
  const std::int64_t nb = plus ? r.addCount(Slot::kB) : r.subCount(Slot::kB);
  std::optional<std::int64_t> sumAtMost;
  if (plus && caps.sumAtMost != kNoCap) sumAtMost = caps.sumAtMost;
  const auto columns =
      columnsFor(plus ? PairColumns::Kind::kSum : PairColumns::Kind::kDifference,
                 std::max(na, nb) - 1, sumAtMost, caps.rule, !plus && r.negative());
  x = y = 0;
  // No such pair: then no question keeps the options, and the try is refused.
  if (columns->count() == 0) return 0;
  for (;;) {
    const auto [a, b] = columns->at(r.rnd(columns->count()));
    if (a < na && b < nb) {
      x = static_cast<double>(a);
      y = static_cast<double>(b);
      return plus ? x + y : x - y;
    }
    r.again();
  }
}

namespace {

// 乘除在口诀表内: each × and ÷ step of the runs of × and ÷, worked left to right, with the value
// that enters it. A limit is read only for a step of its sign.
bool staysInTable(const ExerciseSettings& s, const double* operands, std::array<Op, 3> ops) {
  double value = operands[0];
  for (int i = 0; i < 3 && ops[i] != Op::kNone; ++i) {
    const double x = operands[i + 1];
    if (ops[i] == Op::kTimes) {
      const auto factorTop = static_cast<double>(countOf(s.mulLimit) - 1);
      if (value > factorTop || x > factorTop) return false;
      value *= x;
    } else if (ops[i] == Op::kDivide) {
      const auto top = static_cast<double>(countOf(s.divLimit));
      if (x < 1 || x > top) return false;
      value /= x;
      if (value != std::trunc(value) || value > top) return false;
    } else {
      value = x;
    }
  }
  return true;
}

}  // namespace

bool keepsOptions(const ExerciseSettings& s, const Operands& o, std::array<Op, 3> ops) {
  // × and ÷ first into terms, then the ＋ and － steps left to right, as the answer is worked.
  const double operands[4] = {o.a, o.b, o.c, o.d};
  if (s.withinTable && ops[1] != Op::kNone && !staysInTable(s, operands, ops)) return false;
  std::vector<double> terms{operands[0]};
  std::vector<Op> joins;
  for (int i = 0; i < 3 && ops[i] != Op::kNone; ++i) {
    const double x = operands[i + 1];
    if (ops[i] == Op::kTimes) {
      terms.back() *= x;
    } else if (ops[i] == Op::kDivide) {
      terms.back() /= x;
    } else {
      joins.push_back(ops[i]);
      terms.push_back(x);
    }
  }
  // 不要 holds when no step carries (borrows); 要 when some step of that sign does, and says
  // nothing of a question without one.
  double value = terms[0];
  bool plus = false, minus = false, carried = false, borrowed = false;
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const double x = value, y = terms[i + 1];
    if (joins[i] == Op::kPlus) {
      value = x + y;
      if (s.answerWithin) {
        const double limit = static_cast<double>(std::max(0, toLimit(s.addLimit)));
        if (value > limit || value < (s.allowNegative ? -limit : 0)) return false;
      }
      plus = true;
      if (s.carry != ColumnRule::kAny) carried |= carries(x, y);
      if (carried && s.carry == ColumnRule::kNo) return false;
    } else {
      value = x - y;
      if (s.answerWithin) {
        const double limit = static_cast<double>(std::max(0, toLimit(s.subLimit)));
        if (x > limit || value < (s.allowNegative ? -limit : 0)) return false;
      }
      minus = true;
      if (s.borrow != ColumnRule::kAny) borrowed |= borrows(x, y);
      if (borrowed && s.borrow == ColumnRule::kNo) return false;
    }
  }
  return (!plus || ruleHolds(s.carry, carried)) && (!minus || ruleHolds(s.borrow, borrowed));
}

std::string tableNoneMessage(const ExerciseSettings& s, const std::string& shape) {
  // Around the × limit's text and the kind of question.
  static const char* const kTableNone[] = {"乘法 ", " 以内出不了乘除都在口诀表内的",
                                           "这样的题，请改一改出题设置哟！"};
  return kTableNone[0] + s.mulLimit + kTableNone[1] + shape + kTableNone[2];
}

std::string emptyDeckMessage(const ExerciseSettings& s, Op op) {
  if (op == Op::kPlus) return "加法 " + s.addLimit + " 以内出不了要进位的题，请改一改出题设置哟！";
  return "减法 " + s.subLimit + " 以内出不了要退位的题，请改一改出题设置哟！";
}

bool columnCarries(double x, double y) { return carries(x, y); }
bool columnBorrows(double x, double y) { return borrows(x, y); }
