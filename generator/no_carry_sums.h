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

// A － B － C that borrows in no column, without negatives, as the rule draws it: A and B evenly
// among the pairs (A below na, B below nb) that do not borrow, then C below X = A − B (C = 0 when
// X = 0), which gives each allowed question the chance 1/X (1 for X = 0) times a constant.
// Written A = B ＋ C ＋ Y with Y = X − C, the allowed questions are the sums B ＋ C ＋ Y that carry
// in no column, with Y at least 1 unless X = 0. One try: X's digit count k is chosen first, each k
// weighted by the count of sums with C and Y below 10^k, times 10^−(k−1); then one such sum, kept
// when X has k digits and Y is at least 1, and then with chance 10^(k−1) / X, so each allowed
// question is kept with a chance in proportion to 1/X. X = 0 is a k of its own, weight 1. The
// digit count and the sum come from one draw.
class NoBorrowChain {
 public:
  NoBorrowChain(std::int64_t na, std::int64_t nb);  // A below na, B below nb

  // A, B and C, or nothing when this try is refused (about one try in four passes).
  [[nodiscard]] std::optional<std::array<std::int64_t, 3>> draw(RandomSource& random) const;

 private:
  std::vector<NoCarrySums> sums_;  // for k = 1, 2, …: C and Y below 10^k
  // For k = 0, 1, …: the sums, and the places of one draw that each of them takes.
  std::vector<WideCount> count_, places_;
  WideCount total_ = 0;
};
