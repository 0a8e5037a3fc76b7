// "打印错题卷" through the real print queue: the due mistakes, most overdue first, go to the
// default printer (the CUPS queue with the virtual PDF printer of scripts/printer) on the printed
// paper's layout, and the PDF that comes out is read back. The job carries a name of its own, so
// only the PDF of that job is ours.
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "answer_store.h"
#include "cups_queue.h"
#include "file_bytes.h"
#include "kept_paper.h"
#include "printer_line_device.h"
#include "progress_fixture.h"

namespace {

constexpr int kWaitMs = 180000;  // busy queues take a minute or more

}  // namespace

class MistakePaperPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void mistakePaperReadBack() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");

    ProgressFixture f;
    // Two papers: 12÷4＋7×3＝ wrong three days ago, 37＋52＝ left empty yesterday, 6×7＝ right.
    AnswerStore store(QFile::encodeName(f.storePath()).toStdString());
    store.keep(keptPaper(noon(3), {{"12÷4＋7×3＝", "24", "21"}, {"6×7＝", "42", "42"}}));
    store.keep(keptPaper(noon(1), {{"37＋52＝", "89", ""}}));
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n\n"));

    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-mistake-paper"));
    QVERIFY(f.open({.printers = [job]() -> std::unique_ptr<LineDevice> {
      auto device = std::make_unique<PrinterLineDevice>();
      device->setJobName(job);
      return device;
    }}));

    f.press(QStringLiteral("printMistakesButton"));

    const cupsQueue::JobPdf found = cupsQueue::waitForPdfOf(job, out, kWaitMs);
    QVERIFY2(!found.path.isEmpty(), qPrintable(found.missing));
    QVERIFY2(cupsQueue::waitForPages(found.path, kWaitMs) > 0, "the PDF never became whole");
    const QString text =
        cupsQueue::runTool(QStringLiteral("pdftotext"), {"-layout", found.path, "-"});
    QFile::remove(found.path);
    QStringList lines;
    for (const QString& line : text.split('\n'))
      if (!line.trimmed().isEmpty()) lines << line.trimmed().remove(' ');

    // The heading, then the due questions, most overdue first; never an answer.
    const QStringList expected = {"12÷4＋7×3＝", "37＋52＝"};
    QCOMPARE(lines.size(), 1 + expected.size());
    lines.removeFirst();
    const QString wrong = cupsQueue::printedLinesDiffer(lines, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
};

QTEST_MAIN(MistakePaperPrintTest)
#include "tst_mistake_paper_print.moc"
