// The exercise log as the file sees it: bytes, whole blocks, and the failures a user meets.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <thread>

#include "as_nobody.h"
#include "exercise_log.h"
#include "file_bytes.h"
#include "local_time.h"
#include "test_folder.h"

using TimePoint = std::chrono::system_clock::time_point;
// Lets TimePoint be a test data column for addColumn and QFETCH. The macro specialises a Qt
// template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TimePoint)

namespace {

// The returned clock gives the same moment on each call, which makes the date line of a paper
// predictable to the byte.
ExerciseLog::Clock fixedClock(TimePoint t) {
  return [t] { return t; };
}

// A second holder of the log's lock, as another copy of the program would be.
struct LockHolder {
  int fd = -1;
  // LOCK_NB makes the attempt return at once instead of waiting. A flock lock belongs to the open
  // file description, so this second open conflicts with a log's lock even inside the same
  // process.
  explicit LockHolder(const QString& path) {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      // An fd of -1 means the lock was not obtained, whether the open or the flock failed. Callers
      // check fd before relying on the lock.
      fd = -1;
    }
  }
  ~LockHolder() { release(); }
  // Closing the only descriptor drops the lock. Setting fd to -1 lets the destructor call this
  // again after an early release without closing a number that may since belong to another file.
  void release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The probe takes the lock itself for a moment and gives it back on return. A file that cannot be
// opened also answers false, so the log must exist for the answer to speak about the lock.
bool lockIsFree(const QString& path) {
  LockHolder probe(path);
  return probe.fd >= 0;
}

// Month and day have one digit and so do minute and second, so the date line shows both styles:
// 3月8日 without padding, 14:05:09 with it.
const TimePoint kPaperTime = localTime(2024, 3, 8, 14, 5, 9);

}  // namespace

// Each test gets its own folder and usually compares the whole log with expected bytes, so stray
// or missing bytes fail it as well as wrong ones. QCOMPARE and QVERIFY return from the function on
// failure, so tests that change process or file state put it back before they check.
class LogTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestFolder> dir_;  // a fresh one per test function and row

 private slots:
  void init() { dir_ = std::make_unique<TestFolder>(); }

  // Writes a paper and then its hand-in through two separate log objects. The expected literals
  // are split wherever a digit follows a hex escape, because a C++ hex escape swallows all hex
  // digits after it: \xEA3 would be one escape, not a byte and a 3.
  void workedExampleByteForByte() {
    const char* questions[] = {"37＋52＝", "80－15＝", "6×7＝", "56÷8＝",   "45＋9＝",
                               "71－38＝", "9×12＝",   "0÷5＝", "18＋66＝", "93－40＝"};
    {
      ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
      log.beginPaper();
      for (const char* q : questions) log.writeQuestion(q);
      log.endPaper();
    }
    {
      // No clock is passed here, since a hand-in block carries no date line.
      ExerciseLog log(dir_->logFile());
      log.beginHandIn();
      log.writeHandIn("90", "3", "25");
    }
    // Written out byte by byte so no encoder of ours stands between the file and the check.
    const QByteArray expected =
        "2024\xC4\xEA"
        "3\xD4\xC2"
        "8\xC8\xD5 14:05:09\r\n"
        "37\xA3\xAB"
        "52\xA3\xBD\r\n"
        "80\xA3\xAD"
        "15\xA3\xBD\r\n"
        "6\xA1\xC1"
        "7\xA3\xBD\r\n"
        "56\xA1\xC2"
        "8\xA3\xBD\r\n"
        "45\xA3\xAB"
        "9\xA3\xBD\r\n"
        "71\xA3\xAD"
        "38\xA3\xBD\r\n"
        "9\xA1\xC1"
        "12\xA3\xBD\r\n"
        "0\xA1\xC2"
        "5\xA3\xBD\r\n"
        "18\xA3\xAB"
        "66\xA3\xBD\r\n"
        "93\xA3\xAD"
        "40\xA3\xBD\r\n"
        "\r\n"
        "\xB3\xC9\xBC\xA8:90\r\n"
        "\xD3\xC3\xCA\xB1:3\xB7\xD6"
        "25\xC3\xEB\r\n"
        "\r\n";
    const QByteArray actual = fileBytes(dir_->logPath());
    // Hex with spaces makes a failed comparison show which byte differs, where raw GBK would be
    // unreadable.
    QCOMPARE(actual.toHex(' '), expected.toHex(' '));
    QVERIFY(actual.contains(QByteArray::fromHex("3337A3AB3532A3BD0D0A")));
    QVERIFY(actual.contains(QByteArray::fromHex("B3C9BCA83A39300D0A")));
  }

  // A form question's line is its text as shown, in GBK: the bytes written out by hand, so no
  // encoder of ours stands between the file and the check.
  void formLinesByteForByte_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("line");
    // Digits stay single ASCII bytes while the signs take two: □＋5＝12 is A1F5, A3AB, 35, A3BD, 31
    // 32, then the line end 0D0A.
    QTest::newRow("填空") << "□＋5＝12" << QByteArray::fromHex("A1F5A3AB35A3BD31320D0A");
    QTest::newRow("填空 of three steps")
        << "8＋□－3＝9" << QByteArray::fromHex("38A3ABA1F5A3AD33A3BD390D0A");
    QTest::newRow("比大小") << "3＋4○8" << QByteArray::fromHex("33A3AB34A1F0380D0A");
    QTest::newRow("比大小 with a question on the right")
        << "9－2○3＋4" << QByteArray::fromHex("39A3AD32A1F033A3AB340D0A");
    QTest::newRow("有余数的除法") << "17÷5＝" << QByteArray::fromHex("3137A1C235A3BD0D0A");
    QTest::newRow("括号") << "（12－5）×3＝"
                          << QByteArray::fromHex("A3A83132A3AD35A3A9A1C133A3BD0D0A");
  }

  void formLinesByteForByte() {
    QFETCH(QString, question);
    QFETCH(QByteArray, line);
    {
      ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
      log.beginPaper();
      log.writeQuestion(question.toStdString());
      log.endPaper();
    }
    const QByteArray date = QByteArray::fromHex("32303234C4EA33D4C238C8D52031343A30353A30390D0A");
    // A block with one question is the date line, the question line and an empty line that closes
    // it.
    QCOMPARE(fileBytes(dir_->logPath()).toHex(' '), (date + line + "\r\n").toHex(' '));
  }

  // Every glyph of the forms' texts and answers has its GBK code and comes back from it.
  void formGlyphsInGbk_data() {
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("blank □") << QString::fromUtf8(kBlankMark) << QByteArray::fromHex("A1F5");
    QTest::newRow("compare ○") << QString::fromUtf8(kCompareMark) << QByteArray::fromHex("A1F0");
    QTest::newRow("greater ＞") << QString::fromUtf8(kGreaterSign) << QByteArray::fromHex("A3BE");
    QTest::newRow("less ＜") << QString::fromUtf8(kLessSign) << QByteArray::fromHex("A3BC");
    QTest::newRow("equal ＝") << QString::fromUtf8(kEqualSign) << QByteArray::fromHex("A3BD");
    // This mark is two characters long, so it gives the same two-byte code twice, four bytes in
    // all.
    QTest::newRow("remainder ……") << QString::fromUtf8(kRemainderMark)
                                  << QByteArray::fromHex("A1ADA1AD");
    QTest::newRow("open （") << QString::fromUtf8(kOpenBracket) << QByteArray::fromHex("A3A8");
    QTest::newRow("close ）") << QString::fromUtf8(kCloseBracket) << QByteArray::fromHex("A3A9");
  }

  void formGlyphsInGbk() {
    QFETCH(QString, glyph);
    QFETCH(QByteArray, bytes);
    const std::string utf8 = glyph.toStdString();
    const std::string gbk = toGbk(utf8);
    QCOMPARE(QByteArray::fromStdString(gbk).toHex(), bytes.toHex());
    // The way back is checked too, and fromGbk returns an optional, so a failed decoding cannot
    // pass as an empty text.
    QCOMPARE(fromGbk(gbk), std::optional<std::string>(utf8));
  }

  // Each step: 'P' begin paper, 'Q<text>' question, 'E' end paper, 'H<score>,<min>,<sec>' hand-in.
  void blocks_data() {
    // What the log holds at the start; an empty value means that no file is created at all. It is
    // raw bytes, as is "ended", while "added" is text that goes through gbk(), where \n stands for
    // CRLF.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("ended");  // what ends a last line someone left open
    QTest::addColumn<QString>("added");

    const QString date = QStringLiteral("2024年3月8日 14:05:09\n");
    const QString handIn = QStringLiteral("成绩:0\n用时:0分45秒\n\n");
    QTest::newRow("paper without questions")
        << QByteArray() << QStringList{"P", "E"} << QByteArray() << date + "\n";
    QTest::newRow("two papers in a row")
        << QByteArray() << QStringList{"P", "Q1＋2＝", "E", "P", "Q3－1＝", "E"} << QByteArray()
        << date + "1＋2＝\n\n" + date + "3－1＝\n\n";
    // Score and times are written as the texts passed in: 75 minutes stays 75分 and is not turned
    // into hours, and seconds are not padded.
    QTest::newRow("three-step question and fractional score")
        << QByteArray() << QStringList{"P", "Q12÷4＋7×3＝", "E", "H93.33,75,3"} << QByteArray()
        << date + "12÷4＋7×3＝\n\n成绩:93.33\n用时:75分3秒\n\n";
    QTest::newRow("existing log is appended to, never emptied")
        << QByteArray("old\r\nlines\r\n") << QStringList{"P", "Q6×7＝", "E"} << QByteArray()
        << date + "6×7＝\n\n";
    QTest::newRow("last line without line end is ended before a hand-in")
        << QByteArray("old\r\ntail") << QStringList{"H0,0,45"} << QByteArray("\r\n") << handIn;
    QTest::newRow("last line without line end is ended before a paper")
        << QByteArray("tail") << QStringList{"P", "E"} << QByteArray("\r\n") << date + "\n";
    // A lone LF counts as a finished line, so nothing is added and the old ending is not changed
    // to CRLF.
    QTest::newRow("last line ending in LF alone is left as it is")
        << QByteArray("old\n") << QStringList{"P", "E"} << QByteArray() << date + "\n";
    // Only the missing half is added: "old\r" becomes "old\r\n", not "old\r\r\n".
    QTest::newRow("last line ending in CR alone gets its LF")
        << QByteArray("old\r") << QStringList{"H0,0,45"} << QByteArray("\n") << handIn;
  }

  void blocks() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, ended);
    QFETCH(QString, added);
    if (!before.isEmpty()) writeFile(dir_->logPath(), before);

    std::unique_ptr<ExerciseLog> log;
    for (const QString& step : steps) {
      const QString arg = step.mid(1);
      switch (step.at(0).toLatin1()) {
        case 'P':
          // Each paper or hand-in gets a new log object, as a new run of the program would. The
          // assignment destroys the previous object before beginPaper() asks for the lock.
          log = std::make_unique<ExerciseLog>(dir_->logFile(), fixedClock(kPaperTime));
          log->beginPaper();
          break;
        case 'Q':
          log->writeQuestion(arg.toStdString());
          break;
        case 'E':
          log->endPaper();
          break;
        case 'H': {
          // A hand-in step needs all three parts, as in H93.33,75,3; they are indexed without a
          // check.
          const QStringList parts = arg.split(',');
          log = std::make_unique<ExerciseLog>(dir_->logFile());
          log->beginHandIn();
          log->writeHandIn(parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString());
          break;
        }
        default:
          QFAIL("unknown step");
      }
    }
    QCOMPARE(fileBytes(dir_->logPath()), before + ended + gbk(added));
  }

  void dateLine_data() {
    QTest::addColumn<TimePoint>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("single-digit month and day, padded time")
        << localTime(2024, 3, 8, 9, 5, 7) << "2024年3月8日 09:05:07";
    QTest::newRow("midnight") << localTime(2023, 12, 31, 0, 0, 0) << "2023年12月31日 00:00:00";
    QTest::newRow("last second of the day")
        << localTime(2025, 1, 1, 23, 59, 59) << "2025年1月1日 23:59:59";
    QTest::newRow("leap day") << localTime(2024, 2, 29, 12, 30, 45) << "2024年2月29日 12:30:45";
  }

  void dateLine() {
    QFETCH(TimePoint, when);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(formatLogDate(when)), text);
  }

  // Local time, not UTC: 06:05:09 UTC is 14:05:09 in China.
  void dateLineIsLocalTime() {
    const QByteArray oldTz = qgetenv("TZ");
    // POSIX TZ strings count westward, so CST-8 means eight hours ahead of UTC. tzset() makes the
    // C library take up the new value.
    qputenv("TZ", "CST-8");
    tzset();
    const auto utc = std::chrono::system_clock::from_time_t(1709877909);  // 2024-03-08 06:05:09Z
    const std::string text = formatLogDate(utc);
    // A null value means TZ was not set and must be removed again, which differs from set but
    // empty. This happens before the comparison, because a failure there returns and would leave
    // later tests in the wrong zone.
    oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
    tzset();
    QCOMPARE(QString::fromStdString(text), QStringLiteral("2024年3月8日 14:05:09"));
  }

  void failures_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("handIn");
    QTest::addColumn<QString>("message");
    QTest::newRow("hand-in with no log") << "none" << true << "File not found";
    QTest::newRow("paper in a missing directory") << "no directory" << false << "File not found";
    // The numbers in these messages are Linux errno values: 21 is EISDIR and 28 is ENOSPC.
    QTest::newRow("log is a directory") << "directory" << false << "I/O error 21";
    QTest::newRow("disk full at paper") << "dev full" << false << "I/O error 28";
    QTest::newRow("disk full at hand-in") << "dev full" << true << "I/O error 28";
  }

  void failures() {
    QFETCH(QString, setup);
    QFETCH(bool, handIn);
    QFETCH(QString, message);
    std::filesystem::path file = dir_->logFile();
    if (setup == "no directory")
      file = std::filesystem::path(dir_->filePath("gone").toStdString()) / "题目.txt";
    if (setup == "directory") QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("题目.txt")));
    // /dev/full can be opened but refuses each write with ENOSPC, so it acts as a full disk
    // without filling one.
    if (setup == "dev full") QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir_->logPath()));

    // The constructor stands outside the try, so it must not throw in these setups; the error has
    // to come from beginning or writing a block.
    ExerciseLog log(file, fixedClock(kPaperTime));
    try {
      if (handIn) {
        log.beginHandIn();
        log.writeHandIn("100", "1", "2");
      } else {
        log.beginPaper();
        log.writeQuestion("1＋1＝");
        log.endPaper();
      }
      QFAIL("no error");
    } catch (const FileError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // A hand-in belongs to an existing log and must not create one.
    if (setup == "none") QVERIFY(!QFile::exists(dir_->logPath()));
    if (setup == "no directory") QVERIFY(!QFile::exists(dir_->filePath("gone")));
    // The link must survive the failure, so the log may not be replaced by a new regular file.
    if (setup == "dev full")
      QCOMPARE(QFile::symLinkTarget(dir_->logPath()), QStringLiteral("/dev/full"));
  }

  // A real failing append in the middle of a block: the file-size limit lets part of the block
  // through, then refuses the rest. The file must be cut back to exactly what it held.
  void failedAppendLeavesFileUnchanged() {
    const QByteArray before = gbk("2024年3月8日 14:05:09\n1＋1＝\n\n");
    writeFile(dir_->logPath(), before);

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default SIGXFSZ kills the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which is the 27 in the message.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    // Five bytes fit, fewer than the date line alone, so the append breaks off early in the block.
    // Only the soft limit is lowered, so it can be raised again without privileges.
    low.rlim_cur = static_cast<rlim_t>(before.size() + 5);
    QString message;
    {
      ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
      QVERIFY(setrlimit(RLIMIT_FSIZE, &low) == 0);
      try {
        log.beginPaper();
        for (int i = 0; i < 10; ++i) log.writeQuestion("12÷4＋7×3＝");
        log.endPaper();
      } catch (const FileError& e) {
        message = QString::fromUtf8(e.what());
      }
      // The limit covers the whole process, including any file the test output goes to, so it is
      // lifted before anything is checked.
      setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(message, QStringLiteral("I/O error 27"));
    QCOMPARE(fileBytes(dir_->logPath()), before);
    QVERIFY(lockIsFree(dir_->logPath()));
  }

  // Root ignores permission bits, so the access checks run in a child that gives up root.
  void readOnly_data() {
    QTest::addColumn<bool>("handIn");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::newRow("paper in a read-only directory creates nothing") << false << true;
    QTest::newRow("paper on a read-only log") << false << false;
    QTest::newRow("hand-in on a read-only log") << true << false;
  }

  void readOnly() {
    QFETCH(bool, handIn);
    QFETCH(bool, readOnlyDirectory);
    const QString sub = dir_->filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/题目.txt");
    const QByteArray before("kept\r\n");
    if (!readOnlyDirectory) {
      writeFile(path, before);
      QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    }
    // The other user must be able to pass through the parent folder. Otherwise the refusal would
    // come from there and say nothing about the file or folder under test.
    QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    // 0555 still lets the user list and enter the folder but not create a file in it.
    QVERIFY(::chmod(QFile::encodeName(sub).constData(), readOnlyDirectory ? 0555 : 0755) == 0);

    // The block runs as another user and hands back its outcome as text: the error's message, or
    // "no error", which fails the comparison below.
    const QString message = asNobody([&] {
      ExerciseLog log(std::filesystem::path(path.toStdString()), fixedClock(kPaperTime));
      try {
        if (handIn) {
          log.beginHandIn();
        } else {
          log.beginPaper();
          log.endPaper();
        }
      } catch (const FileError& e) {
        return std::string(e.what());
      }
      return std::string("no error");
    });
    ::chmod(QFile::encodeName(sub).constData(), 0755);
    QCOMPARE(message, QStringLiteral("File access denied"));
    if (readOnlyDirectory) {
      QVERIFY(!QFile::exists(path));
    } else {
      QCOMPARE(fileBytes(path), before);
    }
  }

  // The immutable flag refuses even root (EPERM), the way a write-protected file does.
  void immutableLog() {
    writeFile(dir_->logPath(), "kept\r\n");
    const int fd = ::open(QFile::encodeName(dir_->logPath()).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    int flags = 0;
    // The current flags are read first so that setting one keeps the others. If reading fails, &&
    // stops before anything is written.
    const bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
      ::close(fd);
      QSKIP("cannot set the immutable flag here (needs CAP_LINUX_IMMUTABLE and ext4/xfs/btrfs)");
    }
    // Both messages are collected first and checked only after the flag is cleared. A check that
    // failed earlier would return and leave a file that cannot be deleted with its folder.
    QString paper, handIn;
    try {
      // The temporary log is destroyed at the end of the statement, so it holds nothing when the
      // hand-in is tried.
      ExerciseLog(dir_->logFile(), fixedClock(kPaperTime)).beginPaper();
    } catch (const FileError& e) {
      paper = QString::fromUtf8(e.what());
    }
    try {
      ExerciseLog(dir_->logFile()).beginHandIn();
    } catch (const FileError& e) {
      handIn = QString::fromUtf8(e.what());
    }
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    QCOMPARE(paper, QStringLiteral("File access denied"));
    QCOMPARE(handIn, QStringLiteral("File access denied"));
    QCOMPARE(fileBytes(dir_->logPath()), QByteArray("kept\r\n"));
  }

  void lockHeldElsewhere_data() {
    QTest::addColumn<bool>("handIn");
    QTest::newRow("paper") << false;
    QTest::newRow("hand-in") << true;
  }

  void lockHeldElsewhere() {
    QFETCH(bool, handIn);
    writeFile(dir_->logPath(), "kept");  // not even the missing line end is added
    LockHolder holder(dir_->logPath());
    QVERIFY(holder.fd >= 0);
    ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
    QElapsedTimer timer;
    timer.start();
    QString message;
    try {
      handIn ? log.beginHandIn() : log.beginPaper();
    } catch (const FileError& e) {
      message = QString::fromUtf8(e.what());
    }
    const qint64 waited = timer.elapsed();
    // A lock that stays taken is reported with the same message as missing permission.
    QCOMPARE(message, QStringLiteral("File access denied"));
    // The log must keep trying for about two seconds before it gives up; the wide upper bound
    // allows for a slow machine.
    QVERIFY2(waited >= 1900 && waited < 5000, qPrintable(QString::number(waited)));
    QCOMPARE(fileBytes(dir_->logPath()), QByteArray("kept"));
  }

  // A holder that lets go within the wait, here after a whole second, is waited for, and the
  // block is written whole.
  void lockReleasedWithinWait() {
    writeFile(dir_->logPath(), "kept\r\n");
    LockHolder holder(dir_->logPath());
    QVERIFY(holder.fd >= 0);
    std::thread releaser([&holder] {
      // One second is well inside the wait of at least 1.9 seconds that lockHeldElsewhere()
      // checks.
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      holder.release();
    });
    ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
    bool ok = true;
    try {
      log.beginPaper();
      log.endPaper();
    } catch (const FileError&) {
      ok = false;
    }
    // The join comes before any check, since destroying a joinable std::thread ends the program.
    // It also keeps holder alive for as long as the thread uses it.
    releaser.join();
    QVERIFY(ok);
    QCOMPARE(fileBytes(dir_->logPath()), "kept\r\n" + gbk("2024年3月8日 14:05:09\n\n"));
  }

  // Held from begin to end; an unfinished block is dropped and the lock released.
  void lockSpansTheBlock() {
    {
      ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
      log.beginPaper();
      QVERIFY(!lockIsFree(dir_->logPath()));
      log.writeQuestion("1＋1＝");
      log.endPaper();
      // The lock is free as soon as endPaper() returns, while the log object still exists.
      QVERIFY(lockIsFree(dir_->logPath()));
    }
    // The two unfinished blocks that follow, a hand-in with nothing written and a paper without
    // endPaper(), must leave exactly these bytes.
    const QByteArray written = fileBytes(dir_->logPath());
    {
      ExerciseLog log(dir_->logFile());
      log.beginHandIn();
      QVERIFY(!lockIsFree(dir_->logPath()));
    }
    {
      ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
      log.beginPaper();
      log.writeQuestion("2＋2＝");
    }
    QVERIFY(lockIsFree(dir_->logPath()));
    QCOMPARE(fileBytes(dir_->logPath()), written);
  }

  // Eight copies of the program write at once, each holding the lock for 100 ms as a slow disk
  // would: every one gets its turn within the wait, and the log holds the eight blocks whole.
  void eightWritersAtOnce() {
    constexpr int kWriters = 8;
    // The pipe is the starting signal. Nothing is ever written to it; a read returns with end of
    // file once no process holds the write end, which is why each child closes its own copy before
    // reading.
    int start[2];
    QVERIFY(pipe(start) == 0);
    QList<pid_t> writers;
    for (int k = 1; k <= kWriters; ++k) {
      const pid_t pid = fork();
      QVERIFY(pid >= 0);
      if (pid == 0) {
        ::close(start[1]);
        char go;
        [[maybe_unused]] auto n = ::read(start[0], &go, 1);  // returns when the parent lets go
        try {
          ExerciseLog log(dir_->logFile(), fixedClock(kPaperTime));
          log.beginPaper();
          // Eight turns of 100 ms make about 800 ms for the last writer, well within the time a
          // log waits for the lock.
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          const std::string question = std::to_string(k) + "＋" + std::to_string(k) + "＝";
          for (int i = 0; i < 3; ++i) log.writeQuestion(question);
          log.endPaper();
        } catch (const FileError&) {
          // _exit() ends the child without running exit handlers or flushing output buffers copied
          // from the parent. Returning instead would let the child carry on with the remaining
          // tests.
          _exit(1);
        }
        _exit(0);
      }
      writers.append(pid);
    }
    ::close(start[0]);
    ::close(start[1]);  // all writers start together

    int refused = 0;
    for (pid_t pid : writers) {
      int status = 0;
      QCOMPARE(waitpid(pid, &status, 0), pid);
      // A child killed by a signal counts as refused, just like one that met a FileError and left
      // with status 1.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++refused;
    }
    QCOMPARE(refused, 0);

    const QByteArray log = fileBytes(dir_->logPath());
    // The writers may finish in any order, so each block is searched for on its own. Every block
    // found once and a total equal to their sizes together prove that nothing else is in the log.
    qsizetype expectedSize = 0;
    for (int k = 1; k <= kWriters; ++k) {
      // arg() replaces both places marked %1, so k = 3 gives 3＋3＝, the line that writer 3 wrote
      // three times.
      const QString q = QStringLiteral("%1＋%1＝\n").arg(k);
      const QByteArray block = gbk("2024年3月8日 14:05:09\n" + q + q + q + "\n");
      QVERIFY2(log.count(block) == 1, qPrintable(QString::number(k)));
      expectedSize += block.size();
    }
    QCOMPARE(log.size(), expectedSize);
  }
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(LogTest)
#include "tst_exercise_log.moc"
