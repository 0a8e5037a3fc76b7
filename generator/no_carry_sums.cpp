#include "no_carry_sums.h"

#include <algorithm>

namespace {

enum Cmp { kLess = 0, kEqual = 1, kGreater = 2 };

std::vector<int> digitsOf(std::int64_t v) {
  std::vector<int> d;
  do {
    d.push_back(static_cast<int>(v % 10));
    v /= 10;
  } while (v > 0);
  return d;
}

// The comparison of a number with a bound after one more column, given the comparison of the
// columns below it: a higher column decides unless its digits are equal.
int compared(int digit, int bound, int before) {
  return digit < bound ? kLess : digit > bound ? kGreater : before;
}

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

// A state packs the comparison of each operand with its top (3 each, the first operand lowest)
// and of the sum with the cap.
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

  states_ = 3;
  for (std::size_t i = 0; i < operands_; ++i) states_ *= 3;
  start_ = 0;
  for (std::size_t i = 0, place = 1; i <= operands_; ++i, place *= 3) {
    start_ += kEqual * static_cast<int>(place);
  }
  ways_.assign(columns + 1, std::vector<WideCount>(static_cast<std::size_t>(states_), 0));
  for (int s = 0; s < states_; ++s) ways_[columns][s] = accepts(s) ? 1 : 0;
  for (std::size_t c = columns; c-- > 0;) {
    for (int s = 0; s < states_; ++s) {
      WideCount ways = 0;
      for (const auto& digits : digitRows_) ways += ways_[c + 1][step(s, c, digits)];
      ways_[c][s] = ways;
    }
  }
}

int NoCarrySums::step(int state, std::size_t column, const std::vector<int>& digits) const {
  int next = 0, place = 1, sum = 0;
  for (std::size_t i = 0; i < operands_; ++i, place *= 3, state /= 3) {
    next += compared(digits[i], top_[i][column], state % 3) * place;
    sum += digits[i];
  }
  return next + (capped_ ? compared(sum, cap_[column], state % 3) : kEqual) * place;
}

bool NoCarrySums::accepts(int state) const {
  for (std::size_t i = 0; i <= operands_; ++i, state /= 3) {
    if (state % 3 == kGreater) return false;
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
