// The paper options over many real papers: every question checked by a reading of its own text
// (the result of each ＋ and － step, the carry of each column, the borrow of each column, no text
// twice on a paper); papers that must repeat; the questions to avoid; the count of different
// questions; and the settings that leave no question.
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "question_eval.h"
#include "rule_script.h"
#include "seeded_source.h"

namespace {

constexpr int kPapers = 25;
constexpr int kPaperCount = 40;

struct Step {
  QChar op;          // ＋ or －
  long double x, y;  // left side and the term taken in
};

// The ＋ and － steps of a question text, × and ÷ worked first; the value in `value`.
std::vector<Step> stepsOf(const QString& text, long double& value) {
  std::vector<long double> operands;
  QString ops, number;
  for (const QChar ch : text) {
    if (ch.isDigit()) {
      number += ch;
    } else {
      operands.push_back(number.toDouble());
      number.clear();
      if (ch != u'＝') ops += ch;
    }
  }
  std::vector<long double> terms{operands[0]};
  QString joins;
  for (int i = 0; i < ops.size(); ++i) {
    if (ops[i] == u'×') {
      terms.back() *= operands[i + 1];
    } else if (ops[i] == u'÷') {
      terms.back() /= operands[i + 1];
    } else {
      joins += ops[i];
      terms.push_back(operands[i + 1]);
    }
  }
  std::vector<Step> steps;
  value = terms[0];
  for (int i = 0; i < joins.size(); ++i) {
    steps.push_back({joins[i], value, terms[i + 1]});
    value = joins[i] == u'＋' ? value + terms[i + 1] : value - terms[i + 1];
  }
  return steps;
}

QString digits(long double v) {
  return QString::number(static_cast<qulonglong>(std::floor(std::fabs(v))));
}

// Adds the columns of |x| and |y| as written.
bool carriesInColumns(long double x, long double y) {
  const QString a = digits(x), b = digits(y);
  int carry = 0;
  for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i].digitValue() : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
    carry = da + db + carry >= 10;
    if (carry) return true;
  }
  return false;
}

// Takes the smaller of |x| and |y| from the larger, column by column.
bool borrowsInColumns(long double x, long double y) {
  if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
  const QString a = digits(x), b = digits(y);
  int borrow = 0;
  for (int i = 0; i < a.size(); ++i) {
    const int da = a[a.size() - 1 - i].digitValue();
    const int db = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
    borrow = da - db - borrow < 0;
    if (borrow) return true;
  }
  return false;
}

bool meets(ColumnRule rule, bool did) {
  return rule == ColumnRule::kAny || did == (rule == ColumnRule::kYes);
}

// What is wrong with q under the options, or empty.
QString optionProblem(const Question& q, const ExerciseSettings& s) {
  long double value = 0;
  const std::vector<Step> steps = stepsOf(QString::fromStdString(q.questionText), value);
  if (std::fabs(value - q.answer) > 1e-9L * std::max(1.0L, std::fabs(value))) return "answer";
  const long double addTop = std::max(0, atoi(s.addLimit.c_str()));
  const long double subTop = std::max(0, atoi(s.subLimit.c_str()));
  bool carried = false, borrowed = false, anyPlus = false, anyMinus = false;
  for (const Step& st : steps) {
    if (st.op == u'＋') {
      anyPlus = true;
      carried |= carriesInColumns(st.x, st.y);
      const long double r = st.x + st.y;
      if (s.answerWithin && (r > addTop || r < (s.allowNegative ? -addTop : 0))) return "＋ range";
    } else {
      anyMinus = true;
      borrowed |= borrowsInColumns(st.x, st.y);
      const long double r = st.x - st.y;
      if (s.answerWithin && (st.x > subTop || r < (s.allowNegative ? -subTop : 0))) {
        return "－ range";
      }
    }
  }
  if (anyPlus && !meets(s.carry, carried)) return "carry";
  if (anyMinus && !meets(s.borrow, borrowed)) return "borrow";
  return {};
}

ExerciseSettings optionSettings(const QString& ops, int steps, const QStringList& limits,
                                bool negative) {
  ExerciseSettings s = settingsWith(limits, negative);
  s.stepCount = steps;
  s.addEnabled = ops.contains('a');
  s.subEnabled = ops.contains('s');
  s.mulEnabled = ops.contains('m');
  s.divEnabled = ops.contains('d');
  return s;
}

// Every text of one step the settings allow, read from the settings alone.
std::set<std::string> everyOneStepText(const ExerciseSettings& s) {
  std::set<std::string> texts;
  const auto add = [&](long long a, const char* sign, long long b) {
    const std::string text = std::to_string(a) + sign + std::to_string(b) + "＝";
    Question q;
    q.questionText = text;
    q.answer = static_cast<double>(*evaluateQuestion(text));
    if (optionProblem(q, s).isEmpty()) texts.insert(text);
  };
  const auto n = [](const std::string& limit) { return std::max(1, atoi(limit.c_str())); };
  for (long long a = 0; s.addEnabled && a < n(s.addLimit); ++a) {
    for (long long b = 0; b < n(s.addLimit); ++b) add(a, "＋", b);
  }
  for (long long a = 0; s.subEnabled && a < n(s.subLimit); ++a) {
    for (long long b = 0; b < n(s.subLimit); ++b) {
      if (a >= b || s.allowNegative) add(a, "－", b);
    }
  }
  for (long long a = 0; s.mulEnabled && a < n(s.mulLimit); ++a) {
    for (long long b = 0; b < n(s.mulLimit); ++b) add(a, "×", b);
  }
  const int div = n(s.divLimit);
  for (long long b = 1; s.divEnabled && b <= std::max(1, div - 1); ++b) {
    for (long long q = 0; q < (div == 1 ? 1 : div); ++q) add(b * q, "÷", b);
  }
  return texts;
}

}  // namespace

class TestOptions : public QObject {
  Q_OBJECT

 private slots:
  void everyQuestionKeepsTheOptions_data();
  void everyQuestionKeepsTheOptions();
  void papersThatMustRepeat_data();
  void papersThatMustRepeat();
  void avoidedTextsComeLast();
  void differentQuestionCounts_data();
  void differentQuestionCounts();
  void impossibleSettings_data();
  void impossibleSettings();
};

void TestOptions::everyQuestionKeepsTheOptions_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<ColumnRule>("carry");
  QTest::addColumn<ColumnRule>("borrow");
  QTest::addColumn<bool>("noRepeats");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  const QStringList l20 = {"20", "20", "20", "20"}, l100 = {"100", "100", "100", "100"};
  const QStringList big = {"2147483647", "2147483647", "3000", "3000"};
  const QStringList odd = {"100", "37", "12", "9"};
  // clang-format off
  QTest::newRow("＋ 20 within")                << "a" << 1 << l20 << false << true << any << any << false;
  QTest::newRow("＋ 20 within, carry")         << "a" << 1 << l20 << false << true << yes << any << false;
  QTest::newRow("＋ 20 within, no carry")      << "a" << 1 << l20 << false << true << no << any << true;
  QTest::newRow("＋ 100 carry")                << "a" << 1 << l100 << false << false << yes << any << true;
  QTest::newRow("＋ 100 within, no carry")    << "a" << 1 << odd << false << true << no << any << true;
  QTest::newRow("＋ 2^31-1 within, carry")     << "a" << 1 << big << false << true << yes << any << true;
  QTest::newRow("＋ 2^31-1 no carry")          << "a" << 1 << big << false << false << no << any << false;
  QTest::newRow("－ 20 borrow")                << "s" << 1 << l20 << false << true << any << yes << true;
  QTest::newRow("－ 20 no borrow, negatives")  << "s" << 1 << l20 << true << false << any << no << true;
  QTest::newRow("－ 37 borrow, negatives")     << "s" << 1 << odd << true << true << any << yes << true;
  QTest::newRow("－ 2^31-1 borrow")            << "s" << 1 << big << false << false << any << yes << true;
  QTest::newRow("－ 2^31-1 no borrow, neg.")   << "s" << 1 << big << true << false << any << no << false;
  QTest::newRow("＋－×÷ 20 all options")       << "asmd" << 1 << l20 << false << true << yes << yes << true;
  QTest::newRow("＋－ 100 carry, no borrow")   << "as" << 1 << l100 << false << true << yes << no << true;
  QTest::newRow("2 steps ＋－ 20 within")      << "as" << 2 << l20 << false << true << any << any << true;
  QTest::newRow("2 steps ＋－ 20 within, neg.")<< "as" << 2 << l20 << true << true << any << any << true;
  QTest::newRow("2 steps ＋－ 100 carry, borrow") << "as" << 2 << l100 << false << false << yes << yes << true;
  QTest::newRow("2 steps all 20 within, no carry") << "asmd" << 2 << l20 << false << true << no << any << true;
  QTest::newRow("2 steps all, odd limits")     << "asmd" << 2 << odd << false << true << yes << no << true;
  QTest::newRow("3 steps ＋－ 100 within")     << "as" << 3 << l100 << false << true << any << any << true;
  QTest::newRow("3 steps ＋－ 100 no carry, no borrow") << "as" << 3 << l100 << false << false << no << no << false;
  QTest::newRow("3 steps all 20 within, neg.") << "asmd" << 3 << l20 << true << true << any << any << true;
  QTest::newRow("3 steps ＋× large, carry")    << "am" << 3 << big << false << false << yes << any << true;
  // clang-format on
}

void TestOptions::everyQuestionKeepsTheOptions() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  ExerciseSettings s = optionSettings(ops, steps, limits, negative);
  QFETCH(bool, within);
  QFETCH(ColumnRule, carry);
  QFETCH(ColumnRule, borrow);
  QFETCH(bool, noRepeats);
  s.answerWithin = within;
  s.carry = carry;
  s.borrow = borrow;
  s.noRepeats = noRepeats;
  SeededSource random;
  std::set<std::string> signsSeen;
  for (int p = 0; p < kPapers; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, kPaperCount);
    QCOMPARE(int(paper.size()), kPaperCount);
    std::set<std::string> texts;
    for (const Question& q : paper) {
      const QString problem = optionProblem(q, s);
      QVERIFY2(problem.isEmpty(),
               qPrintable(QString::fromStdString(q.questionText + q.answerText) + ": " + problem));
      QCOMPARE(q.answerText, formatAnswer(q.answer));
      texts.insert(q.questionText);
      signsSeen.insert(q.op1 + q.op2 + q.op3);
    }
    if (noRepeats) QCOMPARE(int(texts.size()), kPaperCount);
  }
  // The options hold back no enabled operation.
  for (const QChar letter : ops) {
    const OperatorSign sign = kSigns[QString("asmd").indexOf(letter)];
    QVERIFY(std::any_of(signsSeen.begin(), signsSeen.end(),
                        [&](const std::string& seen) { return seen.find(sign) == 0; }));
  }
}

// Settings that allow fewer questions than the paper has: each round brings every allowed one
// once, and only then do they come again.
void TestOptions::papersThatMustRepeat_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<int>("count");
  QTest::newRow("＋ within 3") << "a" << QStringList{"3", "1", "1", "1"} << false << true << 20;
  QTest::newRow("＋ 3, － 4") << "as" << QStringList{"3", "4", "1", "1"} << false << true << 40;
  QTest::newRow("－ 3 negatives") << "s" << QStringList{"1", "3", "1", "1"} << true << false << 25;
  QTest::newRow("all four, limits 2 and 3")
      << "asmd" << QStringList{"2", "2", "2", "3"} << false << false << 40;
}

void TestOptions::papersThatMustRepeat() {
  QFETCH(QString, ops);
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  QFETCH(bool, within);
  QFETCH(int, count);
  ExerciseSettings s = optionSettings(ops, 1, limits, negative);
  s.answerWithin = within;
  s.noRepeats = true;
  const std::set<std::string> every = everyOneStepText(s);
  QCOMPARE(differentQuestionCount(s), std::optional<std::int64_t>(every.size()));
  SeededSource random;
  for (int p = 0; p < 20; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, count);
    for (std::size_t from = 0; from < paper.size(); from += every.size()) {
      std::set<std::string> round;
      const std::size_t to = std::min(paper.size(), from + every.size());
      for (std::size_t i = from; i < to; ++i) {
        QVERIFY2(every.contains(paper[i].questionText), paper[i].questionText.c_str());
        round.insert(paper[i].questionText);
      }
      QCOMPARE(round.size(), to - from);
    }
  }
}

// A review paper's due questions come in no fresh question until every other has come.
void TestOptions::avoidedTextsComeLast() {
  ExerciseSettings s = optionSettings("as", 1, {"3", "3", "1", "1"}, false);
  s.answerWithin = true;
  s.noRepeats = true;
  const std::set<std::string> avoid = {"1＋1＝", "2－2＝", "0＋0＝", "not a question", "7＋7＝"};
  const std::set<std::string> every = everyOneStepText(s);  // 8 sums and 6 differences
  SeededSource random;
  for (int p = 0; p < 20; ++p) {
    const std::vector<Question> paper = drawPaper(s, random, int(every.size()), avoid);
    std::set<std::string> fresh;
    for (std::size_t i = 0; i < every.size() - 3; ++i) {
      QVERIFY2(!avoid.contains(paper[i].questionText), paper[i].questionText.c_str());
      fresh.insert(paper[i].questionText);
    }
    QCOMPARE(fresh.size(), every.size() - 3);
  }
  // Several steps: a due text never comes while others are left.
  s.stepCount = 2;
  s.addLimit = s.subLimit = "6";
  std::set<std::string> due;
  for (const Question& q : drawPaper(s, random, 30)) due.insert(q.questionText);
  for (int p = 0; p < 10; ++p) {
    for (const Question& q : drawPaper(s, random, 30, due)) {
      QVERIFY2(!due.contains(q.questionText), q.questionText.c_str());
    }
  }
}

void TestOptions::differentQuestionCounts_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<ColumnRule>("carry");
  QTest::addColumn<ColumnRule>("borrow");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes, no = ColumnRule::kNo;
  const QStringList l = {"57", "64", "13", "11"};
  QTest::newRow("＋ 20 within") << "a" << QStringList{"20", "1", "1", "1"} << false << true << any
                                << any;
  QTest::newRow("＋ 57 within, carry") << "a" << l << false << true << yes << any;
  QTest::newRow("＋ 57 no carry") << "a" << l << false << false << no << any;
  QTest::newRow("－ 64 borrow") << "s" << l << false << false << any << yes;
  QTest::newRow("－ 64 borrow, negatives") << "s" << l << true << false << any << yes;
  QTest::newRow("－ 64 no borrow, negatives") << "s" << l << true << true << any << no;
  QTest::newRow("× 13, ÷ 11") << "md" << l << false << true << yes << yes;
  QTest::newRow("÷ 1") << "d" << QStringList{"1", "1", "1", "1"} << false << false << any << any;
  QTest::newRow("all, limits 0 and -3")
      << "asmd" << QStringList{"0", "-3", "0", "0"} << false << true << no << no;
}

// The count the 友情提示 gives equals the texts found by trying every pair.
void TestOptions::differentQuestionCounts() {
  QFETCH(QString, ops);
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  QFETCH(bool, within);
  QFETCH(ColumnRule, carry);
  QFETCH(ColumnRule, borrow);
  ExerciseSettings s = optionSettings(ops, 1, limits, negative);
  s.answerWithin = within;
  s.carry = carry;
  s.borrow = borrow;
  QCOMPARE(differentQuestionCount(s), std::optional<std::int64_t>(everyOneStepText(s).size()));
  s.stepCount = 2;
  QCOMPARE(differentQuestionCount(s), std::nullopt);
}

void TestOptions::impossibleSettings_data() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  QTest::addColumn<QStringList>("limits");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<ColumnRule>("carry");
  QTest::addColumn<ColumnRule>("borrow");
  QTest::addColumn<bool>("noRepeats");
  QTest::addColumn<QString>("message");
  const ColumnRule any = ColumnRule::kAny, yes = ColumnRule::kYes;
  const QString tooRare = "这样的出题设置很难出到合要求的题，请放宽得数范围、进位或退位的要求哟！";
  const QStringList l = {"4", "10", "5", "5"};
  // clang-format off
  QTest::newRow("＋ within 4, carry")   << "a" << 1 << l << false << true << yes << any << false
      << "加法 4 以内出不了要进位的题，请改一改出题设置哟！";
  QTest::newRow("＋ within 9, carry")   << "a" << 1 << QStringList{"9", "1", "1", "1"} << false << true << yes << any << true
      << "加法 9 以内出不了要进位的题，请改一改出题设置哟！";
  QTest::newRow("＋ 5, carry")          << "a" << 1 << QStringList{"5", "1", "1", "1"} << false << false << yes << any << false
      << "加法 5 以内出不了要进位的题，请改一改出题设置哟！";
  QTest::newRow("－ 10, borrow")        << "s" << 1 << l << false << false << any << yes << false
      << "减法 10 以内出不了要退位的题，请改一改出题设置哟！";
  QTest::newRow("－ 10, borrow, neg.")  << "s" << 1 << l << true << false << any << yes << true
      << "减法 10 以内出不了要退位的题，请改一改出题设置哟！";
  QTest::newRow("＋× ＋ impossible")     << "am" << 1 << l << false << true << yes << any << true
      << "加法 4 以内出不了要进位的题，请改一改出题设置哟！";
  QTest::newRow("2 steps ＋ within 4, carry") << "a" << 2 << l << false << true << yes << any << false << tooRare;
  QTest::newRow("3 steps － 10, borrow") << "s" << 3 << l << false << true << any << yes << true << tooRare;
  // clang-format on
}

// Each ends with its message at once, never with a hang.
void TestOptions::impossibleSettings() {
  QFETCH(QString, ops);
  QFETCH(int, steps);
  QFETCH(QStringList, limits);
  QFETCH(bool, negative);
  ExerciseSettings s = optionSettings(ops, steps, limits, negative);
  QFETCH(bool, within);
  QFETCH(ColumnRule, carry);
  QFETCH(ColumnRule, borrow);
  QFETCH(bool, noRepeats);
  QFETCH(QString, message);
  s.answerWithin = within;
  s.carry = carry;
  s.borrow = borrow;
  s.noRepeats = noRepeats;
  SeededSource random;
  try {
    (void)drawPaper(s, random, kPaperCount);
    QFAIL("a paper was drawn");
  } catch (const PaperOptionsError& e) {
    QCOMPARE(QString::fromUtf8(e.what()), message);
  }
}

int runOptionTests(int argc, char** argv) {
  TestOptions t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_options.moc"
