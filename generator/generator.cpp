#include "generator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "limit_text.h"
#include "number_text.h"
#include "operand_rules.h"

namespace {

constexpr const char* kInvalidFloatMessage = "Invalid floating point operation";
// Shown by the window instead of drawing for ever when every operation is switched off.
constexpr const char* kNoOperationMessage = "请至少选择一种运算（加法、减法、乘法或除法）。";
constexpr std::string_view kEqualsSign = "＝";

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

namespace {

[[noreturn]] void throwConversionError(const std::string& text) { throw ConversionError(text); }

}  // namespace

std::int32_t parseLimitSlowly(const std::string& text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end) throwConversionError(text);
  constexpr std::uint64_t kLargestMagnitude = std::uint64_t{1} << 31;
  std::uint64_t value = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) throwConversionError(text);
    value = value * 10 + digit;
    // Past this no sign brings it back into range; leading zeros keep it at 0 however many.
    if (value > kLargestMagnitude) throwConversionError(text);
  }
  if (value > kLargestMagnitude - (negative ? 0 : 1)) throwConversionError(text);
  const auto magnitude = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t toLimit(const std::string& text) { return parseLimit(text); }

namespace {

const std::array<const OperatorSign*, 4> kSigns = {&kPlus, &kMinus, &kTimes, &kDivide};

const OperatorSign& signOf(Op op) {
  static const OperatorSign kEmpty;
  return op == Op::kNone ? kEmpty : *kSigns[static_cast<std::size_t>(op)];
}

std::array<bool, 4> enabledOf(const ExerciseSettings& settings) {
  const std::array<bool, 4> enabled = {settings.addEnabled, settings.subEnabled,
                                       settings.mulEnabled, settings.divEnabled};
  if (!enabled[0] && !enabled[1] && !enabled[2] && !enabled[3]) throw NoOperationError();
  return enabled;
}

Op drawOp(const std::array<bool, 4>& enabled, RandomSource& random) {
  for (;;) {
    const auto k = random.rnd(4);
    if (enabled[static_cast<std::size_t>(k)]) return static_cast<Op>(k);
  }
}

// A sign made from its constant text: the compiler copies the known few bytes in place instead
// of calling memcpy for a string of unknown length.
OperatorSign signText(Op op) {
  switch (op) {
    case Op::kPlus:
      return OperatorSign(kPlusText);
    case Op::kMinus:
      return OperatorSign(kMinusText);
    case Op::kTimes:
      return OperatorSign(kTimesText);
    case Op::kDivide:
      return OperatorSign(kDivideText);
    default:
      return {};
  }
}

// A sign's bytes in a fixed-size block, so that writing one is a single four-byte copy.
constexpr std::size_t kSignRoom = 4;
struct SignBytes {
  std::array<char, kSignRoom> bytes{};
  std::size_t size = 0;
};

constexpr SignBytes bytesOf(std::string_view sign) {
  SignBytes b;
  for (std::size_t i = 0; i < sign.size(); ++i) b.bytes[i] = sign[i];
  b.size = sign.size();
  return b;
}

constexpr std::array<SignBytes, 4> kSignBytes = {bytesOf(kPlusText), bytesOf(kMinusText),
                                                 bytesOf(kTimesText), bytesOf(kDivideText)};
static_assert(kPlusText.size() <= kSignRoom && kMinusText.size() <= kSignRoom &&
              kTimesText.size() <= kSignRoom && kDivideText.size() <= kSignRoom);

char* writeSign(char* out, Op op) {
  const SignBytes& sign = kSignBytes[static_cast<std::size_t>(op)];
  std::memcpy(out, sign.bytes.data(), kSignRoom);
  return out + sign.size;
}

Question buildQuestion(const ExerciseSettings& settings, RandomSource& random, Op first, Op second,
                       Op third) {
  if (second == Op::kNone) third = Op::kNone;
  const Operands o = drawOperands(settings, random, first, second, third);

  char answer[kOperandTextMax];
  char* const answerEnd = writeAnswer(answer, o.answer);

  // Built in place: four operands, three signs and "＝" never outgrow this.
  char text[4 * kOperandTextMax + 4 * kSignRoom];
  char* end = writeOperand(text, o.a);
  end = writeSign(end, first);
  end = writeOperand(end, o.b);
  if (second != Op::kNone) {
    end = writeSign(end, second);
    end = writeOperand(end, o.c);
    if (third != Op::kNone) {
      end = writeSign(end, third);
      end = writeOperand(end, o.d);
    }
  }
  end = std::copy(kEqualsSign.begin(), kEqualsSign.end(), end);

  // Every string made once, in place.
  return Question{signText(first),
                  signText(second),
                  signText(third),
                  o.a,
                  o.b,
                  o.c,
                  o.d,
                  o.answer,
                  std::string(text, end),
                  std::string(answer, answerEnd)};
}

}  // namespace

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
