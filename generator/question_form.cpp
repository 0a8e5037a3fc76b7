/*
 * Turns the shown text of an exercise back into a Question and judges typed answers for each
 * question form. questionFromText picks a parser by the marks in the text or by the form it is
 * given; each parser tokenizes, demands that the tokens end where its grammar does, works out the
 * value and builds a Question through fill. Each parser also writes answerText in one fixed
 * spelling. canonicalAnswer brings typed text to that same spelling, so answerRight can compare
 * plain strings. Text that does not fit yields nullopt rather than a partly filled Question.
 */
#include "question_form.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "forms.h"
#include "generator.h"
#include "question_eval.h"

namespace {

struct FormNames {
  QuestionForm form;
  std::string_view key, name;
};
// formKey and formName index this table by the enum's value, so its rows must stay in the enum's
// order.
constexpr std::array<FormNames, kQuestionForms> kForms = {{
    {QuestionForm::kResult, "result", "求得数"},
    {QuestionForm::kBlank, "blank", "填空"},
    {QuestionForm::kCompare, "compare", "比大小"},
    {QuestionForm::kRemainder, "remainder", "有余数的除法"},
    {QuestionForm::kBrackets, "brackets", "括号"},
}};

// One UTF-8 character off the front of text; U+FFFD for a broken byte.
char32_t takeChar(std::string_view& text) {
  // text must not be empty, since byte 0 is read at once; the callers loop while something is
  // left.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = first < 0x80 ? 1 : first >> 5 == 6 ? 2 : first >> 4 == 14 ? 3 : 4;
  if (first >= 0x80 && first < 0xC0) length = 1;
  // A sequence cut off by the end of the text is shortened to what remains, so remove_prefix never
  // runs past it. If one byte is left, it becomes U+FFFD below.
  if (length > text.size()) length = text.size();
  // The shift masks off the length bits of the lead byte. For ＞ (EF BC 9E) the length is 3, the
  // mask 0x0F leaves 0xF, and the two following bytes add six bits each: 0x3FC, then 0xFF1E.
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  if (first >= 0x80 && length == 1) c = 0xFFFD;
  text.remove_prefix(length);
  return c;
}

constexpr char32_t kFullWidthFirst = U'！', kFullWidthLast = U'～';

// A full-width twin as its ordinary character, the ideographic full stop as ".".
char32_t ordinary(char32_t c) {
  // The two ranges run in parallel, so one offset serves them all: ＞ is 0xFF1E, less 0xFEE0 gives
  // 0x3E, the ordinary >.
  if (c >= kFullWidthFirst && c <= kFullWidthLast) return c - (kFullWidthFirst - U'!');
  if (c == U'。') return U'.';
  if (c == U'\u3000') return U' ';
  return c;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Reads digits, a separator of blanks, dots or ellipses, then optional digits. "7 1", "7..1" and
// "7……1" all give quotient 7 and remainder 1, while "7" and "7…" give a bare 7.
std::optional<std::string> remainderAnswer(std::string_view typed) {
  std::string quotient, remainder;
  bool separated = false, ended = false;
  while (!typed.empty()) {
    const char32_t c = ordinary(takeChar(typed));
    if (isDigit(c)) {
      // A blank after the remainder closes it, so "7…1 2" is refused instead of being read as
      // remainder 12.
      if (ended) return std::nullopt;
      (separated ? remainder : quotient) += static_cast<char>(c);
    } else if (c == U' ' || c == U'.' || c == U'…') {
      // True before the quotient and after the remainder has begun. Blanks are tolerated there,
      // but a dot or ellipsis is refused: "…7" and "7…1." are no answers.
      if (quotient.empty() || !remainder.empty()) {
        if (c != U' ') return std::nullopt;
        ended = !remainder.empty();  // blanks before or after are nothing
        continue;
      }
      separated = true;
    } else {
      return std::nullopt;
    }
  }
  if (quotient.empty()) return std::nullopt;
  // Leading zeros are dropped on the text itself, so a long run of digits cannot overflow; "007"
  // gives "7" and "00" gives "0".
  const auto number = [](const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
  };
  std::string answer = number(quotient);
  // A zero remainder is left out, as remainderFromText does, so "3……0" matches the answer "3".
  if (!remainder.empty() && number(remainder) != "0") {
    answer += kRemainderMark;
    answer += number(remainder);
  }
  return answer;
}

}  // namespace

std::string_view formKey(QuestionForm form) { return kForms[static_cast<std::size_t>(form)].key; }

std::string_view formName(QuestionForm form) { return kForms[static_cast<std::size_t>(form)].name; }

std::optional<QuestionForm> formOfKey(std::string_view key) {
  for (const FormNames& f : kForms) {
    if (f.key == key) return f.form;
  }
  return std::nullopt;
}

// The array must follow the enum's order. A negative share counts as 0.
int FormShares::weightOf(QuestionForm form) const {
  const int weights[] = {result, blank, compare, remainder, brackets};
  return std::max(0, weights[static_cast<std::size_t>(form)]);
}

// Starts at 1 to skip the first form, so shares that are all zero are plain too.
bool FormShares::plain() const {
  for (int f = 1; f < kQuestionForms; ++f) {
    if (weightOf(static_cast<QuestionForm>(f)) > 0) return false;
  }
  return true;
}

// Nullopt means the text cannot be an answer of this form: for a comparison, no sign, two signs or
// any other character. The forms that break out of the switch get their text back unchanged.
std::optional<std::string> canonicalAnswer(QuestionForm form, std::string_view typed) {
  switch (form) {
    case QuestionForm::kCompare: {
      std::optional<std::string> sign;
      while (!typed.empty()) {
        const char32_t c = ordinary(takeChar(typed));
        if (c == U' ') continue;
        if (sign) return std::nullopt;
        if (c == U'>')
          sign = std::string(kGreaterSign);
        else if (c == U'<')
          sign = std::string(kLessSign);
        else if (c == U'=')
          sign = std::string(kEqualSign);
        else
          return std::nullopt;
      }
      return sign;
    }
    case QuestionForm::kRemainder:
      return remainderAnswer(typed);
    case QuestionForm::kResult:
    case QuestionForm::kBlank:
    case QuestionForm::kBrackets:
      break;
  }
  return std::string(typed);
}

// The comparison is of exact text, so answerText has to be in canonicalAnswer's spelling already.
bool answerRight(QuestionForm form, std::string_view answerText, std::string_view typed) {
  const std::optional<std::string> canonical = canonicalAnswer(form, typed);
  return canonical && *canonical == answerText;
}

bool acceptsChar(QuestionForm form, char32_t c) {
  c = ordinary(c);
  switch (form) {
    case QuestionForm::kCompare:
      return c == U'>' || c == U'<' || c == U'=';
    case QuestionForm::kRemainder:
      return isDigit(c) || c == U' ' || c == U'.' || c == U'…';
    case QuestionForm::kResult:
    case QuestionForm::kBlank:
    case QuestionForm::kBrackets:
      break;
  }
  return isDigit(c) || c == U'-' || c == U'.' || c == U'E';
}

namespace {

const OperatorSign& signText(Op op) { return kSigns[static_cast<std::size_t>(op)]; }

// Slots beyond the expression's own are left untouched. Later tests for a one-step question rely
// on this, as they look for an empty op2.
void fill(Question& q, const forms::Expression& e) {
  OperatorSign* const signs[3] = {&q.op1, &q.op2, &q.op3};
  double* const values[4] = {&q.a, &q.b, &q.c, &q.d};
  for (std::size_t i = 0; i < e.operands.size(); ++i) *values[i] = e.operands[i];
  for (std::size_t i = 0; i < e.ops.size(); ++i) *signs[i] = signText(e.ops[i]);
}

bool isWhole(double v) { return std::isfinite(v) && v == std::trunc(v); }

// The plain question of the text up to `at`, which must hold a ○ or ＝ or the end.
std::optional<forms::Expression> plainPart(const std::vector<forms::Token>& tokens,
                                           std::size_t& at) {
  auto e = forms::expressionOf(tokens, at);
  if (!e || e->from >= 0) return std::nullopt;
  return e;
}

// The end sign must be the last token, so text with anything after it is refused.
std::optional<Question> resultFromText(std::string_view shown) {
  const auto tokens = forms::tokensOf(shown);
  if (!tokens) return std::nullopt;
  std::size_t at = 0;
  const auto e = plainPart(*tokens, at);
  if (!e || at + 1 != tokens->size() || (*tokens)[at].kind != forms::Token::Kind::kEnd) {
    return std::nullopt;
  }
  const std::optional<double> value = evaluateQuestion(shown);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  Question q;
  fill(q, *e);
  q.answer = *value;
  q.questionText = std::string(shown);
  q.answerText = formatAnswer(*value);
  return q;
}

std::optional<Question> blankFromText(std::string_view shown) {
  const auto tokens = forms::tokensOf(shown);
  if (!tokens) return std::nullopt;
  std::size_t at = 0;
  int blankAt = -1;
  auto e = forms::expressionOf(*tokens, at, &blankAt);
  using Kind = forms::Token::Kind;
  // Exactly two tokens must remain, the end sign and the number after it.
  if (!e || e->from >= 0 || blankAt < 0 || at + 2 != tokens->size() ||
      (*tokens)[at].kind != Kind::kEnd || (*tokens)[at + 1].kind != Kind::kNumber) {
    return std::nullopt;
  }
  const double result = (*tokens)[at + 1].value;
  const auto b = static_cast<std::size_t>(blankAt);
  // The value is a x + c with the blank a factor, or a / x + c with it a divisor: two values of
  // x tell a and c.
  const bool divisor = blankAt > 0 && e->ops[b - 1] == Op::kDivide;
  // Writes the trial value into the expression itself, so e keeps whichever x was tried last.
  const auto valueAt = [&](double x) {
    e->operands[b] = x;
    return forms::valueOf(*e);
  };
  const auto one = valueAt(1), two = valueAt(2);
  if (!one || !two) return std::nullopt;
  double x = 0;
  // For 12÷□＋1＝5 the trials give 13 and 7, so a = 2 × 6 = 12, c = 1 and x = 12 / 4 = 3. For
  // □×3＋2＝14 they give 5 and 8, so a = 3, c = 2 and x = 4.
  if (divisor) {
    const double a = 2 * (*one - *two), c = *one - a;
    if (result == c) return std::nullopt;
    x = a / (result - c);
  } else {
    const double a = *two - *one, c = *one - a;
    // The blank has no effect on the value, as in □×0, so no single number can be told from the
    // result.
    if (a == 0) return std::nullopt;
    x = (result - c) / a;
  }
  // Rounding removes floating-point residue, and the recalculation then rejects blanks that are
  // not whole: □×2＝5 gives 2.5, rounded to 3, and 6 is not 5. This last trial also leaves x in e
  // for fill to copy.
  x = std::round(x);
  const auto check = valueAt(x);
  if (!check || *check != result || !forms::blankIsUnique(e->operands, e->ops, blankAt)) {
    return std::nullopt;
  }
  Question q;
  fill(q, *e);
  q.form = QuestionForm::kBlank;
  q.blankAt = blankAt;
  // Here answer is the number after the end sign, while answerText is the number that belongs in
  // the blank.
  q.answer = result;
  q.questionText = std::string(shown);
  q.answerText = formatOperand(x);
  return q;
}

std::optional<Question> compareFromText(std::string_view shown) {
  const auto tokens = forms::tokensOf(shown);
  if (!tokens) return std::nullopt;
  std::size_t at = 0;
  const auto left = plainPart(*tokens, at);
  if (!left || at >= tokens->size() || (*tokens)[at].kind != forms::Token::Kind::kCompare) {
    return std::nullopt;
  }
  ++at;
  std::optional<forms::Expression> right;
  double rightValue = 0;
  // A lone number on the right is taken as it is; otherwise the right side must be a whole
  // expression that runs to the last token.
  if (at + 1 == tokens->size() && (*tokens)[at].kind == forms::Token::Kind::kNumber) {
    rightValue = (*tokens)[at].value;
  } else {
    right = plainPart(*tokens, at);
    if (!right || at != tokens->size()) return std::nullopt;
    const auto v = forms::valueOf(*right);
    if (!v) return std::nullopt;
    rightValue = *v;
  }
  const auto leftValue = forms::valueOf(*left);
  if (!leftValue) return std::nullopt;
  Question q;
  fill(q, *left);
  q.form = QuestionForm::kCompare;
  q.answer = *leftValue;
  q.rightValue = rightValue;
  q.rightIsQuestion = right.has_value();
  const std::size_t mark = shown.find(kCompareMark);
  q.rightText = std::string(shown.substr(mark + kCompareMark.size()));
  q.questionText = std::string(shown);
  q.answerText = std::string(*leftValue > rightValue   ? kGreaterSign
                             : *leftValue < rightValue ? kLessSign
                                                       : kEqualSign);
  return q;
}

std::optional<Question> remainderFromText(std::string_view shown) {
  std::optional<Question> q = resultFromText(shown);
  // A divisor below 1 is refused, so the division below cannot be by zero.
  if (!q || !q->op2.empty() || q->op1 != kDivide || q->a < 0 || q->b < 1 || !isWhole(q->a) ||
      !isWhole(q->b)) {
    return std::nullopt;
  }
  q->form = QuestionForm::kRemainder;
  // 17÷5 gives floor(3.4) = 3 and 17 − 15 = 2. An exact 15÷5 keeps this form, with "3" alone as
  // its answer.
  q->answer = std::floor(q->a / q->b);
  q->remainder = q->a - q->answer * q->b;
  q->answerText = formatAnswer(q->answer);
  if (q->remainder != 0) q->answerText += std::string(kRemainderMark) + formatAnswer(q->remainder);
  return q;
}

std::optional<Question> bracketsFromText(std::string_view shown) {
  const auto tokens = forms::tokensOf(shown);
  if (!tokens) return std::nullopt;
  std::size_t at = 0;
  const auto e = forms::expressionOf(*tokens, at);
  // An expression without brackets has a negative from and is refused here, the reverse of the
  // test in the other parsers.
  if (!e || e->from < 0 || at + 1 != tokens->size() ||
      (*tokens)[at].kind != forms::Token::Kind::kEnd) {
    return std::nullopt;
  }
  const auto value = forms::valueOf(*e);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  Question q;
  fill(q, *e);
  q.form = QuestionForm::kBrackets;
  q.bracketFrom = e->from;
  q.bracketTo = e->to;
  q.answer = *value;
  q.questionText = std::string(shown);
  q.answerText = formatAnswer(*value);
  return q;
}

}  // namespace

// A plain question is its own fact; a blank counts if it has one step, and everything else gives
// nullopt.
std::optional<std::string> factQuestionOf(const Question& q) {
  if (q.form == QuestionForm::kResult) return q.questionText;
  if (q.form != QuestionForm::kBlank || !q.op2.empty()) return std::nullopt;
  // A ○ B ＝ R with A or B blank: the fact the child works to find it.
  const std::string r = formatAnswer(q.answer), a = formatOperand(q.a), b = formatOperand(q.b);
  const bool first = q.blankAt == 0;
  const std::string& known = first ? b : a;
  std::string fact;
  // For ＋ and × the side of the blank does not matter. For － and ÷ it does: □－3＝5 is found by 5＋3,
  // but 9－□＝5 by 9－5.
  if (q.op1 == kPlus)
    fact = r + kMinus + known;
  else if (q.op1 == kTimes)
    fact = r + kDivide + known;
  else if (q.op1 == kMinus)
    fact = first ? r + kPlus + b : a + kMinus + r;
  else
    fact = first ? r + kTimes + b : a + kDivide + r;
  return fact + std::string(kQuestionEnd);
}

// The first mark found decides, with no fallback: a text with both a blank and brackets goes to
// blankFromText, which refuses it.
std::optional<Question> questionFromText(std::string_view shown) {
  if (shown.find(kCompareMark) != std::string_view::npos) return compareFromText(shown);
  if (shown.find(kBlankMark) != std::string_view::npos) return blankFromText(shown);
  if (shown.find(kOpenBracket) != std::string_view::npos) return bracketsFromText(shown);
  std::optional<Question> q = resultFromText(shown);
  // 17÷5 becomes a remainder question, while 15÷5 stays a plain one. If remainderFromText refuses,
  // as for 7.5÷2, the plain question is kept.
  if (q && q->op2.empty() && q->op1 == kDivide && !isWhole(q->answer)) {
    if (auto r = remainderFromText(shown)) return r;
  }
  return q;
}

// With the form given, nothing is inferred from the text: 15÷5 read as kRemainder stays
// kRemainder, where the overload above returns kResult.
std::optional<Question> questionFromText(std::string_view shown, QuestionForm form) {
  switch (form) {
    case QuestionForm::kResult:
      return resultFromText(shown);
    case QuestionForm::kBlank:
      return blankFromText(shown);
    case QuestionForm::kCompare:
      return compareFromText(shown);
    case QuestionForm::kRemainder:
      return remainderFromText(shown);
    case QuestionForm::kBrackets:
      return bracketsFromText(shown);
  }
  return std::nullopt;
}
