// The paper without a window: what was typed against the answer gives the marks, the score and
// the face; the clock and the key times; what the answer store is handed to keep; and whether
// answers wait to be handed in.
#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "paper.h"

Q_DECLARE_METATYPE(Face)

namespace {

Question question(const std::string& text, const std::string& answer) {
  Question q;
  q.questionText = text;
  q.answerText = answer;
  return q;
}

// A paper of `count` questions "1＋4＝" with the answer "5", drawn in full.
void draw(Paper& paper, int count, const std::string& answer = "5") {
  ExerciseSettings settings;
  settings.questionCount = count;
  paper.chooseCount(count);
  paper.begin(settings, PaperMode::kOrdinary, "2024年3月8日 14:05:09", 1'000);
  for (int i = 1; i <= count; ++i) paper.addQuestion(question("1＋4＝", answer));
  paper.startClock();
}

}  // namespace

class PaperMarkingTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the answer text itself is right.
  void oneRow_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("right");
    QTest::newRow("the answer") << "5"
                                << "5" << true;
    QTest::newRow("empty") << ""
                           << "5" << false;
    QTest::newRow("trailing zero") << "5.0"
                                   << "5" << false;
    QTest::newRow("leading zero") << "05"
                                  << "5" << false;
    QTest::newRow("leading space") << " 5"
                                   << "5" << false;
    QTest::newRow("trailing space") << "5 "
                                    << "5" << false;
    QTest::newRow("plus sign") << "+5"
                               << "5" << false;
    QTest::newRow("full-width digit") << "５"
                                      << "5" << false;
    QTest::newRow("ASCII minus") << "-3"
                                 << "-3" << true;
    QTest::newRow("full-width minus") << "－3"
                                      << "-3" << false;
    QTest::newRow("decimals") << "0.333"
                              << "0.333" << true;
    QTest::newRow("case of the power") << "1e+18"
                                       << "1E+18" << false;
  }
  void oneRow() {
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, right);
    Paper paper;
    draw(paper, 10, answer.toStdString());
    paper.setTyped(1, typed.toStdString());
    const HandIn h = paper.handIn();
    QCOMPARE(h.right.size(), std::size_t{10});
    QCOMPARE(bool(h.right[0]), right);
    QCOMPARE(QString::fromStdString(h.scoreText),
             right ? QStringLiteral("10") : QStringLiteral("0"));
    QCOMPARE(h.kept.answers.at(0).right, right);
    QCOMPARE(QString::fromStdString(h.kept.answers.at(0).typed), typed);
  }

  // The score is a running sum of 100 ÷ count, so it can end a hair off a threshold; the face
  // follows the sum, the shown score its rounding.
  void score_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("right");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Face>("face");
    QTest::newRow("15, 9 right") << 15 << 9 << 59.99999999999999 << "60" << Face::kFrown;
    QTest::newRow("35, 21 right") << 35 << 21 << 59.99999999999997 << "60" << Face::kFrown;
    QTest::newRow("30, 18 right") << 30 << 18 << 60.000000000000014 << "60" << Face::kOneSmile;
    QTest::newRow("30, 27 right") << 30 << 27 << 89.99999999999999 << "90" << Face::kOneSmile;
    QTest::newRow("10, 6 right") << 10 << 6 << 60.0 << "60" << Face::kOneSmile;
    QTest::newRow("10, 9 right") << 10 << 9 << 90.0 << "90" << Face::kTwoSmiles;
    QTest::newRow("15, all") << 15 << 15 << 100.00000000000001 << "100" << Face::kThreeSmiles;
    QTest::newRow("30, all") << 30 << 30 << 99.99999999999997 << "100" << Face::kThreeSmiles;
    QTest::newRow("40, all") << 40 << 40 << 100.0 << "100" << Face::kThreeSmiles;
    QTest::newRow("15, 14 right") << 15 << 14 << 93.33333333333334 << "93.33" << Face::kTwoSmiles;
    QTest::newRow("40, 39 right") << 40 << 39 << 97.5 << "97.5" << Face::kTwoSmiles;
    QTest::newRow("10, none") << 10 << 0 << 0.0 << "0" << Face::kFrown;
    QTest::newRow("no questions") << 0 << 0 << 0.0 << "0" << Face::kFrown;
  }
  void score() {
    QFETCH(int, count);
    QFETCH(int, right);
    QFETCH(double, score);
    QFETCH(QString, shown);
    QFETCH(Face, face);
    Paper paper;
    draw(paper, count);
    for (int i = 1; i <= right; ++i) paper.setTyped(i, "5");
    const HandIn h = paper.handIn();
    QCOMPARE(h.score, score);  // exactly, not within a tolerance
    QCOMPARE(QString::fromStdString(h.scoreText), shown);
    QCOMPARE(h.face, face);
    QCOMPARE(QString::fromStdString(h.kept.score), shown);
    QCOMPARE(h.kept.settings.questionCount, count);
    QCOMPARE(int(h.kept.answers.size()), count);
  }

  // The time kept is the clock as it showed at the hand-in, and the rows' key times count from
  // the first answer's first key.
  void clockAndKeyTimes() {
    std::int64_t now = 500;
    Paper paper([&now] { return now; });
    draw(paper, 10);
    now = 2'500;
    paper.edited(2);
    paper.setTyped(2, "5");
    now = 4'000;
    paper.edited(2);
    paper.edited(11);  // beyond the paper: not timed
    for (int i = 0; i < 61; ++i) paper.tick();
    now = 9'000;
    const HandIn h = paper.handIn();
    QCOMPARE(h.minutes, 1);
    QCOMPARE(h.seconds, 1);
    QCOMPARE(h.kept.answers.at(1).firstKeyMs, std::optional<std::int64_t>(0));
    QCOMPARE(h.kept.answers.at(1).lastKeyMs, std::optional<std::int64_t>(1'500));
    QVERIFY(!h.kept.answers.at(0).firstKeyMs);
    QCOMPARE(h.kept.handedInAtMs, std::int64_t{1'000 + 8'500});
    // After the hand-in an edit times nothing.
    now = 10'000;
    paper.edited(3);
    QVERIFY(!paper.handIn().kept.answers.at(2).firstKeyMs);
  }

  // The key times count from when the child began the first answer: a move into its row (a
  // click, Tab, Enter, an arrow), or its first key where the cursor waited; later moves change
  // nothing. Events: "e<row>@<ms>" the child enters a row, "k<row>@<ms>" a key in it.
  void keyTimesFromTheFirstAnswer_data() {
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("times");  // "<row>:<first>-<last>" of every typed row
    QTest::newRow("read, then typed where the cursor waited")
        << QStringList{"k1@12000", "k1@12400", "e2@12600", "k2@14000"}
        << QStringList{"1:0-400", "2:2000-2000"};
    QTest::newRow("read, then clicked into a row")
        << QStringList{"e3@5000", "k3@9000", "k3@9500"} << QStringList{"3:4000-4500"};
    QTest::newRow("the row entered last is the one begun")
        << QStringList{"e1@3000", "e2@4000", "k2@6000"} << QStringList{"2:2000-2000"};
    QTest::newRow("entering after the first answer moves nothing")
        << QStringList{"k1@10000", "e2@10500", "k2@11000", "e1@11500", "k1@12000"}
        << QStringList{"1:0-2000", "2:1000-1000"};
  }
  void keyTimesFromTheFirstAnswer() {
    QFETCH(QStringList, events);
    QFETCH(QStringList, times);
    std::int64_t now = 500;
    Paper paper([&now] { return now; });
    draw(paper, 10);
    for (const QString& e : events) {
      const int at = e.indexOf(u'@');
      const int row = e.mid(1, at - 1).toInt();
      now = e.mid(at + 1).toLongLong();
      if (e.startsWith(u'e')) paper.entered(row);
      if (e.startsWith(u'k')) paper.edited(row);
    }
    QStringList kept;
    for (const KeptAnswer& a : paper.handIn().kept.answers) {
      if (a.firstKeyMs)
        kept << QStringLiteral("%1:%2-%3").arg(a.position).arg(*a.firstKeyMs).arg(*a.lastKeyMs);
    }
    QCOMPARE(kept, times);
  }

  // A draw that fails at row 4 of 10: the marks still cover ten rows, as the window shows them,
  // against what the rows hold (the earlier paper's answers after row 3); the record kept holds
  // the three questions drawn for this paper and nothing of the earlier one.
  void cutShortKeepsTheRowsDrawn() {
    Paper paper;
    draw(paper, 10, "7");
    ExerciseSettings settings;
    settings.questionCount = 10;
    paper.begin(settings, PaperMode::kReview, "2024年3月8日 14:10:00", 2'000);
    for (int i = 1; i <= 3; ++i) paper.addQuestion(question("2＋3＝", "5"));
    for (int i = 1; i <= 5; ++i) paper.setTyped(i, i <= 3 ? "5" : "7");
    const HandIn h = paper.handIn();
    QCOMPARE(int(h.right.size()), 10);
    QCOMPARE(std::vector<bool>(h.right.begin(), h.right.begin() + 6),
             (std::vector<bool>{true, true, true, true, true, false}));
    QCOMPARE(h.scoreText, std::string("50"));
    QCOMPARE(h.kept.settings.questionCount, 3);
    QCOMPARE(int(h.kept.answers.size()), 3);
    for (const KeptAnswer& a : h.kept.answers) {
      QCOMPARE(a.question, std::string("2＋3＝"));
      QCOMPARE(a.answer, std::string("5"));
    }
    QCOMPARE(h.kept.mode, PaperMode::kReview);
    QCOMPARE(h.kept.dateLine, std::string("2024年3月8日 14:10:00"));
  }

  // Answers on the paper not handed in yet: what a child's window asks about before it drops the
  // paper. Typed text counts within the paper's rows only, and until the hand-in.
  void answersNotHandedIn_data() {
    QTest::addColumn<QString>("steps");  // rows typed into ("3", "3-" cleared again, "11"), "in"
    QTest::addColumn<bool>("pending");
    QTest::newRow("nothing typed") << "" << false;
    QTest::newRow("one typed") << "3" << true;
    QTest::newRow("typed and cleared") << "3 3-" << false;
    QTest::newRow("beyond the paper") << "11" << false;
    QTest::newRow("handed in") << "3 in" << false;
  }
  void answersNotHandedIn() {
    QFETCH(QString, steps);
    QFETCH(bool, pending);
    Paper paper;
    QVERIFY(!paper.answersNotHandedIn());  // no paper yet
    draw(paper, 10);
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
      if (step == QStringLiteral("in")) {
        (void)paper.handIn();
      } else if (step.endsWith(u'-')) {
        paper.setTyped(step.chopped(1).toInt(), "");
      } else {
        paper.setTyped(step.toInt(), "7");
      }
    }
    QCOMPARE(paper.answersNotHandedIn(), pending);
  }
};

QTEST_GUILESS_MAIN(PaperMarkingTest)
#include "tst_paper_marking.moc"
