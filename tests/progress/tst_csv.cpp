// "导出 CSV" and `suanlingbao-progress --csv OUT [LOG]`: the bytes a spreadsheet gets, the
// reason and exit status when there is nothing to export, the outputs refused because they are
// (or lead to) the records, and what the child typed kept from becoming a formula.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "csv_export.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "log_reader.h"
#include "mistake_book.h"

namespace {

const QString kLog = QStringLiteral(
    "2024年3月8日 14:05:09\n37＋52＝\n80－15＝\n6×7＝\n56÷8＝\n45＋9＝\n71－38＝\n9×12＝\n0÷5＝\n"
    "18＋66＝\n93－40＝\n\n成绩:90\n用时:3分25秒\n\n"
    "2024年3月9日 08:00:00\n12÷4＋7×3＝\n8×6－15＝\n\n"
    "2024年3月10日 19:30:00\n1＋1＝\n2＋2＝\n3＋3＝\n\n成绩:66.67\n用时:0分40秒\n\n"
    "成绩:100\n用时:1分2秒\n\n"
    "坏行\n");

// The whole file, header and rows, as a spreadsheet reads it.
const QByteArray kCsv =
    "\xEF\xBB\xBF"
    "日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,每分钟正确数字,类型\r\n"
    "2024-03-08 14:05:09,10,1,＋－×÷,90,3分25秒,205,20.5,,,\r\n"
    "2024-03-09 08:00:00,2,3,＋－×÷,未交卷,,,,,,\r\n"
    "2024-03-10 19:30:00,3,1,＋,66.67 / 100,0分40秒 / 1分2秒,40,13.3,,,\r\n";

const QString kProgram = QStringLiteral(SLB_PROGRESS_BINARY);

struct Run {
  int status = -1;
  QString errors;
};

Run runProgram(const QStringList& args, const QString& folder) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(kProgram, args);
  p.waitForFinished(30000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

}  // namespace

class CsvTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& name) const { return dir_->filePath(name); }

  void writeLog(const QString& name) {
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(gbk(kLog));
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void rowsInTheOrderGiven() {
    writeLog(QStringLiteral("题目.txt"));
    const LogContents log =
        readExerciseLog(QFile::encodeName(path(QStringLiteral("题目.txt"))).toStdString());
    QCOMPARE(papersCsv(log, {0, 1, 2}), kCsv);
    const QList<QByteArray> lines = papersCsv(log, {2, 0}).split('\n');
    QVERIFY(lines[1].startsWith("2024-03-10"));
    QVERIFY(lines[2].startsWith("2024-03-08"));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");  // start of what goes to stderr
    QTest::newRow("log in the current folder")
        << QStringList{"--csv", "out.csv"} << 0 << "有 1 行无法识别，已跳过";
    QTest::newRow("log named") << QStringList{"--csv", "out.csv", "题目.txt"} << 0
                               << "有 1 行无法识别，已跳过";
    QTest::newRow("folder named") << QStringList{"--csv", "out.csv", "."} << 0
                                  << "有 1 行无法识别，已跳过";
    QTest::newRow("no log") << QStringList{"--csv", "out.csv", "none.txt"} << 1
                            << "还没有练习记录：在算灵宝里出题、交卷后，这里会显示成绩。";
    QTest::newRow("log is a folder") << QStringList{"--csv", "out.csv", "sub"} << 1 << "无法读取";
    // Named like the log, a folder is still a folder, not a place with no log in it yet.
    QTest::newRow("a folder named 题目.txt")
        << QStringList{"--csv", "out.csv", "sub/题目.txt"} << 1 << "无法读取";
    QTest::newRow("not a log") << QStringList{"--csv", "out.csv", "garbage.txt"} << 1
                               << "garbage.txt 里没有一份能识别的试卷";
    QTest::newRow("cannot write") << QStringList{"--csv", "none/out.csv", "题目.txt"} << 1
                                  << "无法写入";
    QTest::newRow("no output named") << QStringList{"--csv"} << 1 << "用法";
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, errors);
    writeLog(QStringLiteral("题目.txt"));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("sub/题目.txt")));
    QFile garbage(path(QStringLiteral("garbage.txt")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray::fromHex("7f454c460201010a0000fffe0a"));  // the start of a program
    garbage.close();
    const QByteArray logBefore = fileBytes(path(QStringLiteral("题目.txt")));

    const Run run = runProgram(args, dir_->path());
    QCOMPARE(run.status, status);
    QVERIFY2(run.errors.startsWith(errors), qPrintable(run.errors));
    if (errors == QStringLiteral("无法读取"))
      QVERIFY2(run.errors.contains(QStringLiteral("这是一个文件夹")), qPrintable(run.errors));
    QCOMPARE(fileBytes(path(QStringLiteral("out.csv"))), status == 0 ? kCsv : QByteArray());
    QCOMPARE(fileBytes(path(QStringLiteral("题目.txt"))), logBefore);  // never written
  }

  // The output named is, or leads to, the folder's records, or is no regular file, or is a log
  // or a store by its name: refused with the file and the reason, and every byte of the log, the
  // store and its -wal left as it was. The store is held open, as by a window, so its -wal is
  // there.
  void refusedOutputs_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("refusal");  // what goes to stderr; empty: written, exit 0
    const QString log =
        QStringLiteral("它就是正在读的练习记录 题目.txt，写进去会把里面的记录全部换掉。");
    const QString store =
        QStringLiteral("它就是正在读的答题记录 答题记录.sqlite，写进去会把里面的记录全部换掉。");
    const QString notCsv = QStringLiteral(
        "这个文件已经存在，却不是算灵宝导出的 "
        "CSV（可能是练习记录或答题记录的副本），请换一个文件名。");
    auto row = [](const char* name, const QStringList& args, const QString& refusal) {
      QTest::newRow(name) << args
                          << (refusal.isEmpty()
                                  ? refusal
                                  : QStringLiteral("不能写入 %1：%2").arg(args.at(1), refusal));
    };
    row("--csv, the output forgotten", {"--csv", "题目.txt"}, log);
    row("--answers-csv onto the store", {"--answers-csv", "答题记录.sqlite"}, store);
    row("--mistakes-csv onto the store", {"--mistakes-csv", "答题记录.sqlite"}, store);
    row("--mistakes-csv onto the log", {"--mistakes-csv", "题目.txt"}, log);
    row("--csv onto the store", {"--csv", "答题记录.sqlite", "题目.txt"}, store);
    row("a symlink to the log", {"--answers-csv", "log-link.csv"}, log);
    row("a symlink to the store", {"--csv", "store-link.csv"}, store);
    row("a hard link to the log", {"--mistakes-csv", "hard.csv"}, log);
    row("the log by another path", {"--csv", "sub/../题目.txt"}, log);
    row("the log of the folder named", {"--answers-csv", "../题目.txt", ".."}, log);
    row("the -wal", {"--answers-csv", "答题记录.sqlite-wal"},
        QStringLiteral("它就是正在读的答题记录的附属文件 "
                       "答题记录.sqlite-wal，写进去会把里面的记录全部换掉。"));
    row("the -shm", {"--csv", "答题记录.sqlite-shm"},
        QStringLiteral("它就是正在读的答题记录的附属文件 "
                       "答题记录.sqlite-shm，写进去会把里面的记录全部换掉。"));
    row("the -journal, not there yet", {"--mistakes-csv", "答题记录.sqlite-journal"},
        QStringLiteral("它就是正在读的答题记录的附属文件 "
                       "答题记录.sqlite-journal，写进去会把里面的记录全部换掉。"));
    row("a dangling symlink to the -journal", {"--csv", "later.csv"},
        QStringLiteral("它就是正在读的答题记录的附属文件 "
                       "答题记录.sqlite-journal，写进去会把里面的记录全部换掉。"));
    row("a device", {"--csv", "/dev/full"},
        QStringLiteral("它是一个设备，不是普通文件，导出只写普通文件。"));
    row("a pipe", {"--answers-csv", "pipe.csv"},
        QStringLiteral("它是一个管道，不是普通文件，导出只写普通文件。"));
    row("a folder", {"--mistakes-csv", "sub"},
        QStringLiteral("它是一个文件夹，不是普通文件，导出只写普通文件。"));
    row("a copy of the log", {"--csv", "copy.txt"}, notCsv);
    row("another folder's store", {"--answers-csv", "sub/答题记录.sqlite"}, notCsv);
    row("an earlier export named .txt", {"--csv", "export.txt"}, QString());
    row("an earlier answers export named .sqlite", {"--csv", "answers.sqlite"}, QString());
    row("a mistakes export from before 轮次, named .txt", {"--mistakes-csv", "mistakes.txt"},
        QString());
    row("a new .txt", {"--answers-csv", "new.txt"}, QString());
    row("an ordinary CSV replaced", {"--mistakes-csv", "old.csv"}, QString());
    row("a symlink to an ordinary CSV", {"--csv", "old-link.csv"}, QString());
  }

  void refusedOutputs() {
    QFETCH(QStringList, args);
    QFETCH(QString, refusal);
    writeLog(QStringLiteral("题目.txt"));
    const QString storePath = path(QStringLiteral("答题记录.sqlite"));
    AnswerStore open(QFile::encodeName(storePath).toStdString());
    open.keep(samplePaper(10, "2024年3月8日 14:05:09", 1));
    QVERIFY(QFileInfo(storePath + QStringLiteral("-wal")).size() > 0);
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("sub")));
    writeFile(path(QStringLiteral("sub/答题记录.sqlite")), fileBytes(storePath));
    QVERIFY(QFile::link(path(QStringLiteral("题目.txt")), path(QStringLiteral("log-link.csv"))));
    QVERIFY(QFile::link(storePath, path(QStringLiteral("store-link.csv"))));
    QVERIFY(QFile::link(storePath + QStringLiteral("-journal"), path(QStringLiteral("later.csv"))));
    QVERIFY(::link(QFile::encodeName(path(QStringLiteral("题目.txt"))).constData(),
                   QFile::encodeName(path(QStringLiteral("hard.csv"))).constData()) == 0);
    QVERIFY(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.csv"))).constData(), 0644) == 0);
    writeFile(path(QStringLiteral("copy.txt")), fileBytes(path(QStringLiteral("题目.txt"))));
    // Written before the 类型 column came: still one of ours.
    writeFile(path(QStringLiteral("export.txt")),
              "\xEF\xBB\xBF日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,"
              "每分钟正确数字\r\n");
    writeFile(path(QStringLiteral("answers.sqlite")), answersCsv({}) + "1,2\r\n");
    writeFile(path(QStringLiteral("mistakes.txt")),
              "\xEF\xBB\xBF题目,正确答案,状态,盒子,下次复习,最早学会,学会的日子,错的次数,"
              "最近写的\r\n");
    writeFile(path(QStringLiteral("old.csv")), "a,b\r\n");
    QVERIFY(QFile::link(path(QStringLiteral("old.csv")), path(QStringLiteral("old-link.csv"))));
    const QStringList records{QStringLiteral("题目.txt"), QStringLiteral("答题记录.sqlite"),
                              QStringLiteral("答题记录.sqlite-wal"),
                              QStringLiteral("sub/答题记录.sqlite"), QStringLiteral("copy.txt")};
    QList<QByteArray> before;
    for (const QString& r : records) before << fileBytes(path(r));

    const Run run = runProgram(
        args,
        dir_->path() + (args.size() > 2 && args[2] == ".." ? QStringLiteral("/sub") : QString()));
    if (refusal.isEmpty())
      QVERIFY2(!run.errors.contains(QStringLiteral("不能写入")), qPrintable(run.errors));
    else
      QCOMPARE(run.errors, refusal);
    QCOMPARE(run.status, refusal.isEmpty() ? 0 : 1);
    for (int i = 0; i < records.size(); ++i) QCOMPARE(fileBytes(path(records[i])), before[i]);
    QVERIFY(!QFile::exists(storePath + QStringLiteral("-journal")));
    QVERIFY(QFileInfo(path(QStringLiteral("sub"))).isDir());
    QVERIFY(QFileInfo(path(QStringLiteral("later.csv"))).isSymLink());
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(path(QStringLiteral("pipe.csv"))).constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(stat("/dev/full", &st) == 0);
    QVERIFY(S_ISCHR(st.st_mode));
    if (refusal.isEmpty()) {
      QVERIFY(fileBytes(QDir(dir_->path()).filePath(args[1])).startsWith("\xEF\xBB\xBF"));
      QVERIFY(QFileInfo(path(QStringLiteral("old-link.csv"))).isSymLink());
    }
  }

  // What the child typed, as the answers export and the mistake book's 最近写的 column write it:
  // anything a spreadsheet would take for a formula starts with an apostrophe.
  void formulaGuard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    // 最近写的 lists the newest first, "、" between: a list is never a number.
    QTest::addColumn<QString>("bookCell");
    QTest::newRow("=1+1") << "=1+1"
                          << "'=1+1"
                          << "'=1+1、40";
    QTest::newRow("+1") << "+1"
                        << "'+1"
                        << "'+1、40";
    QTest::newRow("@A1") << "@A1"
                         << "'@A1"
                         << "'@A1、40";
    QTest::newRow("a lone minus") << "-"
                                  << "'-"
                                  << "'-、40";
    QTest::newRow("a negative number") << "-5"
                                       << "-5"
                                       << "'-5、40";
    QTest::newRow("a negative decimal") << "-2.5"
                                        << "-2.5"
                                        << "'-2.5、40";
    QTest::newRow("a minus that starts a sum") << "-1+1"
                                               << "'-1+1"
                                               << "'-1+1、40";
    QTest::newRow("a tab first") << "\t=1"
                                 << "'\t=1"
                                 << "'\t=1、40";
    QTest::newRow("a number") << "42"
                              << "42"
                              << "42、40";
  }

  void formulaGuard() {
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    QFETCH(QString, bookCell);
    KeptPaper paper =
        keptPaper(std::chrono::system_clock::now(), {{"6×7＝", "42", typed.toStdString(), 1500}});
    const QList<QByteArray> answers = answersCsv({paper}).split('\n');
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers[1].split(',').at(3), cell.toUtf8());

    // Wrong once with what the test typed, then right: the newest typed comes first in 最近写的.
    MistakeBook book;
    MistakeItem item;
    item.question = "6×7＝";
    item.answer = "42";
    item.lastTyped = {typed.toStdString(), "40"};
    book.items.push_back(item);
    const QList<QByteArray> mistakes = mistakesCsv(book).split('\n');
    QCOMPARE(mistakes[1].trimmed().split(',').last(), bookCell.toUtf8());
  }
};

QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
