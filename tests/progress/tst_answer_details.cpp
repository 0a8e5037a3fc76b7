// The kept answers in the progress book: which kept paper belongs to which paper of the log, and
// `suanlingbao-progress --answers-csv OUT [FOLDER|LOG]`.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "csv_export.h"
#include "file_bytes.h"
#include "interleaved_windows.h"
#include "kept_match.h"
#include "kept_paper.h"
#include "log_reader.h"
#include "paper_texts.h"
#include "progress_fixture.h"
#include "progress_window.h"
#include "seeded_source.h"

using Matches = QList<int>;

namespace {

// A kept paper of the given questions, drawn at `drawn`.
KeptPaper kept(const std::string& dateLine, const QStringList& questions, std::int64_t drawn) {
  KeptPaper p;
  p.dateLine = dateLine;
  p.drawnAtMs = drawn;
  // The count is taken from the list itself, so the settings agree with the number of answers
  // filled in below.
  p.settings.questionCount = static_cast<int>(questions.size());
  for (qsizetype i = 0; i < questions.size(); ++i) {
    KeptAnswer a;
    // Positions count from 1 while the list index counts from 0: questions[0] becomes question 1.
    a.position = static_cast<int>(i) + 1;
    a.question = questions[i].toStdString();
    p.answers.push_back(a);
  }
  return p;
}

const QString kProgram = QStringLiteral(SLB_PROGRESS_BINARY);

// A kept paper's block in the log: its date line, its questions, its hand-in.
QString blockOf(const KeptPaper& p) {
  // Each question already ends its line, so the newline that opens the hand-in part makes a blank
  // line. That is the first "\n\n" of the block, and interleavedWithItsStore cuts there to part a
  // paper from its hand-in. The paper's mode is not written here; a window can learn it only from
  // the store.
  QString text = QString::fromStdString(p.dateLine) + '\n';
  for (const KeptAnswer& a : p.answers) text += QString::fromStdString(a.question) + '\n';
  return text + QStringLiteral("\n成绩:%1\n用时:%2分%3秒\n\n")
                    .arg(QString::fromStdString(p.score))
                    .arg(p.minutes)
                    .arg(p.seconds);
}

}  // namespace

// The tests check the matching of kept papers at three levels: the plain functions
// (matchKeptPapers, keptDetails, answersCsv), the window's tables, and the built program run as a
// process of its own.
class AnswerDetailsTest : public QObject {
  Q_OBJECT

 private:
  // Replaced by init() before every test function and every data row, so no log, store or exported
  // file carries over from one to the next.
  std::unique_ptr<ProgressFixture> f_;
  QString path(const QString& name) const { return f_->path(name); }

  QString logPath() const { return path(QStringLiteral("题目.txt")); }

  // Goes through a real GBK file and the real reader rather than building LogContents by hand. It
  // overwrites the fixture's log, so a later call replaces what an earlier one wrote.
  LogContents logOf(const QString& text) {
    writeFile(path(QStringLiteral("题目.txt")), gbk(text));
    return readExerciseLog(QFile::encodeName(path(QStringLiteral("题目.txt"))).toStdString());
  }

 private slots:
  void init() { f_ = std::make_unique<ProgressFixture>(); }

  // The selected paper question by question; a paper from before the store says so; the table's
  // store columns; and a hand-in (log block, then the store) shows up by itself.
  void detailsInTheWindow() {
    const QString before =
        QStringLiteral("2024年3月7日 10:00:00\n1＋1＝\n\n成绩:100\n用时:0分5秒\n\n");
    // This local hides the kept() helper for the rest of the function.
    const KeptPaper kept = samplePaper(10, "2024年3月8日 09:05:07", 1);
    writeFile(logPath(), gbk(before + blockOf(kept)));
    const std::filesystem::path store = QFile::encodeName(path("答题记录.sqlite")).toStdString();
    AnswerStore writer(store);  // held open, as 算灵宝's window holds it
    writer.keep(kept);

    const QString exported = path("成绩册.csv");
    // Both exports below go to this one path, so the file has to be read again after the second
    // press.
    f_->saveAs = exported;
    QVERIFY(f_->open());
    ProgressWindow& w = f_->window();
    // Created after open(), so it records only what is shown from here on; the waits below are for
    // the appended papers.
    QSignalSpy shown(&w, &ProgressWindow::logShown);
    auto* table = f_->control<QTableView>(QStringLiteral("paperTable"));
    auto* secondsNote = f_->control<QLabel>(QStringLiteral("secondsNote"));
    auto* details = f_->control<QTableWidget>(QStringLiteral("detailsTable"));
    auto* note = f_->control<QLabel>(QStringLiteral("detailsNote"));
    // Asks the model afresh on each call, so the same row and column can be checked again after
    // the log or the store has changed.
    auto cell = [table](int row, int column) {
      return table->model()->index(row, column).data().toString();
    };
    // Newest first: the kept paper, then the one from before the store.
    QCOMPARE(cell(0, kWrongColumn), QStringLiteral("5"));  // rows 3, 5, 6, 9, 10 of ten
    // 3, 5, 9, 15, 17 right and the tens of 14 for 13: 8 digits in 61 s.
    QCOMPARE(cell(0, kDigitsPerMinuteColumn), QStringLiteral("7.9"));
    // A paper with no kept answers has a blank here, not a 0, which would read as a paper without
    // mistakes.
    QCOMPARE(cell(1, kWrongColumn), QString());
    QCOMPARE(cell(0, kKindColumn), QStringLiteral("练习"));
    QCOMPARE(cell(1, kKindColumn), QString());

    // selectPaper counts in the log's order, oldest first, while the table's rows run newest
    // first: paper 1 is the kept one, shown in table row 0.
    w.selectPaper(1);
    QVERIFY(details->isVisible());
    // Under the seconds, what they count.
    QVERIFY(secondsNote->isVisible());
    QVERIFY2(secondsNote->text().contains(QStringLiteral("从进入这一题算起")),
             qPrintable(secondsNote->text()));
    QCOMPARE(details->rowCount(), 10);
    // item() is dereferenced for every column, so the details table must hold an item even where
    // the text is empty, as in row 4 below.
    auto detailRow = [details](int r) {
      QStringList texts;
      for (int c = 0; c < details->columnCount(); ++c) texts << details->item(r, c)->text();
      return texts;
    };
    QCOMPARE(detailRow(0), (QStringList{"1", "2＋1＝", "3", "3", "√", "1.4", "求得数"}));
    QCOMPARE(detailRow(1), (QStringList{"2", "3＋2＝", "5", "5", "√", "1.0", "求得数"}));
    QCOMPARE(detailRow(2), (QStringList{"3", "4＋3＝", "8", "7", "×", "1.0", "求得数"}));
    // A question left unanswered counts as wrong and has neither a typed answer nor seconds; the
    // right answer is still shown.
    QCOMPARE(detailRow(4), (QStringList{"5", "6＋5＝", "", "11", "×", "", "求得数"}));

    // Paper 0 is the one from before the store: the details and the note on the seconds give way
    // to the explanation.
    w.selectPaper(0);
    QVERIFY(!details->isVisible());
    QVERIFY(!secondsNote->isVisible());
    QVERIFY(note->isVisible());
    QCOMPARE(
        note->text(),
        QStringLiteral("这张试卷没有答题明细：它是在有答题记录之前交的卷，或者当时明细没能保存。"));

    // 算灵宝 hands in the next paper: its block in the log, then its answers in the store's
    // write-ahead log, each seen by itself.
    // A review paper, marked as one in the table and the CSV.
    const KeptPaper next = samplePaper(5, "2024年3月9日 09:00:00", 3);
    // Guards the sample itself: the 复习 checks below mean something only if this paper really is a
    // review.
    QCOMPARE(next.mode, PaperMode::kReview);
    QFile log(logPath());
    QVERIFY(log.open(QIODevice::Append));
    log.write(gbk(blockOf(next)));
    log.close();
    QVERIFY(shown.wait(10000));
    // The state in between: the new paper is already the top row from the log alone, but its
    // answers are not in the store yet, so the count is blank.
    QCOMPARE(cell(0, kWrongColumn), QString());
    writer.keep(next);
    // The cell is polled instead of waiting for logShown, since what changes now is the store and
    // not the log.
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, kWrongColumn), QStringLiteral("2"), 10000);
    QCOMPARE(cell(0, kKindColumn), QStringLiteral("复习"));
    f_->press(QStringLiteral("exportCsvButton"));
    const QList<QByteArray> lines = fileBytes(exported).split('\n');
    QVERIFY2(lines[0].endsWith(",类型\r"), lines[0].constData());
    QVERIFY2(lines[1].startsWith("2024-03-09 09:00:00,") && lines[1].endsWith(",复习\r"),
             lines[1].constData());
    QVERIFY2(lines[2].endsWith(",练习\r"), lines[2].constData());

    // A daily paper 每日练习, typed 每日 likewise.
    KeptPaper daily = samplePaper(5, "2024年3月10日 09:00:00", 5);
    // Must be set before writer.keep(daily), the only way the mode reaches the window.
    daily.mode = PaperMode::kDaily;
    QVERIFY(log.open(QIODevice::Append));
    log.write(gbk(blockOf(daily)));
    log.close();
    QVERIFY(shown.wait(10000));
    writer.keep(daily);
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, kKindColumn), QStringLiteral("每日"), 10000);
    f_->press(QStringLiteral("exportCsvButton"));
    const QList<QByteArray> again = fileBytes(exported).split('\n');
    QVERIFY2(again[1].startsWith("2024-03-10 09:00:00,") && again[1].endsWith(",每日\r"),
             again[1].constData());
    QVERIFY2(again[2].endsWith(",复习\r"), again[2].constData());
  }

  // A store that cannot be read is said above the table, and the log's papers still show.
  void unreadableStoreIsSaid() {
    writeFile(logPath(), gbk(QStringLiteral("2024年3月7日 10:00:00\n1＋1＝\n\n")));
    // SQLite takes an empty file for an empty database, so the file is filled with 1500 bytes of
    // plain text, well past the 100-byte header a database starts with.
    writeFile(path("答题记录.sqlite"), QByteArray("not a database\n").repeated(100));
    QVERIFY(f_->open());
    const QString message = f_->control<QLabel>(QStringLiteral("messageLabel"))->text();
    QVERIFY2(message.endsWith(QStringLiteral(
                 "答题记录.sqlite：答题记录.sqlite 不是算灵宝的答题记录，程序不会改动它")),
             qPrintable(message));
    QCOMPARE(f_->control<QTableView>(QStringLiteral("paperTable"))->model()->rowCount(), 1);
  }

  // Each row's matches hold one entry per paper of the log, in log order: the index of its kept
  // paper in the store, or -1 for none.
  void match_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<std::vector<KeptPaper>>("store");
    QTest::addColumn<Matches>("matches");
    const QString handIn = QStringLiteral("成绩:100\n用时:0分9秒\n\n");
    // a and b carry the same date line, so only their questions can tell them apart; c has a time
    // of its own. Each ends in a blank line, so handIn can be added straight after it or left off
    // for a paper never handed in.
    const QString a = QStringLiteral("2024年3月8日 09:05:07\n1＋1＝\n2＋2＝\n\n");
    const QString b = QStringLiteral("2024年3月8日 09:05:07\n3＋3＝\n\n");
    const QString c = QStringLiteral("2024年3月9日 10:00:00\n4＋4＝\n\n");
    const std::string sameSecond = "2024年3月8日 09:05:07";
    QTest::newRow("one paper kept")
        << a + handIn << std::vector{kept(sameSecond, {"1＋1＝", "2＋2＝"}, 1)} << Matches{0};
    QTest::newRow("before the store") << a + handIn << std::vector<KeptPaper>{} << Matches{-1};
    QTest::newRow("drawn, never handed in") << a << std::vector<KeptPaper>{} << Matches{-1};
    QTest::newRow("a kept paper whose log is elsewhere")
        << c + handIn << std::vector{kept(sameSecond, {"1＋1＝", "2＋2＝"}, 1)} << Matches{-1};
    // The store lists them the other way round, so matching by position would fail: the log's
    // first paper has the questions of store entry 1, its second those of entry 0.
    QTest::newRow("same second, told apart by the questions")
        << a + handIn + b + handIn
        << std::vector{kept(sameSecond, {"3＋3＝"}, 2), kept(sameSecond, {"1＋1＝", "2＋2＝"}, 1)}
        << Matches{1, 0};
    // Only the drawing time differs. Store entry 1 was drawn at 4 and entry 0 at 5, so the first
    // paper in the log gets entry 1.
    QTest::newRow("same second, same questions: in the order drawn")
        << b + handIn + b + handIn
        << std::vector{kept(sameSecond, {"3＋3＝"}, 5), kept(sameSecond, {"3＋3＝"}, 4)}
        << Matches{1, 0};
    // The log holds one paper with two hand-ins, so there is one match although the store has two
    // entries.
    QTest::newRow("handed in twice: the first hand-in, as the table's score")
        << a + handIn + handIn
        << std::vector{kept(sameSecond, {"1＋1＝", "2＋2＝"}, 1),
                       kept(sameSecond, {"1＋1＝", "2＋2＝"}, 1)}
        << Matches{0};
    // A paper without a kept one must not shift those after it: c still finds entry 0.
    QTest::newRow("the first of two not kept")
        << a + handIn + c + handIn << std::vector{kept("2024年3月9日 10:00:00", {"4＋4＝"}, 9)}
        << Matches{-1, 0};
  }

  void match() {
    QFETCH(QString, log);
    QFETCH(std::vector<KeptPaper>, store);
    QFETCH(Matches, matches);
    const std::vector<int> found = matchKeptPapers(logOf(log), store);
    QCOMPARE(Matches(found.begin(), found.end()), matches);
  }

  // Two windows: paper A, paper B, A handed in, B handed in. The log alone would give A's
  // hand-in to B, the latest paper open; the store says whose each one is, in the window's table
  // and in --csv.
  void interleavedWithItsStore() {
    KeptPaper a = samplePaper(10, "2024年3月8日 09:05:07", 1);
    KeptPaper b = samplePaper(10, "2024年3月8日 09:05:30", 2);
    // Scores and times are far apart, so a hand-in given to the wrong paper shows in every column
    // checked.
    a.score = "100", a.minutes = 1, a.seconds = 5;
    b.score = "0", b.minutes = 2, b.seconds = 40;
    // Section 0 of a block is its date line and questions, and everything from section 1 on is its
    // hand-in. The log therefore reads paper A, paper B, A's hand-in, B's hand-in.
    const QString log = blockOf(a).section(QStringLiteral("\n\n"), 0, 0) + "\n\n" +
                        blockOf(b).section(QStringLiteral("\n\n"), 0, 0) + "\n\n" +
                        blockOf(a).section(QStringLiteral("\n\n"), 1) +
                        blockOf(b).section(QStringLiteral("\n\n"), 1);
    writeFile(logPath(), gbk(log));
    {
      // The scope closes the store before the window and the program read it.
      AnswerStore store(QFile::encodeName(path("答题记录.sqlite")).toStdString());
      store.keep(a);
      store.keep(b);
    }

    QVERIFY(f_->open());
    auto* table = f_->control<QTableView>(QStringLiteral("paperTable"));
    auto cell = [table](int row, int column) {
      return table->model()->index(row, column).data().toString();
    };
    // Newest first: B, then A.
    QCOMPARE((QStringList{cell(0, kScoreColumn), cell(0, kTimeColumn)}),
             (QStringList{"0", "2分40秒"}));
    QCOMPARE((QStringList{cell(1, kScoreColumn), cell(1, kTimeColumn)}),
             (QStringList{"100", "1分5秒"}));

    QProcess p;
    p.setWorkingDirectory(f_->folder());
    p.start(kProgram, {"--csv", "out.csv"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // Unlike the window's table, --csv lists the papers oldest first, so A is row 1 and B row 2.
    // The time also appears in seconds: 1分5秒 is 65, 2分40秒 is 2×60＋40＝160.
    const QStringList rows =
        QString::fromUtf8(fileBytes(path("out.csv"))).split(QStringLiteral("\r\n"));
    QVERIFY2(rows.size() >= 3, qPrintable(rows.join('\n')));
    QVERIFY2(rows[1].contains(QStringLiteral(",100,1分5秒,65,")), qPrintable(rows[1]));
    QVERIFY2(rows[2].contains(QStringLiteral(",0,2分40秒,160,")), qPrintable(rows[2]));
  }

  // Three windows of one question count, 100 papers each: only the store can tell their
  // hand-ins apart, and it does for every one.
  void threeWindowsWithTheStore() {
    SeededSource random;
    random.reseed();
    const InterleavedWindows windows = interleavedWindows(random, {20, 20, 20}, 100);
    LogContents log = logOf(windows.log);
    StoreContents store;
    store.papers = windows.kept;
    // These papers come straight from the generator and not from a database, so they are numbered
    // here, from 1.
    for (std::size_t i = 0; i < store.papers.size(); ++i)
      store.papers[i].id = static_cast<std::int64_t>(i) + 1;
    const KeptDetails details = keptDetails(log, store);
    // Read after keptDetails, so the hand-ins compared are those of the log as that call leaves
    // it.
    QCOMPARE(handInsOf(log), windows.handIns);
    // A paper has kept details exactly when it was handed in; one drawn and abandoned must have
    // none.
    for (std::size_t p = 0; p < log.papers.size(); ++p)
      QCOMPARE(details.paperOf(static_cast<int>(p)) != nullptr, !log.papers[p].handIns.empty());
  }

  // One row per kept answer, with its form; what the child typed stays text in a spreadsheet
  // (a 比大小 typed "=" too).
  void answersCsvBytes() {
    KeptPaper p = kept(
        "2024年3月8日 09:05:07",
        {"13＋18＝", "2－7＝", "1＋1＝", "6×7＝", "□＋5＝12", "3＋4○8", "17÷5＝", "（12－5）×3＝"},
        1);
    // right, typed, forms and last run in parallel, one entry for each of the eight questions
    // above.
    const char* right[] = {"31", "-5", "2", "42", "7", "＜", "3……2", "21"};
    const char* typed[] = {"21", "-5", "=1+1", "", "7", "=", "3 2", "21"};
    const QuestionForm forms[] = {QuestionForm::kResult,    QuestionForm::kResult,
                                  QuestionForm::kResult,    QuestionForm::kResult,
                                  QuestionForm::kBlank,     QuestionForm::kCompare,
                                  QuestionForm::kRemainder, QuestionForm::kBrackets};
    // Times of the last key; -1 stands for a question never typed in, whose key times keep their
    // defaults. The seconds are the gap to the previous answered question: the second takes
    // 6500－4000＝2.5 s, and the fifth, after the blank fourth, 11000－9000＝2.0 s.
    const std::int64_t last[] = {4000, 6500, 9000, -1, 11000, 12000, 14000, 20000};
    for (int i = 0; i < 8; ++i) {
      KeptAnswer& a = p.answers[static_cast<std::size_t>(i)];
      a.answer = right[i];
      a.typed = typed[i];
      a.form = forms[i];
      // Needs form, answer and typed to be set first, because the form decides what counts as
      // equal: as a remainder, "3 2" is right for "3……2".
      a.right = answerRight(a.form, a.answer, a.typed);
      if (last[i] >= 0) a.firstKeyMs = a.lastKeyMs = last[i];
    }
    // The file starts with the UTF-8 byte order mark. A typed answer beginning with "=" gets an
    // apostrophe in front, while "-5" is left as it is.
    QCOMPARE(answersCsv({p}),
             QByteArray("\xEF\xBB\xBF"
                        "日期时间,题号,题目,孩子的答案,正确答案,对错,用时（秒）,题型\r\n"
                        "2024-03-08 09:05:07,1,13＋18＝,21,31,×,4.0,求得数\r\n"
                        "2024-03-08 09:05:07,2,2－7＝,-5,-5,√,2.5,求得数\r\n"
                        "2024-03-08 09:05:07,3,1＋1＝,'=1+1,2,×,2.5,求得数\r\n"
                        "2024-03-08 09:05:07,4,6×7＝,,42,×,,求得数\r\n"
                        "2024-03-08 09:05:07,5,□＋5＝12,7,7,√,2.0,填空\r\n"
                        "2024-03-08 09:05:07,6,3＋4○8,'=,＜,×,1.0,比大小\r\n"
                        "2024-03-08 09:05:07,7,17÷5＝,3 2,3……2,√,2.0,有余数的除法\r\n"
                        "2024-03-08 09:05:07,8,（12－5）×3＝,21,21,√,6.0,括号\r\n"));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<int>("status");
    // Text that standard error must contain; an empty string demands that nothing at all is
    // printed there.
    QTest::addColumn<QString>("errors");
    QTest::newRow("store in the current folder")
        << QStringList{"--answers-csv", "out.csv"} << true << 0 << "";
    QTest::newRow("folder named") << QStringList{"--answers-csv", "out.csv", "小明"} << true << 0
                                  << "";
    QTest::newRow("log named") << QStringList{"--answers-csv", "out.csv", "小明/题目.txt"} << true
                               << 0 << "";
    QTest::newRow("no store") << QStringList{"--answers-csv", "out.csv"} << false << 1
                              << "这个文件夹里还没有答题记录.sqlite";
    QTest::newRow("no output named") << QStringList{"--answers-csv"} << true << 1 << "用法";
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, withStore);
    QFETCH(int, status);
    QFETCH(QString, errors);
    QVERIFY(QDir(f_->folder()).mkdir(QStringLiteral("小明")));
    const QString folder = args.size() > 2 ? f_->folder() : path(QStringLiteral("小明"));
    const KeptPaper paper = samplePaper(10, "2024年3月8日 09:05:07", 1);
    // The temporary store is destroyed at the end of this statement, so it is closed before the
    // program starts. The test writes no log of its own, even for the row that names one.
    if (withStore)
      AnswerStore(QFile::encodeName(path(QStringLiteral("小明/答题记录.sqlite"))).toStdString())
          .keep(paper);

    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(kProgram, args);
    QVERIFY(p.waitForFinished(30000));
    const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    QCOMPARE(p.exitCode(), status);
    QVERIFY2(errors.isEmpty() ? stderrText.isEmpty() : stderrText.contains(errors),
             qPrintable(stderrText));
    // out.csv is relative, so it lands in the working directory. After a failed run, reading it
    // must give nothing.
    const QByteArray csv = fileBytes(QDir(folder).filePath(QStringLiteral("out.csv")));
    QCOMPARE(csv, status == 0 ? answersCsv({paper}) : QByteArray());
    // Opening a missing SQLite database creates it by default; a failed export must not leave an
    // empty store behind.
    if (!withStore) QVERIFY(!QFile::exists(path(QStringLiteral("小明/答题记录.sqlite"))));
  }
};

// The class is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(AnswerDetailsTest)
#include "tst_answer_details.moc"
