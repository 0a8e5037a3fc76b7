// The paper from "出题" to "交卷": rows, settings, clock, watcher, marks, score, log and printing.
#include <QDir>
#include <QtTest>
#include <chrono>

#include "file_bytes.h"
#include "local_time.h"
#include "modal_box.h"
#include "recording_device.h"
#include "seeded_source.h"
#include "test_folder.h"
#include "worksheet_fixture.h"

namespace {

// scoreTable ties the faces to the score: a frown below 60, one smile from 60, two from 90 and
// three when all answers are right.
const QString kOneSmile = QStringLiteral("☺");
const QString kTwoSmiles = QStringLiteral("☺☺");
const QString kThreeSmiles = QStringLiteral("☺☺☺");
const QString kFrown = QStringLiteral("☹");
// A relative name, so the log lands in the folder that init enters for the test.
const QString kLog = QStringLiteral("题目.txt");

// Passing march8 makes the date line of the log equal to kMarch8, so a test can compare the whole
// file. Tests without this factory compare only the end of the file.
PaperSession::LogFactory logAtMarch8() {
  return [] { return std::make_unique<ExerciseLog>(ExerciseLog::defaultPath(), march8); };
}

// With equal questions the same text is right in any row, and n only has to cover all the papers
// the test draws.
std::vector<Question> repeated(int n, const char* text = "1＋1＝", const char* answer = "2") {
  return std::vector<Question>(static_cast<std::size_t>(n), question(text, answer));
}

QStringList questionLines(int n, const QString& text = QStringLiteral("1＋1＝")) {
  QStringList lines;
  for (int i = 0; i < n; ++i) lines << text;
  return lines;
}

// A row counts as filled when its question has text. All rows are looked at, so leftovers of a
// larger paper are counted as well.
int filledRows(const WorksheetFixture& f) {
  int filled = 0;
  for (int i = 1; i <= Worksheet::kRows; ++i) filled += f.row(i).question->text().isEmpty() ? 0 : 1;
  return filled;
}

}  // namespace

// Plays the user and the timers by calling the session's slots: Button1Click draws a paper,
// Button2Click hands it in, Button3Click prints, Timer1Timer is one second of the clock and
// Timer2Timer one look of the watcher. Called directly, they make times exact without waiting;
// only runningClockKeepsItsRhythm lets real time pass. Results are read from the widgets, the
// session's counters and the bytes of the log.
class PaperTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> dir_;  // the working folder, where the log goes

 private slots:
  // Runs before each data row too, so each starts without a log from the row before.
  void init() { dir_ = std::make_unique<TestFolder>(TestFolder::Enter::kYes); }
  void cleanup() { dir_.reset(); }

  void rowLayout_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("top");
    // Rows are 21 pixels apart and start at 4 in either panel: row 20 lies at 4 + 19 × 21 = 403,
    // and row 21 begins again at 4 on the right.
    QTest::newRow("first of the left panel") << 1 << false << 4;
    QTest::newRow("second of the left panel") << 2 << false << 25;
    QTest::newRow("last of the left panel") << 20 << false << 403;
    QTest::newRow("first of the right panel") << 21 << true << 4;
    QTest::newRow("last of the right panel") << 40 << true << 403;
  }
  void rowLayout() {
    QFETCH(int, row);
    QFETCH(bool, right);
    QFETCH(int, top);
    // With no questions in the script and no press of the button, the rows are seen as the window
    // first builds them.
    WorksheetFixture f(scriptedQuestions({}));
    const WorksheetRow r = f.row(row);
    const QString n = QString::number(row);
    QWidget* panel = right ? f.c.rightPanel : f.c.leftPanel;

    QCOMPARE(r.question->objectName(), "T" + n);
    QCOMPARE(r.entry->objectName(), "s" + n);
    QCOMPARE(r.result->objectName(), "result" + n);
    QCOMPARE(r.mark->objectName(), "ju" + n);
    // The casts give the list one element type; the compiler cannot deduce it from pointers to
    // different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(r.question), static_cast<QWidget*>(r.entry),
                       static_cast<QWidget*>(r.result), static_cast<QWidget*>(r.mark)})
      QCOMPARE(w->parentWidget(), panel);

    // Positions are relative to the panel. The columns run question, result, entry, mark and do
    // not overlap: 4 to 184, 188 to 240, 244 to 289 and 292 to 309.
    QCOMPARE(r.question->geometry(), QRect(4, top, 180, 20));
    QCOMPARE(r.result->geometry(), QRect(188, top, 52, 20));
    QCOMPARE(r.entry->geometry(), QRect(244, top, 45, 20));
    QCOMPARE(r.mark->geometry(), QRect(292, top, 17, 20));

    QCOMPARE(r.question->font().family(), QStringLiteral("宋体"));
    QCOMPARE(r.question->font().pixelSize(), 13);
    QCOMPARE(r.result->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(r.entry->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(r.mark->font().family(), QStringLiteral("Tahoma"));
    QVERIFY(r.mark->font().bold() && r.mark->font().italic());
    QVERIFY(r.question->alignment() & Qt::AlignVCenter);

    const QColor silver(192, 192, 192);
    QCOMPARE(r.question->palette().color(QPalette::Window), silver);
    QCOMPARE(r.mark->palette().color(QPalette::Window), silver);
    QCOMPARE(r.mark->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Without this flag a label leaves its background to the parent, and the silver set in the
    // palette would not be painted.
    QVERIFY(r.mark->autoFillBackground());
    QCOMPARE(r.entry->palette().color(QPalette::Base), QColor(Qt::white));
    QVERIFY(!r.entry->hasFrame());

    // The mark holds its √ from the start and is merely hidden, so whether a row has been marked
    // shows in isHidden and not in the text.
    QCOMPARE(r.mark->text(), QStringLiteral("√"));
    QVERIFY(r.mark->isHidden());
    QVERIFY(r.result->isHidden());
    QVERIFY(r.question->text().isEmpty());
  }

  void tabOrderFollowsRows() {
    WorksheetFixture f(scriptedQuestions({}));
    for (int i = 1; i < Worksheet::kRows; ++i) {
      if (i == 20) continue;  // each panel has its own order
      // The focus chain also holds widgets that Tab passes over, so the loop skips ahead to the
      // next one that accepts Tab.
      QWidget* next = f.row(i).entry->nextInFocusChain();
      while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
      QCOMPARE(next, f.row(i + 1).entry);
    }
  }

  // One paper from the draw to the log, with a different question in each row, so that a shifted
  // row or a swapped answer would show.
  void wholeRoad() {
    WorksheetFixture f(scriptedQuestions({question("2＋3＝", "5"), question("9－4＝", "5"),
                                          question("1×5＝", "5"), question("10÷2＝", "5"),
                                          question("4＋1＝", "5"), question("7－11＝", "-4"),
                                          question("6×7＝", "42"), question("0÷5＝", "0"),
                                          question("37＋52＝", "89"), question("80－15＝", "65")}),
                       logAtMarch8());
    f.session->Button1Click();

    QCOMPARE(f.c.paperBox->title(), QStringLiteral("题目"));
    QVERIFY(!f.c.leftPanel->isHidden() && !f.c.rightPanel->isHidden());
    QVERIFY(f.c.handInButton->isEnabled() && f.c.printButton->isEnabled() &&
            f.c.answersButton->isEnabled());
    QVERIFY(f.c.clockTimer->isActive());
    QCOMPARE(f.session->questionCount(), 10);
    QCOMPARE(f.row(9).question->text(), QStringLiteral("37＋52＝"));
    // The draw already puts the answer text into the result label, and the label stays hidden.
    QCOMPARE(f.row(6).result->text(), QStringLiteral("-4"));
    QVERIFY(f.row(6).result->isHidden());
    QCOMPARE(filledRows(f), 10);

    // Only the very answer text is right; the fields take no sign but the minus.
    const char* typed[] = {"5", "5.0", "05", "-5", "", "-4", "42", "0", "89", "65"};
    // Typing through key events, unlike setText, sends the text through the input rules of the
    // field. The array counts from 0 and the rows from 1.
    for (int i = 1; i <= 10; ++i) typeInto(f.row(i).entry, QString::fromUtf8(typed[i - 1]));
    // A look of the watcher before the hand-in must leave the button usable.
    f.session->Timer2Timer();
    QVERIFY(f.c.handInButton->isEnabled());
    for (int tick = 0; tick < 3; ++tick) f.session->Timer1Timer();
    QCOMPARE(f.c.minutesLabel->text() + "/" + f.c.secondsLabel->text(), QStringLiteral("0/3"));

    f.session->Button2Click();

    QString marks;
    for (int i = 1; i <= 10; ++i) {
      QVERIFY(!f.row(i).mark->isHidden());
      marks += f.row(i).mark->text();
    }
    // Only row 1 and rows 6 to 10 hold the very text of the answer: "5.0" and "05" count as wrong
    // although their value is 5. Six of ten give 60, the lowest score with a smile.
    QCOMPARE(marks, QStringLiteral("√××××√√√√√"));
    // Marking must stop at the last question of the paper.
    QVERIFY(f.row(11).mark->isHidden());
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("60"));
    QCOMPARE(f.c.faceLabel->text(), kOneSmile);
    QVERIFY(!f.c.scoreCaption->isHidden() && !f.c.scoreLabel->isHidden());
    QVERIFY(!f.c.clockTimer->isActive());
    QVERIFY(!f.c.handInButton->isEnabled());  // by the hand-in itself, before the watcher's tick

    QStringList lines{kMarch8};
    for (const char* q : {"2＋3＝", "9－4＝", "1×5＝", "10÷2＝", "4＋1＝", "7－11＝", "6×7＝",
                          "0÷5＝", "37＋52＝", "80－15＝"})
      lines << QString::fromUtf8(q);
    // The draw writes the date, the questions and an empty line; the hand-in adds the score, the
    // time and another empty line.
    lines << "" << QStringLiteral("成绩:60") << QStringLiteral("用时:0分3秒") << "";
    // Comparing bytes covers the encoding and the line ends along with the text.
    QCOMPARE(fileBytes(kLog), gbkLines(lines));
  }

  // The real generator behind the paper: typing every answer text scores full marks.
  void realGeneratorPaper() {
    SeededSource random;
    WorksheetFixture f([&random](const ExerciseSettings& s) { return drawQuestion(s, random); });
    // Addition and subtraction are ticked in the fixture's settings already, so all four
    // operations can come up.
    f.settings.mulEnabled = f.settings.divEnabled = true;
    f.settings.stepCount = 3;
    f.chooseCount(40);
    f.session->Button1Click();
    for (int i = 1; i <= 40; ++i) {
      const QString text = f.row(i).question->text();
      // Counts the full-width signs, one for each of the three steps. An ASCII minus in front of a
      // negative number is a different character and is not counted.
      const qsizetype signs =
          text.count(u'＋') + text.count(u'－') + text.count(u'×') + text.count(u'÷');
      QVERIFY2(signs == 3 && text.endsWith(u'＝'), qPrintable(text));
      // Copies the hidden result into the entry, so the marking must accept the generator's own
      // answer texts, negative ones included.
      f.row(i).entry->setText(f.row(i).result->text());
    }
    f.session->Button2Click();
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("100"));
    QCOMPARE(f.c.faceLabel->text(), kThreeSmiles);
  }

  // Every draw gets the settings as they were when "出题" was pressed, with the paper's count.
  void settingsReachEveryDraw() {
    std::vector<ExerciseSettings> seen;
    WorksheetFixture f([&seen](const ExerciseSettings& s) {
      // Keeps a copy of the settings of each draw, in order, for the checks below.
      seen.push_back(s);
      return question("1＋1＝", "2");
    });
    f.settings.stepCount = 2;
    // The limits travel as the text that was typed. "007" keeps its zeros, and "abc" raises no
    // error because nothing in this draw converts it.
    f.settings.addLimit = "007";
    f.settings.mulLimit = "abc";
    f.settings.divEnabled = true;
    f.settings.allowNegative = true;
    f.chooseCount(15);
    f.session->Button1Click();
    // Without a count chosen the second paper takes over the 15 of the first, so the 30 draws must
    // all report 15.
    f.chooseNoCount();
    f.session->Button1Click();

    QCOMPARE(seen.size(), std::size_t{30});
    for (const ExerciseSettings& s : seen) {
      QCOMPARE(s.questionCount, 15);
      QCOMPARE(s.stepCount, 2);
      QVERIFY(s.addEnabled && s.subEnabled && !s.mulEnabled && s.divEnabled);
      QCOMPARE(s.addLimit, std::string("007"));
      QCOMPARE(s.mulLimit, std::string("abc"));
      QVERIFY(s.allowNegative);
    }
  }

  // Each step: a count to choose (10 to 40), or 0 for text typed into the count list.
  void questionCount_data() {
    QTest::addColumn<QList<int>>("papers");
    QTest::addColumn<int>("count");
    QTest::newRow("typed count on the first paper gives none") << QList<int>{0} << 0;
    QTest::newRow("typed count keeps the previous") << QList<int>{15, 0} << 15;
    QTest::newRow("twenty-five reach the right panel") << QList<int>{25} << 25;
    QTest::newRow("forty fill both panels") << QList<int>{40} << 40;
    // Rows 11 to 40 must lose the questions of the first paper, otherwise more than ten would
    // count as filled.
    QTest::newRow("a smaller paper clears the rest") << QList<int>{40, 10} << 10;
  }
  void questionCount() {
    QFETCH(QList<int>, papers);
    QFETCH(int, count);
    // More than any row needs; the largest pair of papers, 40 and 10, draws 50.
    WorksheetFixture f(scriptedQuestions(repeated(200)));
    for (int n : papers) {
      if (n == 0) {
        f.chooseNoCount();
      } else {
        f.chooseCount(n);
      }
      f.session->Button1Click();
    }
    QCOMPARE(f.session->questionCount(), count);
    QCOMPARE(filledRows(f), count);
    // The number of filled rows alone does not say where they are, so the last row of the paper is
    // checked too.
    if (count > 0) QVERIFY(!f.row(count).question->text().isEmpty());
    QVERIFY(!f.c.leftPanel->isHidden() && !f.c.rightPanel->isHidden());
  }

  void newPaperAfterHandIn() {
    WorksheetFixture f(scriptedQuestions(repeated(25)));
    f.chooseCount(15);
    f.session->Button1Click();
    f.row(1).entry->setText("2");
    // 65 ticks are one minute and five seconds, the "1/5" that the labels still show further down.
    for (int tick = 0; tick < 65; ++tick) f.session->Timer1Timer();
    f.session->Button2Click();
    f.session->Timer2Timer();
    QVERIFY(!f.c.handInButton->isEnabled());

    // Fewer questions than the 15 before, so rows 11 to 15 show what becomes of rows the new paper
    // does not reach.
    f.chooseCount(10);
    f.session->Button1Click();
    QVERIFY(f.c.handInButton->isEnabled());
    QVERIFY(f.c.scoreCaption->isHidden() && f.c.scoreLabel->isHidden());
    QVERIFY(f.c.faceLabel->text().isEmpty());
    for (int i = 1; i <= Worksheet::kRows; ++i) {
      QVERIFY(f.row(i).mark->isHidden());
      QVERIFY(f.row(i).entry->text().isEmpty());
    }
    // Rows beyond the new paper keep their old captions, hidden.
    QCOMPARE(f.row(12).mark->text(), QStringLiteral("×"));
    QCOMPARE(f.row(12).result->text(), QStringLiteral("2"));
    QVERIFY(f.row(12).question->text().isEmpty());
    // The counters restart; the labels show the old time until the next tick.
    QCOMPARE(f.session->elapsedSeconds() + f.session->elapsedMinutes(), 0);
    QCOMPARE(f.c.minutesLabel->text() + "/" + f.c.secondsLabel->text(), QStringLiteral("1/5"));
    // The tick gives 0/1 and not 1/6, which proves that counting began anew.
    f.session->Timer1Timer();
    QCOMPARE(f.c.minutesLabel->text() + "/" + f.c.secondsLabel->text(), QStringLiteral("0/1"));
  }

  // Two presses of "交卷" before the watcher's next tick: the first hands the paper in and
  // disables the button, the second changes nothing and writes nothing.
  void secondPressDoesNothing() {
    WorksheetFixture f(scriptedQuestions(repeated(10)), logAtMarch8());
    f.session->Button1Click();
    f.row(1).entry->setText("2");
    f.session->Button2Click();
    QVERIFY(!f.c.handInButton->isEnabled());
    // A right answer put in between the presses: if the second one marked again, row 2 would turn
    // to √, the score to 20 and the log would grow.
    f.row(2).entry->setText("2");
    f.session->Button2Click();

    QCOMPARE(f.row(2).mark->text(), QStringLiteral("×"));
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("10"));
    QCOMPARE(fileBytes(kLog), gbkLines(QStringList{kMarch8} + questionLines(10) +
                                       QStringList{"", QStringLiteral("成绩:10"),
                                                   QStringLiteral("用时:0分0秒"), ""}));
  }

  // The score of a hand-in starts from 0, whatever the paper before scored.
  void secondHandInStartsFromZero() {
    // Twenty questions cover two papers of ten.
    WorksheetFixture f(scriptedQuestions(repeated(20)), logAtMarch8());
    f.session->Button1Click();
    for (int i = 1; i <= 10; ++i) f.row(i).entry->setText("2");
    f.session->Button2Click();
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("100"));

    f.session->Button1Click();
    f.row(1).entry->setText("2");
    f.session->Button2Click();
    // A score carried over from the first paper would make this 110.
    QCOMPARE(f.session->score(), 10.0);
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("10"));
    QCOMPARE(f.c.faceLabel->text(), kFrown);
    // The log is appended to, so the same block of date, questions and empty line comes twice,
    // each time followed by its own result.
    const QStringList paper = QStringList{kMarch8} + questionLines(10) + QStringList{""};
    QCOMPARE(fileBytes(kLog), gbkLines(paper + QStringList{"成绩:100", "用时:0分0秒", ""} + paper +
                                       QStringList{"成绩:10", "用时:0分0秒", ""}));
  }

  // A new paper restarts the counters but not the labels: a hand-in before the first tick logs
  // the time the labels still show.
  void handInBeforeFirstTickLogsTheShownTime() {
    WorksheetFixture f(scriptedQuestions(repeated(20)));
    f.session->Button1Click();
    // 75 ticks leave 1 minute 15 seconds on the labels, and the log must show this time although
    // both counters are back at 0.
    for (int tick = 0; tick < 75; ++tick) f.session->Timer1Timer();
    f.session->Button1Click();
    f.session->Button2Click();
    QCOMPARE(f.session->elapsedMinutes() * 60 + f.session->elapsedSeconds(), 0);
    QVERIFY(fileBytes(kLog).endsWith(gbkLines({"成绩:0", "用时:1分15秒", ""})));
  }

  void scoreTable_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    // The exact double matters because the face goes by the unrounded score. These values are not
    // those of 100 × right / questions, which is exactly 60 for 9 of 15, so rearranging the
    // arithmetic fails these rows.
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("face");
    // The label rounds to 60 while the face still frowns, since 59.99999999999999 is below the
    // limit.
    QTest::newRow("15 with 9 right stays below 60")
        << 15 << 9 << 59.99999999999999 << "60" << kFrown;
    QTest::newRow("35 with 21 right stays below 60")
        << 35 << 21 << 59.99999999999997 << "60" << kFrown;
    QTest::newRow("30 with 18 right reaches 60")
        << 30 << 18 << 60.000000000000014 << "60" << kOneSmile;
    QTest::newRow("30 with 27 right stays below 90")
        << 30 << 27 << 89.99999999999999 << "90" << kOneSmile;
    // For these counts 60 percent is a whole number of questions, for example 25 × 6 / 10 = 15, so
    // the integer division loses nothing.
    for (int n : {10, 20, 25, 40})
      QTest::addRow("%d with 60 percent", n) << n << n * 6 / 10 << 60.0 << "60" << kOneSmile;
    // 25 is left out because 90 percent of it would be 22.5 questions.
    for (int n : {10, 20, 40})
      QTest::addRow("%d with 90 percent", n) << n << n * 9 / 10 << 90.0 << "90" << kTwoSmiles;
    for (int n : {15, 35})
      QTest::addRow("%d all right overshoots", n)
          << n << n << 100.00000000000001 << "100" << kThreeSmiles;
    // All answers right must earn three smiles even though the sum ends just under 100.
    QTest::newRow("30 all right undershoots")
        << 30 << 30 << 99.99999999999997 << "100" << kThreeSmiles;
    for (int n : {10, 20, 25, 40})
      QTest::addRow("%d all right", n) << n << n << 100.0 << "100" << kThreeSmiles;
    // The label shows at most two decimals and drops a trailing zero: 93.33 here, 97.5 in the next
    // row.
    QTest::newRow("15 with 14 right") << 15 << 14 << 93.33333333333334 << "93.33" << kTwoSmiles;
    QTest::newRow("40 with 39 right") << 40 << 39 << 97.5 << "97.5" << kTwoSmiles;
    QTest::newRow("nothing typed") << 10 << 0 << 0.0 << "0" << kFrown;
  }
  void scoreTable() {
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(double, score);
    QFETCH(QString, shown);
    QFETCH(QString, face);
    WorksheetFixture f(scriptedQuestions(repeated(questions)));
    f.chooseCount(questions);
    f.session->Button1Click();
    for (int i = 1; i <= right; ++i) f.row(i).entry->setText("2");
    f.session->Button2Click();
    // QCOMPARE treats nearly equal doubles as equal and would let 60 pass for 59.99999999999999,
    // hence the plain ==. Seventeen digits in the message are enough to tell any two doubles
    // apart.
    QVERIFY2(f.session->score() == score, qPrintable(QString::number(f.session->score(), 'g', 17)));
    QCOMPARE(f.c.scoreLabel->text(), shown);
    QCOMPARE(f.c.faceLabel->text(), face);
    QVERIFY(fileBytes(kLog).endsWith(gbkLines({"成绩:" + shown, "用时:0分0秒", ""})));
  }

  void clockTicks_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("shown");  // minutes/seconds
    QTest::newRow("first tick") << 1 << "0/1";
    QTest::newRow("59 seconds") << 59 << "0/59";
    QTest::newRow("one minute") << 60 << "1/0";
    QTest::newRow("one minute one second") << 61 << "1/1";
    QTest::newRow("59 minutes 59 seconds") << 3599 << "59/59";
    // Minutes do not roll over into hours: 3600 ticks read 60/0 and 3661 read 61/1.
    QTest::newRow("60 minutes") << 3600 << "60/0";
    QTest::newRow("61 minutes 1 second") << 3661 << "61/1";
  }
  void clockTicks() {
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    WorksheetFixture f(scriptedQuestions(repeated(10)));
    f.session->Button1Click();
    for (int i = 0; i < ticks; ++i) f.session->Timer1Timer();
    QCOMPARE(f.c.minutesLabel->text() + "/" + f.c.secondsLabel->text(), shown);
    f.session->Button2Click();
    // Splits the expected text at the slash, so "61/1" must appear in the log as 61分1秒, without
    // padding zeros.
    QVERIFY(fileBytes(kLog).endsWith(
        gbkLines({"用时:" + shown.section('/', 0, 0) + "分" + shown.section('/', 1) + "秒", ""})));
  }

  // Drawing a new paper while the clock runs must not restart the timer, or the second already
  // begun would start over.
  void runningClockKeepsItsRhythm() {
    WorksheetFixture f(scriptedQuestions(repeated(20)));
    // Qt's default coarse timer may be off by up to 5 percent, which is 3 seconds in 60 and would
    // swamp the 200 milliseconds measured here.
    f.c.clockTimer->setTimerType(Qt::PreciseTimer);
    // Long enough that the timer does not fire during the test, so remainingTime only falls.
    f.c.clockTimer->setInterval(60000);
    f.session->Button1Click();
    QTest::qWait(200);
    f.session->Button1Click();
    QVERIFY(f.c.clockTimer->isActive());
    // After the wait about 59800 milliseconds are left; a restarted timer would be back near
    // 60000. The limit lies between the two.
    QVERIFY2(f.c.clockTimer->remainingTime() < 59850,
             qPrintable(QString::number(f.c.clockTimer->remainingTime())));
  }

  // The watcher only ever disables "交卷".
  void watcher_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("paper waiting for hand-in") << "paper" << true;
    QTest::newRow("handed in") << "paper handin" << false;
    QTest::newRow("paper without questions") << "empty" << false;
    // The paper still waits for its hand-in here, yet the watcher does not switch the button on
    // again.
    QTest::newRow("disabled by hand stays disabled") << "paper disable" << false;
    QTest::newRow("new paper after hand-in") << "paper handin paper" << true;
  }
  void watcher() {
    QFETCH(QString, steps);
    QFETCH(bool, enabled);
    WorksheetFixture f(scriptedQuestions(repeated(20)));
    for (const QString& step : steps.split(' ')) {
      if (step == "paper") f.session->Button1Click();
      if (step == "handin") f.session->Button2Click();
      if (step == "disable") f.c.handInButton->setEnabled(false);
      if (step == "empty") {
        f.chooseNoCount();
        f.session->Button1Click();
        // Drawing enables the button even for an empty paper; it is the watcher's look right after
        // this step that disables it.
        QVERIFY(f.c.handInButton->isEnabled());
      }
      f.session->Timer2Timer();
    }
    QCOMPARE(f.c.handInButton->isEnabled(), enabled);
  }

  void paperWithoutQuestions() {
    WorksheetFixture f(scriptedQuestions({}), logAtMarch8());
    f.chooseNoCount();
    f.session->Button1Click();
    // An empty paper still writes its date line and the closing empty line.
    QCOMPARE(fileBytes(kLog), gbkLines({kMarch8, ""}));
    QCOMPARE(filledRows(f), 0);
    // A hand-in before the watcher runs marks nothing and logs a score of 0.
    f.session->Button2Click();
    QCOMPARE(f.c.scoreLabel->text(), QStringLiteral("0"));
    QCOMPARE(f.c.faceLabel->text(), kFrown);
    QVERIFY(f.row(1).mark->isHidden());
    QCOMPARE(fileBytes(kLog), gbkLines({kMarch8, "", "成绩:0", "用时:0分0秒", ""}));
  }

  void twoPapersInARow() {
    // The 25 questions are just enough for papers of 10 and 15.
    WorksheetFixture f(scriptedQuestions(repeated(25, "3×3＝", "9")), logAtMarch8());
    f.chooseCount(10);
    f.session->Button1Click();
    f.chooseCount(15);
    f.session->Button1Click();
    // Neither paper was handed in, so two complete blocks follow each other with no score or time
    // between them.
    QCOMPARE(fileBytes(kLog),
             gbkLines(QStringList{kMarch8} + questionLines(10, "3×3＝") + QStringList{"", kMarch8} +
                      questionLines(15, "3×3＝") + QStringList{""}));
  }

  void handInWithoutLog() {
    WorksheetFixture f(scriptedQuestions(repeated(10)));
    f.session->Button1Click();
    f.row(1).entry->setText("2");
    f.session->Timer1Timer();
    // The hand-in appends to the log of this paper, so with the file gone it has to fail.
    QVERIFY(QFile::remove(kLog));

    try {
      f.session->Button2Click();
      QFAIL("handed in without a log");
    } catch (const FileError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("File not found"));
    }
    // The failed hand-in must leave the paper open: no marks, no score, the clock still running
    // and the button usable. This holds only if the log is reached before the window is changed.
    for (int i = 1; i <= 10; ++i) QVERIFY(f.row(i).mark->isHidden());
    QVERIFY(f.c.scoreCaption->isHidden() && f.c.scoreLabel->isHidden());
    QVERIFY(f.c.faceLabel->text().isEmpty());
    QVERIFY(f.c.clockTimer->isActive());
    f.session->Timer2Timer();
    QVERIFY(f.c.handInButton->isEnabled());
    QVERIFY(!QFile::exists(kLog));
    // Nor may a file under another name be left behind.
    QVERIFY(QDir().entryList(QDir::Files).isEmpty());
  }

  void badLimitAtQuestion_data() {
    QTest::addColumn<int>("failsAt");
    QTest::newRow("first question") << 1;
    QTest::newRow("fourth question") << 4;
    QTest::newRow("last question") << 10;
  }
  void badLimitAtQuestion() {
    QFETCH(int, failsAt);
    // Counts draws of the second paper only: while broken is false, the && stops before the
    // increment.
    int drawn = 0;
    bool broken = false;
    WorksheetFixture f(
        [&](const ExerciseSettings& s) {
          // Subtraction comes up at the chosen question of the second paper.
          if (broken && ++drawn == failsAt) (void)toLimit(s.subLimit);
          return question("8＋1＝", "9");
        },
        logAtMarch8());
    f.session->Button1Click();
    for (int tick = 0; tick < 5; ++tick) f.session->Timer1Timer();
    // With the first paper's log gone, the file compared at the end holds the second paper alone.
    QFile::remove(kLog);

    broken = true;
    f.settings.subLimit.clear();
    try {
      f.session->Button1Click();
      QFAIL("the empty limit was converted without error");
    } catch (const ConversionError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'' is not a valid integer value"));
    }
    // Failing at question 4 leaves three rows filled. The ten of the first paper must be gone, so
    // the rows are cleared before the first draw.
    QCOMPARE(filledRows(f), failsAt - 1);
    if (failsAt > 1) QVERIFY(!f.row(failsAt - 1).question->text().isEmpty());
    // The clock of the first paper goes on as it was.
    QVERIFY(f.c.clockTimer->isActive());
    QCOMPARE(f.session->elapsedSeconds(), 5);
    // The questions drawn before the error are in the log, followed by the empty line that ends a
    // paper.
    QCOMPARE(fileBytes(kLog), gbkLines(QStringList{kMarch8} + questionLines(failsAt - 1, "8＋1＝") +
                                       QStringList{""}));
  }

  void badLimitOnFirstPaperLeavesClockOff() {
    WorksheetFixture f([](const ExerciseSettings& s) -> Question {
      (void)toLimit(s.addLimit);
      return {};
    });
    f.settings.addLimit = "12a";
    QVERIFY_THROWS_EXCEPTION(ConversionError, f.session->Button1Click());
    // On a first paper the clock may start only after all questions are drawn, so an error in the
    // draw leaves it off.
    QVERIFY(!f.c.clockTimer->isActive());
    QVERIFY(f.c.handInButton->isEnabled());  // the button changes come before the draw
  }

  void logCannotBeOpened() {
    bool missing = false;
    // The factory looks at missing each time it is called, so the second press gets a path in a
    // folder that does not exist.
    WorksheetFixture f(scriptedQuestions(repeated(30, "5－5＝", "0")), [&missing] {
      return std::make_unique<ExerciseLog>(missing ? "no/such/dir/题目.txt" : "题目.txt");
    });
    f.session->Button1Click();
    f.row(1).entry->setText("0");
    missing = true;
    f.chooseCount(20);
    QVERIFY_THROWS_EXCEPTION(FileError, f.session->Button1Click());
    // The failure falls between two steps: the new count is already taken over, while the rows
    // have not been cleared yet. Moving the opening of the log changes what is left after an
    // error.
    QCOMPARE(f.session->questionCount(), 20);
    QCOMPARE(filledRows(f), 10);  // the rows still hold the first paper
    QCOMPARE(f.row(1).entry->text(), QStringLiteral("0"));
    QCOMPARE(f.session->elapsedSeconds(), 0);
  }

  void noOperationTicked() {
    int draws = 0;
    WorksheetFixture f([&draws](const ExerciseSettings&) {
      ++draws;
      return question("1＋1＝", "2");
    });
    // Multiplication and division are off in the fixture's settings, so this leaves no operation
    // ticked.
    f.settings.addEnabled = f.settings.subEnabled = false;
    // Must exist before the press, since the message box is modal and the press does not return
    // until it is closed.
    ModalAnswerer answerer;
    f.session->Button1Click();

    QCOMPARE(answerer.boxes().size(), 1);
    const SeenBox& box = answerer.boxes().first();
    QCOMPARE(box.title, QStringLiteral("友情提示"));
    QCOMPARE(box.text, QStringLiteral("请至少选择一种运算哟！"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The press ends at the message: nothing is drawn, the count stays 0, the window keeps its
    // opening state and no log is created.
    QCOMPARE(draws, 0);
    QCOMPARE(f.session->questionCount(), 0);
    QVERIFY(f.c.leftPanel->isHidden() && !f.c.handInButton->isEnabled() &&
            !f.c.printButton->isEnabled());
    QCOMPARE(f.c.paperBox->title(), QStringLiteral("好好学习天天向上"));
    QVERIFY(!f.c.clockTimer->isActive());
    QVERIFY(!QFile::exists(kLog));
  }

  void printedLines_data() {
    QTest::addColumn<int>("questions");
    QTest::newRow("no questions") << 0;
    QTest::newRow("ten questions") << 10;
    QTest::newRow("forty questions") << 40;
  }
  void printedLines() {
    QFETCH(int, questions);
    // Shared with the device, which the session owns, so the record can still be read when the
    // device is gone.
    auto printed = std::make_shared<Printout>();
    std::vector<Question> script;
    for (int i = 1; i <= questions; ++i) {
      // Numbered questions, "1＋1＝", "2＋1＝" and so on, make a wrong order or a missing line
      // visible.
      const std::string text = std::to_string(i) + "＋1＝";
      script.push_back(question(text.c_str(), "x"));
    }
    WorksheetFixture f(scriptedQuestions(script), {},
                       [printed] { return std::make_unique<RecordingDevice>(printed); });
    if (questions == 0)
      f.chooseNoCount();
    else
      f.chooseCount(questions);
    f.session->Button1Click();
    // Neither the typed text nor the answer "x" may turn up on the printed page.
    f.row(1).entry->setText(QStringLiteral("typed"));
    f.session->Button3Click();

    QCOMPARE(printed->events, (QStringList{"open", "font", "close"}));
    QCOMPARE(printed->font.family(), QStringLiteral("宋体"));
    QCOMPARE(printed->font.pointSize(), 10);
    QVERIFY(!printed->font.bold() && !printed->font.italic());
    QStringList expected{"", "", "", "题目"};
    // Three empty lines and the title, then an empty line before each question: ten questions make
    // 4 + 20 = 24 lines.
    for (int i = 1; i <= questions; ++i) expected << "" << QString::number(i) + "＋1＝";
    QCOMPARE(printed->lines, expected);
  }

  void failedPrintChangesNothing() {
    int presses = 0;
    WorksheetFixture f(scriptedQuestions(repeated(10)), {}, [&presses] {
      ++presses;
      auto device = std::make_unique<RecordingDevice>();
      device->failOpen = true;
      return device;
    });
    f.session->Button1Click();
    f.session->Timer1Timer();
    // Reads the widgets afresh at each call. It takes in all rows, the buttons with their
    // captions, the labels and the state of the clock, so a change to any of these shows in one
    // comparison.
    const auto snapshot = [&f] {
      QStringList s;
      for (int i = 1; i <= Worksheet::kRows; ++i)
        s << f.row(i).question->text() << f.row(i).entry->text()
          << QString::number(f.row(i).result->isHidden());
      for (QPushButton* b : {f.c.drawButton, f.c.handInButton, f.c.printButton, f.c.answersButton})
        s << b->text() << QString::number(b->isEnabled());
      s << f.c.secondsLabel->text() << f.c.scoreLabel->text()
        << QString::number(f.c.clockTimer->isActive());
      return s;
    };
    const QStringList before = snapshot();
    const QByteArray logBefore = fileBytes(kLog);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.session->Button3Click());
    // The second press must ask for a new device and fail in the same way, which the count of two
    // presses confirms.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.session->Button3Click());
    QCOMPARE(presses, 2);
    QCOMPARE(snapshot(), before);
    QCOMPARE(fileBytes(kLog), logBefore);
  }
};

QTEST_MAIN(PaperTest)
#include "tst_paper.moc"
