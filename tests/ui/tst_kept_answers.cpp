// The answers kept at "交卷", through the real window: what the child typed, in which row, right
// or wrong, and when, in 答题记录.sqlite beside the log; and a store that fails never touches the
// hand-in itself.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>

#include "answer_store.h"
#include "exercise_log.h"
#include "file_bytes.h"
#include "find_control.h"
#include "fluency.h"
#include "form1.h"
#include "form_fixture.h"
#include "kept_paper.h"
#include "local_time.h"
#include "modal_box.h"
#include "worksheet_fixture.h"

namespace {

QStringList handedInLog(const QString& score) {
  QStringList lines{kMarch8};
  for (const auto& q : kTenQuestions) lines << QString::fromUtf8(q[0]);
  return lines << ""
               << "成绩:" + score << "用时:0分0秒"
               << "";
}

}  // namespace

class TestKeptAnswers : public QObject {
  Q_OBJECT

  std::unique_ptr<FormFixture> form_;  // a folder per test function, its windows opened in it
  std::shared_ptr<std::int64_t> now_ = std::make_shared<std::int64_t>(0);  // the steady clock, ms

  TForm1& makeForm() {
    TForm1& form = form_->open(FormOptions{.questions = scriptedQuestions(tenQuestions(2)),
                                           .logClock = march8,
                                           .steadyClock = [now = now_] { return *now; }});
    // The time shown stays 0分0秒.
    form_->timer(QStringLiteral("Timer1"))->setInterval(3600000);
    return form;
  }

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return form_->control<T>(name);
  }
  void press(const QString& button) const { form_->press(button); }
  QWidget* entry(int row) const { return control(QStringLiteral("s%1").arg(row)); }
  // One key into a row at a moment of the steady clock.
  void keyAt(std::int64_t ms, int row, const QString& text) {
    *now_ = ms;
    typeInto(entry(row), text);
  }
  QString marks() const {
    QString texts;
    for (int i = 1; i <= 10; ++i) texts += control<QLabel>(QStringLiteral("ju%1").arg(i))->text();
    return texts;
  }
  StoreContents store() const { return readAnswerStore(form_->storePath().toStdString()); }

 private slots:
  void initTestCase() { prepareWindowTests(); }
  void init() {
    form_ = std::make_unique<FormFixture>();
    *now_ = 0;
  }
  void cleanup() { form_.reset(); }

  // Typed out of row order, one row left alone, one typed and deleted again, one with a leading
  // zero: every row kept as typed and marked, with its first and last key.
  void handInKeepsEveryAnswer() {
    makeForm();
    QVERIFY(!QFile::exists(form_->storePath()));
    *now_ = 1000;
    press(QStringLiteral("Button1"));
    QVERIFY(!QFile::exists(form_->storePath()));  // opened at the first hand-in, not before

    keyAt(3000, 1, "5");
    keyAt(4000, 3, "5");   // before row 2
    keyAt(10000, 2, "0");  // "05": a leading zero
    keyAt(10500, 2, "5");
    keyAt(12000, 4, "6");
    keyAt(13000, 6, "-");
    keyAt(13200, 6, "4");
    keyAt(14000, 7, "9");
    *now_ = 15000;
    QTest::keyClick(entry(7), Qt::Key_Backspace);  // typed, then deleted: touched but empty
    keyAt(16000, 8, "0");
    keyAt(17000, 9, "89");
    keyAt(18000, 10, "65");
    *now_ = 20000;
    press(QStringLiteral("Button2"));

    QCOMPARE(marks(), QStringLiteral("√×√××√×√√√"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("60"));
    QCOMPARE(fileBytes(form_->logPath()), gbkLines(handedInLog(QStringLiteral("60"))));

    const StoreContents contents = store();
    QCOMPARE(contents.problem, StoreProblem::kNone);
    QCOMPARE(contents.papers.size(), std::size_t{1});
    KeptPaper expected;
    expected.id = contents.papers[0].id;
    expected.dateLine = kMarch8.toStdString();  // the log's own date line
    expected.drawnAtMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(march8().time_since_epoch()).count();
    expected.handedInAtMs = expected.drawnAtMs + 19000;
    expected.settings.stepCount = 1;
    expected.settings.addEnabled = expected.settings.subEnabled = true;
    expected.settings.addLimit = expected.settings.subLimit = expected.settings.mulLimit =
        expected.settings.divLimit = "100";
    expected.settings.questionCount = 10;
    expected.score = "60";
    const char* typed[10] = {"5", "05", "5", "6", "", "-4", "", "0", "89", "65"};
    // From the first answer's first key (3000): the cursor waited in row 1 since 出题.
    const std::int64_t first[10] = {0, 7000, 1000, 9000, -1, 10000, 11000, 13000, 14000, 15000};
    const std::int64_t last[10] = {0, 7500, 1000, 9000, -1, 10200, 12000, 13000, 14000, 15000};
    for (int i = 0; i < 10; ++i) {
      KeptAnswer a;
      a.position = i + 1;
      a.question = kTenQuestions[i][0];
      a.answer = kTenQuestions[i][1];
      a.typed = typed[i];
      a.right = a.typed == a.answer;
      if (first[i] >= 0) {
        a.firstKeyMs = first[i];
        a.lastKeyMs = last[i];
      }
      expected.answers.push_back(a);
    }
    QCOMPARE(describe(contents.papers[0]), describe(expected));
  }

  // The next paper times its rows from its own start; typing after the hand-in changes nothing
  // kept, and the store, held open, takes the second paper too.
  void secondPaperStartsAgain() {
    makeForm();
    *now_ = 1000;
    press(QStringLiteral("Button1"));
    keyAt(2000, 1, "5");
    press(QStringLiteral("Button2"));
    keyAt(2500, 2, "5");  // after the hand-in
    *now_ = 50000;
    press(QStringLiteral("Button1"));
    keyAt(51000, 2, "5");
    keyAt(52000, 3, "5");
    press(QStringLiteral("Button2"));

    const StoreContents contents = store();
    QCOMPARE(contents.papers.size(), std::size_t{2});
    QCOMPARE(contents.papers[0].answers[1].typed, std::string());  // as it was at the hand-in
    QVERIFY(!contents.papers[0].answers[1].lastKeyMs);
    QCOMPARE(contents.papers[0].answers[0].lastKeyMs, std::optional<std::int64_t>(0));
    QVERIFY(!contents.papers[1].answers[0].lastKeyMs);
    QCOMPARE(contents.papers[1].answers[1].lastKeyMs, std::optional<std::int64_t>(0));
    QCOMPARE(contents.papers[1].answers[2].lastKeyMs, std::optional<std::int64_t>(1000));
  }

  // Reading the paper first is no answer's time: the first answer counts from when the child
  // began it (a click into its row), each later one from the answer before; so the seconds per
  // answer are the answers' own. Typed at once in the row the cursor waited in, the first
  // answer's thinking time is unknown, and so it has no seconds (-1 below).
  void readingThePaperIsNoAnswersTime_data() {
    QTest::addColumn<int>(
        "row");  // the first row answered: row 1 where the cursor waits, or clicked
    QTest::addColumn<std::int64_t>("first");
    QTest::addColumn<double>("firstSeconds");
    QTest::newRow("typed where the cursor waited") << 1 << std::int64_t{0} << -1.0;
    QTest::newRow("clicked into row 3 after reading") << 3 << std::int64_t{1500} << 2.0;
  }
  void readingThePaperIsNoAnswersTime() {
    QFETCH(int, row);
    QFETCH(std::int64_t, first);
    QFETCH(double, firstSeconds);
    makeForm();
    QVERIFY(form_->activate());
    *now_ = 1000;
    press(QStringLiteral("Button1"));
    *now_ = 11000;  // ten seconds of reading
    if (row != 1) QTest::mouseClick(entry(row), Qt::LeftButton);
    QVERIFY(entry(row)->hasFocus());
    keyAt(12500, row, "1");
    keyAt(13000, row, "5");
    *now_ = 13200;
    QTest::keyClick(entry(row), Qt::Key_Return);  // on to the next row
    QVERIFY(entry(row + 1)->hasFocus());
    keyAt(16000, row + 1, "5");
    press(QStringLiteral("Button2"));

    const StoreContents contents = store();
    QCOMPARE(contents.papers.size(), std::size_t{1});
    const KeptPaper& paper = contents.papers[0];
    QCOMPARE(paper.answers[row - 1].firstKeyMs, std::optional<std::int64_t>(first));
    const std::vector<std::optional<double>> seconds = secondsPerAnswer(paper);
    QCOMPARE(seconds[row - 1],
             firstSeconds < 0 ? std::nullopt : std::optional<double>(firstSeconds));
    QCOMPARE(seconds[row], std::optional<double>(3.0));
  }

  // A draw cut short by an error (the 加法 limit emptied before the second paper): the store keeps
  // the three rows drawn for that paper and nothing of the first paper's answers still in the
  // rows after them; the log's block and the store agree on three questions.
  void cutShortPaperKeepsOnlyItsDrawnRows() {
    int drawn = 0;
    const PaperSession::QuestionSource script = scriptedQuestions(tenQuestions(2));
    FormFixture& f = *form_;
    f.open(FormOptions{.questions =
                           [&drawn, script](const ExerciseSettings& s) {
                             if (++drawn == 14) (void)toLimit(s.addLimit);
                             return script(s);
                           },
                       .logClock = march8});
    f.timer(QStringLiteral("Timer1"))->setInterval(3600000);
    f.press(QStringLiteral("Button1"));
    for (int i = 1; i <= 10; ++i)
      typeInto(f.control(QStringLiteral("s%1").arg(i)), QString::fromUtf8(kTenQuestions[i - 1][1]));
    f.press(QStringLiteral("Button2"));

    f.control<QLineEdit>(QStringLiteral("Edit1"))->clear();
    {
      ModalAnswerer answerer;
      f.press(QStringLiteral("Button1"));
      QTRY_COMPARE(answerer.boxes().size(), 1);
      QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    }
    for (int i = 1; i <= 3; ++i) typeInto(f.control(QStringLiteral("s%1").arg(i)), "5");
    typeInto(f.control(QStringLiteral("s4")), "5");  // a row the paper never drew
    f.press(QStringLiteral("Button2"));
    // The window marks as it always has: ten rows, the undrawn ones against what they still hold.
    QCOMPARE(f.control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("40"));

    QStringList secondBlock{kMarch8};
    for (int i = 0; i < 3; ++i) secondBlock << QString::fromUtf8(kTenQuestions[i][0]);
    secondBlock << ""
                << "成绩:40"
                << "用时:0分0秒"
                << "";
    QCOMPARE(fileBytes(f.logPath()),
             gbkLines(handedInLog(QStringLiteral("100"))) + gbkLines(secondBlock));

    const StoreContents contents = store();
    QCOMPARE(contents.papers.size(), std::size_t{2});
    QCOMPARE(contents.papers[0].answers.size(), std::size_t{10});
    const KeptPaper& cut = contents.papers[1];
    QCOMPARE(cut.settings.questionCount, 3);
    QCOMPARE(cut.answers.size(), std::size_t{3});
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(cut.answers[i].question, std::string(kTenQuestions[i][0]));
      QCOMPARE(cut.answers[i].answer, std::string(kTenQuestions[i][1]));
      QCOMPARE(cut.answers[i].typed, std::string("5"));
      QVERIFY(cut.answers[i].right);
    }
    QCOMPARE(cut.score, std::string("40"));
    QCOMPARE(cut.settings.addLimit, std::string());
  }

  void storeFails_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file not ours with the name")
        << "garbage" << QStringLiteral("答题记录.sqlite 不是算灵宝的答题记录，程序不会改动它");
    QTest::newRow("a directory with the name")
        << "directory" << QStringLiteral("答题记录.sqlite 是一个文件夹，不是答题记录");
  }

  // The hand-in is whole — marks, score, face, clock, log block — and only then a friendly box
  // says the details were not kept and why.
  void storeFails() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    if (setup == "garbage")
      writeFile(form_->storePath(), "not a database, a family's shopping list\n");
    if (setup == "directory")
      QVERIFY(QDir(form_->folder()).mkdir(QStringLiteral("答题记录.sqlite")));
    const QByteArray storeBefore = fileBytes(form_->storePath());
    makeForm();
    press(QStringLiteral("Button1"));
    QTest::keyClicks(entry(1), QStringLiteral("5"));

    bool handInDoneFirst = false;
    ModalAnswerer answerer([&](QMessageBox&) {
      handInDoneFirst = control<QLabel>(QStringLiteral("Lfen"))->isVisible() &&
                        fileBytes(form_->logPath()) == gbkLines(handedInLog(QStringLiteral("10")));
    });
    press(QStringLiteral("Button2"));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    const SeenBox& seen = answerer.boxes().first();
    QCOMPARE(seen.title, QStringLiteral("友情提示"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.text, "这张试卷的答题明细没能保存，因为" + reason + "；成绩已经记在题目.txt里。");
    QVERIFY(handInDoneFirst);

    QCOMPARE(marks(), QStringLiteral("√×××××××××"));
    QCOMPARE(control<QLabel>(QStringLiteral("Lfen"))->text(), QStringLiteral("10"));
    QCOMPARE(control<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("☹"));
    QVERIFY(!form_->timer(QStringLiteral("Timer1"))->isActive());
    QCOMPARE(fileBytes(form_->logPath()), gbkLines(handedInLog(QStringLiteral("10"))));
    QCOMPARE(fileBytes(form_->storePath()), storeBefore);
  }

  // A log that cannot be opened ends the hand-in as before: the error box, nothing marked,
  // nothing kept. A log that cannot be written shows its error box alone, and the answers the
  // child saw marked are kept.
  void logFails_data() {
    QTest::addColumn<bool>("logDeleted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kept");
    QTest::newRow("log deleted") << true << "File not found" << 0;
    QTest::newRow("log on a full disk") << false << "I/O error 28" << 1;
  }

  void logFails() {
    QFETCH(bool, logDeleted);
    QFETCH(QString, error);
    QFETCH(int, kept);
    makeForm();
    press(QStringLiteral("Button1"));
    QTest::keyClicks(entry(1), QStringLiteral("5"));
    QVERIFY(QFile::remove(form_->logPath()));
    if (!logDeleted) QVERIFY(QFile::link(QStringLiteral("/dev/full"), form_->logPath()));

    ModalAnswerer answerer;
    press(QStringLiteral("Button2"));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QTest::qWait(50);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("算灵宝"));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes().first().text, error);
    QCOMPARE(control<QLabel>(QStringLiteral("ju1"))->isVisible(), !logDeleted);
    QCOMPARE(store().papers.size(), std::size_t(kept));
    if (logDeleted) QVERIFY(!QFile::exists(form_->storePath()));
  }
};

QTEST_MAIN(TestKeptAnswers)
#include "tst_kept_answers.moc"
