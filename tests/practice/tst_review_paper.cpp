// A review paper's rows: the due mistakes first, most overdue first, capped by the count, then
// fresh questions from the settings, drawn with exactly the draws an ordinary paper makes.
#include <QtTest>
#include <ctime>

#include "kept_paper.h"
#include "local_time.h"
#include "review_paper.h"
#include "scripted_random.h"

namespace {

std::chrono::system_clock::time_point dayAt(int d, int hour = 9) {
  return localTime(2026, 3, 2 + d, hour, 0, 0);
}

QString due(int k) { return QStringLiteral("%1×9＝").arg(k); }

// `dueItems` questions handed in wrong, the k-th on day -k (so the last one is the most
// overdue), and one more answered right since, so it waits in box 2.
std::vector<KeptPaper> papersWith(int dueItems) {
  std::vector<KeptPaper> papers;
  for (int k = 1; k <= dueItems; ++k) {
    const std::string q = due(k).toStdString();
    papers.push_back(keptPaper(dayAt(-k), {{q, std::to_string(9 * k), "0"}}));
  }
  papers.push_back(keptPaper(dayAt(-1), {{"3×3＝", "9", "6"}}));
  papers.push_back(keptPaper(dayAt(0), {{"3×3＝", "9", "9"}}));
  return papers;
}

ExerciseSettings additionWithin10(int count) {
  ExerciseSettings s;
  s.questionCount = count;
  s.addEnabled = true;
  s.subEnabled = false;
  s.addLimit = "10";
  return s;
}

// Each fresh question i draws ＋ and then i and 9 - i.
std::vector<ScriptedDraw> freshDraws(int fresh) {
  std::vector<ScriptedDraw> script;
  for (int i = 0; i < fresh; ++i) script.insert(script.end(), {{4, 0}, {10, i}, {10, 9 - i}});
  return script;
}

QString fresh(int i) { return QStringLiteral("%1＋%2＝").arg(i).arg(9 - i); }

}  // namespace

class ReviewPaperTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    qputenv("TZ", "Asia/Shanghai");
    tzset();
  }

  void composition_data() {
    QTest::addColumn<int>("dueItems");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("questions");

    QTest::newRow("nothing due: an ordinary paper")
        << 0 << 10 << QStringList{fresh(0), fresh(1), fresh(2), fresh(3), fresh(4),
                                  fresh(5), fresh(6), fresh(7), fresh(8), fresh(9)};
    QTest::newRow("three due, most overdue first, then seven fresh")
        << 3 << 10 << QStringList{due(3),   due(2),   due(1),   fresh(0), fresh(1),
                                  fresh(2), fresh(3), fresh(4), fresh(5), fresh(6)};
    QStringList twelveDue;
    for (int k = 12; k >= 3; --k) twelveDue << due(k);
    QTest::newRow("more due than rows: the ten most overdue") << 12 << 10 << twelveDue;
    QStringList tenDue;
    for (int k = 10; k >= 1; --k) tenDue << due(k);
    QTest::newRow("exactly as many due as rows") << 10 << 10 << tenDue;
  }

  void composition() {
    QFETCH(int, dueItems);
    QFETCH(int, count);
    QFETCH(QStringList, questions);
    const MistakeBook book = buildMistakeBook(papersWith(dueItems), dayAt(0, 12));
    const int freshRows = count - std::min(dueItems, count);
    ScriptedRandom random(freshDraws(freshRows));

    QStringList got;
    QStringList answers;
    for (const Question& q : composeReviewPaper(book, additionWithin10(count), random)) {
      got << QString::fromStdString(q.questionText);
      answers << QString::fromStdString(q.answerText);
    }
    QCOMPARE(got, questions);
    for (int i = 0; i < got.size(); ++i) {
      const int k = got[i].section(QStringLiteral("×"), 0, 0).toInt();
      QCOMPARE(answers[i],
               got[i].contains(QStringLiteral("×")) ? QString::number(9 * k) : QStringLiteral("9"));
    }
    QVERIFY2(random.unusedDraws().empty(), random.unusedDraws().c_str());
    QCOMPARE(random.reseeds(), freshRows);
  }

  // The rows come one at a time: a limit that cannot be read fails at the first fresh row,
  // after the due rows, as it would at that row of an ordinary paper.
  void badLimitFailsAtTheFirstFreshRow() {
    const MistakeBook book = buildMistakeBook(papersWith(2), dayAt(0, 12));
    ExerciseSettings settings = additionWithin10(10);
    settings.addLimit = "";
    ScriptedRandom random({{4, 0}});
    ReviewPaper paper(book, settings.questionCount);
    QCOMPARE(paper.dueCount(), std::size_t(2));
    const auto fresh = [&] { return drawQuestion(settings, random); };
    QCOMPARE(paper.next(fresh).questionText, due(2).toStdString());
    QCOMPARE(paper.next(fresh).questionText, due(1).toStdString());
    QVERIFY_THROWS_EXCEPTION(ConversionError, (void)paper.next(fresh));
  }

  // Two mistakes due the same day, made at 11:00 and at 09:00 but kept in that order (two
  // windows, a clock set back): the one of 09:00 comes first, also when the paper's count cuts
  // the due list between them.
  // A due mistake is asked again in the form it was missed in, with the form's fields as the
  // generator reads them: "18÷6＝" missed as 有余数的除法 takes a remainder again, the same text
  // missed as 求得数 does not.
  void dueInTheFormMissed() {
    const std::vector<KeptPaper> papers = {
        keptPaper(dayAt(-3), {KeptRow("□＋5＝12", "7", "8", {}, QuestionForm::kBlank)}),
        keptPaper(dayAt(-2), {KeptRow("18÷6＝", "3", "2 1", {}, QuestionForm::kRemainder)}),
        keptPaper(dayAt(-1), {KeptRow("18÷6＝", "3", "2")})};
    const std::vector<Question> questions =
        dueQuestions(buildMistakeBook(papers, dayAt(0, 12)), 10);
    QCOMPARE(questions.size(), std::size_t{3});
    QCOMPARE(questions[0].questionText, "□＋5＝12");
    QCOMPARE(questions[0].answerText, "7");
    QCOMPARE(questions[0].form, QuestionForm::kBlank);
    QCOMPARE(questions[0].blankAt, 0);
    QCOMPARE(questions[1].questionText, "18÷6＝");
    QCOMPARE(questions[1].form, QuestionForm::kRemainder);
    QCOMPARE(questions[2].questionText, "18÷6＝");
    QCOMPARE(questions[2].form, QuestionForm::kResult);
  }

  void sameDayInTheOrderMade_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("last");  // the paper's last rows
    QTest::newRow("both on the paper") << 11 << QStringList{due(1), "9点错的＝", "11点错的＝"};
    QTest::newRow("the count cuts between them") << 10 << QStringList{due(2), due(1), "9点错的＝"};
  }

  void sameDayInTheOrderMade() {
    QFETCH(int, count);
    QFETCH(QStringList, last);
    std::vector<KeptPaper> papers;
    for (int k = 9; k >= 1; --k)  // nine more overdue, from day -10 on
      papers.push_back(keptPaper(dayAt(-1 - k), {{due(k).toStdString(), "0", "1"}}));
    papers.push_back(keptPaper(dayAt(-1, 11), {{"11点错的＝", "0", "1"}}));
    papers.push_back(keptPaper(dayAt(-1, 9), {{"9点错的＝", "0", "1"}}));
    const MistakeBook book = buildMistakeBook(papers, dayAt(0, 12));
    ScriptedRandom random;
    QStringList got;
    for (const Question& q : composeReviewPaper(book, additionWithin10(count), random))
      got << QString::fromStdString(q.questionText);
    QCOMPARE(got.size(), count);
    QCOMPARE(got.mid(count - last.size()), last);
  }
};

QTEST_GUILESS_MAIN(ReviewPaperTest)
#include "tst_review_paper.moc"
