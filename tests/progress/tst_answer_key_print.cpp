// "打印答案" through the real print queue: the window's answer key goes to the system's default
// printer (the CUPS queue with the virtual PDF printer that scripts/printer sets up) and the PDF
// that comes out is read back. Other engineers and tests print to the same queue at the same time,
// so the job carries a name of its own and only the PDF of that job's id is ours.
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "cups_queue.h"
#include "file_bytes.h"
#include "print_dialog.h"
#include "progress_fixture.h"

namespace {

// cups-pdf writes the PDF a while after the job is handed over; busy queues take a minute or more.
constexpr int kWaitMs = 180000;

QString pdfText(const QString& pdf) {
  // NFKC: the CJK font maps some characters to their radicals, the signs to ASCII twins.
  return cupsQueue::runTool(QStringLiteral("pdftotext"), {pdf, "-"})
      .normalized(QString::NormalizationForm_KC);
}

int pdfPages(const QString& pdf) {
  const QString info = cupsQueue::runTool(QStringLiteral("pdfinfo"), {pdf});
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

class PrintJobTest : public QObject {
  Q_OBJECT

 private slots:
  // The reprint and the answer key go through Qt's print dialog, here to a PDF file with a
  // number of copies; cancelling it prints nothing.
  void throughThePrintDialog_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("copies");  // 0: the dialog is cancelled
    QTest::addColumn<QString>("heading");
    QTest::newRow("reprint, one copy") << "reprintButton" << 1 << "题目";
    QTest::newRow("answer key, two copies") << "answerKeyButton" << 2 << "答案";
    QTest::newRow("reprint, cancelled") << "reprintButton" << 0 << "";
  }
  void throughThePrintDialog() {
    QFETCH(QString, button);
    QFETCH(int, copies);
    QFETCH(QString, heading);
    ProgressFixture f;
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n12÷4＋7×3＝\n\n"));
    QVERIFY(f.open({.printDialog = true}));
    f->selectPaper(0);

    const QString pdf = f.path(QStringLiteral("out.pdf"));
    PrintDialogAnswerer answerer({copies > 0 ? pdf : QString(), copies});
    f.press(button);
    QCOMPARE(answerer.dialogsSeen(), 1);
    QVERIFY2(answerer.problem().isEmpty(), qPrintable(answerer.problem()));
    if (copies == 0) {
      QVERIFY(!QFile::exists(pdf));
      return;
    }
    QCOMPARE(pdfPages(pdf), copies);
    const QString text = pdfText(pdf).remove(' ');
    const QString fold = heading.normalized(QString::NormalizationForm_KC);
    QCOMPARE(text.count(fold), copies);
    // The date line right under the heading.
    QVERIFY2(text.contains(fold + "\n2024年3月8日14:05:09"), qPrintable(text));
  }

  // "打印竖式" for the selected paper: one job of its 竖式 page under the paper's date line, then
  // the key's page with the working; without a selection the button is off.
  void verticalForTheSelectedPaper() {
    ProgressFixture f;
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n47＋38＝\n852÷4＝\n\n"));
    QVERIFY(f.open());
    QVERIFY(!f.control("verticalButton")->isEnabled());
    f->selectPaper(0);
    QVERIFY(f.control("verticalButton")->isEnabled());
    f.press(QStringLiteral("verticalButton"));
    QCOMPARE(f.printed.size(), 1);
    const Printout& p = f.printed[0];
    QCOMPARE(p.events, (QStringList{"open", "sheets", "close"}));
    QCOMPARE(p.pages.size(), 2);
    QCOMPARE(textsOf(p.pages[0]).first(), QStringLiteral("2024年3月8日 14:05:09"));
    QCOMPARE(textsOf(p.pages[1]).first(), QStringLiteral("2024年3月8日 14:05:09　答案"));
    // 47, 38, 4 and 852 on the paper; the key adds 85, 213, the carry and the division's steps.
    auto digits = [](const DrawnPage& page) {
      QString all;
      for (const DrawnText& t : page.texts)
        if (t.text.size() == 1 && t.text[0].isDigit()) all += t.text;
      return all.size();
    };
    QCOMPARE(digits(p.pages[0]), 2 + 2 + 1 + 3);
    QCOMPARE(digits(p.pages[1]), 8 + 2 + 3 + 1 + (1 + 1 + 1 + 2 + 2 + 1));
    QVERIFY(textsOf(p.pages[1]).contains(QStringLiteral("213")));  // on the question's line
  }

  // Through Qt's print dialog to a PDF file, two copies: the paper and its key twice over.
  void verticalThroughThePrintDialog() {
    ProgressFixture f;
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n47＋38＝\n852÷4＝\n\n"));
    QVERIFY(f.open({.printDialog = true}));
    f->selectPaper(0);
    const QString pdf = f.path(QStringLiteral("out.pdf"));
    PrintDialogAnswerer answerer({pdf, 2});
    f.press(QStringLiteral("verticalButton"));
    QCOMPARE(answerer.dialogsSeen(), 1);
    QVERIFY2(answerer.problem().isEmpty(), qPrintable(answerer.problem()));
    QCOMPARE(pdfPages(pdf), 4);
    const QString text = pdfText(pdf).remove(' ');
    QCOMPARE(text.count(QStringLiteral("2024年3月8日14:05:09")), 4);
    QCOMPARE(text.count(QStringLiteral("答案")), 2);
  }

  void answerKeyReadBack() {
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");

    ProgressFixture f;
    f.writeLog(QStringLiteral("2024年3月8日 14:05:09\n37＋52＝\n2×3－1÷3＝\n12÷4＋7×3＝\n\n"));

    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-progress-key"));
    QVERIFY(f.open({.printers = cupsQueue::printerNamed(job)}));
    f->selectPaper(0);

    f.press(QStringLiteral("answerKeyButton"));

    const cupsQueue::Printed printed = cupsQueue::waitForPrinted(job, out, kWaitMs);
    QVERIFY2(printed.missing.isEmpty(), qPrintable(printed.missing));
    QVERIFY2(printed.pages > 0, "the PDF never became whole");
    QStringList lines = printed.lines;

    // The heading, the paper's date line, then each question with its answer.
    const QStringList expected = {"2024年3月8日14:05:09", "37＋52＝89", "2×3－1÷3＝5.667",
                                  "12÷4＋7×3＝24"};
    QCOMPARE(lines.size(), 1 + expected.size());
    lines.removeFirst();
    const QString wrong = cupsQueue::printedLinesDiffer(lines, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
};

QTEST_MAIN(PrintJobTest)
#include "tst_answer_key_print.moc"
