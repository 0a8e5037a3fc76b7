// The drawing and reading of the question forms, shared by the generator and question_form.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "operand_rules.h"

namespace forms {

// The tokens of a shown text: operands (or the blank), the four signs, the brackets, ○ and ＝.
struct Token {
  enum class Kind : std::int8_t { kNumber, kBlank, kSign, kOpen, kClose, kCompare, kEnd };
  Kind kind = Kind::kNumber;
  double value = 0;   // kNumber
  Op op = Op::kNone;  // kSign
};
// Nothing for a text with any other character.
[[nodiscard]] std::optional<std::vector<Token>> tokensOf(std::string_view text);

// An arithmetic of 2 to 4 operands and at most one pair of brackets: operands[i] joined by
// ops[i], the pair around operands from..to (from < 0 without one).
struct Expression {
  std::vector<double> operands;
  std::vector<Op> ops;
  int from = -1, to = -1;
};
// Operands, signs and at most one pair, in this order; nothing otherwise. Stops before ○ and ＝,
// leaving `at` there. A blank reads as an operand of value 0 and is told in `blankAt`.
[[nodiscard]] std::optional<Expression> expressionOf(const std::vector<Token>& tokens,
                                                     std::size_t& at, int* blankAt = nullptr);
// The value, × and ÷ before ＋ and －, the pair first; nothing for a division by zero.
[[nodiscard]] std::optional<double> valueOf(const Expression& e);
// Whether a pair changes the order in which the question is worked: a ＋ or － inside at its top
// level, next to a × or ÷ outside or after a － (no "（3×4）＋5", no "5＋（3＋4）").
[[nodiscard]] bool pairChangesOrder(const std::vector<Op>& ops, int from, int to);
// Whether the blank at `at` has exactly one answer: every other factor of its term is nonzero
// (0×□, □×0 and 0÷□ fit any number).
[[nodiscard]] bool blankIsUnique(const std::vector<double>& operands, const std::vector<Op>& ops,
                                 int at);
// The texts: "12－5", "（12－5）×3", with □ at `blankAt`.
[[nodiscard]] std::string textOf(const Expression& e, int blankAt = -1);

// The question of a form, without reseeding. `tries` is the paper's budget for the options;
// `plain` draws a 求得数 question under the settings with the same budget.
using PlainDraw = Question (*)(const ExerciseSettings&, RandomSource&, int&);
[[nodiscard]] Question formQuestion(const ExerciseSettings& settings, RandomSource& random,
                                    QuestionForm form, int& tries, PlainDraw plain);
// Refuses at once settings under which a form can have no question at all.
void checkForm(const ExerciseSettings& settings, QuestionForm form);

}  // namespace forms
