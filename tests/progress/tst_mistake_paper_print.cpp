// "打印错题卷" through the real print queue: the due mistakes, most overdue first, go to the
// default printer (the CUPS queue with the virtual PDF printer of scripts/printer) on the mistake
// paper's own layout, and the PDF that comes out is read back. The job carries a name of its own,
// so only the PDF of that job is ours.
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "cups_queue.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "printer_line_device.h"
#include "progress_window.h"

namespace {

constexpr int kWaitMs = 180000;  // busy queues take a minute or more

std::chrono::system_clock::time_point noon(int daysAgo) {
  const QDateTime t(QDate::currentDate().addDays(-daysAgo), QTime(12, 0));
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

}  // namespace

class MistakePaperPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QCoreApplication::setOrganizationName(QStringLiteral("slb-mistake-print-test"));
  }

  void mistakePaperReadBack() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    // Two papers: 12÷4＋7×3＝ wrong three days ago, 37＋52＝ left empty yesterday, 6×7＝ right.
    AnswerStore store(
        QFile::encodeName(dir.filePath(QStringLiteral("答题记录.sqlite"))).toStdString());
    store.keep(keptPaper(noon(3), {{"12÷4＋7×3＝", "24", "21"}, {"6×7＝", "42", "42"}}));
    store.keep(keptPaper(noon(1), {{"37＋52＝", "89", ""}, {"6×7＝", "42", "42"}}));
    const QString log = dir.filePath(QStringLiteral("题目.txt"));
    writeFile(log, gbk(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n\n")));

    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-mistake-paper"));
    ProgressHooks hooks;
    hooks.printers = [job] {
      auto device = std::make_unique<PrinterLineDevice>();
      device->setJobName(job);
      return device;
    };
    ProgressWindow window(std::move(hooks));
    QSignalSpy shown(&window, &ProgressWindow::logShown);
    window.openLog(log);
    window.show();
    QVERIFY(shown.wait(10000));

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("printMistakesButton")),
                      Qt::LeftButton);

    const cupsQueue::JobPdf found = cupsQueue::waitForPdfOf(job, out, kWaitMs);
    QVERIFY2(!found.path.isEmpty(), qPrintable(found.missing));
    QVERIFY2(cupsQueue::waitForPages(found.path, kWaitMs) > 0, "the PDF never became whole");
    const QString text =
        cupsQueue::runTool(QStringLiteral("pdftotext"), {"-layout", found.path, "-"});
    QFile::remove(found.path);
    QStringList lines;
    for (const QString& line : text.split('\n'))
      if (!line.trimmed().isEmpty()) lines << line.trimmed().remove(' ');

    // The heading, the line of the day and the child's folder, then the due questions side by
    // side, most overdue first; never an answer. (The heading's glyphs do not read back one to
    // one; the window's test reads its words.)
    QCOMPARE(lines.size(), 3);
    const QString wrong =
        cupsQueue::printedLinesDiffer(lines.mid(2), {QStringLiteral("12÷4＋7×3＝37＋52＝")});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
};

QTEST_MAIN(MistakePaperPrintTest)
#include "tst_mistake_paper_print.moc"
