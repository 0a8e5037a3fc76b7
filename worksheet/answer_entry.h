// The child's answer fields: what they take, and how the keyboard moves between them.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QValidator>

#include "question_form.h"

class QLineEdit;
class QWidget;

// The longest text formatAnswer writes: below 10^18 a minus, 18 digits, the point and three
// decimals; from 10^18 on the general form, at most "-9.99999999999999E28" (the product of three
// limits below 2^31). A field of this length takes every answer and nothing much longer.
inline constexpr int kLongestAnswer = 23;

// An answer field takes what an answer text can hold: digits, one leading minus, one decimal
// point, and after a digit the "E" of an answer from 10^18 on with the digits of its power.
// Full-width forms from an input method (５, －, ．) and the ideographic full stop 。 are written
// as the ordinary characters as they are typed. Anything else is quietly not taken: a child
// typing is not interrupted by a message.
class AnswerValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// The field of a 比大小 or 有余数的除法 row takes only what the form's answer can be (the
// generator's acceptsChar says which characters) and shows it as the row writes it, the way a child
// reads it back. 比大小: one sign, ＞ ＜ or ＝, whether typed as > < =, sent full-width by an input
// method, or as the 《 》 of Chinese punctuation; a new sign takes the old one's place.
// 有余数的除法: the quotient, then a blank, "." "。" or "…" moves on to the remainder, shown "…"
// (one, so that "99…99" still fits the narrow field); digits may be full-width. Anything else is
// quietly not taken, as in every answer field.
class FormAnswerValidator : public QValidator {
 public:
  FormAnswerValidator(QuestionForm form, QObject* parent) : QValidator(parent), form_(form) {}
  State validate(QString& input, int& pos) const override;

 private:
  QuestionForm form_;
};

// Enter and ↓ go to the next question's field, ↑ to the one before. Enter in the last question's
// field goes on to the hand-in button without pressing it. Fields beyond the paper's questions
// take no focus, so Tab, a click or an arrow never lands in them.
class AnswerKeys : public QObject {
 public:
  AnswerKeys(QList<QLineEdit*> fields, QObject* parent);

  void setQuestionCount(int count);
  void setAfterLast(QWidget* next) { afterLast_ = next; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void moveTo(int index);  // 0-based; out of range stays where it is

  QList<QLineEdit*> fields_;
  int count_ = 0;
  QPointer<QWidget> afterLast_;
};
