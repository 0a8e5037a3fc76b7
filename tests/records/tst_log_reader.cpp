// The exercise log read back: blocks as a parent's hand or a cut-off write leaves them, and files
// that are no log at all.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <thread>

#include "exercise_log.h"
#include "file_bytes.h"
#include "interleaved_windows.h"
#include "local_time.h"
#include "log_reader.h"
#include "seeded_source.h"
#include "test_folder.h"

namespace {

// Used as both user and group id by the child process in notALog(), which drops root's rights
// before it reads.
constexpr uid_t kNobody = 65534;

// The log's worked example: ten one-step questions, handed in with nine right after 3:25.
const QString kWorkedExample = QStringLiteral(
    "2024年3月8日 14:05:09\n37＋52＝\n80－15＝\n6×7＝\n56÷8＝\n45＋9＝\n71－38＝\n9×12＝\n0÷5＝\n"
    "18＋66＝\n93－40＝\n\n成绩:90\n用时:3分25秒\n\n");
// What describe() gives for kWorkedExample, so the two constants have to change together. Ten
// questions with one operator each give 10题 1步, the four signs all occur, and 3分25秒 becomes 3:25.
const QString kWorkedPaper = QStringLiteral("2024年3月8日 14:05:09 10题 1步 ＋－×÷ 90@3:25");

// One line per paper: date, questions, steps, signs, hand-ins; and the skipped count.
QStringList describe(const LogContents& log) {
  QStringList out;
  for (const LogPaper& p : log.papers) {
    QString signs;
    // The order is that of the bits in signs: bit 0 is ＋, bit 1 －, bit 2 ×, bit 3 ÷. A paper with
    // signs 5 would show ＋×.
    const char* names[] = {"＋", "－", "×", "÷"};
    for (int i = 0; i < 4; ++i)
      if (p.signs & (1 << i)) signs += QString::fromUtf8(names[i]);
    // The signs follow a space that is there even when signs is 0, so a paper without questions
    // reads "0题 0步 " and its first hand-in comes after two spaces. The expected texts in
    // blocks_data() rely on this.
    QString line = QString::fromStdString(p.when.text()) +
                   QStringLiteral(" %1题 %2步 ").arg(p.questionCount).arg(p.steps) + signs;
    for (const LogHandIn& h : p.handIns) {
      line += QStringLiteral(" %1@").arg(h.score);
      // Only the seconds are padded, to two digits: 0 minutes and 5 seconds give 0:05. A hand-in
      // whose time line was lost shows ? in place of a time, which keeps it distinct from one of
      // 0:00.
      line += h.hasTime() ? QStringLiteral("%1:%2").arg(h.minutes).arg(h.seconds, 2, 10, QChar('0'))
                          : QStringLiteral("?");
    }
    if (!p.complete) line += QStringLiteral(" (cut)");
    out << line;
  }
  // Added even when no paper was found, so each expected list ends with a skipped count and a line
  // dropped without being counted fails the comparison.
  out << QStringLiteral("skipped %1").arg(log.skippedLines);
  return out;
}

// A paper block drawn on 2024-03-08 at `time` with n questions, and a hand-in block.
QString paperAt(const char* time, int n) {
  QString text = QStringLiteral("2024年3月8日 %1\n").arg(QLatin1String(time));
  // Question k is k＋1＝, so papers with the same n have the same questions and differ only in their
  // time. The pairing rows need this: nothing but score, time and position can tell such papers
  // apart.
  for (int k = 1; k <= n; ++k) text += QStringLiteral("%1＋1＝\n").arg(k);
  return text + '\n';
}

// Minutes and seconds are written without padding, so handIn("90", 5, 0) gives 用时:5分0秒. The empty
// line at the end closes the block.
QString handIn(const char* score, int minutes, int seconds) {
  return QStringLiteral("成绩:%1\n用时:%2分%3秒\n\n")
      .arg(QLatin1String(score))
      .arg(minutes)
      .arg(seconds);
}

}  // namespace

// Most tests write bytes to a log in a fresh folder, read them with readExerciseLog() and compare
// a text form of the result: describe() for the content of papers, handInsOf() for which paper
// each hand-in went to. The later tests change the file, lock it or cancel while the read is
// running.
class LogReaderTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestFolder> dir_;  // a fresh one per test function and row

 private slots:
  // Qt Test calls this before each test function and each data row. Assigning the new folder
  // destroys the one before it, so no log is carried over from one row to the next.
  void init() { dir_ = std::make_unique<TestFolder>(); }

  // The text column is written in GBK with CRLF or LF line ends as the crlf column says, and the
  // papers column is the exact output of describe().
  void blocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QStringList>("papers");

    QTest::newRow("worked example")
        << kWorkedExample << true << QStringList{kWorkedPaper, "skipped 0"};
    QTest::newRow("LF only") << kWorkedExample << false << QStringList{kWorkedPaper, "skipped 0"};
    // Steps are the most operators in one question and signs are collected over the whole paper:
    // 12÷4＋7×3＝ has three operators and 8×6－15＝ two, so the second paper is 3步 with all four
    // signs.
    QTest::newRow("two papers without hand-in")
        << QStringLiteral(
               "2024年3月8日 14:05:09\n1＋2＝\n\n2024年3月9日 08:00:00\n12÷4＋7×3＝\n"
               "8×6－15＝\n\n")
        << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋", "2024年3月9日 08:00:00 2题 3步 ＋－×÷",
                       "skipped 0"};
    // With no paper before it, the hand-in has nowhere to go: its score line and time line count
    // as two skipped lines, and its blank line does not count.
    QTest::newRow("hand-in without paper")
        << QStringLiteral("成绩:80\n用时:1分2秒\n\n") + kWorkedExample << true
        << QStringList{kWorkedPaper, "skipped 2"};
    // The three skipped lines are 1+2= with ASCII signs and the two remarks. A remark inside the
    // paper does not end it, and one between paper and hand-in does not part them.
    QTest::newRow("hand-edited lines")
        << QStringLiteral(
               "2024年3月8日 14:05:09\n1＋2＝\n1+2=\n明天再做\n3－1＝\n\n谁写的\n"
               "成绩:100\n用时:0分9秒\n\n")
        << true << QStringList{"2024年3月8日 14:05:09 2题 1步 ＋－ 100@0:09", "skipped 3"};
    // A date line opens a new paper even when no blank line closed the last one. The first paper
    // keeps its question and is marked as cut, and nothing is skipped.
    QTest::newRow("paper cut short by the next paper")
        << QStringLiteral("2024年3月8日 14:05:09\n1＋2＝\n2024年3月8日 14:06:00\n5×5＝\n\n") << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋ (cut)", "2024年3月8日 14:06:00 1题 1步 ×",
                       "skipped 0"};
    QTest::newRow("paper cut short by its hand-in")
        << QStringLiteral("2024年3月8日 14:05:09\n1＋2＝\n成绩:100\n用时:0分5秒\n\n") << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋ 100@0:05 (cut)", "skipped 0"};
    // The first paper was closed by its blank line, so only its hand-in is incomplete. At the end
    // 用时:75分 lacks 秒 and is the one skipped line, yet the score before it stays, without a time.
    QTest::newRow("hand-in cut short, file cut mid-line")
        << QStringLiteral(
               "2024年3月8日 14:05:09\n1＋2＝\n\n成绩:50\n2024年3月8日 14:07:00\n9÷3＝\n"
               "\n成绩:93.33\n用时:75分")
        << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋ 50@?",
                       "2024年3月8日 14:07:00 1题 1步 ÷ 93.33@?", "skipped 1"};
    // The hand-in is kept, and the paper shows its score, not 未交卷.
    QTest::newRow("hand-in still open at the end of the file")
        << QStringLiteral("2024年3月8日 14:05:09\n1＋2＝\n\n成绩:50\n") << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋ 50@?", "skipped 0"};
    QTest::newRow("hand-in still open, its line not ended")
        << QStringLiteral("2024年3月8日 14:05:09\n1＋2＝\n\n成绩:50") << true
        << QStringList{"2024年3月8日 14:05:09 1题 1步 ＋ 50@?", "skipped 0"};
    QTest::newRow("second hand-in of one paper")
        << kWorkedExample + QStringLiteral("成绩:100\n用时:4分2秒\n\n") << true
        << QStringList{kWorkedPaper + " 100@4:02", "skipped 0"};
    QTest::newRow("paper without questions, blank lines between blocks")
        << QStringLiteral("\n2024年12月31日 23:59:59\n\n\n\n成绩:0\n用时:0分1秒\n\n\n") << true
        << QStringList{"2024年12月31日 23:59:59 0题 0步  0@0:01", "skipped 0"};
    // Three operators are the limit: 1＋2＋3＋4＝ is taken and the question with four is skipped. The
    // operands in E notation must not have their E or digits taken for anything but a number.
    QTest::newRow("large operands and the most operators")
        << QStringLiteral(
               "2024年3月8日 14:05:09\n1E15＋4.61168601413242E18＝\n"
               "1＋2＋3＋4＝\n1＋2＋3＋4＋5＝\n\n")
        << true << QStringList{"2024年3月8日 14:05:09 2题 3步 ＋", "skipped 1"};
    // Month 13, hour 24 and a missing space before the time are each refused as a date line. None
    // of them opens a paper, so only the fourth line does.
    QTest::newRow("dates that are no dates")
        << QStringLiteral(
               "2024年13月8日 14:05:09\n2024年3月8日 24:05:09\n2024年3月8日14:05:09\n"
               "2024年3月8日 14:05:09\n\n")
        << true << QStringList{"2024年3月8日 14:05:09 0题 0步 ", "skipped 3"};
  }

  void blocks() {
    QFETCH(QString, text);
    QFETCH(bool, crlf);
    QFETCH(QStringList, papers);
    writeFile(dir_->logPath(), gbk(text, crlf));
    const LogContents log = readExerciseLog(dir_->logFile());
    QCOMPARE(log.problem, LogProblem::kNone);
    QCOMPARE(describe(log), papers);
  }

  // Which paper each hand-in goes to when windows interleave their blocks.
  void pairing_data() {
    // An expected entry is the paper's index, then its hand-ins with the score in hundredths:
    // 93.33 at 5:00 is 9333@5:00. A dash stands for a paper without a hand-in.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("papers");
    QTest::newRow("one window: a paper left, the next handed in")
        << paperAt("10:00:00", 10) + handIn("90", 5, 0) + paperAt("10:06:00", 10) +
               paperAt("10:06:05", 10) + handIn("80", 4, 0)
        << QStringList{"0: 9000@5:00", "1: -", "2: 8000@4:00"};
    // Fourteen of 15 right is 93.33, which ten questions cannot give, and 90 would need 13.5 of
    // 15. Each score therefore fits one paper only, although the nearer paper is the wrong one for
    // the first hand-in.
    QTest::newRow("two windows, told apart by the score")
        << paperAt("10:00:00", 15) + paperAt("10:00:30", 10) + handIn("93.33", 5, 0) +
               handIn("90", 5, 30)
        << QStringList{"0: 9333@5:00", "1: 9000@5:30"};
    // A hand-in must have happened before the next paper's date. Five minutes from 10:04:00 would
    // end at 10:09:00, after the paper of 10:05:30, so the 90 belongs to 10:00:00. Likewise two
    // minutes from 10:05:30 passes 10:06:30, so the 80 belongs to 10:04:00.
    QTest::newRow("two windows, told apart by the time")
        << paperAt("10:00:00", 10) + paperAt("10:04:00", 10) + handIn("90", 5, 0) +
               paperAt("10:05:30", 10) + handIn("80", 2, 0) + paperAt("10:06:30", 10)
        << QStringList{"0: 9000@5:00", "1: 8000@2:00", "2: -", "3: -"};
    QTest::newRow("交卷 pressed twice: both to one paper")
        << paperAt("10:00:00", 10) + paperAt("10:00:01", 10) + handIn("90", 3, 0) +
               handIn("90", 3, 0)
        << QStringList{"0: -", "1: 9000@3:00 9000@3:00"};
    // Both papers could have given either score, so the 90 takes the later one. That paper then
    // has a hand-in, and the 80, which differs from the first, goes to the paper still open.
    QTest::newRow("alike papers the log cannot tell apart: the latest open one")
        << paperAt("10:00:00", 10) + paperAt("10:00:30", 10) + handIn("90", 5, 0) +
               handIn("80", 5, 30)
        << QStringList{"0: 8000@5:30", "1: 9000@5:00"};
    // No number right out of ten gives 93.33, so no paper fits and position alone decides.
    QTest::newRow("a score no paper can give: the paper right before")
        << paperAt("10:00:00", 10) + paperAt("10:00:05", 10) + handIn("93.33", 1, 0)
        << QStringList{"0: -", "1: 9333@1:00"};
    // Five minutes from 10:00:00 ends after the next paper's date of 09:00:00, so by time no paper
    // would fit. The hand-in must still not be lost.
    QTest::newRow("the clock set back after it: the paper right before")
        << paperAt("10:00:00", 10) + handIn("90", 5, 0) + paperAt("09:00:00", 10)
        << QStringList{"0: 9000@5:00", "1: -"};
  }

  void pairing() {
    QFETCH(QString, text);
    QFETCH(QStringList, papers);
    writeFile(dir_->logPath(), gbk(text));
    QCOMPARE(handInsOf(readExerciseLog(dir_->logFile())), papers);
  }

  // Three windows of different question counts, 100 papers each, with papers left undone: the
  // scores and times alone give every hand-in its own paper.
  void threeWindowsInterleaved() {
    SeededSource random;
    random.reseed();
    // The counts share no factor, so a score other than 0 or 100 can come from one window only: 1
    // of 11 is 9.09, 1 of 13 is 7.69, 1 of 17 is 5.88. With counts such as 10 and 20, a 90 would
    // fit both.
    const InterleavedWindows windows = interleavedWindows(random, {11, 13, 17}, 100);
    writeFile(dir_->logPath(), gbk(windows.log));
    QCOMPARE(handInsOf(readExerciseLog(dir_->logFile())), windows.handIns);
  }

  // What the writer writes, the reader reads, question texts included.
  void readsWhatTheWriterWrites() {
    const std::vector<std::string> questions = {"37＋52＝", "12÷4＋7×3＝", "8×6－15＝"};
    const auto when = localTime(2024, 3, 8, 9, 5, 7);
    {
      // The clock is a fixed moment so that the date can be compared exactly. The inner block
      // destroys the writer before the file is read.
      ExerciseLog writer(dir_->logFile(), [when] { return when; });
      writer.beginPaper();
      for (const auto& q : questions) writer.writeQuestion(q);
      writer.endPaper();
      writer.beginHandIn();
      writer.writeHandIn("66.67", "1", "5");
    }
    const LogContents log = readExerciseLog(dir_->logFile());
    QCOMPARE(log.papers.size(), std::size_t{1});
    QCOMPARE(log.papers[0].when, LogTime::localAt(when));
    QCOMPARE(log.papers[0].line, std::uint64_t{1});
    QCOMPARE(log.questionsOf(log.papers[0]), questions);
    QCOMPARE(log.papers[0].handIns.size(), std::size_t{1});
    QCOMPARE(log.papers[0].handIns[0].score, 66.67);
    QCOMPARE(log.papers[0].handIns[0].totalSeconds(), std::int64_t{65});
    // One date, three questions and a blank line, then score, time and a blank line: blank lines
    // count here, though they never count as skipped.
    QCOMPARE(log.lines, std::uint64_t{8});
  }

  void notALog_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<LogProblem>("problem");
    QTest::newRow("no file") << "missing" << LogProblem::kNotFound;
    QTest::newRow("a folder") << "folder" << LogProblem::kFolder;
    QTest::newRow("a pipe") << "fifo" << LogProblem::kNotAFile;
    QTest::newRow("no read permission") << "unreadable" << LogProblem::kNoPermission;
  }

  void notALog() {
    QFETCH(QString, what);
    QFETCH(LogProblem, problem);
    const QByteArray path = QFile::encodeName(dir_->logPath());
    if (what == "folder") QVERIFY(QDir().mkdir(dir_->logPath()));
    // A plain blocking open of a pipe for reading waits until someone opens it for writing, which
    // nobody does here. The reader has to tell that it is no regular file without getting stuck.
    if (what == "fifo") QCOMPARE(mkfifo(path.constData(), 0600), 0);
    if (what == "unreadable") {
      writeFile(dir_->logPath(), gbk(kWorkedExample));
      QCOMPARE(chmod(path.constData(), 0200), 0);
      // Root reads every file: the read is then made by a child that has become nobody.
      if (geteuid() == 0) {
        // The child needs search permission on the folder to reach the log. Without it the failure
        // would come from the folder and not from the file's own mode.
        QCOMPARE(chmod(QFile::encodeName(dir_->path()).constData(), 0755), 0);
        const pid_t child = fork();
        if (child == 0) {
          // The group goes first, because a process that has given up root's user id may no longer
          // change its group. Exit code 100 tells this failure apart from a result of the read.
          if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
          const LogContents log = readExerciseLog(dir_->logFile());
          // The problem travels to the parent as the exit code, with 101 for a log that was read
          // after all. _exit skips destructors and exit handlers, so the child does not remove the
          // test folder that the parent still uses.
          _exit(log.papers.empty() ? static_cast<int>(log.problem) : 101);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), static_cast<int>(problem));
        return;
      }
    }
    const LogContents log = readExerciseLog(dir_->logFile());
    QCOMPARE(log.problem, problem);
    QVERIFY(log.papers.empty());
  }

  // Garbage is skipped line by line; what is a log around it is still read.
  void garbageAroundALog_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qulonglong>("skipped");
    // 300 lines of random bytes, a blank line after every tenth: blank lines carry nothing and are
    // not counted, so the garbage before the log and after it is 600 skipped lines.
    QByteArray noise;
    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    for (int line = 1; line <= 300; ++line) {
      const int length = static_cast<int>(random.bounded(1, 700));
      for (int i = 0; i < length; ++i) {
        // Line-end bytes are drawn again, as one inside the garbage would split a line and upset
        // the count of 300.
        char c = '\n';
        while (c == '\n' || c == '\r') c = static_cast<char>(random.bounded(256));
        noise += c;
      }
      // The last line gets no line end. Before the log a "\n" is added so that the date starts on
      // a line of its own; after the log the file ends in the middle of a line.
      if (line < 300) noise += line % 10 == 0 ? "\r\n\r\n" : "\n";
    }
    QTest::newRow("binary garbage") << noise + "\n" << noise << qulonglong{600};
    QTest::newRow("a line of 2 MB without line end") << QByteArray(2 << 20, 'x') + "\r\n"
                                                     << QByteArray() << qulonglong{1};
    // The byte A3 opens a two-byte GBK character, but a line feed follows. The line must end there
    // all the same, or the decoder would swallow the line end. That line and the two FF bytes make
    // 2 skipped lines. The literal is in pieces because a \x escape takes in any hex digits that
    // follow it.
    QTest::newRow("invalid GBK inside a question") << QByteArray(
                                                          "2024\xC4\xEA"
                                                          "3\xD4\xC2"
                                                          "1\xC8\xD5 10:00:00\r\n1\xA3\x0A\r\n\r\n")
                                                   << QByteArray("\xFF\xFF") << qulonglong{2};
  }

  void garbageAroundALog() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(qulonglong, skipped);
    writeFile(dir_->logPath(), before + gbk(kWorkedExample) + after);
    const LogContents log = readExerciseLog(dir_->logFile());
    QCOMPARE(log.problem, LogProblem::kNone);
    QVERIFY(!log.utf8);
    const QStringList got = describe(log);
    // Contained, not equal: the row with invalid GBK has a valid date line of its own and so
    // yields one more paper.
    QVERIFY2(got.contains(kWorkedPaper), qPrintable(got.join('\n')));
    QCOMPARE(qulonglong(log.skippedLines), skipped);
  }

  // A log an editor saved as UTF-8 is read as UTF-8 and says so.
  void utf8File_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("without byte-order mark") << kWorkedExample.toUtf8();
    // The mark stands right before the first date. If it were left in the text, that line would be
    // no date and the paper would be lost.
    QTest::newRow("with byte-order mark") << QByteArray("\xEF\xBB\xBF") + kWorkedExample.toUtf8();
  }

  void utf8File() {
    QFETCH(QByteArray, bytes);
    writeFile(dir_->logPath(), bytes);
    const LogContents log = readExerciseLog(dir_->logFile());
    QVERIFY(log.utf8);
    QCOMPARE(describe(log), (QStringList{kWorkedPaper, "skipped 0"}));
  }

  // Lines of the question forms are questions of their paper in a GBK log and in one saved as
  // UTF-8 alike; a line with the forms' glyphs that is no question is skipped as any other.
  void formLines_data() {
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("described");
    const QString date = QStringLiteral("2026年9月1日 08:00:00\n");
    const QStringList forms = {"37＋52＝",  "□＋5＝12", "8＋□－3＝9",   "3＋4○8",
                               "9－2○3＋4", "17÷5＝",   "（12－5）×3＝"};
    // Six of the seven questions right give 85.71.
    const QString block = date + forms.join('\n') + "\n\n成绩:85.71\n用时:2分3秒\n\n";
    const QString paper = QStringLiteral("2026年9月1日 08:00:00 7题 2步 ＋－×÷ 85.71@2:03");
    for (const bool utf8 : {false, true}) {
      const char* encoding = utf8 ? "UTF-8" : "GBK";
      QTest::addRow("every form, %s", encoding)
          << utf8 << block << forms << QStringList{paper, "skipped 0"};
      // Two blanks, nothing to the right of ○ and a bracket that is never closed: three skipped
      // lines. The fourth line is sound and shows that the paper stays open through them.
      QTest::addRow("glyphs in lines that are no question, %s", encoding)
          << utf8 << date + "□＋□＝12\n3＋4○\n（12－5×3＝\n□＋5＝12\n\n"
          << QStringList{"□＋5＝12"}
          << QStringList{"2026年9月1日 08:00:00 1题 1步 ＋", "skipped 3"};
    }
  }

  void formLines() {
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, described);
    writeFile(dir_->logPath(), utf8 ? text.toUtf8() : gbk(text));
    const LogContents log = readExerciseLog(dir_->logFile());
    QCOMPARE(log.utf8, utf8);
    QCOMPARE(describe(log), described);
    QCOMPARE(log.papers.size(), std::size_t{1});
    QStringList got;
    for (const std::string& q : log.questionsOf(log.papers[0])) got << QString::fromStdString(q);
    QCOMPARE(got, questions);
  }

  // The file is read as it was when opened: a block appended meanwhile waits for the next read,
  // and a file that never stops growing cannot keep the reader going.
  void fileGrowingWhileRead() {
    QByteArray many;
    for (int i = 0; i < 20000; ++i) many += gbk(kWorkedExample);  // well over one piece
    writeFile(dir_->logPath(), many);
    QFile appender(dir_->logPath());
    QVERIFY(appender.open(QIODevice::Append));
    int calls = 0;
    LogReadOptions options;
    // The callback runs in the middle of the read, so each call makes the file longer than the
    // reader found it. The total must stay at the size the file had at the start. The write takes
    // no lock, and flock is only advisory, so nothing holds it up.
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
      ++calls;
      QCOMPARE(total, std::uint64_t(many.size()));
      QVERIFY(done <= total);
      appender.write(gbk(kWorkedExample));
      // QFile buffers its writes; without the flush the file on disk might not grow until the read
      // is over.
      appender.flush();
    };
    const LogContents log = readExerciseLog(dir_->logFile(), options);
    // At least two calls mean that the file had grown while there was still something left to
    // read.
    QVERIFY(calls > 1);
    QCOMPARE(log.papers.size(), std::size_t{20000});
    QCOMPARE(log.bytesRead, std::uint64_t(many.size()));
    QCOMPARE(log.skippedLines, std::uint64_t{0});
  }

  // A copy of 算灵宝 appending a block holds the log's lock: the reader waits for the whole block
  // rather than reading half of it as a skipped line and a shortened paper.
  void waitsForABlockBeingWritten() {
    writeFile(dir_->logPath(), gbk(kWorkedExample));
    const int writer = ::open(QFile::encodeName(dir_->logPath()).constData(), O_WRONLY | O_APPEND);
    QVERIFY(writer >= 0);
    QCOMPARE(flock(writer, LOCK_EX), 0);
    const QByteArray block = gbk(kWorkedExample);
    // A GBK character of this label takes two bytes, so four bytes in, the label's two characters
    // are written but not its colon. A reader that did not wait would find a score line and a
    // broken time line.
    const qsizetype half = block.indexOf(gbk(QStringLiteral("用时:"))) + 4;  // inside 用时:
    QCOMPARE(::write(writer, block.constData(), half), half);

    // The flags are shared between the threads and so are atomic. The log itself is not, and is
    // looked at only after join().
    std::atomic<bool> started = false, released = false, readAfterRelease = false;
    LogContents log;
    std::thread reader([&] {
      started = true;
      log = readExerciseLog(dir_->logFile());
      readAfterRelease = released.load();
    });
    while (!started) std::this_thread::yield();
    // Gives the reader time to arrive at the lock while half a block is in the file. Without the
    // pause the block could be whole before the reader looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCOMPARE(::write(writer, block.constData() + half, block.size() - half), block.size() - half);
    // Set before close(), which frees the lock. The other way round, the reader could finish
    // between the two and record false though it had waited properly.
    released = true;
    ::close(writer);  // lets go of the lock
    reader.join();
    QVERIFY(readAfterRelease);
    QCOMPARE(describe(log), (QStringList{kWorkedPaper, kWorkedPaper, "skipped 0"}));
  }

  // A lock held past the writers' own wait is not a block being written: the log is read as it
  // stands rather than never.
  void readsPastALockHeldTooLong() {
    writeFile(dir_->logPath(), gbk(kWorkedExample));
    // An flock lock belongs to the open file, not to the process, so the reader's own open of the
    // same log is blocked by it even in this thread. As the lock is let go only after the read
    // returns, the test ends only if the reader gives up waiting.
    const int holder = ::open(QFile::encodeName(dir_->logPath()).constData(), O_RDONLY);
    QVERIFY(holder >= 0);
    QCOMPARE(flock(holder, LOCK_EX), 0);
    const LogContents log = readExerciseLog(dir_->logFile());
    ::close(holder);
    QCOMPARE(log.problem, LogProblem::kNone);
    QCOMPARE(describe(log), (QStringList{kWorkedPaper, "skipped 0"}));
  }

  void cancelKeepsWhatWasRead() {
    QByteArray many;
    for (int i = 0; i < 20000; ++i) many += gbk(kWorkedExample);
    writeFile(dir_->logPath(), many);
    std::atomic<bool> cancel = false;
    LogReadOptions options;
    options.cancel = &cancel;
    // The first progress report sets the flag, so the read is stopped from within at a known
    // point, without a second thread or a timer.
    options.progress = [&](std::uint64_t, std::uint64_t) { cancel = true; };
    const LogContents log = readExerciseLog(dir_->logFile(), options);
    QVERIFY(log.cancelled);
    QVERIFY(!log.papers.empty());
    // Together with the check above, this shows a stop midway: some papers were kept, but not all
    // 20000.
    QVERIFY(log.papers.size() < 20000);
  }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(LogReaderTest)
#include "tst_log_reader.moc"
