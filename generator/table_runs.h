// 乘除在口诀表内 for a run of operands joined by × and ÷: every × of two factors that
// rnd(mulLimit) can give, every ÷ by a divisor of 1..divLimit to a whole quotient of 0..divLimit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "draws.h"
#include "operand_rules.h"

// The runs of two to four operands with the given signs whose every step, worked left to right,
// stays in the table, as the plain draws make a run: one value per operand, a factor
// (0..factors−1), a divisor (1..top), or for a dividend the quotient (1..top) that it is built
// from with the divisors after it. The plain draws give every such tuple the same chance, so one
// tuple drawn evenly among those that stay in the table is the plain run given that it does.
// Optionally the run's value is at most `most` and, with `positive`, every factor at least 1.
class TableRuns {
 public:
  TableRuns(const std::vector<Op>& signs, std::int64_t factors, std::int64_t top, std::int64_t most,
            bool positive);

  // No tuple stays in the table.
  [[nodiscard]] bool empty() const { return blocks_.empty(); }
  // The operands of one run drawn evenly among those that stay in the table, in `x`, and its
  // value; the draw is tried again (Draws::again) while it falls outside.
  double draw(Draws& r, double* const* x) const;

 private:
  // Whether the tuple of values, one per operand, stays in the table and keeps the caps.
  [[nodiscard]] bool allows(const std::array<std::int64_t, 4>& values) const;

  enum class Role : std::int8_t { kFactor, kDivisor, kQuotient };
  // A box of tuples: each value from its first for its size. It holds every allowed tuple whose
  // values lie in its ranges, and at most a few times as many tuples as that.
  struct Block {
    std::array<std::int64_t, 4> first{}, size{};
  };
  void addBlocks(std::array<std::int64_t, 4>& corner, std::size_t at, Block& block);

  std::vector<Op> signs_;
  std::vector<Role> roles_;
  std::vector<std::size_t> chainEnd_;  // for a quotient, the last divisor of its chain
  std::array<std::int64_t, 4> low_{}, high_{};
  std::int64_t factorTop_, top_, most_;
  std::vector<Block> blocks_;
  std::vector<WideCount> ends_;  // running totals of the blocks' sizes
};

// The run `x` joined by `op` (n operands) drawn as TableRuns draws it under the settings' limits,
// with its value; nothing when no such run stays in the table. Kept per setting.
std::optional<double> tableRun(Draws& r, double* const* x, const Op* op, int n, std::int64_t most,
                               bool positive);
