#include "no_carry_sums.h"

#include <algorithm>

#include "digit_columns.h"

using namespace digit_columns;

namespace {

void rowsFrom(std::vector<int>& row, std::size_t at, int left,
              std::vector<std::vector<int>>& rows) {
  if (at == row.size()) {
    rows.push_back(row);
    return;
  }
  for (int d = 0; d <= left; ++d) {
    row[at] = d;
    rowsFrom(row, at + 1, left - d, rows);
  }
}

}  // namespace

WideCount wideBelow(RandomSource& random, WideCount bound) {
  constexpr std::int64_t kHalf = std::int64_t{1} << 62;
  if (bound <= static_cast<WideCount>(INT64_MAX)) {
    return static_cast<WideCount>(random.rnd(static_cast<std::int64_t>(bound)));
  }
  // 124 random bits, again while they fall in the last, incomplete run of `bound` values.
  const WideCount span = WideCount{1} << 124;
  const WideCount usable = span - span % bound;
  for (;;) {
    const WideCount x =
        static_cast<WideCount>(random.rnd(kHalf)) << 62 | static_cast<WideCount>(random.rnd(kHalf));
    if (x < usable) return x % bound;
  }
}

// A state packs the comparison of each operand with its top (3 each) and of the sum with the cap.
// An operand whose top is at least the cap needs none: the cap on the sum holds it already.
NoCarrySums::NoCarrySums(const std::vector<std::int64_t>& tops,
                         std::optional<std::int64_t> sumAtMost)
    : operands_(tops.size()), capped_(sumAtMost.has_value()) {
  std::size_t columns = capped_ ? digitsOf(*sumAtMost).size() : 0;
  for (const std::int64_t top : tops) {
    top_.push_back(digitsOf(top));
    columns = std::max(columns, top_.back().size());
  }
  for (auto& digits : top_) digits.resize(columns, 0);
  cap_ = digitsOf(sumAtMost.value_or(0));
  cap_.resize(columns, 0);
  std::vector<int> row(operands_);
  rowsFrom(row, 0, 9, digitRows_);

  int place = 1;
  for (const std::int64_t top : tops) {
    const bool kept = !capped_ || top < *sumAtMost;
    place_.push_back(kept ? place : 0);
    start_ += kept ? kEqual * place : 0;
    if (kept) place *= 3;
  }
  capPlace_ = capped_ ? place : 0;
  start_ += kEqual * capPlace_;
  states_ = capped_ ? 3 * place : place;

  // Column by column from the top down; within a column the operands' digits one at a time, so
  // that a column costs (operands × 10 × 10) steps per state rather than one per row of digits.
  // ahead[p × states + s]: the ways to finish from state s with the column's digits so far adding
  // up to p.
  const auto S = static_cast<std::size_t>(states_);
  // Every step a state can take, looked up rather than worked out in the loops below.
  digitStep_.resize(columns * operands_ * S * 10);
  sumStep_.resize(columns * S * 10);
  for (std::size_t c = 0; c < columns; ++c) {
    for (int st = 0; st < states_; ++st) {
      for (int d = 0; d < 10; ++d) {
        for (std::size_t i = 0; i < operands_; ++i) {
          digitStep_[((c * operands_ + i) * S + st) * 10 + d] = withDigit(st, i, c, d);
        }
        sumStep_[(c * S + st) * 10 + d] = withSum(st, c, d);
      }
    }
  }
  ways_.assign(columns + 1, std::vector<WideCount>(S, 0));
  for (int s = 0; s < states_; ++s) ways_[columns][s] = accepts(s) ? 1 : 0;
  std::vector<WideCount> ahead(10 * S), before(10 * S);
  for (std::size_t c = columns; c-- > 0;) {
    for (int p = 0; p < 10; ++p) {
      for (std::size_t s = 0; s < S; ++s)
        ahead[p * S + s] = ways_[c + 1][sumStep_[(c * S + s) * 10 + p]];
    }
    for (std::size_t i = operands_; i-- > 0;) {
      const int* const steps = &digitStep_[(c * operands_ + i) * S * 10];
      for (std::size_t p = 0; p < 10; ++p) {
        for (std::size_t s = 0; s < S; ++s) {
          WideCount ways = 0;
          for (std::size_t d = 0; p + d < 10; ++d) ways += ahead[(p + d) * S + steps[s * 10 + d]];
          before[p * S + s] = ways;
        }
      }
      std::swap(ahead, before);
    }
    for (int s = 0; s < states_; ++s) ways_[c][s] = ahead[s];
  }
}

int NoCarrySums::withDigit(int state, std::size_t operand, std::size_t column, int digit) const {
  const int place = place_[operand];
  if (place == 0) return state;
  const int before = state / place % 3;
  return state + (compared(digit, top_[operand][column], before) - before) * place;
}

int NoCarrySums::withSum(int state, std::size_t column, int sum) const {
  if (!capped_) return state;
  const int before = state / capPlace_ % 3;
  return state + (compared(sum, cap_[column], before) - before) * capPlace_;
}

int NoCarrySums::step(int state, std::size_t column, const std::vector<int>& digits) const {
  const auto S = static_cast<std::size_t>(states_);
  int sum = 0;
  for (std::size_t i = 0; i < operands_; ++i) {
    state = digitStep_[((column * operands_ + i) * S + static_cast<std::size_t>(state)) * 10 +
                       static_cast<std::size_t>(digits[i])];
    sum += digits[i];
  }
  return sumStep_[(column * S + static_cast<std::size_t>(state)) * 10 +
                  static_cast<std::size_t>(sum)];
}

bool NoCarrySums::accepts(int state) const {
  for (int place = 1; place < states_; place *= 3) {
    if (state / place % 3 == kGreater) return false;
  }
  return true;
}

std::vector<std::int64_t> NoCarrySums::at(WideCount rank) const {
  std::vector<std::int64_t> x(operands_, 0);
  std::int64_t place = 1;
  int s = start_;
  for (std::size_t c = 0; c + 1 < ways_.size(); ++c, place *= 10) {
    for (const auto& digits : digitRows_) {
      const int next = step(s, c, digits);
      const WideCount ways = ways_[c + 1][next];
      if (rank < ways) {
        for (std::size_t i = 0; i < operands_; ++i) x[i] += digits[i] * place;
        s = next;
        break;
      }
      rank -= ways;
    }
  }
  return x;
}
