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

  // Every move a state can make, looked up rather than worked out in the loops below: a digit
  // compared with its top's digit (or the column's sum with the cap's) leaves the comparison as
  // it was when equal, so only the states after a digit below it and above it are kept.
  const auto S = static_cast<std::size_t>(states_);
  moves_.resize(columns * (operands_ + 1) * S);
  for (std::size_t c = 0; c < columns; ++c) {
    for (std::size_t i = 0; i <= operands_; ++i) {
      const int at = i < operands_ ? place_[i] : capPlace_;
      for (int st = 0; st < states_; ++st) {
        const int was = at == 0 ? kEqual : st / at % 3;
        moves_[(c * (operands_ + 1) + i) * S + static_cast<std::size_t>(st)] =
            at == 0 ? Moves{st, st} : Moves{st + (kLess - was) * at, st + (kGreater - was) * at};
      }
    }
  }

  // Column by column from the top down; within a column the operands' digits one at a time.
  // ahead[p × states + s]: the ways to finish from state s with the column's digits so far adding
  // up to p (none past 9). A digit moves a state one of three ways, below, at or above the top's
  // digit t, so each sum over an operand's digits is three runs of `ahead`, each the difference of
  // two suffix sums: after[q × states + s] = ahead[q × states + s] + … + ahead[9 × states + s],
  // 0 from q = 10 on.
  ways_.assign(columns + 1, std::vector<WideCount>(S, 0));
  for (int s = 0; s < states_; ++s) ways_[columns][s] = accepts(s) ? 1 : 0;
  std::vector<WideCount> ahead(10 * S), before(10 * S), after(20 * S, 0);
  for (std::size_t c = columns; c-- > 0;) {
    for (std::size_t p = 0; p < 10; ++p) {
      for (int s = 0; s < states_; ++s) {
        ahead[p * S + static_cast<std::size_t>(s)] =
            ways_[c + 1][static_cast<std::size_t>(moved(s, c, operands_, static_cast<int>(p)))];
      }
    }
    for (std::size_t i = operands_; i-- > 0;) {
      for (std::size_t q = 10; q-- > 0;) {
        for (std::size_t s = 0; s < S; ++s)
          after[q * S + s] = after[(q + 1) * S + s] + ahead[q * S + s];
      }
      const Moves* const moves = &moves_[(c * (operands_ + 1) + i) * S];
      const auto t = static_cast<std::size_t>(top_[i][c]);
      for (std::size_t p = 0; p < 10; ++p) {
        const WideCount* const from = &after[p * S];      // digits 0 and up
        const WideCount* const at = &after[(p + t) * S];  // the top's digit and up
        const WideCount* const above = &after[(p + t + 1) * S];
        for (std::size_t s = 0; s < S; ++s) {
          const auto below = static_cast<std::size_t>(moves[s].below);
          const auto over = static_cast<std::size_t>(moves[s].above);
          before[p * S + s] = (from[below] - at[below]) + (at[s] - above[s]) + above[over];
        }
      }
      std::swap(ahead, before);
    }
    for (int s = 0; s < states_; ++s) ways_[c][s] = ahead[s];
  }
}

int NoCarrySums::moved(int state, std::size_t column, std::size_t operand, int digit) const {
  const int top = operand < operands_ ? top_[operand][column] : cap_[column];
  if (digit == top) return state;
  const Moves& m = moves_[(column * (operands_ + 1) + operand) * static_cast<std::size_t>(states_) +
                          static_cast<std::size_t>(state)];
  return digit < top ? m.below : m.above;
}

int NoCarrySums::step(int state, std::size_t column, const std::vector<int>& digits) const {
  int sum = 0;
  for (std::size_t i = 0; i < operands_; ++i) {
    state = moved(state, column, i, digits[i]);
    sum += digits[i];
  }
  return moved(state, column, operands_, sum);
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

NoBorrowChain::NoBorrowChain(std::int64_t na, std::int64_t nb) {
  const std::size_t digits = digitsOf(na - 1).size();  // X is at most A, below na
  std::int64_t power = 1;                              // 10^k
  for (std::size_t k = 1; k <= digits; ++k) {
    power *= 10;
    sums_.emplace_back(std::vector<std::int64_t>{nb - 1, power - 1, power - 1}, na - 1);
  }
  // Each sum of k digits takes 10^(digits − k) places of one draw; k = 0 has min(na, nb) sums
  // B ＋ 0 ＋ 0 of 10^(digits − 1) places each.
  WideCount places = 1;
  for (std::size_t k = 1; k < digits; ++k) places *= 10;
  places_.push_back(places);
  count_.push_back(static_cast<WideCount>(std::min(na, nb)));
  for (const NoCarrySums& sums : sums_) {
    places_.push_back(places);
    count_.push_back(sums.count());
    places /= 10;
  }
  for (std::size_t k = 0; k < places_.size(); ++k) total_ += count_[k] * places_[k];
}

std::optional<std::array<std::int64_t, 3>> NoBorrowChain::draw(RandomSource& random) const {
  WideCount place = wideBelow(random, total_);
  std::size_t k = 0;
  for (; place >= count_[k] * places_[k]; ++k) place -= count_[k] * places_[k];
  const WideCount rank = place / places_[k];
  if (k == 0) {
    const auto b = static_cast<std::int64_t>(rank);
    return std::array<std::int64_t, 3>{b, b, 0};
  }
  const std::vector<std::int64_t> t = sums_[k - 1].at(rank);
  const std::int64_t b = t[0], c = t[1], y = t[2], x = c + y;
  std::int64_t least = 1;  // 10^(k−1)
  for (std::size_t i = 1; i < k; ++i) least *= 10;
  // The chance is drawn for every sum, so that a try of k ≥ 1 always takes its two draws.
  const bool kept = random.rnd(std::max<std::int64_t>(x, 1)) < least;
  if (x < least || y == 0 || !kept) return std::nullopt;
  return std::array<std::int64_t, 3>{b + x, b, c};
}
