// Properties over many real draws of every operator combination, with and without negatives and
// under small, degenerate and large limits: the question text read back by an evaluator of its
// own (× ÷ before ＋ －, left to right) gives the answer, divisions come out even, operands stay in
// their ranges, and without negatives no value on the way is below zero.
#include <QTest>
#include <cmath>

#include "rule_script.h"
#include "seeded_source.h"

namespace {

constexpr int kQuestionsPerCase = 300;

struct Reading {
  std::vector<double> operands;
  QString ops;
};

Reading readQuestion(const QString& text) {
  Reading r;
  QString number;
  for (const QChar ch : text) {
    if (ch.isDigit()) {
      number += ch;
    } else {
      r.operands.push_back(number.toDouble());
      number.clear();
      if (ch != u'＝') r.ops += ch;
    }
  }
  return r;
}

// What went wrong, or empty.
QString check(const Question& q, const ExerciseSettings& s, int steps) {
  const Reading r = readQuestion(QString::fromStdString(q.questionText));
  if (r.ops.size() != steps || r.operands.size() != std::size_t(steps) + 1) return "shape";
  const double mulLimit = std::max(1, toLimit(s.mulLimit));
  const double divLimit = std::max(1, toLimit(s.divLimit));
  const double addLimit = std::max(1, toLimit(s.addLimit));
  const bool plainC = r.ops == "×－÷";  // its repeat draws C plainly
  for (int i = 0; i <= steps; ++i) {
    const double x = r.operands[i];
    const QChar before = i > 0 ? r.ops[i - 1] : QChar();
    const QChar after = i < steps ? r.ops[i] : QChar();
    if (x < 0 || x != std::floor(x)) return "operand not whole";
    if (before == u'÷') {
      const double top = steps == 1 ? std::max(1.0, divLimit - 1) : divLimit;
      if (x < 1 || x > top) return "divisor out of range";
    } else if ((before == u'×' || after == u'×') && after != u'÷') {
      if (x >= mulLimit) return "factor out of range";
    } else if ((before.isNull() || before == u'＋') && (after.isNull() || after == u'＋')) {
      if (x >= addLimit) return "addend out of range";
    }
  }
  // Products first, each worked left to right, then the sums left to right.
  std::vector<double> terms{r.operands[0]};
  QString joins;
  for (int i = 0; i < steps; ++i) {
    const double x = r.operands[i + 1];
    if (r.ops[i] == u'×') {
      terms.back() *= x;
    } else if (r.ops[i] == u'÷') {
      if (std::fmod(terms.back(), x) != 0 && !plainC) return "division not even";
      terms.back() /= x;
    } else {
      joins += r.ops[i];
      terms.push_back(x);
    }
  }
  double value = terms[0];
  for (int i = 0; i < joins.size(); ++i) {
    value = joins[i] == u'＋' ? value + terms[i + 1] : value - terms[i + 1];
    if (value < 0 && !s.allowNegative) return "negative on the way";
  }
  if (value != q.answer) return QString("evaluates to %1").arg(value, 0, 'g', 17);
  if (q.answer != std::floor(q.answer) && !plainC) return "answer not whole";
  if (q.answerText != formatAnswer(q.answer)) return "answer text";
  return {};
}

}  // namespace

class TestProperties : public QObject {
  Q_OBJECT

 private slots:
  void everyCombination_data();
  void everyCombination();
  void drawQuestionUsesOnlyEnabledSigns();
};

void TestProperties::everyCombination_data() {
  addLimitRows({
      {"small limits", {"6", "5", "4", "3"}},
      {"limits 0 and 1", {"1", "0", "1", "0"}},
      {"limits 100", {"100", "100", "100", "100"}},
      {"large limits", {"1000000", "1000000", "3000", "3000"}},
  });
}

void TestProperties::everyCombination() {
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  const ExerciseSettings s = settingsWith(limits, negative);
  SeededSource random;
  for (const SignSequence& signs : everySignSequence()) {
    for (int n = 0; n < kQuestionsPerCase; ++n) {
      random.reseed();
      const Question q = drawQuestionFor(s, random, signs.op1, signs.op2, signs.op3);
      const QString problem = check(q, s, signs.steps);
      if (!problem.isEmpty()) {
        QFAIL(qPrintable(QString::fromStdString(q.questionText + " " + q.answerText + ": ") +
                         problem));
      }
    }
  }
}

void TestProperties::drawQuestionUsesOnlyEnabledSigns() {
  ExerciseSettings s = settingsWith(kTestLimits, false);
  s.addEnabled = false;
  s.subEnabled = s.divEnabled = true;
  s.mulEnabled = false;
  s.stepCount = 3;
  QSet<QString> seen;
  SeededSource random;
  for (int n = 0; n < 2000; ++n) {
    const Question q = drawQuestion(s, random);
    for (const auto& sign : {q.op1, q.op2, q.op3}) {
      QVERIFY(sign == kMinus || sign == kDivide);
    }
    seen.insert(QString::fromStdString(q.op1 + q.op2 + q.op3));
  }
  QCOMPARE(seen.size(), 8);  // every combination of the two signs, repeats included
}

int runPropertyTests(int argc, char** argv) {
  TestProperties t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_properties.moc"
