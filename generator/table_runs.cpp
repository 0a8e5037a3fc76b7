#include "table_runs.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

TableRuns::TableRuns(const std::vector<Op>& signs, std::int64_t factors, std::int64_t top,
                     std::int64_t most, bool positive)
    : signs_(signs), factorTop_(factors - 1), top_(top), most_(most) {
  // The roles as the plain draw gives them: a ÷ makes the operand before it a dividend built
  // from a quotient and every divisor of the chain of ÷ that follows.
  const std::size_t n = signs_.size() + 1;
  roles_.assign(n, Role::kFactor);
  chainEnd_.assign(n, 0);
  for (std::size_t i = 0; i < n;) {
    if (i + 1 < n && signs_[i] == Op::kDivide) {
      std::size_t last = i + 1;
      while (last + 1 < n && signs_[last] == Op::kDivide) ++last;
      roles_[i] = Role::kQuotient;
      chainEnd_[i] = last;
      for (std::size_t j = i + 1; j <= last; ++j) roles_[j] = Role::kDivisor;
      i = last + 1;
    } else {
      ++i;
    }
  }
  if (most_ < 0) return;
  for (std::size_t i = 0; i < n; ++i) {
    const bool factor = roles_[i] == Role::kFactor;
    low_[i] = factor && !positive ? 0 : 1;
    high_[i] = factor ? factorTop_ : top_;
    if (low_[i] > high_[i]) return;
  }
  std::array<std::int64_t, 4> corner = low_;
  Block block;
  if (!allows(corner)) return;
  addBlocks(corner, 0, block);
}

bool TableRuns::allows(const std::array<std::int64_t, 4>& values) const {
  // Exact in 128 bits: each value below 2^31, and no step multiplies more than four of them.
  const std::size_t n = roles_.size();
  std::array<WideCount, 4> x{};
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] < low_[i] || values[i] > high_[i]) return false;
    x[i] = static_cast<WideCount>(values[i]);
    if (roles_[i] == Role::kQuotient) {
      for (std::size_t j = i + 1; j <= chainEnd_[i]; ++j) x[i] *= static_cast<WideCount>(values[j]);
    }
  }
  const auto factorTop = static_cast<WideCount>(factorTop_), top = static_cast<WideCount>(top_);
  WideCount value = x[0];
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const WideCount y = x[k + 1];
    if (signs_[k] == Op::kTimes) {
      if (value > factorTop || y > factorTop) return false;
      value *= y;
    } else {
      // A built dividend always divides evenly; a quotient within the table leaves a value that
      // fits 64 bits, where dividing is cheap.
      if (value > top * y) return false;
      value = static_cast<std::uint64_t>(value) / static_cast<std::uint64_t>(y);
    }
  }
  return value <= static_cast<WideCount>(most_);
}

// The values before `at` are fixed at the first of their blocks. Each value but the last runs
// over blocks 0, 1, 2–3, 4–7, … as long as the block's first value allows a tuple; the last runs
// up to the largest value the firsts allow (the tuple only gets less likely to stay in the table
// as any value grows).
void TableRuns::addBlocks(std::array<std::int64_t, 4>& corner, std::size_t at, Block& block) {
  const std::size_t n = roles_.size();
  if (at >= n || at >= corner.size()) return;  // a run has at most four operands
  if (at + 1 == n) {
    std::int64_t fits = low_[at], above = high_[at];
    corner[at] = above;
    if (allows(corner)) fits = above;  // often so beside a 0
    while (fits < above) {
      const std::int64_t mid = fits + (above - fits + 1) / 2;
      corner[at] = mid;
      if (allows(corner)) {
        fits = mid;
      } else {
        above = mid - 1;
      }
    }
    corner[at] = low_[at];
    block.first[at] = low_[at];
    block.size[at] = fits - low_[at] + 1;
    WideCount cells = 1;
    for (std::size_t i = 0; i < n; ++i) cells *= static_cast<WideCount>(block.size[i]);
    blocks_.push_back(block);
    ends_.push_back((ends_.empty() ? 0 : ends_.back()) + cells);
    return;
  }
  for (std::int64_t first = low_[at]; first <= high_[at]; first = first == 0 ? 1 : 2 * first) {
    corner[at] = first;
    if (!allows(corner)) break;
    block.first[at] = first;
    block.size[at] = first == 0 ? 1 : std::min(2 * first - 1, high_[at]) - first + 1;
    addBlocks(corner, at + 1, block);
  }
  corner[at] = low_[at];
}

double TableRuns::draw(Draws& r, double* const* x) const {
  const std::size_t n = roles_.size();
  std::array<std::int64_t, 4> values{};
  for (;;) {
    const WideCount cell = r.wide(ends_.back());
    const auto found = std::upper_bound(ends_.begin(), ends_.end(), cell);
    const auto index = static_cast<std::size_t>(found - ends_.begin());
    const Block& b = blocks_[index];
    WideCount offset = cell - (index == 0 ? 0 : ends_[index - 1]);
    for (std::size_t i = n; i-- > 0;) {
      const auto size = static_cast<WideCount>(b.size[i]);
      values[i] = b.first[i] + static_cast<std::int64_t>(offset % size);
      offset /= size;
    }
    if (allows(values)) break;
    r.again();
  }
  // The operands as the plain draw builds them, a dividend in floating point from the last
  // divisor back to the first.
  for (std::size_t i = 0; i < n; ++i) *x[i] = static_cast<double>(values[i]);
  for (std::size_t i = 0; i < n; ++i) {
    if (roles_[i] != Role::kQuotient) continue;
    for (std::size_t j = chainEnd_[i]; j > i; --j) *x[i] *= *x[j];
  }
  double value = *x[0];
  for (std::size_t k = 0; k + 1 < n; ++k) {
    value = signs_[k] == Op::kTimes ? value * *x[k + 1] : value / *x[k + 1];
  }
  return value;
}

std::optional<double> tableRun(Draws& r, double* const* x, const Op* op, int n, std::int64_t most,
                               bool positive) {
  using Key = std::tuple<std::vector<Op>, std::int64_t, std::int64_t, std::int64_t, bool>;
  thread_local std::map<Key, std::shared_ptr<const TableRuns>> cache;
  const std::vector<Op> signs(op, op + n - 1);
  // Only the limits of the run's own signs are read.
  const auto has = [&](Op sign) {
    return std::find(signs.begin(), signs.end(), sign) != signs.end();
  };
  const std::int64_t factors = has(Op::kTimes) ? r.mulCount() : 1;
  const std::int64_t top = has(Op::kDivide) ? r.divCount() : 1;
  const auto runs = keptCounts(cache, Key{signs, factors, top, most, positive}, 32,
                               [&] { return TableRuns(signs, factors, top, most, positive); });
  if (runs->empty()) return std::nullopt;
  return runs->draw(r, x);
}
