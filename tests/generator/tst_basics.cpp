// Limit texts, number texts, the operator draw, the dispatch of drawQuestion and the real source.
#include <QTest>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "random_source.h"
#include "rule_script.h"

// Checks how limits, operands, answers and scores turn from and into text, how the operator of a
// step is drawn, and how a whole question is put together from draws. Most tests are tables: a
// slot ending in _data fills rows, and the slot of the same name runs once per row and reads it
// with QFETCH. The question and operator tables replay a script of bound and value pairs, so the
// expected text follows from the row alone, and they then check that no scripted draw was left
// over. The last tests turn to the real random source, with fixed seeds where they count
// frequencies.
class TestBasics : public QObject {
  Q_OBJECT

 private slots:
  void limitTexts_data();
  void limitTexts();
  void badLimitTexts_data();
  void badLimitTexts();
  void unusedLimitsAreNeverRead_data();
  void unusedLimitsAreNeverRead();
  void operandTexts_data();
  void operandTexts();
  void answerTexts_data();
  void answerTexts();
  void scoreTexts_data();
  void scoreTexts();
  void operatorDraw_data();
  void operatorDraw();
  void noOperationFailsWithoutDrawing();
  void questionDraw_data();
  void questionDraw();
  void realSourceBounds();
  void clockReseedsDiffer();
  void clockSeededPaperVaries();
  void realSourceIsUniform_data();
  void realSourceIsUniform();
  void realOperatorDrawIsFair();
};

void TestBasics::limitTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("plain") << "100" << 100;
  QTest::newRow("leading zeros") << "007" << 7;
  QTest::newRow("many leading zeros") << "000000000000000000000012" << 12;
  QTest::newRow("zero") << "0" << 0;
  QTest::newRow("plus sign") << "+5" << 5;
  QTest::newRow("negative") << "-5" << -5;
  QTest::newRow("largest") << "2147483647" << 2147483647;
  // The literal 2147483648 does not fit an int, so the smallest value is written as a subtraction
  // that stays within int.
  QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
  // The last nine-digit value and the first of ten digits.
  QTest::newRow("nine digits") << "999999999" << 999999999;
  QTest::newRow("ten digits") << "1000000000" << 1000000000;
}

void TestBasics::limitTexts() {
  QFETCH(QString, text);
  QFETCH(int, value);
  QCOMPARE(toLimit(text.toStdString()), value);
}

void TestBasics::badLimitTexts_data() {
  QTest::addColumn<QString>("text");
  for (const char* text : {"", "abc", "2147483648", "-2147483649", "99999999999999999999",
                           "0000000000000000002147483648", " 5", "5 ", "５", "-", "+", "1e3",
                           "0x10", "$10", "1.0", "--1"}) {
    // The empty text would make a blank row name, so it gets one of its own. The full-width ５
    // takes several bytes, hence fromUtf8.
    QTest::newRow(*text ? text : "empty") << QString::fromUtf8(text);
  }
}

void TestBasics::badLimitTexts() {
  QFETCH(QString, text);
  try {
    (void)toLimit(text.toStdString());
    // Reached when toLimit returned a value instead of throwing, so a text that is wrongly
    // accepted fails its row.
    QFAIL("converted");
  } catch (const ConversionError& e) {
    // The message must quote the text as it was given: for " 5" the blank stays inside the quotes.
    QCOMPARE(QString::fromUtf8(e.what()), "'" + text + "' is not a valid integer value");
  }
}

// A field is converted only by a draw that needs it: bad text elsewhere causes no failure.
void TestBasics::unusedLimitsAreNeverRead_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<Script>("script");
  QTest::addColumn<QString>("question");
  // Every field but the ones a row reads holds "bad".
  QTest::newRow("＋ reads only addLimit") << "＋" << false << Script{add(1), add(2)} << "1＋2＝";
  // The last draw is bounded by the sum so far, 1 + 2 + 3 = 6, and not by a limit field, which is
  // why subLimit is not needed.
  QTest::newRow("A＋B＋C－D without negatives never reads subLimit")
      << "＋＋－" << false << Script{add(1), add(2), add(3), below(6, 0)} << "1＋2＋3－0＝";
  QTest::newRow("A×B×C－D without negatives never reads subLimit")
      << "××－" << false << Script{mul(1), mul(2), mul(3), below(6, 0)} << "1×2×3－0＝";
  // The minuend is built backwards from the product: 1 × 2 × 3 = 6 plus the margin 4 gives 10, so
  // the answer cannot fall below 0.
  QTest::newRow("A－B×C×D without negatives never reads subLimit")
      << "－××" << false << Script{mul(1), mul(2), mul(3), ten(4)} << "10－1×2×3＝";
  // Draws 2 and 3 make 6÷2, whose value 3 plus the margin 4 gives the minuend 7.
  QTest::newRow("A＋B－C÷D without negatives never reads subLimit")
      << "＋－÷" << false << Script{add(1), div(2), div(3), ten(4)} << "1＋7－6÷2＝";
  // The one row with negatives allowed: 2 － 12 is below 0, and the operands still come from
  // mulLimit alone.
  QTest::newRow("A×B－C×D never reads subLimit")
      << "×－×" << true << Script{mul(1), mul(2), mul(3), mul(4)} << "1×2－3×4＝";
}

void TestBasics::unusedLimitsAreNeverRead() {
  QFETCH(QString, ops);
  QFETCH(bool, negative);
  QFETCH(Script, script);
  QFETCH(QString, question);
  QStringList limits = {"bad", "bad", "bad", "bad"};
  for (const QChar sign : ops) {
    // The signs stand in the same order as the limits, so the position of a sign is also the index
    // of its limit: × is at 2 and restores "40".
    const int i = QString("＋－×÷").indexOf(sign);
    // The limit of － stays "bad" even when the question has a －, so a rule that read it would
    // throw and the row would fail with that message.
    if (sign != QChar(u'－')) limits[i] = kTestLimits[i];
  }
  ScriptedRandom random(script);
  const auto signs = signsOf(ops);
  try {
    const Question q =
        drawQuestionFor(settingsWith(limits, negative), random, signs[0], signs[1], signs[2]);
    QCOMPARE(QString::fromStdString(q.questionText), question);
  } catch (const std::exception& e) {
    QFAIL(e.what());
  }
  // The text can match although the rule drew less often than the row says; the leftover draws
  // show that.
  QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
}

void TestBasics::operandTexts_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 123.0 << "123";
  QTest::newRow("negative") << -4.0 << "-4";
  QTest::newRow("zero") << 0.0 << "0";
  QTest::newRow("negative zero") << -0.0 << "0";
  QTest::newRow("fifteen digits") << 999999999999999.0 << "999999999999999";
  // Fifteen digits are the most an operand shows in plain form; 1E15 has sixteen and changes to
  // the exponent form.
  QTest::newRow("1E15") << 1e15 << "1E15";
  // The exact square is 4611686014132420609, cut to fifteen significant digits.
  QTest::newRow("square of 2147483647") << 2147483647.0 * 2147483647.0 << "4.61168601413242E18";
  QTest::newRow("negative exponent form") << -1.5e20 << "-1.5E20";
  QTest::newRow("rounded to 15 digits") << 1234567890123456789.0 << "1.23456789012346E18";
}

void TestBasics::operandTexts() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(formatOperand(value)), text);
}

void TestBasics::answerTexts_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 12.0 << "12";
  QTest::newRow("negative whole") << -4.0 << "-4";
  QTest::newRow("zero") << 0.0 << "0";
  // 0.0625 lies exactly between 0.062 and 0.063; rounding half to even would give 0.062.
  QTest::newRow("1/16 rounds half up") << 1.0 / 16 << "0.063";
  QTest::newRow("2/3") << 2.0 / 3 << "0.667";
  QTest::newRow("5/2") << 2.5 << "2.5";
  // Rounding gives 3.000, and then the zeros and the point are dropped.
  QTest::newRow("2.9995 carries into the units") << 2.9995 << "3";
  QTest::newRow("9.9996 carries a new digit") << 9.9996 << "10";
  QTest::newRow("-0.0004 rounds to 0 without sign") << -0.0004 << "0";
  QTest::newRow("-0.0005 rounds away from zero") << -0.0005 << "-0.001";
  QTest::newRow("-1/3") << -1.0 / 3 << "-0.333";
  // The double nearest to 1.0005 lies slightly below it, so rounding its exact binary value would
  // give 1. The expected text needs the rounding to work on the shortest decimal digits.
  QTest::newRow("shortest decimal 1.0005 rounds up") << 1.0005 << "1.001";
  QTest::newRow("trailing zero dropped") << 123456.78951 << "123456.79";
  QTest::newRow("large fraction") << 123456789012.5 << "123456789012.5";
  // Answers keep plain digits up to 1E18, while operands already change form at 1E15.
  QTest::newRow("below 1E18 in digits") << 1e17 << "100000000000000000";
  QTest::newRow("1E18 in exponent form") << 1e18 << "1E18";
  QTest::newRow("negative exponent form") << -4611686014132420609.0 << "-4.61168601413242E18";
}

void TestBasics::answerTexts() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(formatAnswer(value)), text);
}

void TestBasics::scoreTexts_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("full marks") << 100.0 << "100";
  // Scores have two decimals, not three: 14 × 6.666… is 93.333…, shown as 93.33.
  QTest::newRow("14 of 15") << 14 * (100.0 / 15) << "93.33";
  QTest::newRow("39 of 40") << 39 * (100.0 / 40) << "97.5";
  QTest::newRow("none") << 0.0 << "0";
  // Adding up the marks of single questions can miss the whole number by a rounding error, which
  // must not show in the score.
  QTest::newRow("sum a hair below 60") << 59.99999999999999 << "60";
  QTest::newRow("half rounds up") << 0.125 << "0.13";
}

void TestBasics::scoreTexts() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(formatScore(value)), text);
}

void TestBasics::operatorDraw_data() {
  QTest::addColumn<QString>("enabled");
  QTest::addColumn<Script>("script");
  QTest::addColumn<QString>("sign");
  // An operator is drawn as rnd(4), with 0 to 3 standing for ＋－×÷. The bound stays 4 however many
  // operations are enabled.
  const ScriptedDraw plus{4, 0}, minus{4, 1}, times{4, 2}, divide{4, 3};
  QTest::newRow("all, first draw") << "＋－×÷" << Script{times} << "×";
  // The draws 1, 3 and 2 hit disabled operations and are each drawn again, until 0 gives ＋; all
  // four entries are used up.
  QTest::newRow("only ＋ redraws the others") << "＋" << Script{minus, divide, times, plus} << "＋";
  QTest::newRow("× and ÷ give ÷") << "×÷" << Script{plus, divide} << "÷";
  QTest::newRow("× and ÷ give ×") << "×÷" << Script{minus, plus, times} << "×";
  QTest::newRow("only ÷") << "÷" << Script{divide} << "÷";
}

void TestBasics::operatorDraw() {
  QFETCH(QString, enabled);
  QFETCH(Script, script);
  QFETCH(QString, sign);
  ExerciseSettings s;
  s.addEnabled = enabled.contains(u'＋');
  s.subEnabled = enabled.contains(u'－');
  s.mulEnabled = enabled.contains(u'×');
  s.divEnabled = enabled.contains(u'÷');
  ScriptedRandom random(script);
  QCOMPARE(QString::fromStdString(drawOperator(s, random)), sign);
  QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
}

void TestBasics::noOperationFailsWithoutDrawing() {
  ExerciseSettings s;
  // With nothing enabled, a draw repeated until it hits an enabled operation would never end, so
  // the error has to come before the first draw.
  s.addEnabled = s.subEnabled = s.mulEnabled = s.divEnabled = false;
  s.stepCount = 3;
  ScriptedRandom random;  // any draw would fail the test
  QVERIFY_THROWS_EXCEPTION(NoOperationError, (void)drawOperator(s, random));
  QVERIFY_THROWS_EXCEPTION(NoOperationError, (void)drawQuestion(s, random));
}

// drawQuestion: reseed, op1, then op2 and op3 as the steps ask, then the rule of the signs.
void TestBasics::questionDraw_data() {
  QTest::addColumn<int>("steps");
  QTest::addColumn<Script>("script");
  QTest::addColumn<QString>("question");
  const ScriptedDraw plus{4, 0}, minus{4, 1}, times{4, 2}, divide{4, 3};
  QTest::newRow("one step") << 1 << Script{minus, sub(9), sub(2)} << "9－2＝";
  QTest::newRow("steps 0 give one") << 0 << Script{plus, add(1), add(2)} << "1＋2＝";
  QTest::newRow("steps 4 give one") << 4 << Script{plus, add(1), add(2)} << "1＋2＝";
  // Both signs are drawn before the first operand. Then 2 and 3 give the dividend 6, and 4 is the
  // term added.
  QTest::newRow("two steps") << 2 << Script{divide, plus, div(2), div(3), add(4)} << "6÷2＋4＝";
  QTest::newRow("three steps, signs may repeat")
      << 3 << Script{times, plus, times, mul(2), mul(3), mul(4), mul(5)} << "2×3＋4×5＝";
  // The last bound is 1 + 2 + 3 = 6, so 5 is the largest value it allows and the answer is still
  // 1.
  QTest::newRow("three steps ending in －")
      << 3 << Script{plus, plus, minus, add(1), add(2), add(3), below(6, 5)} << "1＋2＋3－5＝";
}

void TestBasics::questionDraw() {
  QFETCH(int, steps);
  QFETCH(Script, script);
  QFETCH(QString, question);
  ExerciseSettings s = settingsWith(kTestLimits, false);
  // The scripts contain × and ÷; if these were disabled, their operator draws would be rejected
  // and the rest of the script would no longer line up.
  s.mulEnabled = s.divEnabled = true;
  s.stepCount = steps;
  ScriptedRandom random(script);
  try {
    const Question q = drawQuestion(s, random);
    QCOMPARE(QString::fromStdString(q.questionText), question);
    // The second sign is set for two or three steps and the third for three; other step counts
    // leave both empty.
    QCOMPARE(q.op2.empty(), steps < 2 || steps > 3);
    QCOMPARE(q.op3.empty(), steps != 3);
  } catch (const std::exception& e) {
    QFAIL(e.what());
  }
  QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
  // One reseed belongs to one question, however many draws it takes.
  QCOMPARE(random.reseeds(), 1);
}

// The program's own source reseeds from the clock before every question: two reseeds in a row must
// start different sequences, or every question of a paper would be the same.
void TestBasics::clockReseedsDiffer() {
  XoshiroSource random;
  const auto draws = [&random] {
    random.reseed();
    std::vector<std::int64_t> out;
    // Four draws below 2^40 make a chance match of two independent sequences about 1 in 2^160, so
    // equal lists mean equal seeds.
    for (int i = 0; i < 4; ++i) out.push_back(random.rnd(std::int64_t{1} << 40));
    return out;
  };
  const std::vector<std::int64_t> first = draws();
  const std::vector<std::int64_t> second = draws();
  QVERIFY(first != second);
}

// A paper of ten questions as 出题 draws it, through the clock-seeded source and no stand-in.
void TestBasics::clockSeededPaperVaries() {
  ExerciseSettings s;  // additions and subtractions within 100: thousands of questions
  std::set<std::string> questions;
  for (int i = 0; i < 10; ++i) questions.insert(drawQuestion(s, clockSeededSource()).questionText);
  // Ten questions may repeat by chance, so five different ones are enough; a source that restarted
  // the same sequence would give just one.
  QVERIFY2(questions.size() >= 5, (std::to_string(questions.size()) + " different of 10").c_str());
}

void TestBasics::realSourceBounds() {
  XoshiroSource random(1);
  // A rule that draws below a difference can ask for rnd(0), as in A－B－C with A equal to B, so
  // bounds below 1 must give 0 and not fail. The smallest 64-bit value is included because it has
  // no positive counterpart.
  for (const std::int64_t bound : {std::int64_t{1}, std::int64_t{0}, std::int64_t{-5},
                                   std::int64_t{std::numeric_limits<std::int64_t>::min()}}) {
    for (int i = 0; i < 100; ++i) QCOMPARE(random.rnd(bound), std::int64_t{0});
  }
  // Bounds beyond 32 bits use every bit: values above 2^32 and up to the bound occur.
  bool high = false;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t r = random.rnd(std::int64_t{1} << 62);
    QVERIFY(r >= 0 && r < (std::int64_t{1} << 62));
    // About half of the draws should pass 2^61, so missing it in all 1000 is practically
    // impossible for a source that uses the full width.
    high = high || r > (std::int64_t{1} << 61);
  }
  QVERIFY(high);
}

// A chi-square check per bound, the draws sorted into cells of equal width or by their remainder.
// 3·2^61 is where a modulo draw gives the lowest third 3/8 of the draws instead of 1/3, a
// multiply-and-shift draw without rejection gives remainder 2 (mod 3) only 1/4, and a 32-bit draw
// never reaches the upper two thirds.
void TestBasics::realSourceIsUniform_data() {
  QTest::addColumn<qint64>("bound");
  QTest::addColumn<qint64>("cellWidth");  // 0: cells by remainder mod `cells`
  QTest::addColumn<int>("cells");
  const qint64 big = qint64{3} * (qint64{1} << 61);
  QTest::newRow("rnd(2)") << qint64{2} << qint64{1} << 2;
  QTest::newRow("rnd(6)") << qint64{6} << qint64{1} << 6;
  QTest::newRow("rnd(10)") << qint64{10} << qint64{1} << 10;
  // The width is rounded up: 7 × 306783379 is 6 more than the bound. One less would leave the
  // value 2147483646 for an eighth cell, outside the vector.
  QTest::newRow("rnd(2147483647) in 7 cells") << qint64{2147483647} << qint64{306783379} << 7;
  QTest::newRow("rnd(3*2^61) in thirds") << big << (qint64{1} << 61) << 3;
  QTest::newRow("rnd(3*2^61) by remainder mod 3") << big << qint64{0} << 3;
}

void TestBasics::realSourceIsUniform() {
  QFETCH(qint64, bound);
  QFETCH(qint64, cellWidth);
  QFETCH(int, cells);
  // A fixed seed gives the same counts on each run, so the result does not vary by chance.
  XoshiroSource random(20240601);
  const int draws = 12000 * cells;
  std::vector<int> count(static_cast<std::size_t>(cells));
  for (int i = 0; i < draws; ++i) {
    const qint64 r = random.rnd(bound);
    // A width of 0 selects the remainder and so is not used as a divisor.
    ++count[static_cast<std::size_t>(cellWidth ? r / cellWidth : r % cells)];
  }
  double chi = 0;
  for (int c = 0; c < cells; ++c) {
    // The last cell may be cut off by the bound and then expects fewer draws: in the row of 7
    // cells it is 306783373 wide instead of 306783379.
    const double share = cellWidth
                             ? static_cast<double>(std::min(cellWidth, bound - c * cellWidth)) /
                                   static_cast<double>(bound)
                             : 1.0 / cells;
    const double expected = draws * share;
    // With 36000 draws in three cells, a cell that gets 3/8 of them holds 13500 instead of 12000
    // and alone adds 1500² / 12000 = 187.5.
    chi += (count[c] - expected) * (count[c] - expected) / expected;
  }
  // Well above the 99.9% point for up to 9 degrees of freedom (27.9), far below a biased draw.
  QVERIFY2(chi < 30, qPrintable(QString("chi-square %1").arg(chi)));
}

void TestBasics::realOperatorDrawIsFair() {
  ExerciseSettings s;
  s.addEnabled = false;
  s.subEnabled = s.mulEnabled = true;
  s.divEnabled = false;
  XoshiroSource random(7);
  int minus = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    const OperatorSign sign = drawOperator(s, random);
    // Half of the raw draws hit the disabled ＋ and ÷; none of these may come through.
    QVERIFY(sign == kMinus || sign == kTimes);
    minus += sign == kMinus;
  }
  // For a fair draw the standard deviation is √20000 / 2, about 71, so 500 is some seven
  // deviations from the middle.
  QVERIFY2(std::abs(minus - draws / 2) < 500, qPrintable(QString::number(minus)));
}

int runBasicTests(int argc, char** argv) {
  TestBasics t;
  // The result is 0 when all tests pass, and main adds it to those of the other groups to form the
  // exit code.
  return QTest::qExec(&t, argc, argv);
}

#include "tst_basics.moc"
