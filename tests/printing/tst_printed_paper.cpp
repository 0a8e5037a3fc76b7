// The printed paper: its lines, its layout in a PDF, and a real job on the default CUPS queue.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "cups_queue.h"
#include "mistake_paper.h"
#include "printed_paper.h"
#include "printer_line_device.h"
#include "recording_device.h"

namespace {

QStringList paper(int n, const QString& tag = QString()) {
  QStringList questions;
  for (int i = 1; i <= n; ++i)
    questions << QStringLiteral("%1%2＋%3＝").arg(tag).arg(i).arg(100 + i);
  return questions;
}

QFont printFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(10);
  return font;
}

// PDF text is compared in NFKC: the CJK font maps 目 to the Kangxi radical ⽬, and the
// full-width signs come back as their ASCII twins.
QString fold(const QString& s) { return s.normalized(QString::NormalizationForm_KC); }

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                     .match(run(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& pdf, int page = 0) {
  QStringList args;
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  return fold(run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-")));
}

struct Word {
  double xMin, yMin, xMax;
  QString text;
};

// pdftotext -bbox: every word with its box, in reading order.
QList<Word> pdfWords(const QString& pdf) {
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                     "yMax=\"[\\d.]+\">([^<]*)</word>"));
  QList<Word> words;
  auto it = word.globalMatch(run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
  while (it.hasNext()) {
    const auto m = it.next();
    words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  fold(m.captured(4))});
  }
  return words;
}

// Every question appears, in order, after the heading.
bool inOrder(const QString& text, const QStringList& questions) {
  qsizetype at = text.indexOf(fold(QStringLiteral("题目")));
  if (at < 0) return false;
  for (const QString& q : questions) {
    at = text.indexOf(fold(q), at);
    if (at < 0) return false;
  }
  return true;
}

// The page as a printer puts it on paper: pdftoppm draws it in grey at `dpi`; the box around
// every dark pixel, and the sheet's size, in millimetres.
struct Sheet {
  QSizeF size;
  QRectF ink;
};
Sheet sheetOf(const QString& pdf, int page, const QString& folder) {
  constexpr int dpi = 72;
  const QString base = QDir(folder).filePath(QStringLiteral("sheet"));
  run(QStringLiteral("pdftoppm"), {"-gray", "-r", QString::number(dpi), "-f", QString::number(page),
                                   "-l", QString::number(page), "-singlefile", pdf, base});
  const QImage image(base + QStringLiteral(".pgm"));
  QFile::remove(base + QStringLiteral(".pgm"));
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  const double mm = 25.4 / dpi;
  return {QSizeF(image.width() * mm, image.height() * mm),
          QRectF(ink.left() * mm, ink.top() * mm, (ink.width() + 1) * mm, (ink.height() + 1) * mm)};
}

// No ink closer than 15 mm to any edge of the sheet.
QString marginsProblem(const Sheet& sheet) {
  const QRectF allowed(15, 15, sheet.size.width() - 30, sheet.size.height() - 30);
  if (sheet.ink.isEmpty()) return QStringLiteral("no ink at all");
  if (allowed.contains(sheet.ink)) return QString();
  return QStringLiteral("ink from (%1, %2) to (%3, %4) mm on a %5 x %6 mm sheet")
      .arg(sheet.ink.left())
      .arg(sheet.ink.top())
      .arg(sheet.ink.right())
      .arg(sheet.ink.bottom())
      .arg(sheet.size.width())
      .arg(sheet.size.height());
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    // As the program does at start: the layout's font name on this system's CJK serif.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("Noto Serif CJK SC"),
                                                        QStringLiteral("AR PL UKai CN")});
    QVERIFY(dir_.isValid());
  }

  void printedLines_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("paper without questions") << 0;
    QTest::newRow("10 questions") << 10;
    QTest::newRow("40 questions") << 40;
  }

  void printedLines() {
    QFETCH(int, count);
    RecordingDevice device;
    const QStringList questions = paper(count);
    printPaper(device, printFont(), questions);

    QCOMPARE(device.printed().events, (QStringList{"open", "font", "close"}));
    QCOMPARE(device.printed().font, printFont());
    QStringList expected{"", "", "", "题目"};
    for (const QString& q : questions) expected << QString() << q;
    QCOMPARE(device.printed().lines.size(), 4 + 2 * count);
    QCOMPARE(device.printed().lines, expected);
  }

  // The key writes each answer where it belongs: after the "＝" that closes a question, after a
  // gap where the question is whole as shown (the answer fills its □ or ○).
  void answerKeyOfForms() {
    const QStringList questions = {"37＋52＝", "□＋5＝12",      "3＋4○8",
                                   "17÷5＝",   "（12－5）×3＝", "8＋□－3＝9"};
    const QStringList answers = {"89", "7", "＜", "3……2", "21", ""};
    const QStringList keyed = {"37＋52＝89", "□＋5＝12　7",     "3＋4○8　＜",
                               "17÷5＝3……2", "（12－5）×3＝21", "8＋□－3＝9"};
    RecordingDevice device;
    printAnswerKey(device, printFont(), questions, answers,
                   QStringLiteral("2026年9月1日 08:00:00"));
    QStringList expected{"", "", "", "答案", "2026年9月1日 08:00:00"};
    for (const QString& k : keyed) expected << QString() << k;
    QCOMPARE(device.printed().lines, expected);
  }

  void printerErrorStopsBeforeAnyLine() {
    RecordingDevice device;
    device.failOpen = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, printPaper(device, printFont(), paper(10)));
    QVERIFY(device.printed().lines.isEmpty());
  }

  void pdfRendering_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("10 questions on one page") << 10 << 1;
    QTest::newRow("40 questions break onto a second page") << 40 << 2;
  }

  void pdfRendering() {
    QFETCH(int, count);
    QFETCH(int, pages);
    const QString pdf = dir_.filePath(QStringLiteral("paper%1.pdf").arg(count));
    const QStringList questions = paper(count);
    PrinterLineDevice device(pdf);
    printPaper(device, printFont(), questions);

    QCOMPARE(pdfPages(pdf), pages);
    QVERIFY(inOrder(pdfText(pdf), questions));
    if (pages > 1) {
      // The break falls between whole lines: page 1 ends where page 2 goes on.
      const QString first = pdfText(pdf, 1), second = pdfText(pdf, 2);
      const qsizetype split =
          std::count_if(questions.begin(), questions.end(),
                        [&](const QString& q) { return first.contains(fold(q)); });
      QVERIFY(split > 0 && split < count);
      QVERIFY(inOrder(first, questions.mid(0, split)));
      QVERIFY(!second.contains(fold(QStringLiteral("题目"))));
      QVERIFY(second.trimmed().startsWith(fold(questions.at(split))));
      QVERIFY(inOrder(fold("题目") + second, questions.mid(split)));
    }

    // Every line starts at the same left edge, inside the first inch of the sheet.
    const QList<Word> words = pdfWords(pdf);
    QCOMPARE(words.size(), 1 + count);
    for (const Word& w : words) {
      QVERIFY2(qAbs(w.xMin - words.first().xMin) < 0.5, qPrintable(w.text));
      QVERIFY(w.xMin < 72);
    }
  }

  // Every page, the second one too, keeps 15 mm of paper free on every side, on A4 and Letter,
  // with a line long enough to reach the right margin.
  void marginsOnA4AndLetter_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("Letter") << int(QPageSize::Letter);
  }
  void marginsOnA4AndLetter() {
    QFETCH(int, size);
    const QString pdf = dir_.filePath(QStringLiteral("margins%1.pdf").arg(size));
    QStringList questions = paper(40);
    QString longLine;
    for (int i = 0; i < 30; ++i) longLine += QStringLiteral("%1＋").arg(1000 + i);
    questions.insert(0, longLine + QStringLiteral("0＝"));
    PrinterLineDevice device(pdf, QPageSize::PageSizeId(size));
    printPaper(device, printFont(), questions);

    QCOMPARE(pdfPages(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
      const QString problem = marginsProblem(sheetOf(pdf, page, dir_.path()));
      QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(problem)));
    }
  }

  void longLineWraps() {
    const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
    QString longLine;
    for (int i = 0; i < 60; ++i) longLine += QStringLiteral("%1＋").arg(i);
    longLine += QStringLiteral("0＝");
    PrinterLineDevice device(pdf);
    printPaper(device, printFont(), {longLine, QStringLiteral("1＋1＝")});

    const QList<Word> words = pdfWords(pdf);
    QVERIFY(words.size() >= 4);
    QString joined;
    QSet<int> rows;
    for (const Word& w : words.mid(1, words.size() - 2)) {
      joined += w.text;
      rows.insert(qRound(w.yMin));
      QVERIFY(w.xMax <= 595.3);  // A4 width in points
      QVERIFY(qAbs(w.xMin - words.first().xMin) < 0.5 || w.xMin > words.first().xMin);
    }
    QCOMPARE(joined, fold(longLine));
    QVERIFY2(rows.size() >= 2, "the long line was not wrapped");
    QVERIFY(words.last().yMin > words.at(words.size() - 2).yMin);  // the next line goes below
  }

  void unopenablePrinter() {
    PrinterLineDevice device(dir_.filePath(QStringLiteral("missing/dir/paper.pdf")));
    try {
      printPaper(device, printFont(), paper(10));
      QFAIL("no error");
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(PrinterLineDevice::kPrinterNotValid));
    }
  }

  // A user default naming a queue that is gone leaves this process with no default printer,
  // without taking the real default away from other tests printing at the same time.
  void noDefaultPrinter() {
    const QByteArray old = qgetenv("LPDEST");
    qputenv("LPDEST", "SuanlingbaoNoSuchQueue");
    QString message;
    try {
      PrinterLineDevice device;
      printPaper(device, printFont(), paper(10));
    } catch (const std::runtime_error& e) {
      message = QString::fromUtf8(e.what());
    }
    old.isNull() ? qunsetenv("LPDEST") : qputenv("LPDEST", old);
    QCOMPARE(message, QString::fromUtf8(PrinterLineDevice::kNoDefaultPrinter));
    // The default is asked on every open, so a retry with the default back gets a job (which
    // the destructor abandons unprinted).
    if (!QPrinterInfo::defaultPrinter().isNull()) {
      PrinterLineDevice device;
      device.open();
    }
  }

  void realJob_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("10 questions, one page") << 10 << 1;
    QTest::newRow("40 questions, two pages") << 40 << 2;
  }

  void realJob() {
    QFETCH(int, count);
    QFETCH(int, pages);
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY2(!out.isEmpty(), "scripts/printer outdir gave nothing");

    // cups-pdf names the file after the job, so a job name of our own finds our PDF even when
    // other jobs are printed at the same time. Its text does not survive cups-pdf's PostScript
    // round trip, so the content is checked on the PDF rendering above; here the pages are
    // counted.
    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-print-test"));
    QElapsedTimer timer;
    timer.start();
    {
      PrinterLineDevice device;
      device.setJobName(job);
      printPaper(device, printFont(), paper(count));
    }
    const cupsQueue::JobPdf found = cupsQueue::waitForPdfOf(job, out);
    QVERIFY2(!found.path.isEmpty(), qPrintable(found.missing));
    const int got = cupsQueue::waitForPages(found.path);
    qInfo("%d questions: PDF after %lld ms", count, static_cast<long long>(timer.elapsed()));
    QCOMPARE(got, pages);
    // What the queue made keeps the margins too.
    for (int page = 1; page <= pages; ++page) {
      const QString problem = marginsProblem(sheetOf(found.path, page, dir_.path()));
      QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(problem)));
    }
    QFile::remove(found.path);
  }
};

QTEST_MAIN(PrintTest)
#include "tst_printed_paper.moc"
