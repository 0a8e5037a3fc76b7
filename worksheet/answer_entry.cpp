/*
 * Filters and rewrites what is typed into the answer fields, and moves the focus between them from
 * the keyboard. The validators edit the text in place and answer only Acceptable or Invalid, so a
 * refused edit leaves the field as it was and half-typed text has to pass. FormAnswerValidator
 * picks the check for its form and falls back on AnswerValidator for the others. AnswerKeys works
 * apart from them, as an event filter on the fields, bounded by the question count it was last
 * given.
 */
#include "answer_entry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

namespace {

constexpr char16_t kFullWidthFirst = u'！';  // U+FF01, the twin of "!"
constexpr char16_t kFullWidthLast = u'～';   // U+FF5E, the twin of "~"
constexpr char16_t kFullWidthOffset = kFullWidthFirst - u'!';
constexpr char16_t kIdeographicFullStop = u'。';

// For example ５ (U+FF15) less the offset 0xFEE0 is U+0035, "5".
QChar ordinary(QChar c) {
  if (c.unicode() >= kFullWidthFirst && c.unicode() <= kFullWidthLast)
    return QChar(char16_t(c.unicode() - kFullWidthOffset));
  if (c.unicode() == kIdeographicFullStop) return QChar(u'.');
  return c;
}

// ASCII digits only, unlike QChar::isDigit; callers pass characters through ordinary() first.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Runs on each edit, so beginnings count as well: "", "-", "5." and "1E" pass, while "E5" and
// "1.2.3" do not.
bool isAnswerShape(const QString& text) {
  qsizetype i = 0;
  if (i < text.size() && text[i] == u'-') ++i;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (isDigit(c)) {
      digit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else if (c == u'E' && digit) {
      for (++i; i < text.size(); ++i)
        if (!isDigit(text[i])) return false;
      return true;
    } else {
      return false;
    }
  }
  return true;
}

// The signs of 比大小 as the row writes them; an input method's Chinese punctuation sends 《 》 for
// the keys < and >.
const QString kGreater = QStringLiteral("＞");
const QString kLess = QStringLiteral("＜");
const QString kEqual = QStringLiteral("＝");
const QString kShownRemainderMark = QStringLiteral("…");

QString compareSign(QChar c) {
  if (c == u'《' || c == u'〈') return kLess;
  if (c == u'》' || c == u'〉') return kGreater;
  if (!acceptsChar(QuestionForm::kCompare, c.unicode())) return {};
  const std::optional<std::string> sign =
      canonicalAnswer(QuestionForm::kCompare, QString(c).toStdString());
  return sign ? QString::fromStdString(*sign) : QString();
}

// With ＞ in the field, typing < behind it gives "＞<" and pos 2, so index 1 wins and ＜ remains.
// Empty input stays acceptable, which lets the child clear the field.
QValidator::State validateCompare(QString& input, int& pos) {
  QString sign;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QString s = compareSign(input[i]);
    if (s.isEmpty()) return QValidator::Invalid;
    // The sign just typed, before the cursor, is the child's newest choice.
    if (sign.isEmpty() || i == pos - 1) sign = s;
  }
  input = sign;
  pos = static_cast<int>(sign.size());
  return QValidator::Acceptable;
}

// Rebuilds the text from the start on each edit, its own "…" included: "17 " becomes "17…", and a
// 3 then gives "17…3".
QValidator::State validateRemainder(QString& input, int& pos) {
  QString shown;
  int shownPos = 0;
  bool moved = false;  // on to the remainder
  bool remainderBegun = false;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QChar c = ordinary(input[i]);
    if (isDigit(c)) {
      shown += c;
      // Stays false for quotient digits; from the first digit after the mark on, another separator
      // is refused.
      remainderBegun = moved;
    } else if (acceptsChar(QuestionForm::kRemainder, input[i].unicode())) {
      // Moving on needs a quotient before it and comes once; a second press changes nothing.
      if (shown.isEmpty() || remainderBegun) return QValidator::Invalid;
      if (!moved) shown += kShownRemainderMark;
      moved = true;
    } else {
      return QValidator::Invalid;
    }
    // Counts what was written for the characters before the cursor, so a dropped second separator
    // does not push the cursor past the text.
    if (i < pos) shownPos = static_cast<int>(shown.size());
  }
  input = shown;
  pos = shownPos;
  return QValidator::Acceptable;
}

}  // namespace

QValidator::State FormAnswerValidator::validate(QString& input, int& pos) const {
  switch (form_) {
    case QuestionForm::kCompare:
      return validateCompare(input, pos);
    case QuestionForm::kRemainder:
      return validateRemainder(input, pos);
    case QuestionForm::kResult:
    case QuestionForm::kBlank:
    case QuestionForm::kBrackets:
      break;
  }
  return AnswerValidator().validate(input, pos);
}

QValidator::State AnswerValidator::validate(QString& input, int& /*pos*/) const {
  // One character for one: the cursor stays where it was.
  for (QChar& c : input) c = ordinary(c);
  return isAnswerShape(input) ? Acceptable : Invalid;
}

AnswerKeys::AnswerKeys(QList<QLineEdit*> fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields)), count_(static_cast<int>(fields_.size())) {
  for (QLineEdit* field : fields_) field->installEventFilter(this);
}

void AnswerKeys::setQuestionCount(int count) {
  count_ = count;
  for (int i = 0; i < fields_.size(); ++i)
    fields_[i]->setFocusPolicy(i < count_ ? Qt::StrongFocus : Qt::NoFocus);
}

// Returning true swallows the key before the line edit sees it; false lets it through.
bool AnswerKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int index = static_cast<int>(fields_.indexOf(static_cast<QLineEdit*>(watched)));
  // The keypad's Enter and arrows count; with Ctrl, Alt or Shift a key keeps its usual meaning.
  const Qt::KeyboardModifiers others =
      key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  if (index < 0 || others != Qt::NoModifier) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter is swallowed even when the button is disabled or gone; the focus then stays here.
      if (index == count_ - 1) {
        if (afterLast_ && afterLast_->isEnabled()) afterLast_->setFocus(Qt::TabFocusReason);
      } else {
        moveTo(index + 1);
      }
      return true;
    case Qt::Key_Down:
      moveTo(index + 1);
      return true;
    case Qt::Key_Up:
      moveTo(index - 1);
      return true;
    default:
      return false;
  }
}

void AnswerKeys::moveTo(int index) {
  if (index < 0 || index >= count_) return;
  // The Tab reason makes the line edit select its text, and PaperSession's EnteredWatch counts the
  // move as the child's, which it would not with OtherFocusReason.
  fields_[index]->setFocus(Qt::TabFocusReason);
}
