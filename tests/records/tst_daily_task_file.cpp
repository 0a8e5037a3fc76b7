// A child's 每日任务.ini: kept and read back, other versions' lines carried along, and a file we
// cannot take (another program's, damaged, a folder, read-only) left byte for byte.
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "daily_task_file.h"
#include "file_bytes.h"

namespace {

// Five true flags followed by two false ones become weekdays=12345 on disk, so index 0 is written
// as digit 1 and index 4 as digit 5.
DailyTask schoolDays() {
  DailyTask t;
  t.newPapers = 1;
  t.review = true;
  t.weekdays = {true, true, true, true, true, false, false};
  return t;
}

const QByteArray kSchoolDays =
    "[算灵宝每日任务]\nversion=1\nnewPapers=1\nreview=1\ndaily=0\nweekdays=12345\n";

}  // namespace

class TestDailyTaskFile : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  QString file() const { return dir_->filePath(DailyTaskFile::kFileName); }

 private slots:
  void init() {
    // init() runs before each test function and each data row, so no row sees a file left by
    // another.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void keptAndReadBack() {
    DailyTaskFile none(dir_->path());
    QCOMPARE(none.state(), DailyTaskFile::State::kNoFile);
    // A missing file reads as a task that asks nothing, and reading must not create the file.
    QVERIFY(!none.task().asksAnything());
    QVERIFY(!QFile::exists(file()));

    none.save(schoolDays());
    QCOMPARE(fileBytes(file()), kSchoolDays);
    QVERIFY(DailyTaskFile(dir_->path()).task() == schoolDays());
    QVERIFY(dailyTaskOf(dir_->path()) == schoolDays());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{DailyTaskFile::kFileName});  // no lock file or new file left beside it
  }

  void otherVersionsLines() {
    writeFile(file(),
              "[算灵宝每日任务]\r\ndaily=1\r\n; 家长写的\r\nminutes=10\r\n[later]\r\nx=1\r\n");
    DailyTaskFile read(dir_->path());
    QCOMPARE(read.state(), DailyTaskFile::State::kRead);
    QVERIFY(read.task().daily);
    read.save(schoolDays());
    // The known keys are written afresh in front, so daily=1 gives way to daily=0. Lines the
    // reader doesn't know follow in their old order, with CRLF turned into LF.
    QCOMPARE(fileBytes(file()), kSchoolDays + "; 家长写的\nminutes=10\n[later]\nx=1\n");
  }

  void leftAlone_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another program's") << QByteArray("[Desktop Entry]\nName=x\n");
    // Digit 1 is a valid day but 8 is outside 1 to 7, and one bad digit is enough to refuse the
    // whole file.
    QTest::newRow("a weekday that is none") << QByteArray("[算灵宝每日任务]\nweekdays=18\n");
    QTest::newRow("a count that is no number") << QByteArray("[算灵宝每日任务]\nnewPapers=two\n");
    QTest::newRow("newer") << QByteArray("[算灵宝每日任务]\nversion=2\n");
    // In UTF-8 the byte 0xCB must be followed by a continuation byte, which 0xE3 is not.
    QTest::newRow("not UTF-8") << QByteArray("[\xcb\xe3]\n");
  }

  // Read as no task, never written: the book refuses to save over it.
  void leftAlone() {
    QFETCH(QByteArray, bytes);
    writeFile(file(), bytes);
    DailyTaskFile read(dir_->path());
    QCOMPARE(read.state(), DailyTaskFile::State::kLeftAlone);
    QVERIFY(!dailyTaskOf(dir_->path()).asksAnything());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, read.save(schoolDays()));
    QCOMPARE(fileBytes(file()), bytes);
  }

  void readOnlyNotReplaced() {
    writeFile(file(), kSchoolDays);
    // The folder stays writable, so replacing the file by a rename would still succeed. The
    // refusal has to come from the file's own mode.
    QVERIFY(chmod(QFile::encodeName(file()).constData(), 0444) == 0);
    DailyTaskFile read(dir_->path());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, read.save(DailyTask{.newPapers = 3}));
    QCOMPARE(fileBytes(file()), kSchoolDays);
  }
};

QTEST_MAIN(TestDailyTaskFile)
#include "tst_daily_task_file.moc"
