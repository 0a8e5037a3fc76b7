#include "generator.h"

#include <array>
#include <limits>

#include "operand_rules.h"

namespace {

constexpr const char* kInvalidFloatMessage = "Invalid floating point operation";
// Shown by the window instead of drawing for ever when every operation is switched off.
constexpr const char* kNoOperationMessage = "请至少选择一种运算（加法、减法、乘法或除法）。";
constexpr const char* kEqualsSign = "＝";

Op opOf(const OperatorSign& sign) {
  if (sign.empty()) return Op::kNone;
  if (sign == kPlus) return Op::kPlus;
  if (sign == kMinus) return Op::kMinus;
  if (sign == kTimes) return Op::kTimes;
  if (sign == kDivide) return Op::kDivide;
  throw std::invalid_argument("not an operator sign: " + sign);
}

}  // namespace

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

FloatingPointError::FloatingPointError() : std::runtime_error(kInvalidFloatMessage) {}

NoOperationError::NoOperationError() : std::runtime_error(kNoOperationMessage) {}

std::int32_t toLimit(const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i == text.size()) throw ConversionError(text);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch < '0' || ch > '9') throw ConversionError(text);
    value = value * 10 + (ch - '0');
    // Past this no sign brings it back into range; leading zeros keep it at 0 however many.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      throw ConversionError(text);
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) throw ConversionError(text);
  return static_cast<std::int32_t>(value);
}

OperatorSign drawOperator(const ExerciseSettings& settings, RandomSource& random) {
  const std::array<bool, 4> enabled = {settings.addEnabled, settings.subEnabled,
                                       settings.mulEnabled, settings.divEnabled};
  if (!enabled[0] && !enabled[1] && !enabled[2] && !enabled[3]) throw NoOperationError();
  static const std::array<const OperatorSign*, 4> kSigns = {&kPlus, &kMinus, &kTimes, &kDivide};
  for (;;) {
    const auto k = static_cast<std::size_t>(random.rnd(4));
    if (enabled[k]) return *kSigns[k];
  }
}

Question drawQuestionFor(const ExerciseSettings& settings, RandomSource& random,
                         const OperatorSign& op1, const OperatorSign& op2,
                         const OperatorSign& op3) {
  Question q;
  q.op1 = op1;
  q.op2 = op2;
  q.op3 = op3;
  const Op first = opOf(op1);
  Op second = opOf(op2);
  Op third = second == Op::kNone ? Op::kNone : opOf(op3);
  if (first == Op::kNone) throw std::invalid_argument("a question needs its first operator");
  if (second == Op::kNone) q.op3.clear();
  const Operands o = drawOperands(settings, random, first, second, third);
  q.a = o.a;
  q.b = o.b;
  q.c = o.c;
  q.d = o.d;
  q.answer = o.answer;
  q.answerText = formatAnswer(o.answer);
  q.questionText.reserve(48);
  q.questionText += formatOperand(q.a);
  q.questionText += q.op1;
  q.questionText += formatOperand(q.b);
  if (second != Op::kNone) {
    q.questionText += q.op2;
    q.questionText += formatOperand(q.c);
    if (third != Op::kNone) {
      q.questionText += q.op3;
      q.questionText += formatOperand(q.d);
    }
  }
  q.questionText += kEqualsSign;
  return q;
}

Question drawQuestion(const ExerciseSettings& settings, RandomSource& random) {
  if (!settings.addEnabled && !settings.subEnabled && !settings.mulEnabled &&
      !settings.divEnabled) {
    throw NoOperationError();
  }
  random.reseed();
  const OperatorSign op1 = drawOperator(settings, random);
  OperatorSign op2, op3;
  if (settings.stepCount == 2 || settings.stepCount == 3) op2 = drawOperator(settings, random);
  if (settings.stepCount == 3) op3 = drawOperator(settings, random);
  return drawQuestionFor(settings, random, op1, op2, op3);
}
