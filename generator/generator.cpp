#include "generator.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "operand_rules.h"
#include "question_eval.h"

namespace {

constexpr const char* kInvalidFloatMessage = "Invalid floating point operation";
// Shown by the window instead of drawing for ever when every operation is switched off.
constexpr const char* kNoOperationMessage = "请至少选择一种运算哟！";
// Room for the usual question text at once: four operands of up to 15 digits, the signs and "＝".
constexpr std::size_t kTextRoom = 80;

Op opOf(const OperatorSign& sign) {
  if (sign.empty()) return Op::kNone;
  const auto found = std::find(kSigns.begin(), kSigns.end(), sign);
  if (found == kSigns.end()) throw std::invalid_argument("not an operator sign: " + sign);
  return static_cast<Op>(found - kSigns.begin());
}

const OperatorSign& signOf(Op op) {
  static const OperatorSign kNoSign;
  return op == Op::kNone ? kNoSign : kSigns[static_cast<std::size_t>(op)];
}

std::array<bool, 4> enabledOf(const ExerciseSettings& settings) {
  if (!anyOperationEnabled(settings)) throw NoOperationError();
  return {settings.addEnabled, settings.subEnabled, settings.mulEnabled, settings.divEnabled};
}

// k = rnd(4) until its operation is enabled: at least one draw in four passes.
Op drawOp(const std::array<bool, 4>& enabled, RandomSource& random) {
  for (;;) {
    const auto k = random.rnd(4);
    if (enabled[static_cast<std::size_t>(k)]) return static_cast<Op>(k);
  }
}

Question buildQuestion(const ExerciseSettings& settings, RandomSource& random, Op first, Op second,
                       Op third) {
  if (second == Op::kNone) third = Op::kNone;
  const Operands o = drawOperands(settings, random, first, second, third);
  Question q{signOf(first), signOf(second), signOf(third), o.a, o.b, o.c, o.d, o.answer, {}, {}};
  std::string& text = q.questionText;
  text.reserve(kTextRoom);
  text += formatOperand(o.a);
  text += q.op1;
  text += formatOperand(o.b);
  if (second != Op::kNone) {
    text += q.op2;
    text += formatOperand(o.c);
  }
  if (third != Op::kNone) {
    text += q.op3;
    text += formatOperand(o.d);
  }
  text += kQuestionEnd;
  q.answerText = formatAnswer(o.answer);
  return q;
}

}  // namespace

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

FloatingPointError::FloatingPointError() : std::runtime_error(kInvalidFloatMessage) {}

NoOperationError::NoOperationError() : std::runtime_error(kNoOperationMessage) {}

bool anyOperationEnabled(const ExerciseSettings& settings) {
  return settings.addEnabled || settings.subEnabled || settings.mulEnabled || settings.divEnabled;
}

std::int32_t toLimit(const std::string& text) {
  // std::from_chars takes a minus sign but no plus sign, and no blanks.
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last) throw ConversionError(text);
  return value;
}

OperatorSign drawOperator(const ExerciseSettings& settings, RandomSource& random) {
  return signOf(drawOp(enabledOf(settings), random));
}

Question drawQuestionFor(const ExerciseSettings& settings, RandomSource& random,
                         const OperatorSign& op1, const OperatorSign& op2,
                         const OperatorSign& op3) {
  const Op first = opOf(op1);
  if (first == Op::kNone) throw std::invalid_argument("a question needs its first operator");
  return buildQuestion(settings, random, first, opOf(op2), opOf(op3));
}

Question drawQuestion(const ExerciseSettings& settings, RandomSource& random) {
  const std::array<bool, 4> enabled = enabledOf(settings);
  random.reseed();
  const Op first = drawOp(enabled, random);
  Op second = Op::kNone, third = Op::kNone;
  if (settings.stepCount == 2 || settings.stepCount == 3) second = drawOp(enabled, random);
  if (settings.stepCount == 3) third = drawOp(enabled, random);
  return buildQuestion(settings, random, first, second, third);
}
