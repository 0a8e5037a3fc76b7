// 竖式 worked out on the grid, as sketches a teacher would recognise: digits right-aligned in
// columns, the sign left of the lower operand, carries, borrows, partial products and each step
// of a long division; the child's paper shows only what the child reads.
#include <QtTest>
#include <string>
#include <vector>

#include "vertical_working.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {
Lines sketchOf(const vertical::Figure& f, bool key) { return vertical::sketch(f, key); }
QString shown(const Lines& lines) {
  QString s;
  for (const std::string& l : lines) s += QString::fromStdString(l) + '|';
  return s;
}
}  // namespace

class VerticalWorkingTest : public QObject {
  Q_OBJECT

 private slots:
  // The key of a one-step question: "'" begins a row of small marks, '_' a rule under the cells
  // above it, '.' a 退位点 over a digit that lent, ')' and '^' the long division's 厂.
  void oneStepKey_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<Lines>("key");
    QTest::newRow("47＋38 carries 1 into the tens")
        << "47＋38＝" << Lines{" 47", "+38", "' 1", "___", " 85"};
    QTest::newRow("83＋89 carries into a new hundreds column")
        << "83＋89＝" << Lines{"  83", "+ 89", "' 11", "____", " 172"};
    QTest::newRow("503－178 borrows across the zero")
        << "503－178＝" << Lines{"' ..", " 503", "-178", "____", " 325"};
    QTest::newRow("65－23 borrows nothing") << "65－23＝" << Lines{"'", " 65", "-23", "___", " 42"};
    QTest::newRow("36×24 partials 144 and 72(0)")
        << "36×24＝" << Lines{"  36", "x 24", "____", " 144", " 72", "____", " 864"};
    QTest::newRow("3×48: the longer number on top, carry 2")
        << "3×48＝" << Lines{"  48", "x  3", "'  2", "____", " 144"};
    QTest::newRow("36×20: one digit that is not zero, no partials")
        << "36×20＝" << Lines{"  36", "x 20", "'", "____", " 720"};
    QTest::newRow("852÷4 in three steps")
        << "852÷4＝" << Lines{"  213", "  ^^^", "4)852", "  8",   "  _",   "   5",
                              "   4",  "   _",  "   12", "   12", "   __", "    0"};
    QTest::newRow("612÷3: a zero in the quotient, 1 brought down with 2")
        << "612÷3＝"
        << Lines{"  204", "  ^^^", "3)612", "  6", "  _", "   12", "   12", "   __", "    0"};
    QTest::newRow("17÷5 leaves a remainder")
        << "17÷5＝" << Lines{"   3", "  ^^", "5)17", "  15", "  __", "   2"};
    QTest::newRow("3÷5: nothing goes, 0 taken off")
        << "3÷5＝" << Lines{"  0", "  ^", "5)3", "  0", "  _", "  3"};
    QTest::newRow("96÷12: a divisor of two digits")
        << "96÷12＝" << Lines{"    8", "   ^^", "12)96", "   96", "   __", "    0"};
  }
  void oneStepKey() {
    QFETCH(QString, question);
    QFETCH(Lines, key);
    const vertical::Working work = vertical::workOf(question.toStdString());
    QCOMPARE(work.steps.size(), std::size_t(1));
    const Lines got = sketchOf(work.steps[0], true);
    QVERIFY2(got == key, qPrintable(shown(got)));
  }

  // The child's paper: the operands, the signs, the 厂 and the rules the child writes under;
  // no carry, no answer, no division step.
  void paperHidesTheWorking_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<Lines>("paper");
    QTest::newRow("47＋38") << "47＋38＝" << Lines{" 47", "+38", "'", "___", ""};
    QTest::newRow("503－178") << "503－178＝" << Lines{"'", " 503", "-178", "____", ""};
    QTest::newRow("36×24, room for the partials")
        << "36×24＝" << Lines{"  36", "x 24", "____", "", "", "____", ""};
    QTest::newRow("852÷4") << "852÷4＝" << Lines{"", "  ^^^", "4)852", "", "", "", "", "", ""};
  }
  void paperHidesTheWorking() {
    QFETCH(QString, question);
    QFETCH(Lines, paper);
    const vertical::Working work = vertical::workOf(question.toStdString());
    QCOMPARE(work.steps.size(), std::size_t(1));
    const Lines got = sketchOf(work.steps[0], false);
    QVERIFY2(got == paper, qPrintable(shown(got)));
  }

  // Several steps: one 竖式 each, × and ÷ first, then left to right; an earlier step's result
  // is copied into the next, on the key only.
  void stepsInWorkingOrder_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<Lines>>("key");
    QTest::addColumn<QList<Lines>>("paper");
    QTest::newRow("连加 23＋45＋12")
        << "23＋45＋12＝"
        << QList<Lines>{{" 23", "+45", "'", "___", " 68"}, {" 68", "+12", "' 1", "___", " 80"}}
        << QList<Lines>{{" 23", "+45", "'", "___", ""}, {"", "+12", "'", "___", ""}};
    QTest::newRow("连减 90－23－8")
        << "90－23－8＝"
        << QList<Lines>{{"' .", " 90", "-23", "___", " 67"}, {"' .", " 67", "- 8", "___", " 59"}}
        << QList<Lines>{{"'", " 90", "-23", "___", ""}, {"'", "", "- 8", "___", ""}};
    QTest::newRow("12÷4＋7×3: both products, then the sum")
        << "12÷4＋7×3＝"
        << QList<Lines>{{"   3", "  ^^", "4)12", "  12", "  __", "   0"},
                        {"  7", "x 3", "'", "___", " 21"},
                        {"  3", "+21", "'", "___", " 24"}}
        << QList<Lines>{{"", "  ^^", "4)12", "", ""},
                        {"  7", "x 3", "'", "___", ""},
                        {"", "+", "'", "___", ""}};
  }
  void stepsInWorkingOrder() {
    QFETCH(QString, question);
    QFETCH(QList<Lines>, key);
    QFETCH(QList<Lines>, paper);
    const vertical::Working work = vertical::workOf(question.toStdString());
    QCOMPARE(work.steps.size(), std::size_t(key.size()));
    for (qsizetype i = 0; i < key.size(); ++i) {
      const Lines k = sketchOf(work.steps[std::size_t(i)], true);
      const Lines p = sketchOf(work.steps[std::size_t(i)], false);
      QVERIFY2(k == key[i], qPrintable(QString::number(i) + ": " + shown(k)));
      QVERIFY2(p == paper[i], qPrintable(QString::number(i) + ": " + shown(p)));
    }
  }

  // What has no 竖式 is printed on its line instead.
  void notInColumns_data() {
    QTest::addColumn<QString>("question");
    QTest::newRow("a result below zero") << "3－8＝";
    QTest::newRow("a fraction passed on to a later step") << "2×3－1÷3＝";
    QTest::newRow("division by zero") << "7÷0＝";
    QTest::newRow("a number in E notation") << "1E15＋3＝";
    QTest::newRow("too many columns") << "123456789012×987654321098＝";
    QTest::newRow("not a question") << "37＋52";
    QTest::newRow("填空") << "□＋5＝12";
    QTest::newRow("括号") << "（12－5）×3＝";
    QTest::newRow("比大小") << "37＋5○40";
  }
  void notInColumns() {
    QFETCH(QString, question);
    QVERIFY(vertical::workOf(question.toStdString()).steps.empty());
  }

  // The arithmetic behind the marks, by itself.
  void arithmetic() {
    QCOMPARE(vertical::additionCarries(47, 38), (std::vector<int>{0, 1, 0}));
    QCOMPARE(vertical::additionCarries(999, 1), (std::vector<int>{0, 1, 1, 1}));
    QCOMPARE(vertical::subtractionBorrows(503, 178), (std::vector<bool>{false, true, true}));
    QCOMPARE(vertical::subtractionBorrows(1000, 1), (std::vector<bool>{false, true, true, true}));
    QCOMPARE(vertical::partialProducts(36, 24), (std::vector<std::int64_t>{144, 720}));
    QCOMPARE(vertical::partialProducts(125, 305), (std::vector<std::int64_t>{625, 0, 37500}));
    const vertical::LongDivision d = vertical::longDivision(852, 4);
    QCOMPARE(d.quotient, 213);
    QCOMPARE(d.remainder, 0);
    QCOMPARE(d.steps.size(), std::size_t(3));
    const std::vector<std::pair<std::int64_t, std::int64_t>> steps = {{8, 8}, {5, 4}, {12, 12}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      QCOMPARE(d.steps[i].column, int(i));
      QCOMPARE(d.steps[i].value, steps[i].first);
      QCOMPARE(d.steps[i].product, steps[i].second);
    }
    const vertical::LongDivision r = vertical::longDivision(1000, 7);
    QCOMPARE(r.quotient, 142);
    QCOMPARE(r.remainder, 6);
  }
};

QTEST_APPLESS_MAIN(VerticalWorkingTest)
#include "tst_vertical_working.moc"
