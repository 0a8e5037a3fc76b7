// The answer key's evaluator against the generator, and the operand scanner it shares with the
// log's reader. The evaluator: for many real questions of every operator
// combination, evaluating the question text gives the answer text exactly. The draws come from a
// seeded source whose seed is printed, so a failure can be drawn again (SLB_SEED=<seed>).
#include <QtTest>

#include "generator.h"
#include "many_draws.h"
#include "question_eval.h"
#include "seeded_source.h"

namespace {

constexpr int kQuestionsPerCombination = 400;
}  // namespace

class QuestionEvalTest : public QObject {
  Q_OBJECT

 private slots:
  // Operands stay below 10^15 under these limits, so each is written exactly in the question;
  // answers may still pass 2^53 and 10^18 (A×B×C×D), where only the order of the work keeps the
  // very same double.
  void everyCombination_data() {
    addLimitRows({
        {"limits 100", {"100", "100", "100", "100"}},
        {"small limits", {"6", "5", "4", "3"}},
        {"limits 0 and 1", {"1", "0", "1", "0"}},
        {"large limits", {"2147483647", "2147483647", "30000", "10000"}},
    });
  }

  void everyCombination() {
    QFETCH(QStringList, limits);
    QFETCH(bool, negative);
    const ExerciseSettings s = settingsWith(limits, negative);
    SeededSource random;  // prints its seed
    int fractions = 0;
    for (const SignSequence& signs : everySignSequence()) {
      for (int n = 0; n < kQuestionsPerCombination; ++n) {
        random.reseed();
        const Question q = drawQuestionFor(s, random, signs.op1, signs.op2, signs.op3);
        const auto answer = answerOfQuestion(q.questionText);
        if (answer != q.answerText) {
          QFAIL(qPrintable(QStringLiteral("%1 evaluates to %2, the generator says %3")
                               .arg(QString::fromStdString(q.questionText),
                                    QString::fromStdString(answer.value_or("nothing")),
                                    QString::fromStdString(q.answerText))));
        }
        if (q.answerText.find('.') != std::string::npos) ++fractions;
      }
    }
    qInfo("%d answers with a fraction", fractions);
  }

  // Texts the log can hold, a parent's hand included.
  void texts_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::newRow("one step") << "37＋52＝"
                              << "89";
    QTest::newRow("× before ＋") << "12÷4＋7×3＝"
                                 << "24";
    QTest::newRow("＋ then ×") << "2＋3×4＝"
                               << "14";
    QTest::newRow("equal ranks left to right") << "8－3－2＝"
                                               << "3";
    QTest::newRow("÷ left to right") << "64÷4÷2＝"
                                     << "8";
    QTest::newRow("negative answer") << "3－7＝"
                                     << "-4";
    QTest::newRow("the redrawn fraction") << "2×3－1÷3＝"
                                          << "5.667";
    QTest::newRow("below one") << "0×5－1÷3＝"
                               << "-0.333";
    QTest::newRow("rounds away from zero") << "1÷16＝"
                                           << "0.063";
    QTest::newRow("exponent operands") << "1E15－1＝"
                                       << "999999999999999";
    QTest::newRow("large answer") << "4.61168601413242E18＋0＝"
                                  << "4.61168601413242E18";
    QTest::newRow("division by zero") << "5÷0＝"
                                      << "";
    QTest::newRow("no equals sign") << "37＋52"
                                    << "";
    QTest::newRow("no operator") << "37＝"
                                 << "37";
    QTest::newRow("sign without operand") << "37＋＝"
                                          << "";
    QTest::newRow("ASCII signs") << "37+52="
                                 << "";
    QTest::newRow("text after equals") << "1＋1＝2"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
  }

  void texts() {
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QCOMPARE(QString::fromStdString(answerOfQuestion(question.toStdString()).value_or("")), answer);
  }

  // The one operand scanner, shared with the log's reader: how much of the text's front is an
  // operand as formatOperand writes it.
  void operandLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("whole number") << "37＋52＝" << 2;
    QTest::newRow("negative") << "-12×3＝" << 3;
    QTest::newRow("fraction") << "2.5＝" << 3;
    QTest::newRow("exponent") << "1E15－1＝" << 4;
    QTest::newRow("negative exponent after a fraction") << "4.5E-7＋1＝" << 6;
    QTest::newRow("lower-case e is not written") << "1e5＝" << 1;
    QTest::newRow("minus without digits") << "-＋1＝" << 0;
    QTest::newRow("point without digits") << "1.＋2＝" << 0;
    QTest::newRow("E without digits") << "1E＋2＝" << 0;
    QTest::newRow("sign first") << "＋1＝" << 0;
    QTest::newRow("empty") << "" << 0;
  }

  void operandLength() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(::operandLength(text.toStdString()), std::size_t(length));
  }
};

QTEST_GUILESS_MAIN(QuestionEvalTest)
#include "tst_question_eval.moc"
