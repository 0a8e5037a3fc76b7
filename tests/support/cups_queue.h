// The real print queue of the print tests: CUPS with the virtual PDF printer as the default
// (scripts/printer setup). Other jobs reach the same queue at any time, from other tests and
// other people, so a test names its job uniquely, asks CUPS for the id of the job of exactly
// that name, and takes only the PDF of that id.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>

#include "printer_line_device.h"

namespace cupsQueue {

inline QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Why no real job can be printed here, or empty when one can.
inline QString whyNoQueue() {
  if (!runTool(QStringLiteral("lpstat"), {"-r"}).contains(QStringLiteral("is running")))
    return QStringLiteral("cupsd is not running; scripts/printer setup starts it");
  if (QPrinterInfo::defaultPrinter().isNull())
    return QStringLiteral("no default printer; scripts/printer setup makes one");
  return QString();
}

// Where cups-pdf writes this user's PDFs.
inline QString outputDir() {
  return runTool(QDir(qEnvironmentVariable("SLB_SOURCE_DIR")).filePath("scripts/printer"),
                 {"outdir"})
      .trimmed();
}

// A job name of this test alone: its prefix, the process, the time and a serial number.
inline QString uniqueJobName(const QString& prefix) {
  static std::atomic<int> serial = 0;
  return QStringLiteral("%1-%2-%3-%4")
      .arg(prefix)
      .arg(QCoreApplication::applicationPid())
      .arg(QDateTime::currentMSecsSinceEpoch())
      .arg(++serial);
}

// The id CUPS gave the job named exactly job, asked with an IPP Get-Jobs (a job's name is shown
// to its owner only, hence the user); 0 when no such job came within the time.
inline int waitForJobId(const QString& job, int timeoutMs = 60000) {
  static const char* const kGetJobs = R"({
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-name
  DISPLAY job-id
  DISPLAY job-name
})";
  QTemporaryFile request;
  if (!request.open()) return 0;
  request.write(kGetJobs);
  request.close();
  const QString queue = QStringLiteral("ipp://localhost/printers/%1")
                            .arg(QPrinterInfo::defaultPrinter().printerName());
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    // One "id,name" line per job.
    const QString jobs = runTool(QStringLiteral("ipptool"), {"-c", queue, request.fileName()});
    for (const QString& line : jobs.split(u'\n')) {
      const qsizetype comma = line.indexOf(u',');
      if (comma > 0 && line.mid(comma + 1).trimmed() == job) return line.left(comma).toInt();
    }
    QTest::qWait(100);
  }
  return 0;
}

// The PDF that cups-pdf made of job id: it labels the file name with "-job_<id>"; the rest of
// the name is the job's title as cups-pdf cleaned it up, so it is not compared. Empty when none
// came within the time.
inline QString waitForJobPdf(const QString& dir, int id, int timeoutMs = 60000) {
  const QString label = QStringLiteral("-job_%1.pdf").arg(id);
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    for (const QString& name : QDir(dir).entryList({"*.pdf"}, QDir::Files)) {
      if (name.endsWith(label)) return QDir(dir).filePath(name);
    }
    QTest::qWait(100);
  }
  return QString();
}

// The page count of a PDF, once cups-pdf has finished writing it; -1 when it never could be read.
inline int waitForPages(const QString& pdf, int timeoutMs = 60000) {
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  QElapsedTimer timer;
  timer.start();
  while (true) {
    const auto m = pages.match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    if (m.hasMatch()) return m.captured(1).toInt();
    if (timer.elapsed() >= timeoutMs) return -1;
    QTest::qWait(100);
  }
}

// The PDF of the job named exactly job in dir, or why there is none.
struct JobPdf {
  QString path;
  QString missing;  // empty when path is there
};
inline JobPdf waitForPdfOf(const QString& job, const QString& dir, int timeoutMs = 60000) {
  const int id = waitForJobId(job, timeoutMs);
  if (id <= 0) return {QString(), "CUPS has no job named " + job};
  const QString pdf = waitForJobPdf(dir, id, timeoutMs);
  if (pdf.isEmpty()) return {QString(), QStringLiteral("no PDF of job %1 in %2").arg(id).arg(dir)};
  return {pdf, QString()};
}

// A print hook for the program under test: each job goes to the default printer under this name.
inline std::function<std::unique_ptr<LineDevice>()> printerNamed(const QString& job) {
  return [job]() -> std::unique_ptr<LineDevice> {
    auto device = std::make_unique<PrinterLineDevice>();
    device->setJobName(job);
    return device;
  };
}

// What came out of the job named exactly job: its page count and its lines as pdftotext -layout
// reads them, each trimmed, its spaces taken out, the empty ones left out. The PDF is removed
// once read.
struct Printed {
  QString missing;  // why there is no PDF; empty when there is one
  int pages = -1;   // -1: the PDF never became whole
  QStringList lines;
};
inline Printed waitForPrinted(const QString& job, const QString& dir, int timeoutMs) {
  const JobPdf found = waitForPdfOf(job, dir, timeoutMs);
  Printed printed;
  printed.missing = found.missing;
  if (found.path.isEmpty()) return printed;
  printed.pages = waitForPages(found.path, timeoutMs);
  const QString text = runTool(QStringLiteral("pdftotext"), {"-layout", found.path, "-"});
  QFile::remove(found.path);
  for (const QString& line : text.split(u'\n'))
    if (!line.trimmed().isEmpty()) printed.lines << line.trimmed().remove(u' ');
  return printed;
}

// Where the printed lines differ from the expected ones, or an empty text when they agree.
// cups-pdf's PostScript round trip may re-encode the embedded font so that pdftotext reads every
// glyph as some other character, though always the same glyph as the same character: the lines
// are compared up to that one-to-one renaming, which still shows a wrong digit or a line too many.
inline QString printedLinesDiffer(const QStringList& lines, const QStringList& expected) {
  if (lines.size() != expected.size())
    return QStringLiteral("%1 lines printed, %2 expected").arg(lines.size()).arg(expected.size());
  if (lines == expected) return {};
  QHash<QChar, QChar> glyphOf;
  QHash<QChar, QChar> charOf;
  for (int i = 0; i < expected.size(); ++i) {
    if (lines[i].size() != expected[i].size())
      return QStringLiteral("line %1 is \"%2\", not \"%3\"").arg(i).arg(lines[i], expected[i]);
    for (int k = 0; k < expected[i].size(); ++k) {
      const QChar want = expected[i][k];
      const QChar got = lines[i][k];
      if (glyphOf.value(want, got) != got || charOf.value(got, want) != want)
        return QStringLiteral("line %1, character %2 (%3)").arg(i).arg(k).arg(want);
      glyphOf[want] = got;
      charOf[got] = want;
    }
  }
  return {};
}

}  // namespace cupsQueue
