// Sums of several operands in which no column carries: the questions A＋B＋C and A＋B＋C＋D that
// 不要进位 allows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "draws.h"

// The tuples (x0, …, xk−1), each xi in 0..tops[i], whose sum x0 ＋ x1 ＋ … carries in no column,
// added left to right: every column's digits add up to at most 9. With a cap, the sum is at most
// it too. Every tuple gets a rank, so one draw picks each with the same chance.
class NoCarrySums {
 public:
  NoCarrySums(const std::vector<std::int64_t>& tops, std::optional<std::int64_t> sumAtMost);

  [[nodiscard]] WideCount count() const { return ways_[0][start_]; }
  [[nodiscard]] std::vector<std::int64_t> at(WideCount rank) const;

 private:
  // The state after an operand's digit in a column, or after the column's sum when operand is
  // operands_ (compared with the cap).
  [[nodiscard]] int moved(int state, std::size_t column, std::size_t operand, int digit) const;
  [[nodiscard]] int step(int state, std::size_t column, const std::vector<int>& digits) const;
  [[nodiscard]] bool accepts(int state) const;

  std::size_t operands_;
  bool capped_;
  std::vector<std::vector<int>> top_;  // per operand, its top's digits, units first
  std::vector<int> cap_;
  std::vector<std::vector<int>> digitRows_;  // every k digits that add up to at most 9, in order
  std::vector<int> place_;                   // where each operand's comparison sits in a state
  int capPlace_ = 0;
  // Per column, operand (the cap last) and state: the state after a digit below the top's digit
  // there, and after one above it.
  struct Moves {
    int below, above;
  };
  std::vector<Moves> moves_;
  int states_ = 0, start_ = 0;
  // ways_[c][s]: the ways to fill columns c and up from state s so that the tuple is allowed.
  std::vector<std::vector<WideCount>> ways_;
};
