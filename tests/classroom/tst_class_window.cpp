// The class book's window through its real wiring, on a real server: the rows come once the
// worker returns, a click on a pupil opens that pupil's tabs, and suanlingbao-progress --class
// --csv writes what the screen shows (and leaves a file not ours alone).
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "class_admin.h"
#include "class_book.h"
#include "class_book_rows.h"
#include "class_book_window.h"
#include "class_papers.h"
#include "class_schema.h"
#include "class_server.h"
#include "class_test_server.h"
#include "class_year.h"
#include "csv_export.h"
#include "mistake_book.h"
#include "progress_fixture.h"

namespace {

// Takes the value after "key=" up to the next space. In "user=t1 password=x" the key "user" is
// found at 0, so the value starts at 5 and ends at the space at 7: "t1". The last value has no
// space behind it; the length is then huge and substr cuts it at the end of the line. The key must
// be in the line.
std::string field(const std::string& line, const std::string& key) {
  const auto at = line.find(key + "=") + key.size() + 1;
  return line.substr(at, line.find(' ', at) - at);
}

// The cells as text, to set beside the lists of pupilCells and factCells. Every cell of the row
// must hold an item, since item() gives null for one that was not set.
QStringList rowTexts(const QTableWidget* table, int row) {
  QStringList out;
  for (int c = 0; c < table->columnCount(); ++c) out << table->item(row, c)->text();
  return out;
}

}  // namespace

// One class with two pupils is set up by initTestCase and shared by the slots after it, which read
// it and send nothing more. The row counts of 2 below rest on that.
class TestClassWindow : public QObject {
  Q_OBJECT

  ClassServer server_;
  std::string db_;
  std::string cls_;
  std::string teacherUser_;
  std::string teacherPassword_;
  // The papers as they were before sending, so the exports can be compared with something that did
  // not come back from the server.
  std::map<std::string, std::vector<KeptPaper>> sent_;  // by shown name

  // Usable only after initTestCase has filled in the login and the database.
  std::string teacher() { return server_.tcp(teacherUser_, teacherPassword_, db_); }

  // suanlingbao-progress with the teacher named by PG* variables and the password from
  // PGPASSWORD, never on the command line; its exit status.
  int runProgress(const QStringList& args) {
    // The variables go into a copy of the environment handed to the child, so this process keeps
    // its own unchanged.
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGHOST", QString::fromStdString(server_.tcpHost()));
    env.insert("PGPORT", QString::fromStdString(server_.port()));
    env.insert("PGUSER", QString::fromStdString(teacherUser_));
    env.insert("PGDATABASE", QString::fromStdString(db_));
    env.insert("PGPASSWORD", QString::fromStdString(teacherPassword_));
    env.insert("PGSSLMODE", "disable");
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(SLB_PROGRESS_PROGRAM), args);
    // -1 for a program that did not start or did not end within 30 seconds, apart from the 0 and 1
    // the tests expect.
    if (!run.waitForFinished(30000)) return -1;
    return run.exitCode();
  }

  // A file that cannot be opened gives the same empty array as an empty file, so a test that a
  // file was not written asks QFile::exists instead.
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  // Qt Test runs this once before the other slots and skips them all if a check here fails. The
  // order counts: the class must exist before its teacher and pupils are added.
  void initTestCase() {
    QString why;
    QVERIFY2(server_.open(&why), qPrintable(why));
    db_ = server_.freshDatabase();
    cls_ = ClassServer::unique("w");
    classroom::PublicAddress here;
    here.host = "127.0.0.1";
    auto admin = classroom::connect(server_.admin(db_));
    classroom::init(*admin, cls_);
    const std::string line = *classroom::addTeacher(*admin, cls_, ClassServer::unique("t"), here);
    teacherUser_ = field(line, "user");
    teacherPassword_ = field(line, "password");
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Raised before use, so 小明's papers are made from seed 8 and 小红's from seed 9.
    std::uint32_t seed = 7;
    for (const char* name : {"小明", "小红"}) {
      const std::string pupil = classroom::addPupil(*admin, cls_, name, here);
      // The papers go in through the pupil's own login, not the admin's, so the pupil's right to
      // send is exercised too.
      auto c = classroom::connect(server_.tcp(field(pupil, "user"), field(pupil, "password"), db_));
      auto papers = classPapers(12, 20, now - 3'600'000, kClassDayMs, ++seed, 20);
      for (std::size_t i = 0; i < papers.size(); ++i)
        QVERIFY(classroom::sendPaper(*c, "p" + std::to_string(i), papers[i]));
      // Moved only after the loop has sent the papers; `papers` is not to be read after this.
      sent_[name] = std::move(papers);
    }
  }

  void rowsComeFromTheWorkerAndAClickOpensThePupil() {
    const auto now = std::chrono::system_clock::now();
    // The clock is frozen at `now`, and readClassBook below gets the same moment. With two clocks
    // a figure that depends on the time could differ between the screen and the expected rows.
    ClassBookWindow window(cls_, teacher(), [now] { return now; });
    QSignalSpy loaded(&window, &ClassBookWindow::loaded);
    window.show();
    auto* pupils = window.findChild<QTableWidget*>(QStringLiteral("classPupils"));
    QVERIFY(pupils != nullptr);
    QCOMPARE(pupils->rowCount(), 0);  // the window is up before the server has answered
    QVERIFY(loaded.wait(10000));
    auto c = classroom::connect(teacher());
    // The expected rows are read over a second connection, past the window and its worker.
    const classroom::ClassBook book = classroom::readClassBook(*c, cls_, now);
    QCOMPARE(pupils->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
      QCOMPARE(rowTexts(pupils, r), pupilCells(book.pupils[std::size_t(r)]));
    auto* facts = window.findChild<QTableWidget*>(QStringLiteral("classFacts"));
    QCOMPARE(facts->rowCount(), static_cast<int>(book.facts.size()));
    QCOMPARE(rowTexts(facts, 0), factCells(book.facts.front()));
    auto* mistakes = window.findChild<QTableWidget*>(QStringLiteral("classMistakes"));
    QCOMPARE(mistakes->rowCount(), static_cast<int>(book.commonMistakes.size()));

    // 小红 sorts before 小明? Whichever row a name is in, its papers open.
    QSignalSpy opened(&window, &ClassBookWindow::pupilOpened);
    // The second row, so a window that opened the first pupil whatever was clicked would fail.
    const int row = 1;
    const std::string name = book.pupils[row].name;
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table itself.
    QTest::mouseClick(pupils->viewport(), Qt::LeftButton, {},
                      pupils->visualRect(pupils->model()->index(row, 0)).center());
    QVERIFY(opened.wait(10000));
    auto* pupilBook = opened.at(0).at(0).value<QWidget*>();
    QVERIFY(pupilBook->windowTitle().contains(QString::fromStdString(name)));
    auto* tabs = pupilBook->findChild<QTabWidget*>(QStringLiteral("pupilTabs"));
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i) tabTexts << tabs->tabText(i);
    QCOMPARE(tabTexts, (QStringList{"试卷", "答题", "错题本", "熟练度"}));
    const std::vector<KeptPaper>& papers = sent_[name];
    auto* paperTable = pupilBook->findChild<QTableWidget*>(QStringLiteral("pupilPapers"));
    QCOMPARE(paperTable->rowCount(), static_cast<int>(papers.size()));
    // The table lists the newest paper first while sent_ keeps the oldest first: row 0 stands
    // against back().
    QCOMPARE(paperTable->item(0, 0)->text(), QString::fromStdString(papers.back().dateLine));
    // The newest paper chosen: its answers in the 答题 tab.
    paperTable->setCurrentCell(0, 0);
    auto* answers = pupilBook->findChild<QWidget*>(QStringLiteral("pupilAnswers"));
    auto* answerTable = answers->findChild<QTableWidget*>();
    QCOMPARE(answerTable->rowCount(), static_cast<int>(papers.back().answers.size()));
    // The mistake book's summary counts what the child's own book counts.
    const MistakeBook own = buildMistakeBook(papers, now);
    auto* mistakeTab = pupilBook->findChild<QWidget*>(QStringLiteral("pupilMistakes"));
    bool saysDue = false;
    for (const QLabel* label : mistakeTab->findChildren<QLabel*>())
      saysDue = saysDue || label->text().contains(QString::number(own.dueCount));
    QVERIFY(saysDue);
  }

  // 班级… in the progress book asks the class and opens its book with the teacher named by the
  // PG* variables.
  void classButtonOpensTheBook() {
    // Set in this process, as the window opens here and not in a child as with runProgress.
    qputenv("PGHOST", server_.tcpHost().c_str());
    qputenv("PGPORT", server_.port().c_str());
    qputenv("PGUSER", teacherUser_.c_str());
    qputenv("PGDATABASE", db_.c_str());
    qputenv("PGPASSWORD", teacherPassword_.c_str());
    qputenv("PGSSLMODE", "disable");
    ProgressFixture fixture;
    QVERIFY(fixture.open());
    // Queued before the click, because the click stays inside the modal dialog until someone
    // accepts it. The dialog's own event loop runs this timer; without it the test would hang
    // there.
    QTimer::singleShot(0, [this] {
      auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(ask != nullptr);
      ask->setTextValue(QString::fromStdString(cls_));
      ask->accept();
    });
    QTest::mouseClick(fixture->findChild<QPushButton*>(QStringLiteral("classButton")),
                      Qt::LeftButton);
    ClassBookWindow* book = nullptr;
    // The click hands back no pointer, so the new window is looked up among the top-level ones.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<ClassBookWindow*>(w)) book = found;
    QVERIFY(book != nullptr);
    QVERIFY(book->windowTitle().contains(QString::fromStdString(cls_)));
    // The spy sees only what is emitted from here on, so the book must not have loaded before this
    // line.
    QSignalSpy loaded(book, &ClassBookWindow::loaded);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(book->findChild<QTableWidget*>(QStringLiteral("classPupils"))->rowCount(), 2);
    book->close();
    for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGPASSWORD"})
      qunsetenv(name);
  }

  // `loaded` has to come after a failed login as well, or whoever waits for it would wait in vain.
  // The reason then stands in the status line and the table stays empty.
  void wrongLoginSaidInTheWindow() {
    ClassBookWindow window(cls_, server_.tcp(teacherUser_, "wrong", db_));
    QSignalSpy loaded(&window, &ClassBookWindow::loaded);
    QVERIFY(loaded.wait(10000));
    auto* status = window.findChild<QLabel*>(QStringLiteral("classStatus"));
    QVERIFY2(status->text().contains(QStringLiteral("服务器不让这个登录进来")),
             qPrintable(status->text()));
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("classPupils"))->rowCount(), 0);
  }

  void csvIsWhatTheScreenShows() {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("班级.csv"));
    const QStringList args{"--class", QString::fromStdString(cls_), "--csv", out};
    QCOMPARE(runProgress(args), 0);
    const QByteArray bytes = bytesOf(out);
    auto c = classroom::connect(teacher());
    const classroom::ClassBook book =
        classroom::readClassBook(*c, cls_, std::chrono::system_clock::now());
    QCOMPARE(bytes, classBookCsv(book));
    // Shows that the equal bytes above hold a pupil, and are not two empty exports.
    QVERIFY(bytes.contains(QString::fromStdString(book.pupils[0].name).toUtf8()));

    // Written again over our own export; a file not ours is left as it was.
    QCOMPARE(runProgress(args), 0);
    const QString notOurs = dir.filePath(QStringLiteral("名单.csv"));
    QFile other(notOurs);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("姓名,电话\r\n");
    // Closed before the program runs, so that the buffered text is on disk for it to find.
    other.close();
    QCOMPARE(runProgress({"--class", QString::fromStdString(cls_), "--csv", notOurs}), 1);
    QCOMPARE(bytesOf(notOurs), QByteArray("姓名,电话\r\n"));
  }

  // A pupil's answers and mistake book, as the family's own exports write them from the same
  // papers.
  void pupilExportsAreTheFamilysExports() {
    QTemporaryDir dir;
    const QString answers = dir.filePath(QStringLiteral("答题.csv"));
    const QString mistakes = dir.filePath(QStringLiteral("错题.csv"));
    const QString cls = QString::fromStdString(cls_);
    QCOMPARE(runProgress({"--class", cls, "--pupil", "小明", "--answers-csv", answers}), 0);
    QCOMPARE(runProgress({"--class", cls, "--pupil", "小明", "--mistakes-csv", mistakes}), 0);
    // Compared with the papers as sent, so a detail lost on the way through the server would show
    // here.
    QCOMPARE(bytesOf(answers), answersCsv(sent_["小明"]));
    QCOMPARE(bytesOf(mistakes),
             mistakesCsv(buildMistakeBook(sent_["小明"], std::chrono::system_clock::now())));
    const QString nobody = dir.filePath(QStringLiteral("没有.csv"));
    // 小华 is not among the two pupils: the run ends with 1 and must not leave a file behind.
    QCOMPARE(runProgress({"--class", cls, "--pupil", "小华", "--answers-csv", nobody}), 1);
    QVERIFY(!QFile::exists(nobody));
    // A pupil's export without the pupil is refused before anything is read.
    QCOMPARE(runProgress({"--class", cls, "--answers-csv", nobody}), 1);
  }
};

// The windows need a QApplication, which QTEST_MAIN creates before the slots run.
QTEST_MAIN(TestClassWindow)
#include "tst_class_window.moc"
