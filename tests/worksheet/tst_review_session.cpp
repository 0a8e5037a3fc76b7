// "出题" in review mode: the due mistakes fill the first rows and the log's paper block, the
// rest come from the question source; nothing due (or answers that cannot be read) gives a
// friendly box and an ordinary paper. In daily mode the plan of the kept papers at the session's
// clock fills the first rows; answers that cannot be read give the box and fresh rows, and either
// way the paper is a daily one.
#include <QDir>
#include <QStringDecoder>
#include <QtTest>
#include <ctime>

#include "file_bytes.h"
#include "kept_paper.h"
#include "local_time.h"
#include "modal_box.h"
#include "test_folder.h"
#include "worksheet_fixture.h"

namespace {

const QString kLog = QStringLiteral("题目.txt");

std::chrono::system_clock::time_point dayAt(int d) { return localTime(2026, 3, 2 + d, 9, 0, 0); }

// `due` mistakes handed in wrong, "k×9＝" on day -k, so the highest k is the most overdue.
PaperSession::Mistakes mistakes(int due, const std::string& problem = {}) {
  std::vector<KeptPaper> papers;
  for (int k = 1; k <= due; ++k)
    papers.push_back(
        keptPaper(dayAt(-k), {{std::to_string(k) + "×9＝", std::to_string(9 * k), "1"}}));
  return {buildMistakeBook(papers, dayAt(0)), problem};
}

QStringList logQuestions(const QString& path) {
  QStringDecoder decoder("GBK");
  QStringList lines = QString(decoder(fileBytes(path))).split(QStringLiteral("\r\n"));
  // The date line, the questions, the empty line that ends the block.
  return lines.mid(1, lines.size() - 3);
}

}  // namespace

class ReviewSessionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> dir_;  // the working folder, where the log goes

 private slots:
  void init() {
    dir_ = std::make_unique<TestFolder>(TestFolder::Enter::kYes);
    qputenv("TZ", "Asia/Shanghai");
    tzset();
  }
  void cleanup() { dir_.reset(); }

  void paper_data() {
    QTest::addColumn<bool>("review");
    QTest::addColumn<int>("due");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("reviewPaper");

    const QStringList fresh = {"1＋1＝", "1＋1＝", "1＋1＝", "1＋1＝", "1＋1＝",
                               "1＋1＝", "1＋1＝", "1＋1＝", "1＋1＝", "1＋1＝"};
    QTest::newRow("ordinary window") << false << 3 << "" << 10 << fresh << QStringList{} << false;
    QTest::newRow("three due, then seven fresh")
        << true << 3 << "" << 10 << QStringList{"3×9＝", "2×9＝", "1×9＝"} + fresh.mid(0, 7)
        << QStringList{} << true;
    QStringList twelve;
    for (int k = 12; k >= 3; --k) twelve << QStringLiteral("%1×9＝").arg(k);
    QTest::newRow("more due than the count")
        << true << 12 << "" << 10 << twelve << QStringList{} << true;
    QTest::newRow("nothing due") << true << 0 << "" << 10 << fresh
                                 << QStringList{"今天没有要复习的错题"} << false;
    QTest::newRow("answers that cannot be read")
        << true << 0 << "答题记录.sqlite 不是本程序的文件" << 10 << fresh
        << QStringList{"答题记录.sqlite 不是本程序的文件，这次出一张普通的试卷。"} << false;
  }

  void paper() {
    QFETCH(bool, review);
    QFETCH(int, due);
    QFETCH(QString, problem);
    QFETCH(int, count);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, boxes);
    QFETCH(bool, reviewPaper);

    WorksheetFixture f(scriptedQuestions(std::vector<Question>(10, question("1＋1＝", "2"))));
    f.chooseCount(count);
    if (review) f.session->setReviewMode([&] { return mistakes(due, problem.toStdString()); });
    QCOMPARE(f.session->reviewMode(), review);

    ModalAnswerer answerer;
    f.session->Button1Click();

    QStringList seen;
    for (const SeenBox& b : answerer.boxes()) {
      QCOMPARE(b.title, QStringLiteral("友情提示"));
      seen << b.text;
    }
    QCOMPARE(seen, boxes);
    QStringList shown;
    for (int i = 1; i <= count; ++i) shown << f.row(i).question->text();
    QCOMPARE(shown, rows);
    QCOMPARE(logQuestions(kLog), rows);
    // The due rows are marked against the kept answer.
    if (reviewPaper)
      QCOMPARE(f.row(1).result->text(),
               QString::number(9 * rows[0].section(QStringLiteral("×"), 0, 0).toInt()));
    QCOMPARE(f.session->paperMode(), reviewPaper ? PaperMode::kReview : PaperMode::kOrdinary);
    QVERIFY(f.c.clockTimer->isActive());
  }

  // Mistakes missed as 有余数的除法, 比大小, 填空 and 括号 come back in their forms: each row's
  // field takes its form's answer, typed as the child types it, and is marked by it.
  void dueInTheirForms() {
    const std::vector<KeptRow> missed = {
        {"17÷5＝", "3……2", "3", {}, QuestionForm::kRemainder},
        {"3＋4○8", "＜", "＞", {}, QuestionForm::kCompare},
        {"3＋□＝12", "9", "8", {}, QuestionForm::kBlank},
        {"（12－5）×3＝", "21", "15", {}, QuestionForm::kBrackets}};
    std::vector<KeptPaper> papers{keptPaper(dayAt(-1), missed)};
    const PaperSession::Mistakes book{buildMistakeBook(papers, dayAt(0)), {}};
    WorksheetFixture f(scriptedQuestions(std::vector<Question>(10, question("1＋1＝", "2"))));
    f.session->setReviewMode([&] { return book; });
    f.session->Button1Click();
    const QStringList typed = {"3 2", "<", "9", "21"};
    QStringList shown;
    for (int i = 1; i <= 4; ++i) {
      QCOMPARE(f.row(i).question->text(), QString::fromStdString(missed[i - 1].question));
      QTest::keyClicks(f.row(i).entry, typed[i - 1]);
      shown << f.row(i).entry->text();
    }
    QCOMPARE(shown, (QStringList{"3…2", "＜", "9", "21"}));
    f.session->Button2Click();
    for (int i = 1; i <= 4; ++i) QCOMPARE(f.row(i).mark->text(), QStringLiteral("√"));
  }

  // The book is read afresh at every "出题": a mistake made since the last paper is on the next.
  void bookReadAtEachPaper() {
    WorksheetFixture f(scriptedQuestions(std::vector<Question>(20, question("1＋1＝", "2"))));
    int due = 0;
    f.session->setReviewMode([&] { return mistakes(due); });
    {
      ModalAnswerer answerer;
      f.session->Button1Click();
      QCOMPARE(answerer.boxes().size(), 1);
    }
    due = 1;
    f.session->Button1Click();
    QCOMPARE(f.row(1).question->text(), QStringLiteral("1×9＝"));
    QCOMPARE(f.row(2).question->text(), QStringLiteral("1＋1＝"));
    QCOMPARE(f.session->paperMode(), PaperMode::kReview);
  }

  void dailyPaper_data() {
    QTest::addColumn<int>("due");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("boxes");

    const QStringList fresh(10, QStringLiteral("1＋1＝"));
    QTest::newRow("due first, then fresh")
        << 2 << "" << QStringList{"2×9＝", "1×9＝"} + fresh.mid(0, 8) << QStringList{};
    QTest::newRow("nothing kept: fresh rows, no box") << 0 << "" << fresh << QStringList{};
    QTest::newRow("answers that cannot be read")
        << 2 << "答题记录.sqlite 不是本程序的文件" << fresh
        << QStringList{"答题记录.sqlite 不是本程序的文件，这次出一张普通的试卷。"};
  }

  void dailyPaper() {
    QFETCH(int, due);
    QFETCH(QString, problem);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, boxes);

    WorksheetFixture f(scriptedQuestions(std::vector<Question>(10, question("1＋1＝", "2"))));
    f.chooseCount(10);
    f.session->setDailyMode(
        [&] {
          PaperSession::Papers papers;
          for (int k = 1; k <= due; ++k)
            papers.papers.push_back(
                keptPaper(dayAt(-k), {{std::to_string(k) + "×9＝", std::to_string(9 * k), "1"}}));
          if (!problem.isEmpty()) papers = {{}, problem.toStdString()};
          return papers;
        },
        [] { return dayAt(0); });
    QVERIFY(f.session->dailyMode());
    QVERIFY(!f.session->reviewMode());

    ModalAnswerer answerer;
    f.session->Button1Click();
    QStringList seen;
    for (const SeenBox& b : answerer.boxes()) seen << b.text;
    QCOMPARE(seen, boxes);
    QStringList shown;
    for (int i = 1; i <= 10; ++i) shown << f.row(i).question->text();
    QCOMPARE(shown, rows);
    QCOMPARE(logQuestions(kLog), rows);
    QCOMPARE(f.session->paperMode(), PaperMode::kDaily);
  }
};

QTEST_MAIN(ReviewSessionTest)
#include "tst_review_session.moc"
