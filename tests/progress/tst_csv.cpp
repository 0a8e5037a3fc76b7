// "导出 CSV" and `suanlingbao-progress --csv OUT [LOG]`: the bytes a spreadsheet gets, the
// reason and exit status when there is nothing to export, the outputs refused because they are
// no export of ours (a family's files above all, however they are reached), the exports of ours
// replaced, and what the child typed kept from becoming a formula.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "as_nobody.h"
#include "csv_export.h"
#include "export_file.h"
#include "family_files.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "log_reader.h"
#include "mistake_book.h"

namespace {

// Four cases in one log. The first paper has 10 questions in 205 seconds, so kCsv expects 20.5 a
// question. The second has no score and becomes 未交卷. The third is followed by two results: both
// are shown, but the seconds come from the first, 40 / 3 = 13.3. The last line is the one
// unrecognised line that the command-line rows expect to be reported as skipped.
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
// Every refused output, whatever it is.
const QString kRefused = QStringLiteral(
    "不能写入 %1：这个文件不是算灵宝导出的 "
    "CSV、图表或报告（可能是练习记录、答题记录、设置或孩子名单），"
    "请换一个文件名。");
const QStringList kExports{QStringLiteral("--csv"), QStringLiteral("--answers-csv"),
                           QStringLiteral("--mistakes-csv")};

// What one run of the program left behind. A status of -1 means it did not exit normally, so a
// crash cannot pass for the expected 0 or 1.
struct Run {
  int status = -1;
  QString errors;
};

// Relative names in `args`, and the log used when none is named, are looked up in `folder`,
// because it becomes the process's working directory. The error text is trimmed so that a whole
// message can be compared without its final newline.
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
  // Owned per test: init() replaces it before every test function and data row, and destroying the
  // old QTemporaryDir deletes its files, so no row sees another row's exports or links.
  std::unique_ptr<QTemporaryDir> dir_;
  QString path(const QString& name) const { return dir_->filePath(name); }

  // The log is stored in the encoding gbk() gives, not as UTF-8. A failed QVERIFY here returns
  // only from this helper; the calling test carries on, though it is already marked as failed.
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

  // The index list both selects the papers and sets the order of the rows: {2, 0} must give the
  // paper of March 10 and then that of March 8, although the log has them the other way round.
  // Piece 0 of the split is the header, so the rows start at 1.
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
                                  << "无法写入 none/out.csv：没有这个文件或文件夹";
    QTest::newRow("no output named") << QStringList{"--csv"} << 1 << "用法";
    QTest::newRow("--child without a name")
        << QStringList{"--csv", "out.csv", "--child"} << 1 << "--child 后面要写孩子的名字。";
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, errors);
    writeLog(QStringLiteral("题目.txt"));
    // One call makes two fixtures: the folder `sub`, and inside it a folder that bears the log's
    // own name.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("sub/题目.txt")));
    QFile garbage(path(QStringLiteral("garbage.txt")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray::fromHex("7f454c460201010a0000fffe0a"));  // the start of a program
    garbage.close();
    const QByteArray logBefore = fileBytes(path(QStringLiteral("题目.txt")));

    const Run run = runProgram(args, dir_->path());
    QCOMPARE(run.status, status);
    // Only the start is compared, since the program may add details such as the path or the
    // system's reason; the folder rows check for that reason separately below.
    QVERIFY2(run.errors.startsWith(errors), qPrintable(run.errors));
    if (errors == QStringLiteral("无法读取"))
      QVERIFY2(run.errors.contains(QStringLiteral("这是一个文件夹")), qPrintable(run.errors));
    // On a failing row out.csv must yield no bytes, so a header or a partial export left behind
    // would fail here.
    QCOMPARE(fileBytes(path(QStringLiteral("out.csv"))), status == 0 ? kCsv : QByteArray());
    QCOMPARE(fileBytes(path(QStringLiteral("题目.txt"))), logBefore);  // never written
  }

  // Whatever the output is, when it is not an export of ours it is refused with the one sentence
  // and nothing changes: the folder's records however they are reached, copies of them, a
  // device, a pipe, a folder, a CSV or a PNG from elsewhere, a link leading nowhere, and a side
  // file SQLite would read beside a store. The store is held open, as by a window, so its -wal
  // is there.
  void refusedOutputs_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--csv, the output forgotten") << QStringList{"--csv", "题目.txt"};
    QTest::newRow("--answers-csv onto the store")
        << QStringList{"--answers-csv", "答题记录.sqlite"};
    QTest::newRow("--mistakes-csv onto the store")
        << QStringList{"--mistakes-csv", "答题记录.sqlite"};
    QTest::newRow("--mistakes-csv onto the log") << QStringList{"--mistakes-csv", "题目.txt"};
    QTest::newRow("--csv onto the store") << QStringList{"--csv", "答题记录.sqlite", "题目.txt"};
    QTest::newRow("a symlink to the log") << QStringList{"--answers-csv", "log-link.csv"};
    QTest::newRow("a symlink to the store") << QStringList{"--csv", "store-link.csv"};
    QTest::newRow("a hard link to the log") << QStringList{"--mistakes-csv", "hard.csv"};
    QTest::newRow("the log by another path") << QStringList{"--csv", "sub/../题目.txt"};
    QTest::newRow("the log of the folder named")
        << QStringList{"--answers-csv", "../题目.txt", ".."};
    QTest::newRow("the -wal") << QStringList{"--answers-csv", "答题记录.sqlite-wal"};
    QTest::newRow("the -shm") << QStringList{"--csv", "答题记录.sqlite-shm"};
    QTest::newRow("the -journal, not there yet")
        << QStringList{"--mistakes-csv", "答题记录.sqlite-journal"};
    QTest::newRow("a dangling symlink to the -journal") << QStringList{"--csv", "later.csv"};
    QTest::newRow("another folder's -journal, not there yet")
        << QStringList{"--csv", "sub/答题记录.sqlite-journal"};
    QTest::newRow("a dangling symlink elsewhere") << QStringList{"--answers-csv", "nowhere.csv"};
    QTest::newRow("a device") << QStringList{"--csv", "/dev/full"};
    QTest::newRow("a pipe") << QStringList{"--answers-csv", "pipe.csv"};
    QTest::newRow("a folder") << QStringList{"--mistakes-csv", "sub"};
    QTest::newRow("a symlink to a folder") << QStringList{"--csv", "sub-link.csv"};
    QTest::newRow("a copy of the log") << QStringList{"--csv", "copy.txt"};
    QTest::newRow("another folder's store") << QStringList{"--answers-csv", "sub/答题记录.sqlite"};
    QTest::newRow("a CSV from elsewhere") << QStringList{"--mistakes-csv", "old.csv"};
    QTest::newRow("a symlink to a CSV from elsewhere") << QStringList{"--csv", "old-link.csv"};
    QTest::newRow("an empty file") << QStringList{"--answers-csv", "empty.csv"};
    QTest::newRow("a PNG from elsewhere") << QStringList{"--csv", "photo.png"};
  }

  void refusedOutputs() {
    QFETCH(QStringList, args);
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
    QVERIFY(QFile::link(path(QStringLiteral("none/out.csv")), path(QStringLiteral("nowhere.csv"))));
    QVERIFY(QFile::link(path(QStringLiteral("sub")), path(QStringLiteral("sub-link.csv"))));
    QVERIFY(::link(QFile::encodeName(path(QStringLiteral("题目.txt"))).constData(),
                   QFile::encodeName(path(QStringLiteral("hard.csv"))).constData()) == 0);
    QVERIFY(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.csv"))).constData(), 0644) == 0);
    writeFile(path(QStringLiteral("copy.txt")), fileBytes(path(QStringLiteral("题目.txt"))));
    writeFile(path(QStringLiteral("old.csv")), "a,b\r\n");
    QVERIFY(QFile::link(path(QStringLiteral("old.csv")), path(QStringLiteral("old-link.csv"))));
    writeFile(path(QStringLiteral("empty.csv")), {});
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QVERIFY(photo.save(path(QStringLiteral("photo.png")), "PNG"));
    const QStringList kept{QStringLiteral("题目.txt"),
                           QStringLiteral("答题记录.sqlite"),
                           QStringLiteral("答题记录.sqlite-wal"),
                           QStringLiteral("sub/答题记录.sqlite"),
                           QStringLiteral("copy.txt"),
                           QStringLiteral("old.csv"),
                           QStringLiteral("empty.csv"),
                           QStringLiteral("photo.png")};
    QList<QByteArray> before;
    for (const QString& k : kept) before << fileBytes(path(k));

    const Run run = runProgram(
        args,
        dir_->path() + (args.size() > 2 && args[2] == ".." ? QStringLiteral("/sub") : QString()));
    QCOMPARE(run.errors, kRefused.arg(args.at(1)));
    QCOMPARE(run.status, 1);
    for (int i = 0; i < kept.size(); ++i) QCOMPARE(fileBytes(path(kept[i])), before[i]);
    QVERIFY(!QFile::exists(storePath + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(path(QStringLiteral("sub/答题记录.sqlite-journal"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("none"))));
    QVERIFY(QFileInfo(path(QStringLiteral("sub"))).isDir());
    for (const char* link : {"later.csv", "nowhere.csv", "sub-link.csv", "old-link.csv"})
      QVERIFY2(QFileInfo(path(QString::fromUtf8(link))).isSymLink(), link);
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(path(QStringLiteral("pipe.csv"))).constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(stat("/dev/full", &st) == 0);
    QVERIFY(S_ISCHR(st.st_mode));
  }

  // An earlier export of ours is replaced, whatever it is named, through a symlink too (the link
  // stays a link), keeping its mode; a new name is made. The family's files stay as they were.
  void oursReplaced_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("earlier");  // empty: not there yet
    const QByteArray papers = papersCsv(LogContents{}, {}) + "2024-03-08 14:05:09,10\r\n";
    QImage chart(8, 8, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QTest::newRow("a papers CSV") << "--answers-csv"
                                  << "成绩册.csv" << papers;
    QTest::newRow("an answers CSV named .sqlite") << "--csv"
                                                  << "answers.sqlite" << answersCsv({}) + "1,2\r\n";
    QTest::newRow("a mistakes CSV named .txt") << "--mistakes-csv"
                                               << "错题.txt" << mistakesCsv({});
    // Written before the 类型 column, and before the mistakes CSV listed learned items.
    QTest::newRow("a papers CSV of before")
        << "--csv"
        << "old.csv"
        << QStringLiteral(
               "\uFEFF日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,"
               "每分钟正确数字\r\n")
               .toUtf8();
    QTest::newRow("a mistakes CSV of before")
        << "--mistakes-csv"
        << "old.csv"
        << QStringLiteral("\uFEFF题目,正确答案,盒子,下次复习,错的次数,最近写的\r\n").toUtf8();
    QTest::newRow("a mistakes CSV of before 轮次")
        << "--mistakes-csv"
        << "old.csv"
        << QStringLiteral(
               "\uFEFF题目,正确答案,状态,盒子,下次复习,最早学会,学会的日子,错的次数,最近写的\r\n")
               .toUtf8();
    QTest::newRow("an answers CSV of before 题型")
        << "--answers-csv"
        << "old.csv"
        << QStringLiteral(
               "\uFEFF日期时间,题号,题目,孩子的答案,正确答案,对错,用时（秒）\r\n"
               "2024-03-08 09:05:07,1,13＋18＝,21,31,×,4.0\r\n")
               .toUtf8();
    QTest::newRow("a mistakes CSV of before 题型")
        << "--mistakes-csv"
        << "old.csv"
        << QStringLiteral(
               "\uFEFF题目,正确答案,状态,轮次,下次复习,最早学会,学会的日子,错的次数,最近写的\r\n")
               .toUtf8();
    QTest::newRow("a chart we saved") << "--csv"
                                      << "成绩图表.png" << chartPng(chart);
    QTest::newRow("through a symlink") << "--answers-csv"
                                       << "link.csv" << papers;
    QTest::newRow("a new file") << "--mistakes-csv"
                                << "新的.csv" << QByteArray();
  }

  void oursReplaced() {
    QFETCH(QString, command);
    QFETCH(QString, out);
    QFETCH(QByteArray, earlier);
    const FamilyFiles family(dir_->path());
    const QString folder = family.folder(0);
    const QString written = QDir(folder).filePath(
        out == QStringLiteral("link.csv") ? QStringLiteral("导出/成绩册.csv") : out);
    if (!earlier.isEmpty()) {
      QVERIFY(QDir(folder).mkpath(QStringLiteral("导出")));
      writeFile(written, earlier);
      QVERIFY(chmod(QFile::encodeName(written).constData(), 0604) == 0);
    }
    if (out == QStringLiteral("link.csv"))
      QVERIFY(QFile::link(written, QDir(folder).filePath(out)));
    const QMap<QString, QByteArray> before = family.bytes();

    const Run run = runProgram({command, out}, folder);
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    const QByteArray now = fileBytes(written);
    QVERIFY2(now.startsWith("\xEF\xBB\xBF") && now != earlier, now.constData());
    QVERIFY(ourCsvHeaders().contains(now.left(now.indexOf('\n') + 1)));
    struct stat st {};
    QVERIFY(stat(QFile::encodeName(written).constData(), &st) == 0);
    if (!earlier.isEmpty()) QCOMPARE(st.st_mode & 07777, 0604u);
    QCOMPARE(QFileInfo(QDir(folder).filePath(out)).isSymLink(), out == QStringLiteral("link.csv"));
    // Reading a store moves the readers' marks in its -shm: SQLite's own, not a write of ours.
    const QString readersMarks = family.file(0, QStringLiteral("答题记录.sqlite-shm"));
    for (const QString& file : family.files())
      if (file != readersMarks) QVERIFY2(fileBytes(file) == before.value(file), qPrintable(file));
  }

  // An export of ours is replaced only as its owner would: a read-only one stays (root too goes
  // by the mode bits), and one replaced by root stays its owner's.
  void ownersWayKept_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only") << true;
    QTest::newRow("another user's, replaced by root") << false;
  }

  void ownersWayKept() {
    QFETCH(bool, readOnly);
    writeLog(QStringLiteral("题目.txt"));
    const QString out = path(QStringLiteral("成绩册.csv"));
    const QByteArray earlier = papersCsv(LogContents{}, {});
    writeFile(out, earlier);
    const QByteArray name = QFile::encodeName(out);
    if (readOnly) {
      QVERIFY(chmod(name.constData(), 0444) == 0);
    } else {
      if (geteuid() != 0) QSKIP("only root replaces another user's file");
      QVERIFY(chown(name.constData(), 65534, 65534) == 0);
    }

    const Run run = runProgram({QStringLiteral("--csv"), out}, dir_->path());
    struct stat st {};
    QVERIFY(stat(name.constData(), &st) == 0);
    if (readOnly) {
      QCOMPARE(run.errors, QStringLiteral("无法写入 %1：它是只读的").arg(out));
      QCOMPARE(run.status, 1);
      QCOMPARE(fileBytes(out), earlier);
      QCOMPARE(st.st_mode & 07777, 0444u);
    } else {
      QCOMPARE(run.status, 0);
      QCOMPARE(fileBytes(out), kCsv);
      QCOMPARE(st.st_uid, 65534u);
      QCOMPARE(st.st_gid, 65534u);
    }
  }

  // What cannot be read is not known to be ours, so it is refused, and stays as it was.
  void unreadableRefused() {
    const QString file = path(QStringLiteral("成绩册.csv"));
    writeFile(file, papersCsv(LogContents{}, {}));
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    QVERIFY(chmod(QFile::encodeName(file).constData(), 0200) == 0);
    const QString said = asNobody([&file] { return exportRefusal(file, {}).toStdString(); });
    QVERIFY(chmod(QFile::encodeName(file).constData(), 0600) == 0);
    QCOMPARE(said, kRefused.arg(file));
    QCOMPARE(fileBytes(file), papersCsv(LogContents{}, {}));
  }

  // Every file of a family of two, named as it is, through a symlink or through a hard link, is
  // refused by every export of the book on 小明's folder, and no byte of the family changes:
  // 小红's files as much as 小明's, the settings and the list as much as the records.
  void familyFilesRefused_data() {
    QTest::addColumn<int>("child");  // whose file; -1: the family's list
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reach");
    const QStringList reaches{QStringLiteral("directly"), QStringLiteral("through a symlink"),
                              QStringLiteral("through a hard link")};
    for (const QString& reach : reaches) {
      for (int child = 0; child < FamilyFiles::kChildren.size(); ++child)
        for (const QString& name : FamilyFiles::kChildFiles)
          QTest::addRow("%s's %s %s", qPrintable(FamilyFiles::kChildren[child]), qPrintable(name),
                        qPrintable(reach))
              << child << name << reach;
      QTest::addRow("children.json %s", qPrintable(reach)) << -1 << QString() << reach;
    }
  }

  void familyFilesRefused() {
    QFETCH(int, child);
    QFETCH(QString, name);
    QFETCH(QString, reach);
    const FamilyFiles family(dir_->path());
    const QString target = child < 0 ? FamilyFiles::listFile() : family.file(child, name);
    QString out = target;
    if (reach != QStringLiteral("directly")) {
      QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("导出")));
      out = path(QStringLiteral("导出/成绩册.csv"));
      if (reach == QStringLiteral("through a symlink"))
        QVERIFY(QFile::link(target, out));
      else
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(out).constData()) ==
                0);
    }
    const QMap<QString, QByteArray> before = family.bytes();

    for (const QString& command : kExports) {
      const Run run = runProgram({command, out}, family.folder(0));
      QVERIFY2(run.status == 1, qPrintable(command + QStringLiteral(" exit ") +
                                           QString::number(run.status) + u' ' + run.errors));
      QCOMPARE(run.errors, kRefused.arg(out));
    }
    for (const QString& file : family.files())
      QVERIFY2(fileBytes(file) == before.value(file), qPrintable(file));
    QCOMPARE(QFileInfo(out).isSymLink(), reach == QStringLiteral("through a symlink"));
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
    // A plain negative number is left alone so that it stays a number in the spreadsheet. In the
    // mistake book the same answer becomes -5、40, which is no number but starts with a minus, so
    // there it gets the apostrophe.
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

  // The mistakes CSV tells the forms apart: one text missed in two forms is two rows, and a
  // 比大小 typed "=" stays text.
  void mistakesCsvOfForms() {
    MistakeBook book;
    MistakeItem compare;
    compare.question = "3＋4○8";
    compare.answer = "＜";
    compare.form = QuestionForm::kCompare;
    compare.lastTyped = {"="};
    MistakeItem remainder;
    remainder.question = "18÷6＝";
    remainder.answer = "3";
    remainder.form = QuestionForm::kRemainder;
    remainder.lastTyped = {"2 1"};
    MistakeItem result = remainder;
    result.form = QuestionForm::kResult;
    result.lastTyped = {"2"};
    book.items = {compare, remainder, result};
    book.dueCount = 3;
    const QList<QByteArray> lines = mistakesCsv(book).split('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[1].startsWith("3＋4○8,＜,") && lines[1].endsWith(",'=,比大小\r"),
             lines[1].constData());
    QVERIFY2(lines[2].startsWith("18÷6＝,3,") && lines[2].endsWith(",2 1,有余数的除法\r"),
             lines[2].constData());
    QVERIFY2(lines[3].startsWith("18÷6＝,3,") && lines[3].endsWith(",2,求得数\r"),
             lines[3].constData());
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
    QCOMPARE(mistakes[1].trimmed().split(',').at(8), bookCell.toUtf8());  // 最近写的
  }
};

QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
