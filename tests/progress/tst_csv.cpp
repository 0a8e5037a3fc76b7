// "导出 CSV" and `suanlingbao-progress --csv OUT [LOG]`: the bytes a spreadsheet gets, and the
// reason and exit status when there is nothing to export.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "csv_export.h"
#include "file_bytes.h"
#include "log_reader.h"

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
    "日期时间,题量,步数,运算,成绩,用时,用时（秒）,每题用时,错题,每分钟正确数字\r\n"
    "2024-03-08 14:05:09,10,1,＋－×÷,90,3分25秒,205,20.5,,\r\n"
    "2024-03-09 08:00:00,2,3,＋－×÷,未交卷,,,,,\r\n"
    "2024-03-10 19:30:00,3,1,＋,66.67 / 100,0分40秒 / 1分2秒,40,13.3,,\r\n";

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
    QTest::newRow("cannot write") << QStringList{"--csv", "sub", "题目.txt"} << 1 << "无法写入";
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
};

QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
