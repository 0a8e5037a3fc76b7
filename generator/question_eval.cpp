/*
 * Computes a question's answer from its written text, with × and ÷ binding before ＋ and －. The two
 * readers cut what they recognise off the front of one shared view, so the evaluator must call
 * them alternately, operand then sign. Malformed text ends in nullopt, and formatting happens only
 * once the value is known to be finite.
 */
#include "question_eval.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "generator.h"

namespace {

std::optional<double> readOperand(std::string_view& text) {
  const std::size_t n = operandLength(text);
  if (n == 0) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + n, value);
  // The number must fill all n characters; on failure the view stays uncut.
  if (ec != std::errc() || end != text.data() + n) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

enum class Sign { kPlus, kMinus, kTimes, kDivide, kEquals, kNone };

Sign readSign(std::string_view& text) {
  const std::pair<std::string_view, Sign> signs[] = {{kPlus, Sign::kPlus},
                                                     {kMinus, Sign::kMinus},
                                                     {kTimes, Sign::kTimes},
                                                     {kDivide, Sign::kDivide},
                                                     {kQuestionEnd, Sign::kEquals}};
  for (const auto& [sign, kind] : signs) {
    if (text.starts_with(sign)) {
      text.remove_prefix(sign.size());
      return kind;
    }
  }
  return Sign::kNone;
}

}  // namespace

std::optional<double> evaluateQuestion(std::string_view text) {
  // A run of × and ÷ is worked left to right into one term; the terms are then added and taken
  // away left to right.
  std::optional<double> first = readOperand(text);
  if (!first) return std::nullopt;
  double sum = 0;
  bool haveSum = false;
  Sign pending = Sign::kPlus;  // how the term now being built joins the sum
  double term = *first;
  for (;;) {
    const Sign sign = readSign(text);
    if (sign == Sign::kNone) return std::nullopt;
    if (sign == Sign::kTimes || sign == Sign::kDivide) {
      const std::optional<double> x = readOperand(text);
      if (!x) return std::nullopt;
      term = sign == Sign::kTimes ? term * *x : term / *x;
      continue;
    }
    // A ＋, － or end mark closes the term, which joins by the sign before it. For 8－6÷2＋1, － stores
    // 8, ÷ makes the term 3, ＋ gives 5 and the end gives 6.
    if (!haveSum) {
      sum = term;
      haveSum = true;
    } else {
      sum = pending == Sign::kPlus ? sum + term : sum - term;
    }
    // Text left after the end mark voids the question.
    if (sign == Sign::kEquals) return text.empty() ? std::optional<double>(sum) : std::nullopt;
    pending = sign;
    const std::optional<double> x = readOperand(text);
    if (!x) return std::nullopt;
    term = *x;
  }
}

std::optional<std::string> answerOfQuestion(std::string_view questionText) {
  const std::optional<double> value = evaluateQuestion(questionText);
  // Dividing by zero yields infinity or NaN, which evaluateQuestion passes on, so it is turned
  // away here.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return formatAnswer(*value);
}
