// The question forms 填空, 比大小, 有余数的除法 and 括号: every question of many papers checked by
// reading its text here again (a blank tried with every candidate number, each step of a
// bracketed question worked out), the odds of the blank's position, the relation and the
// remainder, the shares of a paper, marking from texts and reading texts back.
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generator.h"
#include "random_source.h"
#include "scripted_random.h"
#include "seeded_source.h"

namespace {

// ---- An evaluator of shown texts of its own ----------------------------------------------

struct Step {
  QChar op;
  // The value left of the sign as worked so far, the term taken in, and the result. In 9－2－3 the
  // second step has 7, 3 and 4.
  long double left, right, value;
  bool bracketed;
};

// `ok` turns false at a missing number, an unclosed pair or text left over, and stays false. The
// value and the steps count for something only while it is true.
struct Worked {
  bool ok = true;
  long double value = 0;
  // In the order worked, so inner steps come first: "12－5×（3＋4）" gives 3＋4, then 5×7, then 12－35.
  std::vector<Step> steps;
};

// Reads "12－5×（3＋4）" left to right: × ÷ before ＋ －, a pair first; every step on the way.
class Reader {
 public:
  explicit Reader(QString text) : text_(std::move(text)) {}
  // To be called once per Reader, since the position is not set back to the start.
  Worked work() {
    Worked w;
    w.value = sum(w, false);
    // Text left unread is an error too. "3＋4＝" stops in front of its ＝ and is not ok, so callers
    // pass a question without its ＝.
    w.ok = w.ok && at_ == text_.size();
    return w;
  }

 private:
  // Either a pair, worked by calling sum() again from behind its （, or a plain number. The
  // recursion is what lets a pair stand wherever a number can.
  long double operand(Worked& w, bool inPair) {
    if (at_ < text_.size() && text_[at_] == u'（') {
      ++at_;
      const long double v = sum(w, true);
      // A missing ） only clears `ok`. The position may then run past the end, which the bounds
      // checks before each read allow for.
      if (at_ >= text_.size() || text_[at_] != u'）') w.ok = false;
      ++at_;
      return v;
    }
    (void)inPair;
    QString digits;
    // The ASCII '-' belongs to a number, while the full-width － is the sign of a step. A negative
    // answer filled into a blank thus reads as meant: 5－-3 is 5 less -3, or 8.
    if (at_ < text_.size() && text_[at_] == u'-') digits += text_[at_++];
    while (at_ < text_.size() && text_[at_].isDigit()) digits += text_[at_++];
    bool ok = false;
    const long double v = digits.toDouble(&ok);
    if (!ok) w.ok = false;
    return v;
  }
  // Works a run of × and ÷ from the left before sum() sees it: 24÷4×3 is 6×3 = 18, not 24÷12.
  long double term(Worked& w, bool inPair) {
    long double v = operand(w, inPair);
    while (at_ < text_.size() && (text_[at_] == u'×' || text_[at_] == u'÷')) {
      const QChar op = text_[at_++];
      const long double x = operand(w, inPair);
      // A division by 0 gives NAN instead of being carried out. The step is still recorded, so the
      // steps can be counted and checkSteps can refuse its divisor.
      const long double r = op == u'×' ? v * x : (x == 0 ? NAN : v / x);
      w.steps.push_back({op, v, x, r, inPair});
      v = r;
    }
    return v;
  }
  // Takes in finished terms from the left, so 9－2－3 is 7－3 = 4. Also the entry for a whole text
  // and for the inside of a pair; `inPair` marks the steps it records.
  long double sum(Worked& w, bool inPair) {
    long double v = term(w, inPair);
    while (at_ < text_.size() && (text_[at_] == u'＋' || text_[at_] == u'－')) {
      const QChar op = text_[at_++];
      const long double x = term(w, inPair);
      const long double r = op == u'＋' ? v + x : v - x;
      w.steps.push_back({op, v, x, r, inPair});
      v = r;
    }
    return v;
  }
  QString text_;
  // The next character not yet read, shared by the three methods; whichever reads a character
  // moves it on.
  qsizetype at_ = 0;
};

Worked worked(const QString& text) { return Reader(text).work(); }

// Turned from UTF-8 into a QString, where a sign such as ＋ or □ is one character, so the tests can
// count and index signs.
QString shown(const Question& q) { return QString::fromStdString(q.questionText); }

// The steps of any question keep the options of its settings: no negatives unless allowed,
// divisions even (a fraction only where the three-step rule gives one), the answer range.
void checkSteps(const Worked& w, const ExerciseSettings& s, const QString& text) {
  // A failed check returns from this function only. The test is marked as failed, but the caller's
  // loop goes on with its next question.
  QVERIFY2(w.ok, qPrintable(text));
  const long double add = s.addLimit.empty() ? 0 : std::stold(s.addLimit);
  const long double sub = s.subLimit.empty() ? 0 : std::stold(s.subLimit);
  // A limit of 0 counts as 1 for × and ÷, while ＋ and － keep it as 0. An empty limit is accepted
  // for ＋ and － alone, as stold throws on it here.
  const long double mul = std::max<long double>(1, std::stold(s.mulLimit));
  const long double div = std::max<long double>(1, std::stold(s.divLimit));
  for (const Step& st : w.steps) {
    // Asked of each step and not just the result: 3－5＋4 ends at 2 but is refused for its －2 on the
    // way.
    if (!s.allowNegative) QVERIFY2(st.value >= 0, qPrintable(text));
    if (st.op == u'÷') {
      QVERIFY2(st.right != 0, qPrintable(text));
      // Each ÷ on the way must come out whole, in questions of three steps too.
      QVERIFY2(st.value == std::trunc(st.value), qPrintable(text));
      // The table limits are held against questions of two steps or more; a single × or ÷ is left
      // to its own limit.
      if (s.withinTable && w.steps.size() > 1) {
        // Both ends are included for ÷: under 10, 90÷9 with its quotient 10 passes and 99÷9 with
        // 11 does not.
        QVERIFY2(st.right >= 1 && st.right <= div && st.value <= div, qPrintable(text));
      }
    }
    if (st.op == u'×' && s.withinTable && w.steps.size() > 1) {
      // Factors stay below the limit itself: under 10, 9×9 passes and 10×2 does not.
      QVERIFY2(st.left < mul && st.right < mul, qPrintable(text));
    }
    if (s.answerWithin && st.op == u'＋') QVERIFY2(st.value <= add, qPrintable(text));
    // For － the number taken from is bounded, not the result: under 20, 21－5 is refused although
    // 16 is small enough. For ＋ above it is the sum.
    if (s.answerWithin && st.op == u'－') QVERIFY2(st.left <= sub, qPrintable(text));
  }
}

// `ops` names the enabled signs by the letters a, s, m and d, in any order. One limit serves all
// four signs.
ExerciseSettings settingsOf(const QString& ops, int steps, const QString& limit, bool negative,
                            bool within, bool table) {
  ExerciseSettings s;
  s.stepCount = steps;
  s.addEnabled = ops.contains('a');
  s.subEnabled = ops.contains('s');
  s.mulEnabled = ops.contains('m');
  s.divEnabled = ops.contains('d');
  s.addLimit = s.subLimit = s.mulLimit = s.divLimit = limit.toStdString();
  s.allowNegative = negative;
  s.answerWithin = within;
  s.withinTable = table;
  return s;
}

// The names and types must match the QFETCH lines of SETTINGS_FROM_ROW, and the order must match
// the values in each row of settingsRows.
void settingsColumns() {
  QTest::addColumn<QString>("ops");
  QTest::addColumn<int>("steps");
  QTest::addColumn<QString>("limit");
  QTest::addColumn<bool>("negative");
  QTest::addColumn<bool>("within");
  QTest::addColumn<bool>("table");
}

// Shared by the blank and the bracket tests, so a row added here has to suit both. The ×÷ row has
// no bracketed question to give, and bracketsChangeTheOrder expects a refusal for it.
void settingsRows() {
  QTest::newRow("＋－ one step 10") << "as" << 1 << "10" << false << false << false;
  QTest::newRow("×÷ one step 10") << "md" << 1 << "10" << false << false << false;
  QTest::newRow("all one step 100") << "asmd" << 1 << "100" << false << false << false;
  QTest::newRow("all two steps 10") << "asmd" << 2 << "10" << false << false << false;
  QTest::newRow("all two steps 10 negatives") << "asmd" << 2 << "10" << true << false << false;
  QTest::newRow("all three steps 10") << "asmd" << 3 << "10" << false << false << false;
  QTest::newRow("all two steps 20 within") << "asmd" << 2 << "20" << false << true << false;
  QTest::newRow("all three steps 10 table") << "asmd" << 3 << "10" << false << false << true;
  QTest::newRow("－× two steps 5") << "sm" << 2 << "5" << false << false << false;
}

// Puts the row's columns and a const `settings` into the calling test. The last line has no
// semicolon, so the caller writes one.
#define SETTINGS_FROM_ROW \
  QFETCH(QString, ops);   \
  QFETCH(int, steps);     \
  QFETCH(QString, limit); \
  QFETCH(bool, negative); \
  QFETCH(bool, within);   \
  QFETCH(bool, table);    \
  const ExerciseSettings settings = settingsOf(ops, steps, limit, negative, within, table)

// The questions drawn for each row of a table; tests that count how often something comes up draw
// a multiple of it.
constexpr int kQuestions = 400;

// A source whose first draws follow a script, bounds checked, and the rest come from a seed.
class PrefixSource final : public RandomSource {
 public:
  explicit PrefixSource(std::vector<ScriptedDraw> prefix) : prefix_(std::move(prefix)) {}
  // Moves the later draws to seeds 1, 2, 3 and so on, which keeps a run repeatable. The place in
  // the script does not change.
  void reseed() override { rest_.seed64(++reseeds_); }
  std::int64_t rnd(std::int64_t bound) override {
    if (next_ < prefix_.size()) {
      const ScriptedDraw d = prefix_[next_++];
      // A different bound means the generator asked for something else than the script foresaw.
      // Throwing keeps a scripted value from answering the wrong draw, and lets a test pin the
      // bounds as well as the results.
      if (d.bound != bound) {
        throw ScriptError("draw " + std::to_string(next_) + " is rnd(" + std::to_string(bound) +
                          "), the script expects rnd(" + std::to_string(d.bound) + ")");
      }
      return d.value;
    }
    return rest_.rnd(bound);
  }
  // Draws answered from the script so far; the later seeded ones are not counted. Equal to the
  // script's length, it shows that the whole script was used.
  std::size_t scripted() const { return next_; }

 private:
  std::vector<ScriptedDraw> prefix_;
  std::size_t next_ = 0;
  XoshiroSource rest_;
  std::uint64_t reseeds_ = 0;
};

// Chi-square against equal counts, failing only at odds below one in ten million: a run makes
// dozens of these checks, and an uneven draw (a remainder or a position never drawn) is still far
// past it.
void checkEven(const std::vector<int>& counts, const QString& what) {
  // Indexed by the number of counts less one, so two counts use 28.37. The 0 in front only fills
  // index 0.
  static const double kCritical[] = {0,     28.37, 32.24, 35.41, 38.24, 40.86,
                                     43.34, 45.70, 47.97, 50.17, 52.31};
  // Fewer than two counts have nothing to compare, and more than 11 would read past the table.
  QVERIFY(counts.size() >= 2 && counts.size() <= 11);
  double total = 0;
  for (const int c : counts) total += c;
  const double expected = total / static_cast<double>(counts.size());
  double chi = 0;
  // Counts of 60 and 40 give an expected 50 and 100/50 + 100/50 = 4, far below 28.37. With nothing
  // counted the sum is NaN, which is not below the limit, so the check fails instead of passing on
  // no data.
  for (const int c : counts) chi += (c - expected) * (c - expected) / expected;
  QVERIFY2(chi < kCritical[counts.size() - 1],
           qPrintable(QString("%1: chi-square %2 over %3").arg(what).arg(chi).arg(counts.size())));
}

}  // namespace

// The tests read the shown text with the evaluator above and not with the generator's own, so an
// error in the generator is not repeated in the check. Texts and answers are compared as the child
// would see them.
class TestForms : public QObject {
  Q_OBJECT

 private slots:
  void blankHasExactlyOneAnswer_data() {
    settingsColumns();
    settingsRows();
  }
  void blankHasExactlyOneAnswer() {
    SETTINGS_FROM_ROW;
    SeededSource random;
    for (int n = 0; n < kQuestions; ++n) {
      const Question q = drawQuestionOfForm(settings, random, QuestionForm::kBlank);
      const QString text = shown(q);
      QCOMPARE(q.form, QuestionForm::kBlank);
      QCOMPARE(text.count(u'□'), 1);
      const qsizetype equals = text.indexOf(u'＝');
      const QString left = text.left(equals);
      const long double result = text.mid(equals + 1).toDouble();
      // The 0 put in for the blank only makes the text readable for counting its steps. Its value
      // is not used, and a ÷0 still counts as a step.
      QCOMPARE(worked(left.section(u'□', 0, 0) + "0" + left.section(u'□', 1)).steps.size(),
               static_cast<std::size_t>(settings.stepCount));
      // Every number that could be the blank, tried: exactly the answer fits.
      // The blank can be at most the result and every operand multiplied together.
      long double largest = std::fabs(result) + 1;
      // For □÷4＝6 the start is 6 + 1 = 7 and the 4 makes it 28, above the answer 24; the search
      // below then runs from -50 to 78.
      for (const QString& part : left.split(QRegularExpression("[＋－×÷□]"), Qt::SkipEmptyParts)) {
        // An operand of 0 counts as 1, or the product would collapse to 0 and the search would end
        // too early.
        largest *= std::max<long double>(1, std::fabs(static_cast<long double>(part.toDouble())));
      }
      // Keeps the search short. An answer beyond the cap would find no fit and fail the test, not
      // slip through.
      largest = std::min<long double>(largest, 1e6);
      // Read once, then every candidate worked out: × ÷ first, then ＋ － from the left.
      std::vector<long double> operands;
      std::vector<QChar> signs;
      int blank = -1;
      // Split in front of and behind each sign, so the signs stay as parts of their own: 8＋□－3
      // becomes 8, ＋, □, －, 3.
      for (const QString& part :
           left.split(QRegularExpression("(?=[＋－×÷])|(?<=[＋－×÷])"), Qt::SkipEmptyParts)) {
        if (part == "＋" || part == "－" || part == "×" || part == "÷") {
          signs.push_back(part[0]);
        } else {
          if (part == "□") blank = static_cast<int>(operands.size());
          // "□" is no number and goes in as 0, a place that valueWith overwrites with each
          // candidate.
          operands.push_back(part.toDouble());
        }
      }
      QVERIFY(blank >= 0 && operands.size() == signs.size() + 1);
      // In 30－□×2 with 10 for the blank, the － moves 30 into `sum` and makes 10 the term, the ×
      // makes the term 20, and the end takes it off: 10. No value comes back where the candidate
      // would be a divisor of 0.
      const auto valueWith = [&](long double x) -> std::optional<long double> {
        std::vector<long double> v = operands;
        v[static_cast<std::size_t>(blank)] = x;
        long double sum = 0, term = v[0];
        QChar pending = u'＋';
        // Runs one past the last sign, with ＝ standing in as a closing sign; without that round
        // the last term would not be added in.
        for (std::size_t i = 0; i <= signs.size(); ++i) {
          const QChar op = i < signs.size() ? signs[i] : QChar(u'＝');
          if (op == u'×' || op == u'÷') {
            if (op == u'÷' && v[i + 1] == 0) return std::nullopt;
            term = op == u'×' ? term * v[i + 1] : term / v[i + 1];
            continue;
          }
          sum = pending == u'＋' ? sum + term : sum - term;
          pending = op;
          if (i < signs.size()) term = v[i + 1];
        }
        return sum;
      };
      std::vector<long long> fits;
      // Starts below 0 and ends beyond the largest estimate, so a second fit just outside the
      // expected range is found as well.
      for (long long x = -50; x <= static_cast<long long>(largest) + 50; ++x) {
        const std::optional<long double> v = valueWith(static_cast<long double>(x));
        // The tolerance takes up rounding from candidates that do not divide evenly. Whole numbers
        // alone are tried.
        if (v && std::fabs(*v - result) < 1e-9) fits.push_back(x);
      }
      // No fit fails as well as several: 0×□＝0 would fit every candidate.
      QVERIFY2(fits.size() == 1, qPrintable(text + QString(" fits %1 numbers").arg(fits.size())));
      QCOMPARE(QString::number(fits[0]), QString::fromStdString(q.answerText));
      const QString filled = QString(left).replace(u'□', QString::fromStdString(q.answerText));
      // With its answer filled in, the question must keep to the settings on the way too, not just
      // reach the right result.
      checkSteps(worked(filled), settings, filled);
    }
  }

  void blankPositionsAreEven_data() {
    QTest::addColumn<int>("steps");
    QTest::newRow("one step") << 1;
    QTest::newRow("two steps") << 2;
    QTest::newRow("three steps") << 3;
  }
  void blankPositionsAreEven() {
    QFETCH(int, steps);
    ExerciseSettings s = settingsOf("asmd", steps, "10", false, false, false);
    // The position is the first draw of the question, whatever follows.
    for (int at = 0; at <= steps; ++at) {
      // The blank can stand at any of steps + 1 operands, so the script also demands that bound:
      // rnd(4) for three steps.
      PrefixSource scripted({{steps + 1, at}});
      QCOMPARE(drawQuestionOfForm(s, scripted, QuestionForm::kBlank).blankAt, at);
      QCOMPARE(scripted.scripted(), std::size_t{1});
    }
    SeededSource random;
    std::vector<int> counts(static_cast<std::size_t>(steps) + 1);
    // Three steps have four positions, so about 1000 draws are expected for each.
    for (int n = 0; n < 4000; ++n) {
      const Question q = drawQuestionOfForm(s, random, QuestionForm::kBlank);
      // The shown text agrees with the field.
      QCOMPARE(shown(q).left(shown(q).indexOf(u'□')).count(QRegularExpression("[＋－×÷]")),
               q.blankAt);
      ++counts[static_cast<std::size_t>(q.blankAt)];
    }
    checkEven(counts, "blank positions");
  }

  void comparisonIsRightAndNear_data() {
    settingsColumns();
    // Added after the shared columns, so each row must give its value last.
    QTest::addColumn<bool>("question");
    // Makes two rows of each setup, one with a plain number on the right and one with a second
    // question there. The table rule stays off in both.
    const auto both = [](const char* name, QString ops, int steps, QString limit, bool negative,
                         bool within) {
      QTest::newRow(name) << ops << steps << limit << negative << within << false << false;
      QTest::newRow((QByteArray(name) + " question").constData())
          << ops << steps << limit << negative << within << false << true;
    };
    both("＋－ one step 100", "as", 1, "100", false, false);
    both("all two steps 10", "asmd", 2, "10", false, false);
    both("all three steps 20 within", "asmd", 3, "20", false, true);
    both("＋－ one step 10 negatives", "as", 1, "10", true, false);
  }
  void comparisonIsRightAndNear() {
    SETTINGS_FROM_ROW;
    QFETCH(bool, question);
    // The macro's `settings` is const, so the choice of right side goes into a copy.
    ExerciseSettings s = settings;
    s.forms.compareWithQuestion = question;
    SeededSource random;
    std::map<QString, int> relations;
    // 1200 draws, about 400 for each of the three relations.
    for (int n = 0; n < 3 * kQuestions; ++n) {
      const Question q = drawQuestionOfForm(s, random, QuestionForm::kCompare);
      const QString text = shown(q);
      QCOMPARE(text.count(u'○'), 1);
      // ＝ is one of the possible answers, so it must not stand in the question.
      QVERIFY2(!text.contains(u'＝'), qPrintable(text));
      const Worked left = worked(text.section(u'○', 0, 0));
      const Worked right = worked(text.section(u'○', 1));
      checkSteps(left, s, text);
      checkSteps(right, s, text);
      // A plain number is read without any step, which tells the two kinds of right side apart.
      QCOMPARE(right.steps.empty(), !question);
      const QString sign = left.value > right.value ? "＞" : left.value < right.value ? "＜" : "＝";
      QCOMPARE(QString::fromStdString(q.answerText), sign);
      ++relations[sign];
      if (!question) {
        // Near the left's value: within a tenth of it, at least 3, and never below 0.
        const long double window = std::max<long double>(3, std::floor(std::fabs(left.value) / 10));
        // For a left value of 87 the right side may be 8 away, for 12 it may be 3 away, as a tenth
        // would leave just 1.
        QVERIFY2(std::fabs(left.value - right.value) <= window, qPrintable(text));
        if (!s.allowNegative) QVERIFY2(right.value >= 0, qPrintable(text));
      } else {
        // 3＋4○3＋4 could be answered without working anything out. Equal values from different
        // texts, as in 9－2○3＋4, are fine.
        QVERIFY2(text.section(u'○', 0, 0) != text.section(u'○', 1), qPrintable(text));
      }
    }
    // Asked before the line below, whose [] would quietly add a missing relation with a count of
    // 0.
    QCOMPARE(relations.size(), std::size_t{3});
    checkEven({relations["＞"], relations["＜"], relations["＝"]}, "relations");
  }

  // Pins both the bound 3 and its meaning: 0 is ＞, 1 is ＜ and 2 is ＝. The even relations above
  // rest on this one draw.
  void relationIsTheFirstDraw() {
    const ExerciseSettings s = settingsOf("as", 1, "100", false, false, false);
    const char* const signs[] = {"＞", "＜", "＝"};
    for (int k = 0; k < 3; ++k) {
      PrefixSource scripted({{3, k}});
      QCOMPARE(drawQuestionOfForm(s, scripted, QuestionForm::kCompare).answerText,
               std::string(signs[k]));
    }
  }

  void remainderIsBelowTheDivisor_data() {
    QTest::addColumn<QString>("divLimit");
    QTest::newRow("2") << "2";
    QTest::newRow("10") << "10";
    QTest::newRow("100") << "100";
  }
  void remainderIsBelowTheDivisor() {
    QFETCH(QString, divLimit);
    // Two steps are set, yet the pattern below lets through a single ÷: a remainder question has
    // one step whatever the settings say.
    ExerciseSettings s = settingsOf("d", 2, divLimit, false, false, false);
    const int limit = divLimit.toInt();
    SeededSource random;
    std::map<int, std::vector<int>> byDivisor;
    // 8000 draws, so that under 100, with its 99 divisors, about 80 still fall to each divisor.
    for (int n = 0; n < 20 * kQuestions; ++n) {
      const Question q = drawQuestionOfForm(s, random, QuestionForm::kRemainder);
      const QString text = shown(q);
      static const QRegularExpression kShape("^(\\d+)÷(\\d+)＝$");
      const QRegularExpressionMatch m = kShape.match(text);
      QVERIFY2(m.hasMatch(), qPrintable(text));
      const long long a = m.captured(1).toLongLong(), b = m.captured(2).toLongLong();
      // The divisor ends one below the limit. Under 2 it can only be 1, which leaves no remainder
      // but 0.
      QVERIFY(b >= 1 && b <= limit - 1);
      QVERIFY(a / b <= limit - 1);
      // 17÷5 is answered "3……2" and 15÷5 plain "3": a remainder of 0 is not written.
      const QString expected =
          a % b == 0 ? QString::number(a / b) : QString("%1……%2").arg(a / b).arg(a % b);
      QCOMPARE(QString::fromStdString(q.answerText), expected);
      auto& counts = byDivisor[static_cast<int>(b)];
      // One place for each possible remainder. A remainder that does not come up stays at 0 and so
      // counts against evenness.
      counts.resize(static_cast<std::size_t>(b));
      ++counts[static_cast<std::size_t>(a % b)];
    }
    for (const auto& [b, counts] : byDivisor) {
      // Divisor 1 has a single remainder and nothing to compare; beyond 11 checkEven has no limit
      // in its table.
      if (b >= 2 && b <= 11) checkEven(counts, QString("remainders of ÷%1").arg(b));
    }
    // The draws: the divisor 1..limit−1, the quotient, then the remainder below the divisor.
    if (limit >= 10) {
      // The 4 drawn makes the divisor 5, then come the quotient 3 and the remainder 2: 5×3 + 2 =
      // 17. The third bound is the divisor itself, which is what keeps the remainder below it.
      PrefixSource scripted({{limit - 1, 4}, {limit, 3}, {5, 2}});
      const Question q = drawQuestionOfForm(s, scripted, QuestionForm::kRemainder);
      QCOMPARE(q.questionText, std::string("17÷5＝"));
      QCOMPARE(q.answerText, std::string("3……2"));
      QCOMPARE(q.remainder, 2.0);
      QCOMPARE(scripted.scripted(), std::size_t{3});
    }
  }

  void bracketsChangeTheOrder_data() {
    settingsColumns();
    settingsRows();
  }
  void bracketsChangeTheOrder() {
    SETTINGS_FROM_ROW;
    SeededSource random;
    // A pair needs a ＋ or － inside and a －, × or ÷ beside it. － alone will do, as in 9－（3－1）; ＋
    // alone will not, nor × and ÷ without ＋ or －.
    const bool possible = (settings.addEnabled || settings.subEnabled) &&
                          (settings.subEnabled || settings.mulEnabled || settings.divEnabled);
    if (!possible) {
      QVERIFY_THROWS_EXCEPTION(PaperOptionsError,
                               (void)drawQuestionOfForm(settings, random, QuestionForm::kBrackets));
      return;
    }
    for (int n = 0; n < kQuestions; ++n) {
      const Question q = drawQuestionOfForm(settings, random, QuestionForm::kBrackets);
      const QString text = shown(q);
      QCOMPARE(text.count(u'（'), 1);
      QCOMPARE(text.count(u'）'), 1);
      QVERIFY2(text.endsWith(u'＝'), qPrintable(text));
      const QString body = text.chopped(1);
      const Worked w = worked(body);
      // A pair takes one sign inside and one outside, so a setting of one step still gives two.
      QCOMPARE(w.steps.size(), static_cast<std::size_t>(settings.stepCount == 3 ? 3 : 2));
      checkSteps(w, settings, text);
      QCOMPARE(QString::fromStdString(q.answerText), QString::number(static_cast<double>(w.value)));
      // The pair holds a ＋ or － outside any × ÷ of its own, and the sign next to it outside
      // binds tighter or is a － before it: else the brackets would change nothing.
      const qsizetype open = body.indexOf(u'（'), close = body.indexOf(u'）');
      const QString inside = body.mid(open + 1, close - open - 1);
      QVERIFY2(inside.contains(u'＋') || inside.contains(u'－'), qPrintable(text));
      // Stays a null character where the pair stands at that end of the text, and so matches none
      // of the signs below.
      const QChar before = open > 0 ? body[open - 1] : QChar();
      const QChar after = close + 1 < body.size() ? body[close + 1] : QChar();
      // 9－（3＋4） and （3＋4）×2 pass. 9＋（3＋4） and （3＋4）－2 fail, as they give the same without the
      // brackets.
      QVERIFY2(
          before == u'－' || before == u'×' || before == u'÷' || after == u'×' || after == u'÷',
          qPrintable(text));
    }
  }

  void formWithoutQuestionsIsRefused_data() {
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("remainder without ÷")
        << "as"
        << "100" << int(QuestionForm::kRemainder) << "出有余数的除法，请勾选除法哟！";
    // The divisor is drawn from 1 to one below the limit, and under 1 that range is empty.
    QTest::newRow("remainder under ÷ 1")
        << "d"
        << "1" << int(QuestionForm::kRemainder) << "出有余数的除法，除法的范围至少要是 2 哟！";
    QTest::newRow("brackets of ＋ alone")
        << "a"
        << "100" << int(QuestionForm::kBrackets)
        << "出带括号的题，请勾选加法或减法，再勾选乘法、除法或减法哟！";
    QTest::newRow("brackets of × alone")
        << "m"
        << "100" << int(QuestionForm::kBrackets)
        << "出带括号的题，请勾选加法或减法，再勾选乘法、除法或减法哟！";
    // Every factor 0: 0×□＝0 fits any number.
    QTest::newRow("blank of × under 1")
        << "m"
        << "1" << int(QuestionForm::kBlank)
        << "这样的出题设置出不了只有一个答案的填空题，请放宽范围或出题要求哟！";
  }
  void formWithoutQuestionsIsRefused() {
    QFETCH(QString, ops);
    QFETCH(QString, limit);
    QFETCH(int, form);
    QFETCH(QString, message);
    ExerciseSettings s = settingsOf(ops, 1, limit, false, false, false);
    SeededSource random;
    // Caught by hand because the message is compared too: its text is part of what this test
    // fixes.
    try {
      (void)drawQuestionOfForm(s, random, static_cast<QuestionForm>(form));
      QFAIL("drawn");
    } catch (const PaperOptionsError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // A paper with that form among others ends on its first row.
    s.forms.blank = 1;
    s.forms.remainder = form == int(QuestionForm::kRemainder) ? 1 : 0;
    s.forms.brackets = form == int(QuestionForm::kBrackets) ? 1 : 0;
    s.questionCount = 20;
    PaperDraw paper(s);
    // 填空 is in the paper's mix in each row here, so a form that can be drawn must not hide the one
    // that cannot. The row that refuses 填空 itself has no other form beside it and is left out.
    if (form != int(QuestionForm::kBlank)) {
      QVERIFY_THROWS_EXCEPTION(PaperOptionsError, (void)paper.next(random));
    }
  }

  // Weights and rows stand in the order of the QuestionForm values, since the test counts each
  // question at the number of its form.
  void sharesOfAPaper_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("10 填空 + 10 求得数")
        << 20 << QList<int>{1, 1, 0, 0, 0} << QList<int>{10, 10, 0, 0, 0};
    QTest::newRow("evenly on 40") << 40 << QList<int>{1, 1, 1, 1, 1} << QList<int>{8, 8, 8, 8, 8};
    QTest::newRow("evenly on 15 of 3")
        << 15 << QList<int>{1, 1, 0, 0, 1} << QList<int>{5, 5, 0, 0, 5};
    // 10 over three equal weights is 3 each with one left over, which goes to the first of them:
    // 4, 3, 3.
    QTest::newRow("evenly on 10 of 3")
        << 10 << QList<int>{1, 0, 1, 1, 0} << QList<int>{4, 0, 3, 3, 0};
    QTest::newRow("3 to 1") << 20 << QList<int>{0, 3, 1, 0, 0} << QList<int>{0, 15, 5, 0, 0};
    QTest::newRow("no result") << 25 << QList<int>{0, 0, 0, 1, 0} << QList<int>{0, 0, 0, 25, 0};
  }
  void sharesOfAPaper() {
    QFETCH(int, count);
    QFETCH(QList<int>, weights);
    QFETCH(QList<int>, rows);
    ExerciseSettings s = settingsOf("asmd", 2, "10", false, false, false);
    s.forms = {weights[0], weights[1], weights[2], weights[3], weights[4], false};
    s.noRepeats = true;
    // One source runs through all five papers, so each goes on from where the last one stopped.
    SeededSource random;
    std::set<QString> orders;
    for (int paper = 0; paper < 5; ++paper) {
      const std::vector<Question> questions = drawPaper(s, random, count);
      QList<int> got(5, 0);
      QString order;
      std::set<std::string> texts;
      for (const Question& q : questions) {
        ++got[static_cast<int>(q.form)];
        order += QString::number(static_cast<int>(q.form));
        texts.insert(q.questionText);
      }
      QCOMPARE(got, rows);
      // 不出重复题 over every form.
      QCOMPARE(texts.size(), questions.size());
      // Five papers in one and the same order would leave a single entry. That is expected only
      // where four weights are 0 and one form fills the paper.
      orders.insert(order);
    }
    // The forms are mixed over the paper, not in the same order every time.
    if (rows.count(0) < 4) QVERIFY(orders.size() > 1);
  }

  void noRepeatsAndDueQuestionsInAForm() {
    // ÷ 3 allows 9 questions with a remainder: 0÷1 1÷1 2÷1 0÷2 … 5÷2. One is due on a review
    // paper; the other 8 come once each.
    ExerciseSettings s = settingsOf("d", 1, "3", false, false, false);
    s.forms = {0, 0, 0, 1, 0, false};
    s.noRepeats = true;
    SeededSource random;
    // Divisor 1 gives 3 questions and divisor 2 gives 6. With one held back, a paper of 8 has none
    // to spare and must find each of the others.
    const std::vector<Question> paper = drawPaper(s, random, 8, {"5÷2＝"});
    std::set<std::string> texts;
    for (const Question& q : paper) texts.insert(q.questionText);
    QCOMPARE(texts.size(), std::size_t{8});
    QVERIFY(!texts.contains("5÷2＝"));
  }

  void plainFormsDrawThePlainPaper() {
    ExerciseSettings s = settingsOf("asmd", 2, "100", false, false, false);
    QVERIFY(!hasPaperOptions(s));
    s.forms.compareWithQuestion = true;  // no 比大小 chosen: nothing changes
    QVERIFY(!hasPaperOptions(s));
    // Two sources of the same seed, one for each way of drawing. A single extra draw in PaperDraw
    // would shift its source against the other and make the texts differ.
    SeededSource a(7), b(7);
    PaperDraw paper(s);
    for (int n = 0; n < 200; ++n) {
      QCOMPARE(paper.next(a).questionText, drawQuestion(s, b).questionText);
    }
    s.forms.blank = 1;
    QVERIFY(hasPaperOptions(s));
    ExerciseSettings window = settingsOf("as", 1, "100", false, false, false);
    // The forms chosen in the second argument replace those of the first, which had none set.
    QCOMPARE(withPaperOptions(window, s).forms, s.forms);
  }

  void typedAnswers_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("canonical");  // "-" for none
    const int result = int(QuestionForm::kResult), compare = int(QuestionForm::kCompare),
              remainder = int(QuestionForm::kRemainder), blank = int(QuestionForm::kBlank);
    QTest::newRow("plain unchanged") << result << " 07"
                                     << " 07";
    QTest::newRow("blank unchanged") << blank << "7"
                                     << "7";
    QTest::newRow(">") << compare << ">"
                       << "＞";
    QTest::newRow("full-width ＞") << compare << "＞"
                                   << "＞";
    QTest::newRow("<") << compare << "<"
                       << "＜";
    QTest::newRow("full-width ＝") << compare << "＝"
                                   << "＝";
    QTest::newRow("= with blanks") << compare << " = "
                                   << "＝";
    QTest::newRow("two signs") << compare << "><"
                               << "-";
    QTest::newRow("a number") << compare << "7"
                              << "-";
    QTest::newRow("nothing to compare") << compare << ""
                                        << "-";
    QTest::newRow("3 2") << remainder << "3 2"
                         << "3……2";
    QTest::newRow("3.2") << remainder << "3.2"
                         << "3……2";
    QTest::newRow("3…2") << remainder << "3…2"
                         << "3……2";
    QTest::newRow("3……2") << remainder << "3……2"
                          << "3……2";
    QTest::newRow("3...2") << remainder << "3...2"
                           << "3……2";
    QTest::newRow("3。2 of an input method") << remainder << "3。2"
                                             << "3……2";
    QTest::newRow("full-width digits") << remainder << "３ ２"
                                       << "3……2";
    QTest::newRow("remainder 0 left out") << remainder << "3"
                                          << "3";
    QTest::newRow("remainder 0 typed") << remainder << "3 0"
                                       << "3";
    QTest::newRow("remainder 0 as ……0") << remainder << "3……0"
                                        << "3";
    QTest::newRow("blanks around") << remainder << " 12  5 "
                                   << "12……5";
    // A remainder mark with no number in front is refused, while a mere blank in front, as in "
    // 2", is dropped.
    QTest::newRow("no quotient") << remainder << "…2"
                                 << "-";
    QTest::newRow("a blank before") << remainder << " 2"
                                    << "2";
    QTest::newRow("two remainders") << remainder << "3 2 1"
                                    << "-";
    QTest::newRow("a letter") << remainder << "3x2"
                              << "-";
    QTest::newRow("empty") << remainder << ""
                           << "-";
  }
  void typedAnswers() {
    QFETCH(int, form);
    QFETCH(QString, typed);
    QFETCH(QString, canonical);
    const auto got = canonicalAnswer(static_cast<QuestionForm>(form), typed.toStdString());
    QCOMPARE(got ? QString::fromStdString(*got) : QString("-"), canonical);
    if (got) {
      // The canonical form, taken as the right answer, must accept the very text it was made from.
      QVERIFY(answerRight(static_cast<QuestionForm>(form), *got, typed.toStdString()));
    }
    // None of the rows amounts to 3……1, so it must count as wrong throughout, also for texts that
    // have no canonical form.
    QVERIFY(!answerRight(static_cast<QuestionForm>(form), "3……1", typed.toStdString()));
  }

  // The strings are lists of single characters, tested one by one, and not answers. A blank is
  // thus accepted for a remainder, where it parts the two numbers, and refused for the other
  // forms.
  void acceptedKeys_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("refused");
    QTest::newRow("result") << int(QuestionForm::kResult) << "0123456789-.E８"
                            << " >…a";
    QTest::newRow("blank") << int(QuestionForm::kBlank) << "09-"
                           << " >";
    QTest::newRow("compare") << int(QuestionForm::kCompare) << "><=＞＜＝"
                             << "09 .";
    QTest::newRow("remainder") << int(QuestionForm::kRemainder) << "09 .…。　３"
                               << "-E><a";
    QTest::newRow("brackets") << int(QuestionForm::kBrackets) << "09-"
                              << " ><";
  }
  void acceptedKeys() {
    QFETCH(int, form);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    for (const char32_t c : accepted.toUcs4()) {
      QVERIFY2(acceptsChar(static_cast<QuestionForm>(form), c),
               qPrintable(QString::fromUcs4(&c, 1)));
    }
    for (const char32_t c : refused.toUcs4()) {
      QVERIFY2(!acceptsChar(static_cast<QuestionForm>(form), c),
               qPrintable(QString::fromUcs4(&c, 1)));
    }
  }

  void textsReadBack_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("steps");
    for (int f = 0; f < kQuestionForms; ++f) {
      for (int steps = 1; steps <= 3; ++steps) {
        // formKey gives a view, which need not end in a null, so its length is passed along.
        const QString name = QString("%1 %2")
                                 .arg(QString::fromUtf8(formKey(QuestionForm(f)).data(),
                                                        qsizetype(formKey(QuestionForm(f)).size())))
                                 .arg(steps);
        QTest::newRow(qPrintable(name)) << f << steps;
      }
    }
  }
  void textsReadBack() {
    QFETCH(int, form);
    QFETCH(int, steps);
    ExerciseSettings s = settingsOf("asmd", steps, "12", false, false, false);
    // Two-step rows compare with a second question and the others with a number, so both kinds of
    // right side are read back.
    s.forms.compareWithQuestion = steps == 2;
    SeededSource random;
    for (int n = 0; n < kQuestions; ++n) {
      const Question q = drawQuestionOfForm(s, random, static_cast<QuestionForm>(form));
      // With the form given, the fields compared below must come back from the text alone, so a
      // question read back can stand in for the drawn one.
      const std::optional<Question> read = questionFromText(q.questionText, q.form);
      QVERIFY2(read, q.questionText.c_str());
      QCOMPARE(read->form, q.form);
      QCOMPARE(read->questionText, q.questionText);
      QCOMPARE(read->answerText, q.answerText);
      QCOMPARE(read->answer, q.answer);
      QCOMPARE(std::vector<std::string>({read->op1, read->op2, read->op3}),
               std::vector<std::string>({q.op1, q.op2, q.op3}));
      // Inside a vector the doubles are compared exactly, without the tolerance QCOMPARE has for a
      // plain double.
      QCOMPARE(std::vector<double>({read->a, read->b, read->c, read->d}),
               std::vector<double>({q.a, q.b, q.c, q.d}));
      QCOMPARE(read->blankAt, q.blankAt);
      QCOMPARE(read->rightText, q.rightText);
      QCOMPARE(read->rightValue, q.rightValue);
      QCOMPARE(read->rightIsQuestion, q.rightIsQuestion);
      QCOMPARE(read->remainder, q.remainder);
      QCOMPARE(read->bracketFrom, q.bracketFrom);
      QCOMPARE(read->bracketTo, q.bracketTo);
      // The log keeps no form: the text alone gives the same answer.
      const std::optional<Question> guessed = questionFromText(q.questionText);
      QVERIFY(guessed);
      // The form itself is not compared: 18÷6＝ drawn as a remainder question reads back as a plain
      // one, with the same answer 3.
      QCOMPARE(guessed->answerText, q.answerText);
    }
  }

  void textsThatAreNoQuestion_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("two blanks") << "□＋□＝12";
    QTest::newRow("blank any number fits") << "0×□＝0";
    // It would take 3.5, and a blank's answer has to be a whole number.
    QTest::newRow("blank no whole answer") << "□×2＝7";
    QTest::newRow("blank without result") << "□＋5＝";
    QTest::newRow("compare without right") << "3＋4○";
    QTest::newRow("compare closed by ＝") << "3＋4○8＝";
    QTest::newRow("open pair") << "（3＋4×2＝";
    // With no sign outside the pair there is nothing for the brackets to change.
    QTest::newRow("pair around all") << "（3＋4）＝";
    QTest::newRow("two pairs") << "（1＋2）×（3＋4）＝";
    QTest::newRow("a word") << "三加四＝";
  }
  void textsThatAreNoQuestion() {
    QFETCH(QString, text);
    QVERIFY(!questionFromText(text.toStdString()));
  }

  void textsOfTheForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("answer");
    // The one-step question that finds the blank, from the result and the other number: □＋5＝12 is
    // solved by 12－5＝.
    QTest::addColumn<QString>("fact");  // "-" for none
    QTest::newRow("plain") << "3＋4＝" << int(QuestionForm::kResult) << "7"
                           << "3＋4＝";
    QTest::newRow("□＋5＝12") << "□＋5＝12" << int(QuestionForm::kBlank) << "7"
                              << "12－5＝";
    QTest::newRow("7＋□＝12") << "7＋□＝12" << int(QuestionForm::kBlank) << "5"
                              << "12－7＝";
    // A missing number after － is found by another －, while □－3＝9 below needs a ＋. The same goes
    // for ÷: 12÷□＝3 is solved by 12÷3＝, □÷4＝6 by 6×4＝.
    QTest::newRow("12－□＝7") << "12－□＝7" << int(QuestionForm::kBlank) << "5"
                              << "12－7＝";
    QTest::newRow("□－3＝9") << "□－3＝9" << int(QuestionForm::kBlank) << "12"
                             << "9＋3＝";
    QTest::newRow("3×□＝24") << "3×□＝24" << int(QuestionForm::kBlank) << "8"
                             << "24÷3＝";
    QTest::newRow("□÷4＝6") << "□÷4＝6" << int(QuestionForm::kBlank) << "24"
                            << "6×4＝";
    QTest::newRow("12÷□＝3") << "12÷□＝3" << int(QuestionForm::kBlank) << "4"
                             << "12÷3＝";
    QTest::newRow("0÷□ is not unique but □÷4＝0 is") << "□÷4＝0" << int(QuestionForm::kBlank) << "0"
                                                     << "0×4＝";
    // With two steps no single fact finds the blank, so none is given.
    QTest::newRow("8＋□－3＝9") << "8＋□－3＝9" << int(QuestionForm::kBlank) << "4"
                                << "-";
    QTest::newRow("30－□×2＝10") << "30－□×2＝10" << int(QuestionForm::kBlank) << "10"
                                 << "-";
    QTest::newRow("3＋4○8") << "3＋4○8" << int(QuestionForm::kCompare) << "＜"
                            << "-";
    QTest::newRow("9－2○3＋4") << "9－2○3＋4" << int(QuestionForm::kCompare) << "＝"
                               << "-";
    QTest::newRow("6×7○40") << "6×7○40" << int(QuestionForm::kCompare) << "＞"
                            << "-";
    // 17 does not divide by 5, so the text alone shows the form. The exact 18÷6＝ below has nothing
    // to tell it from a plain division.
    QTest::newRow("17÷5＝") << "17÷5＝" << int(QuestionForm::kRemainder) << "3……2"
                            << "-";
    QTest::newRow("18÷6＝ reads as plain") << "18÷6＝" << int(QuestionForm::kResult) << "3"
                                           << "18÷6＝";
    QTest::newRow("（12－5）×3＝") << "（12－5）×3＝" << int(QuestionForm::kBrackets) << "21"
                                   << "-";
    QTest::newRow("48÷（2＋6）＝") << "48÷（2＋6）＝" << int(QuestionForm::kBrackets) << "6"
                                   << "-";
    QTest::newRow("30－（4＋6）×2＝") << "30－（4＋6）×2＝" << int(QuestionForm::kBrackets) << "10"
                                      << "-";
  }
  void textsOfTheForms() {
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(QString, answer);
    QFETCH(QString, fact);
    const std::optional<Question> q = questionFromText(text.toStdString());
    QVERIFY(q);
    QCOMPARE(int(q->form), form);
    QCOMPARE(QString::fromStdString(q->answerText), answer);
    const std::optional<std::string> f = factQuestionOf(*q);
    QCOMPARE(f ? QString::fromStdString(*f) : QString("-"), fact);
    // Read as a remainder, an exact division answers the same.
    if (text == "18÷6＝") {
      QCOMPARE(questionFromText(text.toStdString(), QuestionForm::kRemainder)->answerText,
               std::string("3"));
    }
  }

  void formNames() {
    for (int f = 0; f < kQuestionForms; ++f) {
      // Key and form must lead back to each other, so a new form with a missing or doubled key
      // fails here.
      QCOMPARE(formOfKey(formKey(QuestionForm(f))), std::optional<QuestionForm>(QuestionForm(f)));
      QVERIFY(!formName(QuestionForm(f)).empty());
    }
    QCOMPARE(formName(QuestionForm::kRemainder), std::string_view("有余数的除法"));
    QVERIFY(!formOfKey("Blank"));
  }
};

// No application object is made, so nothing tested here may need an event loop or a window.
QTEST_APPLESS_MAIN(TestForms)
#include "tst_forms.moc"
