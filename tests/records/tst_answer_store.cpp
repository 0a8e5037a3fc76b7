// The answer store as its files see it: papers whole or absent, files that are not ours left
// alone, and the faults a family's computer meets.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <set>
#include <thread>

#include "answer_store.h"
#include "answer_store_schema.h"
#include "as_nobody.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "log_format.h"
#include "set_aside.h"

Q_DECLARE_METATYPE(StoreProblem)
Q_DECLARE_METATYPE(QuestionForm)

namespace {

// The version this program writes: one per step.
const int kVersion = static_cast<int>(answer_store_schema::steps().size());

std::string integrityOf(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA integrity_check").getString();
}

// Every paper in the store must be one of those written, with all its rows.
QString wholeOrAbsent(const StoreContents& contents, int rows) {
  for (const KeptPaper& p : contents.papers) {
    const int salt = std::stoi(p.dateLine);
    KeptPaper expected = samplePaper(rows, p.dateLine, salt);
    expected.id = p.id;
    if (describe(p) != describe(expected)) return describe(p);
  }
  return {};
}

std::string keepText(const std::filesystem::path& file, const KeptPaper& paper) {
  try {
    AnswerStore(file).keep(paper);
    return "kept";
  } catch (const StoreError& e) {
    return e.what();
  }
}

// A paper as a store of version 1 (before the answers' forms) holds it, written by that
// version's own columns.
void keepAsVersion1(SQLite::Database& db, const KeptPaper& p) {
  SQLite::Statement paper(db,
                          "INSERT INTO paper (date_line, drawn_at_ms, handed_in_at_ms, step_count, "
                          "add_enabled, sub_enabled, mul_enabled, div_enabled, add_limit, "
                          "sub_limit, mul_limit, div_limit, allow_negative, question_count, mode, "
                          "score, minutes, seconds) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const ExerciseSettings& s = p.settings;
  paper.bindNoCopy(1, p.dateLine);
  paper.bind(2, p.drawnAtMs);
  paper.bind(3, p.handedInAtMs);
  paper.bind(4, s.stepCount);
  paper.bind(5, s.addEnabled);
  paper.bind(6, s.subEnabled);
  paper.bind(7, s.mulEnabled);
  paper.bind(8, s.divEnabled);
  paper.bindNoCopy(9, s.addLimit);
  paper.bindNoCopy(10, s.subLimit);
  paper.bindNoCopy(11, s.mulLimit);
  paper.bindNoCopy(12, s.divLimit);
  paper.bind(13, s.allowNegative);
  paper.bind(14, s.questionCount);
  paper.bind(15, static_cast<int>(p.mode));
  paper.bindNoCopy(16, p.score);
  paper.bind(17, p.minutes);
  paper.bind(18, p.seconds);
  paper.exec();
  const std::int64_t id = db.getLastInsertRowid();
  for (const KeptAnswer& a : p.answers) {
    SQLite::Statement answer(db,
                             "INSERT INTO answer (paper_id, position, question, answer, typed, "
                             "is_right, first_key_ms, last_key_ms) VALUES (?,?,?,?,?,?,?,?)");
    answer.bind(1, id);
    answer.bind(2, a.position);
    answer.bindNoCopy(3, a.question);
    answer.bindNoCopy(4, a.answer);
    answer.bindNoCopy(5, a.typed);
    answer.bind(6, a.right);
    if (a.firstKeyMs) answer.bind(7, *a.firstKeyMs);
    if (a.lastKeyMs) answer.bind(8, *a.lastKeyMs);
    answer.exec();
  }
}

}  // namespace

class AnswerStoreTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString storePath() const { return dir_->filePath(QStringLiteral("答题记录.sqlite")); }
  std::filesystem::path storeFile() const { return storePath().toStdString(); }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void keepsEveryFieldAndReadsThemBack() {
    AnswerStore store(storeFile());
    QVERIFY(!QFile::exists(storePath()));  // nothing is opened before the first hand-in
    KeptPaper first = samplePaper(40, "2024年3月8日 09:05:07", 3);
    first.answers[0].typed = "05";  // a leading zero, kept as typed
    first.answers[0].right = false;
    first.answers[1].typed = "-7 ";
    first.answers[1].right = false;
    const KeptPaper second = samplePaper(10, "2024年3月8日 09:15:00", 4);
    first.id = store.keep(first);
    QCOMPARE(store.keep(second), first.id + 1);

    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.problem, StoreProblem::kNone);
    QCOMPARE(contents.papers.size(), std::size_t{2});
    QCOMPARE(describe(contents.papers[0]), describe(first));
    KeptPaper secondKept = second;
    secondKept.id = first.id + 1;
    QCOMPARE(describe(contents.papers[1]), describe(secondKept));

    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("PRAGMA application_id").getInt(), answer_store_schema::kApplicationId);
    QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), kVersion);
    QCOMPARE(db.execAndGet("PRAGMA journal_mode").getString(), std::string("wal"));
  }

  // A zero-byte file is an empty database: a store created by a window killed before its first
  // write. It becomes the store.
  void emptyFileBecomesTheStore() {
    writeFile(storePath(), {});
    QCOMPARE(readAnswerStore(storeFile()).problem, StoreProblem::kNone);
    AnswerStore(storeFile()).keep(samplePaper(10, "1"));
    QCOMPARE(readAnswerStore(storeFile()).papers.size(), std::size_t{1});
  }

  void refusedFiles_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<StoreProblem>("readProblem");
    const QString notOurs = QStringLiteral("答题记录.sqlite 不是算灵宝的答题记录，程序不会改动它");
    QTest::newRow("garbage with the name") << "garbage" << notOurs << StoreProblem::kNotOurs;
    QTest::newRow("another program's database")
        << "other database" << notOurs << StoreProblem::kNotOurs;
    QTest::newRow("newer schema") << "newer"
                                  << "答题记录.sqlite 由更新版本的算灵宝写成，这个版本读不懂它"
                                  << StoreProblem::kNewer;
    QTest::newRow("a directory with the name")
        << "directory"
        << "答题记录.sqlite 是一个文件夹，不是答题记录" << StoreProblem::kNotOurs;
  }

  // Neither the writer nor the reader changes one byte of such a file.
  void refusedFiles() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QFETCH(StoreProblem, readProblem);
    if (setup == "garbage") writeFile(storePath(), QByteArray("家庭账本\n").repeated(300));
    if (setup == "other database") {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec("CREATE TABLE expenses (amount INTEGER); INSERT INTO expenses VALUES (12)");
    }
    if (setup == "newer") {
      AnswerStore(storeFile()).keep(samplePaper(10, "1"));
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
      db.exec("PRAGMA user_version = " + std::to_string(kVersion + 1));
    }
    if (setup == "directory") QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("答题记录.sqlite")));
    const QByteArray before = fileBytes(storePath());
    // A reader of a WAL file may leave SQLite's own -wal and -shm beside it, nothing else.
    const QStringList filesBefore =
        QDir(dir_->path()).entryList(QDir::Files)
        << (setup == "newer" ? QStringList{QStringLiteral("答题记录.sqlite-shm"),
                                           QStringLiteral("答题记录.sqlite-wal")}
                             : QStringList{});

    QCOMPARE(QString::fromStdString(keepText(storeFile(), samplePaper(10, "2"))), reason);
    const StoreContents read = readAnswerStore(storeFile());
    QCOMPARE(read.problem, readProblem);
    QCOMPARE(QString::fromStdString(read.message), reason);
    QVERIFY(read.papers.empty());

    QCOMPARE(fileBytes(storePath()), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), filesBefore);
  }

  void faults_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    const QString readOnly = QStringLiteral("这个文件夹或答题记录.sqlite 不允许写入");
    QTest::newRow("read-only folder, no store yet") << "read-only folder, new" << readOnly;
    QTest::newRow("read-only folder holding the store") << "read-only folder" << readOnly;
    QTest::newRow("read-only store") << "read-only file" << readOnly;
    QTest::newRow("lock held past two seconds")
        << "locked" << QStringLiteral("答题记录.sqlite 被另一个程序占用超过两秒");
  }

  // The paper is refused with its reason, the papers already kept stay whole, and the store
  // reads as before.
  void faults() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString folder = dir_->filePath(QStringLiteral("小明"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(chmod(dir_->path().toLocal8Bit().constData(), 0755) == 0);
    const std::filesystem::path file = (folder + QStringLiteral("/答题记录.sqlite")).toStdString();
    const KeptPaper kept = samplePaper(20, "1", 1);
    if (setup != "read-only folder, new") AnswerStore(file).keep(kept);
    const auto mode = setup.startsWith("read-only folder") ? 0555 : 0777;
    QVERIFY(chmod(folder.toLocal8Bit().constData(), mode) == 0);
    if (setup == "read-only file") QVERIFY(chmod(file.c_str(), 0444) == 0);
    const QByteArray before = fileBytes(QString::fromStdString(file));

    QString result;
    if (setup.startsWith("read-only")) {
      result = asNobody([&] { return keepText(file, samplePaper(10, "2", 2)); });
    } else if (setup == "locked") {
      SQLite::Database holder(file.string(), SQLite::OPEN_READWRITE);
      holder.exec("BEGIN EXCLUSIVE");
      QElapsedTimer waited;
      waited.start();
      result = QString::fromStdString(keepText(file, samplePaper(10, "2", 2)));
      QVERIFY2(waited.elapsed() >= 1900, "the store waits two seconds for the lock");
      holder.exec("ROLLBACK");
    }
    QCOMPARE(result, reason);
    chmod(folder.toLocal8Bit().constData(), 0777);

    if (setup == "read-only folder, new") {
      QVERIFY(!std::filesystem::exists(file));
      return;
    }
    if (setup.startsWith("read-only")) QCOMPARE(fileBytes(QString::fromStdString(file)), before);
    QCOMPARE(integrityOf(QString::fromStdString(file)), std::string("ok"));
    const StoreContents contents = readAnswerStore(file);
    QCOMPARE(contents.problem, StoreProblem::kNone);
    QCOMPARE(wholeOrAbsent(contents, 20), QString());
    QStringList dateLines;
    for (const KeptPaper& p : contents.papers) dateLines << QString::fromStdString(p.dateLine);
    QCOMPARE(dateLines, QStringList({"1"}));
  }

  // A real full disk: a small tmpfs of its own, mounted in a child's private mount namespace.
  // Papers are kept until the disk is full; the one that does not fit is refused for that reason
  // and the store holds the others whole.
  void fullDisk() {
    const QString folder = dir_->filePath(QStringLiteral("小明"));
    QVERIFY(QDir().mkdir(folder));
    const std::string file = (folder + QStringLiteral("/答题记录.sqlite")).toStdString();
    const QString out = inChild([&]() -> std::string {
      std::string report = "no mount";
      const bool ownNamespace =
          unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
      if (ownNamespace && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=160k") == 0) {
        AnswerStore store(file);
        int kept = 0;
        report = "never full";
        for (; kept < 500; ++kept) {
          try {
            store.keep(samplePaper(40, std::to_string(kept), kept));
          } catch (const StoreError& e) {
            report = e.what();
            break;
          }
        }
        const StoreContents contents = readAnswerStore(file);
        report += "|" + integrityOf(QString::fromStdString(file)) + "|" +
                  wholeOrAbsent(contents, 40).toStdString() + "|" +
                  std::to_string(static_cast<int>(contents.papers.size()) - kept);
      }
      return report;
    });
    if (out == "no mount") QSKIP("no mount namespace for a small tmpfs here");
    QCOMPARE(out, QStringLiteral("磁盘已满|ok||0"));
  }

  // The progress book reads a store in a folder it may not write, where SQLite cannot make the
  // shared-memory file beside it.
  void readsInReadOnlyFolder() {
    const QString folder = dir_->filePath(QStringLiteral("小明"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(chmod(dir_->path().toLocal8Bit().constData(), 0755) == 0);
    const std::filesystem::path file = (folder + QStringLiteral("/答题记录.sqlite")).toStdString();
    AnswerStore(file).keep(samplePaper(10, "1", 1));
    QVERIFY(chmod(folder.toLocal8Bit().constData(), 0555) == 0);
    const QString read = asNobody([&] {
      const StoreContents c = readAnswerStore(file);
      return c.problem == StoreProblem::kNone ? std::to_string(c.papers.size()) : c.message;
    });
    chmod(folder.toLocal8Bit().constData(), 0777);
    QCOMPARE(read, QStringLiteral("1"));
  }

  void readerNeverCreatesTheFile() {
    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.problem, StoreProblem::kNoStore);
    QCOMPARE(QString::fromStdString(contents.message),
             QStringLiteral("这个文件夹里还没有答题记录.sqlite"));
    QVERIFY(QDir(dir_->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // The parent deletes the store while the window is open: the next hand-in starts a new one
  // instead of writing into the deleted file.
  void deletedWhileOpen() {
    AnswerStore store(storeFile());
    store.keep(samplePaper(10, "1", 1));
    QVERIFY(QFile::exists(storePath() + QStringLiteral("-wal")));  // the window holds it open
    QVERIFY(QFile::remove(storePath()));
    store.keep(samplePaper(10, "2", 2));
    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.papers.size(), std::size_t{1});
    QCOMPARE(contents.papers[0].dateLine, std::string("2"));
  }

  // The store was deleted but its write-ahead log (or its rollback journal) was not: a new store
  // beside it would take the old pages for its own, so nothing is made and the file is left for
  // the parent, named as it is.
  void orphanedLog_data() {
    QTest::addColumn<QString>("sidecar");
    QTest::newRow("-wal") << "-wal";
    QTest::newRow("-journal") << "-journal";
  }

  void orphanedLog() {
    QFETCH(QString, sidecar);
    const QString left = storePath() + sidecar;
    writeFile(left, QByteArray(4096, '\x01'));
    QCOMPARE(QString::fromStdString(keepText(storeFile(), samplePaper(10, "1"))),
             QStringLiteral("答题记录.sqlite 不见了，它留下的答题记录.sqlite%1 还在，程序不会动它")
                 .arg(sidecar));
    QCOMPARE(readAnswerStore(storeFile()).problem, StoreProblem::kNoStore);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
             QStringList{QStringLiteral("答题记录.sqlite") + sidecar});
    QCOMPARE(fileBytes(left), QByteArray(4096, '\x01'));
  }

  // A name that leads elsewhere or to no database file: neither kept into nor read, with the
  // reason in Chinese, and what it leads to left as it is.
  void notAStoreFile_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    const QString symlink =
        QStringLiteral("答题记录.sqlite 是一个符号链接，程序不会通过它读写别处的答题记录");
    QTest::newRow("a symlink to another folder's store") << "symlink" << symlink;
    QTest::newRow("a dangling symlink") << "dangling" << symlink;
    QTest::newRow("a pipe")
        << "fifo"
        << QStringLiteral("答题记录.sqlite 不是普通文件（可能是设备或管道），程序不会动它");
  }

  void notAStoreFile() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString other = dir_->filePath(QStringLiteral("小红/答题记录.sqlite"));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("小红")));
    AnswerStore(other.toStdString()).keep(samplePaper(10, "1", 1));
    const QByteArray otherBefore = fileBytes(other);
    if (setup == "symlink") QVERIFY(QFile::link(other, storePath()));
    if (setup == "dangling")
      QVERIFY(QFile::link(dir_->filePath("gone/答题记录.sqlite"), storePath()));
    if (setup == "fifo") QVERIFY(mkfifo(storeFile().c_str(), 0644) == 0);

    QCOMPARE(QString::fromStdString(keepText(storeFile(), samplePaper(10, "2", 2))), reason);
    const StoreContents read = readAnswerStore(storeFile());
    QCOMPARE(read.problem, StoreProblem::kNotOurs);
    QCOMPARE(QString::fromStdString(read.message), reason);
    QVERIFY(read.papers.empty());

    QCOMPARE(fileBytes(other), otherBefore);
    QCOMPARE(readAnswerStore(other.toStdString()).papers.size(), std::size_t{1});
    QVERIFY(!QFile::exists(dir_->filePath("gone")));
    struct stat st {};
    QVERIFY(lstat(storeFile().c_str(), &st) == 0);
    QVERIFY(setup == "fifo" ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System),
             QStringList{QStringLiteral("答题记录.sqlite")});
  }

  // Removed under a running window: the store with its side files is simply made anew; the
  // whole folder gone is said in Chinese, not in SQLite's words.
  void removedUnderARunningWindow() {
    const QString folder = dir_->filePath(QStringLiteral("小明"));
    QVERIFY(QDir().mkdir(folder));
    const std::filesystem::path file = (folder + QStringLiteral("/答题记录.sqlite")).toStdString();
    AnswerStore store(file);
    store.keep(samplePaper(10, "1", 1));
    for (const char* suffix : {"", "-wal", "-shm"})
      QVERIFY(QFile::remove(QString::fromStdString(file.string() + suffix)));
    store.keep(samplePaper(10, "2", 2));
    QCOMPARE(readAnswerStore(file).papers.size(), std::size_t{1});

    QVERIFY(QDir(folder).removeRecursively());
    try {
      store.keep(samplePaper(10, "3", 3));
      QFAIL("kept into a folder that is gone");
    } catch (const StoreError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("答题记录.sqlite 所在的文件夹不见了"));
    }
    QVERIFY(!QFile::exists(folder));
  }

  // A folder copied as backups are made (the store with papers still in its -wal, a window
  // open), read by a user who may not write it: every paper, from a private copy; where no copy
  // can be made, the papers the store itself holds and a plain word that some may be missing.
  void readOnlyFolderWithPapersInTheWal_data() {
    QTest::addColumn<bool>("withShm");
    QTest::addColumn<bool>("tmpWritable");
    QTest::addColumn<QString>("read");
    const QString all = QStringLiteral("12 papers");
    QTest::newRow("with its -shm") << true << true << all;
    QTest::newRow("without its -shm") << false << true << all;
    QTest::newRow("no private folder to copy to")
        << false << false
        << QStringLiteral(
               "5 papers, 这个文件夹不允许写入，答题记录.sqlite-wal "
               "里最近交的试卷没能读出来，列出的可能不全");
  }

  void readOnlyFolderWithPapersInTheWal() {
    QFETCH(bool, withShm);
    QFETCH(bool, tmpWritable);
    QFETCH(QString, read);
    QVERIFY(chmod(dir_->path().toLocal8Bit().constData(), 0755) == 0);
    const QString home = dir_->filePath(QStringLiteral("home"));
    const QString backup = dir_->filePath(QStringLiteral("backup"));
    const QString noTmp = dir_->filePath(QStringLiteral("no-tmp"));
    for (const QString& f : {home, backup, noTmp}) QVERIFY(QDir().mkdir(f));
    const std::string homeStore = (home + QStringLiteral("/答题记录.sqlite")).toStdString();
    for (int k = 0; k < 5; ++k) AnswerStore(homeStore).keep(samplePaper(10, std::to_string(k), k));
    {
      AnswerStore open(homeStore);  // a window still open: the next papers stay in the -wal
      for (int k = 5; k < 12; ++k) open.keep(samplePaper(10, std::to_string(k), k));
      for (const char* suffix : {"", "-wal", "-shm"}) {
        if (!withShm && std::string(suffix) == "-shm") continue;
        const QString from = QString::fromStdString(homeStore + suffix);
        const QString to = backup + QStringLiteral("/答题记录.sqlite") + suffix;
        QVERIFY2(QFile::copy(from, to), suffix);
        QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
      }
    }
    QVERIFY(QFileInfo(backup + QStringLiteral("/答题记录.sqlite-wal")).size() > 0);
    QVERIFY(chmod(backup.toLocal8Bit().constData(), 0555) == 0);
    QVERIFY(chmod(noTmp.toLocal8Bit().constData(), 0555) == 0);
    const std::filesystem::path store = (backup + QStringLiteral("/答题记录.sqlite")).toStdString();
    const QByteArray storeBefore = fileBytes(QString::fromStdString(store.string()));
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const QString got = asNobody([&]() -> std::string {
      if (!tmpWritable) setenv("TMPDIR", noTmp.toLocal8Bit().constData(), 1);
      const StoreContents c = readAnswerStore(store);
      if (c.problem != StoreProblem::kNone) return c.message;
      std::string dates;
      for (std::size_t k = 0; k < c.papers.size(); ++k)
        if (c.papers[k].dateLine != std::to_string(k)) dates += " out of order";
      return std::to_string(c.papers.size()) + " papers" + dates +
             (c.notice.empty() ? "" : ", " + c.notice);
    });
    chmod(backup.toLocal8Bit().constData(), 0755);
    if (tmpBefore.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", tmpBefore);  // without root the read ran in this process
    QCOMPARE(got, read);
    QCOMPARE(fileBytes(QString::fromStdString(store.string())), storeBefore);
    QCOMPARE(QDir(noTmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  // The steps run from the file's version on, in the caller's transaction: a failing step leaves
  // the store at its old version with its papers.
  void upgrade_data() {
    QTest::addColumn<QString>("nextStep");
    QTest::addColumn<int>("version");
    QTest::newRow("a new column") << "ALTER TABLE paper ADD COLUMN note TEXT" << kVersion + 1;
    QTest::newRow("a failing step") << "ALTER TABLE no_such_table ADD COLUMN note TEXT" << kVersion;
  }

  void upgrade() {
    QFETCH(QString, nextStep);
    QFETCH(int, version);
    const KeptPaper kept = samplePaper(10, "1", 1);
    AnswerStore(storeFile()).keep(kept);
    const std::string step = nextStep.toStdString();
    std::vector<const char*> steps(answer_store_schema::steps().begin(),
                                   answer_store_schema::steps().end());
    steps.push_back(step.c_str());
    {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
      try {
        SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
        answer_store_schema::upgrade(db, steps);
        t.commit();
      } catch (const SQLite::Exception&) {
      }
      QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), version);
      QCOMPARE(db.execAndGet("SELECT count(*) FROM answer").getInt(), 10);
    }
    // A store newer than this program understands is reported, not changed.
    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.problem, version == kVersion ? StoreProblem::kNone : StoreProblem::kNewer);
  }

  // A store of version 0 is made by the same steps: the empty file gets version 1 in the
  // transaction of its first paper.
  void createdByTheFirstStep() {
    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
    answer_store_schema::upgrade(db, answer_store_schema::steps().first(1));
    t.commit();
    QCOMPARE(db.execAndGet("SELECT group_concat(name, ',') FROM sqlite_schema WHERE type='table'")
                 .getString(),
             std::string("paper,answer"));
  }

  // Each form's answer is kept with its form, and its texts as shown and as typed; the column
  // holds the form's key for anyone who reads the file.
  void keepsEachForm_data() {
    QTest::addColumn<QuestionForm>("form");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("求得数") << QuestionForm::kResult << "37＋52＝"
                            << "89"
                            << "89" << true;
    QTest::newRow("填空") << QuestionForm::kBlank << "□＋5＝12"
                          << "7"
                          << "7" << true;
    QTest::newRow("填空 of three steps, wrong") << QuestionForm::kBlank << "8＋□－3＝9"
                                                << "4"
                                                << "5" << false;
    QTest::newRow("比大小 typed as an ASCII sign") << QuestionForm::kCompare << "3＋4○8"
                                                   << "＜"
                                                   << "<" << true;
    QTest::newRow("比大小 with a question on the right, full-width sign")
        << QuestionForm::kCompare << "9－2○3＋4"
        << "＝"
        << "＝" << true;
    QTest::newRow("有余数的除法 typed with a blank") << QuestionForm::kRemainder << "17÷5＝"
                                                     << "3……2"
                                                     << "3 2" << true;
    QTest::newRow("有余数的除法 without remainder, 0 typed") << QuestionForm::kRemainder << "18÷6＝"
                                                             << "3"
                                                             << "3 0" << true;
    QTest::newRow("括号, left empty") << QuestionForm::kBrackets << "30－（4＋6）×2＝"
                                      << "10"
                                      << "" << false;
  }

  void keepsEachForm() {
    QFETCH(QuestionForm, form);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, typed);
    QFETCH(bool, right);
    KeptPaper paper = keptPaper(
        std::chrono::system_clock::now(),
        {KeptRow("1＋1＝", "2", "2", 900),
         KeptRow(question.toStdString(), answer.toStdString(), typed.toStdString(), 2000, form)});
    QCOMPARE(paper.answers[1].right, right);
    paper.id = AnswerStore(storeFile()).keep(paper);

    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.problem, StoreProblem::kNone);
    QCOMPARE(contents.papers.size(), std::size_t{1});
    QCOMPARE(describe(contents.papers[0]), describe(paper));
    QCOMPARE(contents.papers[0].answers[1].form, form);
    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("SELECT group_concat(form, ',') FROM answer").getString(),
             "result," + std::string(formKey(form)));
  }

  // A store from before the answers' forms: read as it lies, every answer 求得数 and the file
  // unchanged; the next hand-in upgrades it in its own transaction and every paper kept before
  // reads back as it was, beside the new paper's forms.
  void formColumnKeepsEveryPaper() {
    std::vector<KeptPaper> old = {samplePaper(40, "2024年3月8日 09:05:07", 3),
                                  samplePaper(10, "2024年3月9日 09:05:07", 4),
                                  samplePaper(25, "2024年3月10日 09:05:07", 5)};
    {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec("PRAGMA journal_mode = WAL");
      SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
      answer_store_schema::upgrade(db, answer_store_schema::steps().first(1));
      for (std::size_t i = 0; i < old.size(); ++i) {
        keepAsVersion1(db, old[i]);
        old[i].id = static_cast<std::int64_t>(i + 1);
      }
      t.commit();
    }
    const QByteArray version1 = fileBytes(storePath());
    auto describeAll = [](const std::vector<KeptPaper>& papers) {
      QStringList out;
      for (const KeptPaper& p : papers) out << describe(p);
      return out;
    };
    const StoreContents before = readAnswerStore(storeFile());
    QCOMPARE(before.problem, StoreProblem::kNone);
    QCOMPARE(describeAll(before.papers), describeAll(old));
    QCOMPARE(fileBytes(storePath()), version1);

    KeptPaper forms = keptPaper(std::chrono::system_clock::now(),
                                {KeptRow("□×3＝24", "8", "8", 900, QuestionForm::kBlank),
                                 KeptRow("6×7○40", "＞", "＞", 1800, QuestionForm::kCompare)});
    forms.id = AnswerStore(storeFile()).keep(forms);
    QCOMPARE(forms.id, std::int64_t{4});

    std::vector<KeptPaper> all = old;
    all.push_back(forms);
    QCOMPARE(describeAll(readAnswerStore(storeFile()).papers), describeAll(all));
    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), kVersion);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM answer WHERE form = 'result'").getInt(), 75);
    QCOMPARE(integrityOf(storePath()), std::string("ok"));
  }

  // A store of every older version, with papers in it, is brought up to now by the first paper
  // printed: every older paper is read back as it was, and the printed paper beside them.
  void olderStoreUpgradesKeepingItsPapers_data() {
    QTest::addColumn<int>("version");
    for (std::size_t v = 1; v < answer_store_schema::steps().size(); ++v)
      QTest::newRow(("version " + std::to_string(v)).c_str()) << static_cast<int>(v);
  }

  void olderStoreUpgradesKeepingItsPapers() {
    QFETCH(int, version);
    std::vector<KeptPaper> older;
    {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
      answer_store_schema::upgrade(
          db, answer_store_schema::steps().first(static_cast<std::size_t>(version)));
      t.commit();
    }
    for (int i = 1; i <= 3; ++i) {
      older.push_back(samplePaper(10 * i, std::to_string(i), i));
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
      db.exec("PRAGMA foreign_keys = ON");
      // Written as the older program wrote them, straight into its tables.
      const KeptPaper& p = older.back();
      SQLite::Statement ins(db,
                            "INSERT INTO paper (date_line, drawn_at_ms, handed_in_at_ms, "
                            "step_count, add_enabled, sub_enabled, mul_enabled, div_enabled, "
                            "add_limit, sub_limit, mul_limit, div_limit, allow_negative, "
                            "question_count, mode, score, minutes, seconds) VALUES "
                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
      int c = 0;
      ins.bind(++c, p.dateLine);
      ins.bind(++c, p.drawnAtMs);
      ins.bind(++c, p.handedInAtMs);
      ins.bind(++c, p.settings.stepCount);
      ins.bind(++c, p.settings.addEnabled ? 1 : 0);
      ins.bind(++c, p.settings.subEnabled ? 1 : 0);
      ins.bind(++c, p.settings.mulEnabled ? 1 : 0);
      ins.bind(++c, p.settings.divEnabled ? 1 : 0);
      ins.bind(++c, p.settings.addLimit);
      ins.bind(++c, p.settings.subLimit);
      ins.bind(++c, p.settings.mulLimit);
      ins.bind(++c, p.settings.divLimit);
      ins.bind(++c, p.settings.allowNegative ? 1 : 0);
      ins.bind(++c, p.settings.questionCount);
      ins.bind(++c, static_cast<int>(p.mode));
      ins.bind(++c, p.score);
      ins.bind(++c, p.minutes);
      ins.bind(++c, p.seconds);
      ins.exec();
      older.back().id = db.getLastInsertRowid();
      SQLite::Statement row(db,
                            "INSERT INTO answer (paper_id, position, question, answer, typed, "
                            "is_right, first_key_ms, last_key_ms) VALUES (?,?,?,?,?,?,?,?)");
      for (const KeptAnswer& a : p.answers) {
        row.bind(1, older.back().id);
        row.bind(2, a.position);
        row.bind(3, a.question);
        row.bind(4, a.answer);
        row.bind(5, a.typed);
        row.bind(6, a.right ? 1 : 0);
        if (a.firstKeyMs)
          row.bind(7, *a.firstKeyMs);
        else
          row.bind(7);
        if (a.lastKeyMs)
          row.bind(8, *a.lastKeyMs);
        else
          row.bind(8);
        row.exec();
        row.reset();
      }
    }
    std::vector<PrintedPaper> printed(1);
    printed[0].title = "第1张 · 2027-01-05";
    printed[0].printedAtMs = 1'800'000'000'000;
    printed[0].questions = {{"7×8＝", "56"}};
    AnswerStore(storeFile()).keepPrinted(printed);

    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.problem, StoreProblem::kNone);
    QCOMPARE(contents.papers.size(), older.size());
    for (std::size_t i = 0; i < older.size(); ++i)
      QCOMPARE(describe(contents.papers[i]), describe(older[i]));
    QCOMPARE(contents.printed.size(), std::size_t{1});
    QCOMPARE(contents.printed[0].code, printed[0].code);
    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), kVersion);
  }

  // A printed question of a form is entered as that form, as the paper on screen keeps it.
  void printedFormsEnteredInTheirForms() {
    AnswerStore store(storeFile());
    std::vector<PrintedPaper> printed(1);
    printed[0].title = "错题复习 · 2027年1月5日";
    printed[0].printedAtMs = 1'800'000'000'000;
    printed[0].questions = {{"□＋5＝12", "7"}, {"3＋4○8", "＜"}, {"7×8＝", "56"}};
    store.keepPrinted(printed);
    store.enterMarks(printed[0].code, {.wrong = {2}}, 1'800'000'100'000);
    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.papers.size(), std::size_t{1});
    const std::vector<KeptAnswer>& answers = contents.papers[0].answers;
    QCOMPARE(answers.size(), std::size_t{3});
    QCOMPARE(answers[0].form, QuestionForm::kBlank);
    QCOMPARE(answers[1].form, QuestionForm::kCompare);
    QCOMPARE(answers[2].form, QuestionForm::kResult);
    QVERIFY(answers[0].right && !answers[1].right);
  }

  // A store newer than this program is never written, not even by a printout.
  void newerStoreKeepsNoPrintedPaper() {
    AnswerStore(storeFile()).keep(samplePaper(10, "1", 1));
    {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
      db.exec("PRAGMA user_version = " + std::to_string(answer_store_schema::steps().size() + 1));
    }
    const QByteArray before = fileBytes(storePath());
    std::vector<PrintedPaper> printed(1);
    printed[0].questions = {{"1＋1＝", "2"}};
    QVERIFY_THROWS_EXCEPTION(StoreError, AnswerStore(storeFile()).keepPrinted(printed));
    QCOMPARE(fileBytes(storePath()), before);
  }

  // Printed papers get codes of four of the unambiguous letters, none twice; their marks come
  // back once, can be put right, and taken out again.
  void printedPaperMarks() {
    AnswerStore store(storeFile());
    std::vector<PrintedPaper> printed(30);
    for (PrintedPaper& p : printed) {
      p.title = "第1张";
      p.printedAtMs = 1'800'000'000'000;
      p.questions = {{"7×8＝", "56"}, {"12－5＝", "7"}, {"3＋4＋5＝", "12"}};
    }
    store.keepPrinted(printed);
    std::set<std::string> codes;
    for (const PrintedPaper& p : printed) {
      QVERIFY(p.code.starts_with("纸-"));
      const std::string letters = p.code.substr(std::string("纸-").size());
      QCOMPARE(letters.size(), std::size_t{4});
      QVERIFY(letters.find_first_not_of(kPaperCodeLetters) == std::string::npos);
      codes.insert(p.code);
    }
    QCOMPARE(codes.size(), printed.size());
    const std::string code = printed[4].code;
    QCOMPARE(
        normalPaperCode(
            " " +
            QString::fromStdString(code.substr(std::string("纸-").size())).toLower().toStdString()),
        std::optional<std::string>(code));
    QCOMPARE(normalPaperCode("纸-0OI1"), std::optional<std::string>());

    // 2027-01-15 12:00 UTC
    const std::int64_t entered = 1'800'000'000'000 + 10LL * 86'400'000;
    PaperMarks marks{.wrong = {2}, .written = {{2, "8"}}, .minutes = 6};
    const std::int64_t id = store.enterMarks(code, marks, entered);
    StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.papers.size(), std::size_t{1});
    const KeptPaper& kept = contents.papers[0];
    QCOMPARE(kept.id, id);
    QCOMPARE(kept.mode, PaperMode::kOnPaper);
    QCOMPARE(kept.handedInAtMs, entered);
    QCOMPARE(kept.score, std::string("66.67"));
    QCOMPARE(kept.minutes, 6);
    QCOMPARE(kept.settings.stepCount, 2);
    QVERIFY(kept.settings.addEnabled && kept.settings.subEnabled && kept.settings.mulEnabled);
    QVERIFY(!kept.settings.divEnabled);
    QCOMPARE(kept.answers.size(), std::size_t{3});
    QVERIFY(kept.answers[0].right && kept.answers[0].typed == "56");
    QVERIFY(!kept.answers[1].right && kept.answers[1].typed == "8");
    QVERIFY(!kept.answers[1].firstKeyMs && !kept.answers[1].lastKeyMs);
    QCOMPARE(contents.printed[4].enteredPaper, id);

    // Entered twice: refused, naming the day of the first entry.
    const std::string line =
        LogTime::localAt(std::chrono::system_clock::time_point(std::chrono::milliseconds(entered)))
            .text();
    const std::string day = line.substr(0, line.find(' '));
    try {
      store.enterMarks(code, {}, entered + 1000);
      QFAIL("entered twice");
    } catch (const StoreError& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QString::fromStdString(code + " 的成绩已经在 " + day + " 录入过了"));
    }
    QVERIFY_THROWS_EXCEPTION(StoreError, store.enterMarks("纸-2222", {}, entered));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             store.enterMarks(printed[5].code, {.wrong = {4}}, entered));

    // Put right: all right after all, on the day first entered.
    const std::int64_t corrected = store.correctMarks(code, {});
    contents = readAnswerStore(storeFile());
    QCOMPARE(contents.papers.size(), std::size_t{1});
    QCOMPARE(contents.papers[0].id, corrected);
    QCOMPARE(contents.papers[0].score, std::string("100"));
    QCOMPARE(contents.papers[0].handedInAtMs, entered);
    QCOMPARE(contents.printed[4].enteredPaper, corrected);

    store.withdrawMarks(code);
    contents = readAnswerStore(storeFile());
    QVERIFY(contents.papers.empty());
    QCOMPARE(contents.printed[4].enteredPaper, std::int64_t{0});
    QVERIFY_THROWS_EXCEPTION(StoreError, store.withdrawMarks(code));
    // Withdrawn, it may be entered again.
    store.enterMarks(code, marks, entered + 5000);
    QCOMPARE(readAnswerStore(storeFile()).papers.size(), std::size_t{1});
  }

  // The class's queue: a store from before it gives every paper kept an id of its own on upgrade,
  // each new paper gets one at keep; a mark takes a paper out for that class only, and a paper
  // set aside is never queued.
  void classQueue() {
    {
      SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec("PRAGMA journal_mode = WAL");
      SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
      answer_store_schema::upgrade(db, answer_store_schema::steps().first(1));
      keepAsVersion1(db, samplePaper(5, "2024年3月8日 09:05:07", 1));
      keepAsVersion1(db, samplePaper(5, "2024年3月9日 09:05:07", 2));
      t.commit();
    }
    const KeptPaper aside = samplePaper(5, "2024年3月10日 09:05:07", 3);
    AnswerStore(storeFile()).keep(aside);
    AnswerStore(storeFile()).keep(samplePaper(5, "2024年3月11日 09:05:07", 4));
    markSetAside(dir_->path().toStdString(), setAsideKey(aside), true);

    std::vector<QueuedPaper> queue = unsentPapers(storeFile(), "a@h:1/d", 0);
    QStringList dates;
    std::set<std::string> uids;
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const QueuedPaper& q : queue) {
      dates << QString::fromStdString(q.paper.dateLine);
      QVERIFY2(uuid.match(QString::fromStdString(q.uid)).hasMatch(), q.uid.c_str());
      uids.insert(q.uid);
    }
    QCOMPARE(dates, QStringList({"2024年3月8日 09:05:07", "2024年3月9日 09:05:07",
                                 "2024年3月11日 09:05:07"}));
    QCOMPARE(uids.size(), 3u);
    QCOMPARE(queue[1].paper.answers.size(), 5u);

    markSent(storeFile(), "a@h:1/d", queue[1].uid, 1);
    markSent(storeFile(), "a@h:1/d", queue[1].uid, 2);  // the same mark again
    queue = unsentPapers(storeFile(), "a@h:1/d", 0);
    QCOMPARE(queue.size(), 2u);
    QVERIFY(queue[0].uid != queue[1].uid && uids.contains(queue[0].uid));
    QCOMPARE(unsentPapers(storeFile(), "b@h:1/d", 0).size(), 3u);  // another class: all
    // Only from the join on.
    QCOMPARE(unsentPapers(storeFile(), "a@h:1/d", samplePaper(5, "", 4).handedInAtMs).size(), 1u);
    QCOMPARE(integrityOf(storePath()), std::string("ok"));
  }

  // Two windows in one folder (or a double start), four here, each handing in at once from an
  // empty folder: every paper of each is kept.
  void severalWritersInOneFolder() {
    constexpr int kWriters = 4, kPapers = 15;
    int start[2];
    QVERIFY(pipe(start) == 0);
    QList<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t pid = fork();
      QVERIFY(pid >= 0);
      if (pid == 0) {
        ::close(start[1]);
        char go;
        [[maybe_unused]] auto n = ::read(start[0], &go, 1);
        AnswerStore store(storeFile());
        for (int k = 0; k < kPapers; ++k) {
          const int salt = w * 100 + k;
          try {
            store.keep(samplePaper(20, std::to_string(salt), salt));
          } catch (const StoreError&) {
            _exit(1);
          }
        }
        _exit(0);
      }
      writers.append(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    int failed = 0;
    for (pid_t pid : writers) {
      int status = 0;
      QCOMPARE(waitpid(pid, &status, 0), pid);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    QCOMPARE(failed, 0);
    const StoreContents contents = readAnswerStore(storeFile());
    QCOMPARE(contents.papers.size(), std::size_t{kWriters * kPapers});
    QCOMPARE(wholeOrAbsent(contents, 20), QString());
  }

  // A window killed at any moment of a hand-in, the first one that creates the store included:
  // the store passes SQLite's own check, and every paper in it is whole.
  void killedDuringHandIns() {
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    int salt = 0;
    for (int round = 0; round < 60; ++round) {
      const int firstSalt = salt;
      const pid_t pid = fork();
      QVERIFY(pid >= 0);
      if (pid == 0) {
        AnswerStore store(storeFile());
        for (int k = firstSalt;; ++k) {
          try {
            store.keep(samplePaper(40, std::to_string(k), k));
          } catch (const StoreError&) {
            _exit(1);
          }
        }
      }
      salt += 1000;
      std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(150'000)));
      QVERIFY(kill(pid, SIGKILL) == 0);
      int status = 0;
      QCOMPARE(waitpid(pid, &status, 0), pid);
      QVERIFY2(WIFSIGNALED(status), "the writer was still writing when killed");
      if (!QFile::exists(storePath())) continue;
      QCOMPARE(integrityOf(storePath()), std::string("ok"));
      const StoreContents contents = readAnswerStore(storeFile());
      QCOMPARE(contents.problem, StoreProblem::kNone);
      QCOMPARE(wholeOrAbsent(contents, 40), QString());
    }
    QVERIFY(!readAnswerStore(storeFile()).papers.empty());
    // Drafts of stores killed while being made are cleared by the next window that makes one.
    for (const QString& f : QDir(dir_->path()).entryList({QStringLiteral("答题记录.sqlite*")}))
      if (!f.endsWith(QStringLiteral(".new")) && !f.endsWith(QStringLiteral(".new-journal")))
        QVERIFY(QFile::remove(dir_->filePath(f)));
    AnswerStore(storeFile()).keep(samplePaper(40, "0", 0));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"答题记录.sqlite"});
  }
};

QTEST_GUILESS_MAIN(AnswerStoreTest)
#include "tst_answer_store.moc"
