// "打印答案" through the real print queue: the window's answer key goes to the system's default
// printer (the CUPS queue with the virtual PDF printer that scripts/printer sets up) and the PDF
// that comes out is read back. Other engineers and tests print to the same queue at the same time,
// so the job carries a name of its own and only the PDF of exactly that name is ours.
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "file_bytes.h"
#include "printer_line_device.h"
#include "progress_window.h"

namespace {

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The title cups-pdf gave the PDF: the job's name, which it writes in parentheses.
QString pdfTitle(const QString& file) {
  for (const QString& line : run(QStringLiteral("pdfinfo"), {file}).split('\n')) {
    if (!line.startsWith(QStringLiteral("Title:"))) continue;
    QString title = line.mid(6).trimmed();
    if (title.startsWith('(') && title.endsWith(')')) title = title.mid(1, title.size() - 2);
    return title;
  }
  return {};
}

constexpr qint64 kWaitMs = 180000;

}  // namespace

class PrintJobTest : public QObject {
  Q_OBJECT

 private slots:
  void answerKeyReadBack() {
    if (!run(QStringLiteral("lpstat"), {"-r"}).contains(QStringLiteral("is running")))
      QSKIP("cupsd is not running; scripts/printer setup starts it");
    if (QPrinterInfo::defaultPrinter().isNull())
      QSKIP("no default printer; scripts/printer setup makes one");
    const QString out =
        run(QDir(qEnvironmentVariable("SLB_SOURCE_DIR")).filePath("scripts/printer"), {"outdir"})
            .trimmed();
    QVERIFY(!out.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile log(dir.filePath(QStringLiteral("题目.txt")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(gbk(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n2×3－1÷3＝\n12÷4＋7×3＝\n\n")));
    log.close();

    // slb-print-test-… marks a test's own job, so the main window's print test, which looks for
    // the window's job among the new PDFs, passes this one by.
    const QString job = QStringLiteral("slb-print-test-progress-key-%1-%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QDateTime::currentMSecsSinceEpoch());
    ProgressHooks hooks;
    hooks.printers = [job] {
      auto device = std::make_unique<PrinterLineDevice>();
      device->setJobName(job);
      return device;
    };
    ProgressWindow window(std::move(hooks));
    QSignalSpy shown(&window, &ProgressWindow::logShown);
    window.openLog(log.fileName());
    window.show();
    QVERIFY(shown.wait(10000));
    window.selectPaper(0);

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("answerKeyButton")),
                      Qt::LeftButton);

    // cups-pdf names the file after the job's title (with a suffix of its own) and writes it a
    // while after the job is handed over, busy queues taking a minute or more; the PDF is ours
    // when its title is exactly our job's, and read once it is whole.
    QString pdf;
    QString text;
    while (text.trimmed().isEmpty() && timer.elapsed() < kWaitMs) {
      QTest::qWait(200);
      for (const QFileInfo& fi : QDir(out).entryInfoList({job + "*.pdf"}, QDir::Files)) {
        if (pdfTitle(fi.absoluteFilePath()) != job) continue;
        pdf = fi.absoluteFilePath();
        text = run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
      }
    }
    QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF of job " + job + " in " + out));
    QFile::remove(pdf);
    QStringList lines;
    for (const QString& line : text.split('\n'))
      if (!line.trimmed().isEmpty()) lines << line.trimmed().remove(' ');

    // The heading, then each question with its answer.
    const QStringList expected = {"37＋52＝89", "2×3－1÷3＝5.667", "12÷4＋7×3＝24"};
    QCOMPARE(lines.size(), 1 + expected.size());
    lines.removeFirst();
    if (lines == expected) return;
    // cups-pdf's PostScript round trip re-encodes the embedded font, and pdftotext then reads
    // every glyph as some other character, though always the same glyph as the same character.
    // The lines are compared up to that one-to-one renaming: a wrong digit or a missing answer
    // still shows.
    QHash<QChar, QChar> glyphOf;
    QHash<QChar, QChar> charOf;
    for (int i = 0; i < expected.size(); ++i) {
      QCOMPARE(lines[i].size(), expected[i].size());
      for (int k = 0; k < expected[i].size(); ++k) {
        const QChar want = expected[i][k];
        const QChar got = lines[i][k];
        QVERIFY2(glyphOf.value(want, got) == got && charOf.value(got, want) == want,
                 qPrintable(QStringLiteral("line %1, character %2 (%3)").arg(i).arg(k).arg(want)));
        glyphOf[want] = got;
        charOf[got] = want;
      }
    }
  }
};

QTEST_MAIN(PrintJobTest)
#include "print_job_test.moc"
