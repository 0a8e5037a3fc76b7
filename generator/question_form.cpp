#include "question_form.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "generator.h"

namespace {

struct FormNames {
  QuestionForm form;
  std::string_view key, name;
};
constexpr std::array<FormNames, kQuestionForms> kForms = {{
    {QuestionForm::kResult, "result", "求得数"},
    {QuestionForm::kBlank, "blank", "填空"},
    {QuestionForm::kCompare, "compare", "比大小"},
    {QuestionForm::kRemainder, "remainder", "有余数的除法"},
    {QuestionForm::kBrackets, "brackets", "括号"},
}};

// One UTF-8 character off the front of text; U+FFFD for a broken byte.
char32_t takeChar(std::string_view& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = first < 0x80 ? 1 : first >> 5 == 6 ? 2 : first >> 4 == 14 ? 3 : 4;
  if (first >= 0x80 && first < 0xC0) length = 1;
  if (length > text.size()) length = text.size();
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  if (first >= 0x80 && length == 1) c = 0xFFFD;
  text.remove_prefix(length);
  return c;
}

constexpr char32_t kFullWidthFirst = U'！', kFullWidthLast = U'～';

// A full-width twin as its ordinary character, the ideographic full stop as ".".
char32_t ordinary(char32_t c) {
  if (c >= kFullWidthFirst && c <= kFullWidthLast) return c - (kFullWidthFirst - U'!');
  if (c == U'。') return U'.';
  if (c == U'\u3000') return U' ';
  return c;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<std::string> remainderAnswer(std::string_view typed) {
  std::string quotient, remainder;
  bool separated = false;
  while (!typed.empty()) {
    const char32_t c = ordinary(takeChar(typed));
    if (isDigit(c)) {
      (separated ? remainder : quotient) += static_cast<char>(c);
    } else if (c == U' ' || c == U'.' || c == U'…') {
      if (quotient.empty() || !remainder.empty()) {
        if (c != U' ') return std::nullopt;
        continue;  // blanks before or after are nothing
      }
      separated = true;
    } else {
      return std::nullopt;
    }
  }
  if (quotient.empty()) return std::nullopt;
  const auto number = [](const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
  };
  std::string answer = number(quotient);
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

int FormShares::weightOf(QuestionForm form) const {
  const int weights[] = {result, blank, compare, remainder, brackets};
  return std::max(0, weights[static_cast<std::size_t>(form)]);
}

bool FormShares::plain() const {
  for (int f = 1; f < kQuestionForms; ++f) {
    if (weightOf(static_cast<QuestionForm>(f)) > 0) return false;
  }
  return true;
}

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

std::optional<std::string> factQuestionOf(const Question& q) {
  if (q.form == QuestionForm::kResult) return q.questionText;
  return std::nullopt;
}

std::optional<Question> questionFromText(std::string_view shown) {
  return questionFromText(shown, QuestionForm::kResult);
}

std::optional<Question> questionFromText(std::string_view, QuestionForm) { return std::nullopt; }
