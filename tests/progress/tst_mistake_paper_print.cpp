// "打印错题卷" through the real print queue: the due mistakes, most overdue first, go to the
// default printer (the CUPS queue with the virtual PDF printer of scripts/printer) on the mistake
// paper's own layout, and the PDF that comes out is read back. The job carries a name of its own,
// so only the PDF of that job is ours.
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
    store.keep(keptPaper(noon(1), {{"37＋52＝", "89", ""}, {"6×7＝", "42", "42"}}));
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n\n"));

    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-mistake-paper"));
    QVERIFY(f.open({.printers = cupsQueue::printerNamed(job)}));

    f.press(QStringLiteral("printMistakesButton"));

    const cupsQueue::Printed printed = cupsQueue::waitForPrinted(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QVERIFY2(printed.pages > 0, "the PDF never became whole");
    const QStringList& lines = printed.lines;

    // The title with the day, the line of name (the child's folder), day, time and score, then
    // the due questions side by side, numbered, most overdue first; never an answer. (The
    // heading's glyphs do not read back one to one; the window's test reads its words.)
    QVERIFY2(lines.size() == 3, qPrintable(lines.join('\n')));
    // The numbers "1." and "2." are set smaller, in a font of their own whose glyphs come back
    // under other names: the questions are compared without them.
    QString questions = lines[2];
    QCOMPARE(questions.size(), 19);
    questions.remove(11, 2).remove(0, 2);
    const QString wrong =
        cupsQueue::printedLinesDiffer({questions}, {QStringLiteral("12÷4＋7×3＝37＋52＝")});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
};

QTEST_MAIN(MistakePaperPrintTest)
#include "tst_mistake_paper_print.moc"
