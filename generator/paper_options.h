// The paper options: the answer range, carrying, borrowing and no repeated question.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "operand_rules.h"

// The pairs (x, y), both 0..top, of x + y or x − y that keep a column rule (and for a sum a cap
// on it), counted by their decimal columns from the units up. Every pair gets a rank, so one draw
// rnd(count()) picks each allowed pair with the same chance, at any top up to 2^31.
class PairColumns {
 public:
  enum class Kind : std::int8_t { kSum, kDifference };
  // A difference with `negative` false keeps x >= y; with it true, a pair x < y is judged on the
  // columns of y − x, the subtraction a child writes for it.
  PairColumns(Kind kind, std::int64_t top, std::optional<std::int64_t> sumAtMost, ColumnRule rule,
              bool negative);

  [[nodiscard]] std::int64_t count() const { return ways_[0][start_]; }
  [[nodiscard]] std::pair<std::int64_t, std::int64_t> at(std::int64_t rank) const;
  // Nothing for a pair that is not allowed.
  [[nodiscard]] std::optional<std::int64_t> rankOf(std::int64_t x, std::int64_t y) const;

 private:
  static constexpr int kStates = 144;
  [[nodiscard]] int step(int state, int column, int dx, int dy) const;
  [[nodiscard]] bool accepts(int state) const;

  Kind kind_;
  ColumnRule rule_;
  bool negative_;
  bool capped_;
  std::vector<int> top_, cap_;  // digits, units first
  int start_ = 0;
  // ways_[c][s]: the ways to fill columns c and up from state s so that the pair is allowed.
  std::vector<std::array<std::int64_t, kStates>> ways_;
};

// The questions a one-step rule can give under the options, ranked, each as likely as the rule
// (conditioned on the options) makes it.
class OneStepDeck {
 public:
  OneStepDeck(const ExerciseSettings& settings, Op op);
  [[nodiscard]] std::int64_t count() const { return count_; }
  [[nodiscard]] Operands at(std::int64_t rank) const;
  [[nodiscard]] std::optional<std::int64_t> rankOf(double a, double b) const;
  [[nodiscard]] Op op() const { return op_; }

 private:
  Op op_;
  std::int64_t count_ = 0;
  std::int64_t n_ = 1;  // × : factors 0..n−1; ÷ : quotients 0..n−1
  std::shared_ptr<const PairColumns> columns_;
};

// Whether the options change how this combination is drawn: a rule they do not touch draws as
// without them.
[[nodiscard]] bool optionsTouch(const ExerciseSettings& settings, Op op1, Op op2, Op op3);
// Whether 乘除在口诀表内 asks anything of this combination: a question of several steps with a ×
// or a ÷.
[[nodiscard]] bool tableTouches(const ExerciseSettings& settings, std::array<Op, 3> ops);
// Whether the one-step rule of op draws from its deck rather than by its table.
[[nodiscard]] bool oneStepByDeck(const ExerciseSettings& settings, Op op);
// Under the answer range, the caps of the operands that stand alone between ＋ and －: every
// question that keeps the range has each such operand below its cap, whatever the other operands
// are. Each cap is fixed for the combination, so drawing those operands below it keeps the odds of
// every question that keeps the range as they are. No caps without the answer range.
[[nodiscard]] OperandCaps operandCaps(const ExerciseSettings& settings, std::array<Op, 3> ops);
// A and B of a question whose first step is A ＋ B (plus) or A － B, under caps with `columns`:
// drawn among the pairs the rule's own draws give (for － without negatives, those with A ≥ B)
// whose first step keeps the carry or borrow rule and the sum's cap, each as likely as any other.
// Returns A op B.
double columnPair(Draws& r, double& x, double& y, bool plus);
// The options' test of one question's operands.
[[nodiscard]] bool keepsOptions(const ExerciseSettings& settings, const Operands& o,
                                std::array<Op, 3> ops);

// Why a one-step deck is empty, in Chinese.
[[nodiscard]] std::string emptyDeckMessage(const ExerciseSettings& settings, Op op);
// Why a kind of question, `shape` (□×□÷□), has none under 乘除在口诀表内 alone: only a × limit of
// 0 or 1 leaves none.
[[nodiscard]] std::string tableNoneMessage(const ExerciseSettings& settings,
                                           const std::string& shape);
extern const char* const kTooRareMessage;
// The same where 乘除在口诀表内 is asked of the question too.
extern const char* const kTooRareTableMessage;

// Whether x ＋ y carries (x － y borrows) in some column, as the options count it.
[[nodiscard]] bool columnCarries(double x, double y);
[[nodiscard]] bool columnBorrows(double x, double y);
