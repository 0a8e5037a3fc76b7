// The marks of the papers set aside, 不算的试卷.txt: a paper is known by its date line and its
// questions, the marks come and go without touching anything else, the store's reader leaves the
// marked papers out, and a file or folder that may not be written is refused, left as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "answer_store.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "set_aside.h"

namespace {

std::filesystem::path fs(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

const std::string kDate = "2026年3月8日 09:05:07";

}  // namespace

class SetAsideTest : public QObject {
  Q_OBJECT

 private slots:
  void keyOfAPaper() {
    const std::vector<std::string> questions{"7×8＝", "9－4＝"};
    const std::string key = setAsideKey(kDate, questions);
    QVERIFY(key.starts_with(kDate + "\t"));
    // The same second with other questions (two windows in one folder) is another paper.
    QVERIFY(setAsideKey(kDate, {"7×8＝", "9－5＝"}) != key);
    QVERIFY(setAsideKey(kDate, {"9－4＝", "7×8＝"}) != key);
    QVERIFY(setAsideKey("2026年3月8日 09:05:08", questions) != key);
    // The store's paper and the log's are the same paper.
    KeptPaper kept = samplePaper(2, kDate);
    QCOMPARE(setAsideKey(kept),
             setAsideKey(kDate, {kept.answers[0].question, kept.answers[1].question}));
  }

  void markAndCountAgain() {
    QTemporaryDir dir;
    const auto folder = fs(dir.path());
    const QString file = dir.filePath(QString::fromUtf8(kSetAsideFileName));
    const std::string a = setAsideKey(kDate, {"1＋1＝"}), b = setAsideKey(kDate, {"2＋2＝"});
    // Counting again what was never set aside writes nothing.
    markSetAside(folder, a, false);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readSetAside(folder).keys.size(), 0u);

    markSetAside(folder, a, true);
    markSetAside(folder, b, true);
    markSetAside(folder, a, true);  // twice is once
    SetAsideMarks marks = readSetAside(folder);
    QCOMPARE(marks.keys, (std::set<std::string>{a, b}));
    QVERIFY(marks.problem.empty());
    QVERIFY(marks.mayHold(kDate));
    QVERIFY(!marks.mayHold("2026年3月8日 09:05"));
    QCOMPARE(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

    markSetAside(folder, a, false);
    QCOMPARE(readSetAside(folder).keys, (std::set<std::string>{b}));
    // One line per paper after the header, in the order set aside: a parent can read it.
    const QStringList lines = QString::fromUtf8(fileBytes(file)).split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("# 算灵宝")));
    QCOMPARE(lines[1], QString::fromStdString(b));
    // No helper file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // Two books marking papers at the same moment: each read-change-write waits for the one
  // before it, so no mark is lost.
  void marksAtOnceLoseNone() {
    constexpr int kRounds = 30;
    constexpr int kMarkers = 4;
    for (int round = 0; round < kRounds; ++round) {
      QTemporaryDir dir;
      const auto folder = fs(dir.path());
      int go[2];
      QVERIFY(pipe(go) == 0);
      std::vector<pid_t> markers;
      std::set<std::string> keys;
      for (int m = 0; m < kMarkers; ++m) {
        const std::string key = setAsideKey(kDate, {std::to_string(m) + "＋1＝"});
        keys.insert(key);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
          ::close(go[1]);
          char c;
          [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);  // released all at once
          try {
            markSetAside(folder, key, true);
          } catch (...) {
            _exit(1);
          }
          _exit(0);
        }
        markers.push_back(pid);
      }
      ::close(go[0]);
      ::close(go[1]);
      int failed = 0;
      for (const pid_t pid : markers) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
      }
      QCOMPARE(failed, 0);
      QVERIFY2(readSetAside(folder).keys == keys,
               qPrintable(QStringLiteral("round %1").arg(round)));
    }
  }

  // The store's reader is where the marks apply: the papers set aside are read apart.
  void storeReadWithoutThem() {
    QTemporaryDir dir;
    const auto store = fs(dir.filePath(QStringLiteral("答题记录.sqlite")));
    {
      AnswerStore s(store);
      for (int i = 0; i < 3; ++i) s.keep(samplePaper(3, kDate, i));
    }
    markSetAside(fs(dir.path()), setAsideKey(samplePaper(3, kDate, 1)), true);
    const StoreContents all = readAnswerStore(store);
    QCOMPARE(all.papers.size(), 2u);
    QCOMPARE(all.papers[0].id, 1);
    QCOMPARE(all.papers[1].id, 3);
    QCOMPARE(all.setAside.size(), 1u);
    QCOMPARE(all.setAside[0].id, 2);
    const StoreContents after = readAnswerStore(store, 1);  // a walk's later read likewise
    QCOMPARE(after.papers.size(), 1u);
    QCOMPARE(after.setAside.size(), 1u);
    // The marks are read without a store too: a log's papers never handed in have them.
    QTemporaryDir bare;
    markSetAside(fs(bare.path()), setAsideKey(kDate, {"1＋1＝"}), true);
    const StoreContents none =
        readAnswerStore(fs(bare.filePath(QStringLiteral("答题记录.sqlite"))));
    QCOMPARE(none.problem, StoreProblem::kNoStore);
    QCOMPARE(none.marks.keys.size(), 1u);
  }

  // A file not ours is not taken, and said once; a pipe in its place holds no reader up.
  void foreignFileIsNotTaken_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("lines without our header") << "foreign"
                                              << "不算的试卷.txt 不是算灵宝写的，里面的试卷照样算";
    QTest::newRow("a pipe") << "pipe"
                            << "不算的试卷.txt 不是普通文件，里面的试卷照样算";
    QTest::newRow("a folder") << "folder"
                              << "不算的试卷.txt 不是普通文件，里面的试卷照样算";
  }

  void foreignFileIsNotTaken() {
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromUtf8(kSetAsideFileName));
    if (kind == "foreign") writeFile(file, QByteArray(kDate.c_str()) + "\t0123456789abcdef\n");
    if (kind == "pipe") QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    if (kind == "folder") QVERIFY(QDir().mkdir(file));
    const SetAsideMarks marks = readSetAside(fs(dir.path()));
    QVERIFY(marks.keys.empty());
    QCOMPARE(QString::fromStdString(marks.problem), problem);
  }

  // Whatever stands in the way, the mark is refused with its reason and nothing changes: the
  // file (or its absence) is as it was, and no helper file is left. Root too: by the mode bits.
  void refused_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file not ours") << "foreign"
                                     << "不算的试卷.txt 不是算灵宝写的，程序不会改动它";
    QTest::newRow("an empty file") << "empty"
                                   << "不算的试卷.txt 不是算灵宝写的，程序不会改动它";
    QTest::newRow("ours, read-only") << "readOnly"
                                     << "不算的试卷.txt 是只读的";
    QTest::newRow("ours, another user's") << "otherUser"
                                          << "不算的试卷.txt 属于别的用户";
    QTest::newRow("a link to ours") << "link"
                                    << "不算的试卷.txt 不是普通文件，程序不会改动它";
    QTest::newRow("a folder in its place") << "folder"
                                           << "不算的试卷.txt 不是普通文件，程序不会改动它";
    QTest::newRow("a pipe in its place") << "pipe"
                                         << "不算的试卷.txt 不是普通文件，程序不会改动它";
    QTest::newRow("a read-only folder") << "readOnlyFolder"
                                        << "文件夹 %1 是只读的";
    QTest::newRow("no folder") << "noFolder"
                               << "找不到文件夹 %1";
  }

  void refused() {
    QFETCH(QString, setUp);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("小明"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = QDir(folder).filePath(QString::fromUtf8(kSetAsideFileName));
    const std::string ours = setAsideKey(kDate, {"1＋1＝"});
    if (setUp == "foreign") writeFile(file, "我的笔记\n");
    if (setUp == "empty") writeFile(file, {});
    if (setUp == "readOnly" || setUp == "otherUser" || setUp == "link") {
      const QString real = setUp == "link" ? dir.filePath(QStringLiteral("real")) : folder;
      QVERIFY(QDir().mkpath(real));
      markSetAside(fs(real), ours, true);
      const QString target = QDir(real).filePath(QString::fromUtf8(kSetAsideFileName));
      if (setUp == "readOnly") QVERIFY(chmod(QFile::encodeName(file).constData(), 0444) == 0);
      if (setUp == "otherUser") {
        if (geteuid() != 0) QSKIP("giving a file to another user needs root");
        QVERIFY(chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
      }
      if (setUp == "link") QVERIFY(QFile::link(target, file));
    }
    if (setUp == "folder") QVERIFY(QDir().mkdir(file));
    if (setUp == "pipe") QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    if (setUp == "readOnlyFolder") QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    if (setUp == "noFolder") folder = dir.filePath(QStringLiteral("不在了"));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
    // A pipe is never opened to be compared: it would wait for a writer.
    const bool pipe = setUp == "pipe";
    const QByteArray bytes = pipe ? QByteArray() : fileBytes(file);

    for (const bool aside : {true, false}) {
      const std::string key = aside ? setAsideKey(kDate, {"2＋2＝"}) : ours;
      QString thrown;
      try {
        markSetAside(fs(folder), key, aside);
      } catch (const SetAsideError& e) {
        thrown = QString::fromUtf8(e.what());
      }
      // Counting again in a folder with nothing set aside has nothing to refuse.
      if (!aside && (setUp == "readOnlyFolder" || setUp == "noFolder")) continue;
      QCOMPARE(thrown, reason.contains("%1") ? reason.arg(folder) : reason);
    }
    if (!pipe) QCOMPARE(fileBytes(file), bytes);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), before);
    chmod(QFile::encodeName(folder).constData(), 0755);
  }
};

QTEST_GUILESS_MAIN(SetAsideTest)
#include "tst_set_aside.moc"
