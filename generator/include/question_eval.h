// Reads a question text back to its value, for answer keys made from the exercise log: × and ÷
// before ＋ and －, equal ranks left to right. Every operand rule works its answer in that same
// order (a sum written B×C＋A is the same double as A＋B×C), so the value is the very double the
// window compared against, and formatAnswer writes the very same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// "＝", which closes every question text.
inline constexpr std::string_view kQuestionEnd = "＝";

// The length of the operand at the front of text as formatOperand writes it,
// [-]digits[.digits][E[-]digits]; 0 when text does not start with one. The evaluator and the
// log's reader both scan operands with it; inline, as the reader runs it on every line of a log.
[[nodiscard]] inline std::size_t operandLength(std::string_view text) {
  std::size_t n = 0;
  auto digits = [&] {
    const std::size_t from = n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    return n > from;
  };
  if (n < text.size() && text[n] == '-') ++n;
  if (!digits()) return 0;
  if (n < text.size() && text[n] == '.') {
    ++n;
    if (!digits()) return 0;
  }
  if (n < text.size() && text[n] == 'E') {
    ++n;
    if (n < text.size() && text[n] == '-') ++n;
    if (!digits()) return 0;
  }
  return n;
}

// The value of "37＋52＝", "12÷4＋7×3＝", "1E15－3＝"…; nothing when the text is not a question
// (a missing "＝", a sign without an operand, any other character).
[[nodiscard]] std::optional<double> evaluateQuestion(std::string_view questionText);

// formatAnswer of the value; nothing for a text that is not a question or has no finite value
// (a hand-written division by zero).
[[nodiscard]] std::optional<std::string> answerOfQuestion(std::string_view questionText);
