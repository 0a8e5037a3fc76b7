/*
 * Gives labels a spoken name that differs from the text on screen, and puts question and answer
 * texts into Chinese words. speakAs hangs a rule object on a label; when Qt asks for the label's
 * accessible interface, the spokenLabels factory finds that rule and returns a reader that runs it
 * on the label's current text. The wording is separate: spokenQuestion and spokenAnswer choose by
 * form, inWords walks over signs and numbers, and chineseNumber builds a whole number from groups
 * of four digits. The two halves do not call each other.
 */
#include "spoken_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <utility>

namespace {

const QString kRuleName = QStringLiteral("spokenText");

// The rule lives with its label, as a child, so it goes when the label goes.
class SpokenRule : public QObject {
 public:
  SpokenRule(SpokenText spoken, QObject* label) : QObject(label), spoken(std::move(spoken)) {
    setObjectName(kRuleName);
  }
  const SpokenText spoken;
};

// Searches by object name and then checks the type, since SpokenRule has no Q_OBJECT macro for
// qobject_cast to work with. A label without a rule gives nullptr.
const SpokenRule* ruleOf(const QObject* label) {
  return dynamic_cast<const SpokenRule*>(
      label->findChild<QObject*>(kRuleName, Qt::FindDirectChildrenOnly));
}

class SpokenLabel : public QAccessibleWidget {
 public:
  explicit SpokenLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  // Runs the rule at each request, so nothing is cached that could fall behind the label's text.
  // An accessible name set on the label wins: the base class then answers, as it does for the
  // other kinds of text.
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    if (t == QAccessible::Name && label->accessibleName().isEmpty()) {
      if (const SpokenRule* rule = ruleOf(label)) return rule->spoken(label->text());
      return label->text();
    }
    return QAccessibleWidget::text(t);
  }
};

// Returning nullptr lets Qt go on to other factories and its own reader, so labels without a rule
// are unaffected. The class name check is what makes the cast to QLabel valid.
QAccessibleInterface* spokenLabels(const QString& className, QObject* object) {
  if (className != QLatin1String("QLabel") || ruleOf(object) == nullptr) return nullptr;
  return new SpokenLabel(static_cast<QLabel*>(object));
}

const QString kDigitWords = QStringLiteral("零一二三四五六七八九");
const QString kTen = QStringLiteral("十");
const QString kPlaceWords[] = {QString(), kTen, QStringLiteral("百"), QStringLiteral("千")};
// Indexed by group, where group k counts in 10000^k. Five groups hold any 64-bit number: the
// largest is about 1.8 × 10^19, so the top group reaches 1844 at most.
const QString kGroupWords[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                               QStringLiteral("万亿"), QStringLiteral("亿亿")};
const QString kZero = QStringLiteral("零");
const QString kOneTen = QStringLiteral("一十");

// The words of the signs in a question's text.
const QString kSpokenPlus = QStringLiteral("加");
const QString kSpokenMinus = QStringLiteral("减");
const QString kSpokenTimes = QStringLiteral("乘");
const QString kSpokenDivide = QStringLiteral("除以");
const QString kSpokenEquals = QStringLiteral("等于");
const QString kSpokenBlank = QStringLiteral("几");
const QString kSpokenOpen = QStringLiteral("左括号");
const QString kSpokenClose = QStringLiteral("右括号");
const QString kSpokenNegative = QStringLiteral("负");
const QString kSpokenPoint = QStringLiteral("点");
const QString kSpokenAnd = QStringLiteral(" 和 ");
const QString kSpokenCompare = QStringLiteral(" 比大小");
const QString kSpokenRemainder = QStringLiteral("，商和余数");
const QString kSpokenWhat = QStringLiteral("几");
const QString kSpokenQuotient = QStringLiteral("商");
const QString kSpokenLeft = QStringLiteral("余");
const QString kSpokenGreater = QStringLiteral("大于");
const QString kSpokenLess = QStringLiteral("小于");
const QString kRemainderShown = QStringLiteral("……");

// One group of four digits, 1..9999, with the zeros inside it said once.
QString groupWords(unsigned n) {
  QString words;
  bool zero = false;
  for (int place = 3; place >= 0; --place) {
    unsigned divisor = 1;
    for (int k = 0; k < place; ++k) divisor *= 10;
    const unsigned digit = n / divisor % 10;
    if (digit == 0) {
      // A zero is only remembered here and said when a later digit follows: 1005 gives 一千零五, while
      // 1050 ends at 五十. Leading zeros leave the flag false, as no word has been said yet.
      zero = !words.isEmpty();
      continue;
    }
    if (zero) words += kZero;
    zero = false;
    words += kDigitWords[digit];
    words += kPlaceWords[place];
  }
  return words;
}

// The text's signs and numbers in words, left to right.
QString inWords(const QString& text) {
  QString words;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    // Full-width digits also pass isDigit, so the ASCII check sends them to the default case,
    // which copies them unchanged.
    if (c.isDigit() && c.unicode() < 128) {
      qsizetype end = i;
      while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
      words += chineseNumber(text.mid(i, end - i).toULongLong());
      // A point belongs to the number only with a digit after it. The whole part is read as a
      // number and the rest digit by digit: 3.05 becomes 三点零五.
      if (end + 1 < text.size() && text[end] == u'.' && text[end + 1].isDigit()) {
        words += kSpokenPoint;
        for (++end; end < text.size() && text[end].isDigit(); ++end)
          words += kDigitWords[text[end].digitValue()];
      }
      i = end;
      continue;
    }
    switch (c.unicode()) {
      case u'＋':
        words += kSpokenPlus;
        break;
      case u'－':
        words += kSpokenMinus;
        break;
      case u'×':
        words += kSpokenTimes;
        break;
      case u'÷':
        words += kSpokenDivide;
        break;
      case u'＝':
        words += kSpokenEquals;
        break;
      case u'□':
        words += kSpokenBlank;
        break;
      case u'（':
        words += kSpokenOpen;
        break;
      case u'）':
        words += kSpokenClose;
        break;
      case u'○':
        words += kSpokenAnd;
        break;
      // The ASCII hyphen is a negative sign, while the full-width － above is subtraction; the text
      // must keep the two apart.
      case u'-':
        words += kSpokenNegative;
        break;
      default:
        words += c;
    }
    ++i;
  }
  return words;
}

}  // namespace

QString chineseNumber(unsigned long long n) {
  // The loop skips groups of zeros, so 0 would otherwise come out as an empty text.
  if (n == 0) return kZero;
  QString words;
  bool zero = false;  // a group of zeros, or a group under a thousand, after words
  for (int group = 4; group >= 0; --group) {
    unsigned long long divisor = 1;
    for (int k = 0; k < group; ++k) divisor *= 10000;
    const auto digits = static_cast<unsigned>(n / divisor % 10000);
    if (digits == 0) {
      zero = !words.isEmpty();
      continue;
    }
    // Here 10010 splits into 1 and 10, and 10 is under 1000, so 零 is said: 一万零一十. In 100001000 the
    // skipped 万 group set the flag: 一亿零一千.
    if (!words.isEmpty() && (zero || digits < 1000)) words += kZero;
    zero = false;
    words += groupWords(digits);
    words += kGroupWords[group];
  }
  // Ten to nineteen, and 十万, are said without their 一.
  if (words.startsWith(kOneTen)) words.remove(0, 1);
  return words;
}

QString spokenQuestion(QuestionForm form, const QString& shown) {
  QString text = shown;
  switch (form) {
    case QuestionForm::kResult:
      return shown;
    case QuestionForm::kBlank:
      return inWords(text);
    case QuestionForm::kCompare:
      return inWords(text) + kSpokenCompare;
    case QuestionForm::kRemainder:
      // Left in, the sign would be read as 等于 just before 商和余数.
      if (text.endsWith(u'＝')) text.chop(1);
      return inWords(text) + kSpokenRemainder;
    case QuestionForm::kBrackets:
      return inWords(text) + (text.endsWith(u'＝') ? kSpokenWhat : QString());
  }
  return shown;
}

QString spokenAnswer(QuestionForm form, const QString& shown) {
  switch (form) {
    case QuestionForm::kCompare:
      if (shown == QStringLiteral("＞")) return kSpokenGreater;
      if (shown == QStringLiteral("＜")) return kSpokenLess;
      if (shown == QStringLiteral("＝")) return kSpokenEquals;
      return shown;
    case QuestionForm::kRemainder: {
      // The mark is two characters long: in "3……2" it is found at 1 and the remainder starts at 3.
      // An answer without it is read as a quotient alone.
      const qsizetype mark = shown.indexOf(kRemainderShown);
      if (mark < 0) return kSpokenQuotient + inWords(shown);
      return kSpokenQuotient + inWords(shown.left(mark)) + kSpokenLeft +
             inWords(shown.mid(mark + kRemainderShown.size()));
    }
    case QuestionForm::kResult:
    case QuestionForm::kBlank:
    case QuestionForm::kBrackets:
      break;
  }
  return shown;
}

void speakAs(QLabel* label, SpokenText spoken) {
  static const bool installed = [] {
    QAccessible::installFactory(spokenLabels);
    return true;
  }();
  (void)installed;
  // The label owns the rule, hence no delete. It must be in place before the old reader is dropped
  // below, because spokenLabels declines a label that has no rule.
  new SpokenRule(std::move(spoken), label);
  // A label announces its text as it gets it, and Qt keeps the reader it made for it then:
  // that one knows no rule, so the next one asked for is made with it.
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
  if (reader != nullptr && dynamic_cast<SpokenLabel*>(reader) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reader));
}
