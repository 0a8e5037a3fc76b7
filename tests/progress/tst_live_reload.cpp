// The progress book's live reload without its window: a change to the log is announced once it has
// settled, also when the log first appears or is replaced by another file, and the paper selected
// before a read is found again after it by its date line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "kept_paper.h"
#include "live_reload.h"

namespace {

void append(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::Append));
  f.write(bytes);
}

LogContents papersAt(const QList<int>& lines) {
  LogContents log;
  for (const int line : lines) {
    LogPaper paper;
    paper.line = static_cast<std::uint64_t>(line);
    log.papers.push_back(paper);
  }
  return log;
}

}  // namespace

class TestLiveReload : public QObject {
  Q_OBJECT

 private slots:
  // Quick appends, as a block arriving in pieces, are read once, after the settle time.
  void appendsSettleIntoOneRead() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("题目.txt"));
    append(log, "a\r\n");
    LiveReload reload;
    QSignalSpy settled(&reload, &LiveReload::settled);
    reload.watch(log);
    QElapsedTimer clock;
    clock.start();
    append(log, "b\r\n");
    QTest::qWait(20);
    append(log, "c\r\n");
    QVERIFY(settled.wait(2000));
    QVERIFY(clock.elapsed() >= LiveReload::kSettleMs);
    QTest::qWait(3 * LiveReload::kSettleMs);
    QCOMPARE(settled.count(), 1);
  }

  // Before the first paper there is no file: its folder tells when it appears. A file replaced
  // by another (an editor's save) is watched again, so the next append is still seen.
  void appearingAndReplacedFiles() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("题目.txt"));
    LiveReload reload;
    QSignalSpy settled(&reload, &LiveReload::settled);
    reload.watch(log);
    append(log, "first\r\n");
    QVERIFY(settled.wait(2000));

    const QString other = dir.filePath(QStringLiteral("saved.txt"));
    append(other, "replaced\r\n");
    QVERIFY(QFile::remove(log));
    QVERIFY(QFile::rename(other, log));
    QVERIFY(settled.wait(2000));
    QTest::qWait(2 * LiveReload::kSettleMs);
    settled.clear();
    append(log, "more\r\n");
    QVERIFY(settled.wait(2000));
  }

  // A change of mode, owner or access time alone (SQLite gives a root reader's -wal and -shm to
  // the store's owner on every read) reads nothing again; new content in the log or the store
  // does, once.
  void onlyContentChangesAreRead() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("题目.txt"));
    const QString store = dir.filePath(QStringLiteral("答题记录.sqlite"));
    append(log, "a\r\n");
    AnswerStore open(QFile::encodeName(store).toStdString());  // a window keeping papers
    open.keep(samplePaper(10, "1", 1));
    LiveReload reload;
    QSignalSpy settled(&reload, &LiveReload::settled);
    reload.watch(log);
    for (const QString& file :
         {log, store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm")}) {
      const QByteArray name = QFile::encodeName(file);
      QVERIFY(chmod(name.constData(), 0600) == 0);
      QVERIFY(chown(name.constData(), getuid(), getgid()) == 0);
      const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};  // read, not written
      QVERIFY(utimensat(AT_FDCWD, name.constData(), times, 0) == 0);
    }
    QTest::qWait(4 * LiveReload::kSettleMs);
    QCOMPARE(settled.count(), 0);

    open.keep(samplePaper(10, "2", 2));  // a hand-in lands in the -wal
    QVERIFY(settled.wait(2000));
    append(log, "b\r\n");
    QVERIFY(settled.wait(2000));
    QTest::qWait(3 * LiveReload::kSettleMs);
    QCOMPARE(settled.count(), 2);
  }

  // Another file opened drops what was settling for the one before.
  void watchingAnotherFileDropsThePendingRead() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a/题目.txt"));
    const QString second = dir.filePath(QStringLiteral("b/题目.txt"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b")));
    append(first, "a\r\n");
    append(second, "b\r\n");
    LiveReload reload;
    QSignalSpy settled(&reload, &LiveReload::settled);
    reload.watch(first);
    append(first, "more\r\n");
    QTest::qWait(30);
    reload.watch(second);
    QTest::qWait(3 * LiveReload::kSettleMs);
    QCOMPARE(settled.count(), 0);
    append(first, "unwatched\r\n");
    QTest::qWait(3 * LiveReload::kSettleMs);
    QCOMPARE(settled.count(), 0);
  }

  void keptPaper_data() {
    QTest::addColumn<int>("selected");      // in the read before: papers at lines 1, 5, 9
    QTest::addColumn<QList<int>>("after");  // the date lines of the read after
    QTest::addColumn<int>("kept");
    QTest::newRow("nothing selected") << -1 << QList<int>{1, 5, 9} << -1;
    QTest::newRow("same place, papers appended") << 1 << QList<int>{1, 5, 9, 14, 20} << 1;
    QTest::newRow("the last paper") << 2 << QList<int>{1, 5, 9, 14} << 2;
    QTest::newRow("lines above it added") << 0 << QList<int>{3, 7, 11} << -1;
    QTest::newRow("paper before it gone") << 2 << QList<int>{1, 9} << 1;
    QTest::newRow("file emptied") << 1 << QList<int>{} << -1;
  }

  void keptPaper() {
    QFETCH(int, selected);
    QFETCH(QList<int>, after);
    QFETCH(int, kept);
    LiveReload reload;
    reload.rememberSelection(papersAt({1, 5, 9}), selected);
    QCOMPARE(reload.rememberedPaper(papersAt(after)), kept);
  }

  // A file opened anew keeps nothing of the one before.
  void watchForgetsTheKeptPaper() {
    QTemporaryDir dir;
    LiveReload reload;
    const LogContents log = papersAt({1, 5, 9});
    reload.rememberSelection(log, 1);
    reload.watch(dir.filePath(QStringLiteral("题目.txt")));
    QCOMPARE(reload.rememberedPaper(log), -1);
  }
};

QTEST_GUILESS_MAIN(TestLiveReload)
#include "tst_live_reload.moc"
