// "打印试卷" pressed in the real window sends a real job to the system's default printer (the
// CUPS queue with the virtual PDF printer that scripts/printer sets up), and without a default
// printer the error box says so and the window stays as it was.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "exercise_log.h"
#include "find_control.h"
#include "form1.h"
#include "program_start.h"
#include "ui_modal.h"

namespace {

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QSet<QString> pdfsIn(const QString& dir) {
  QSet<QString> files;
  for (const QFileInfo& fi : QDir(dir).entryInfoList({"*.pdf"}, QDir::Files))
    files.insert(fi.absoluteFilePath());
  return files;
}

// -1 while the file cannot be read yet.
int pdfPages(const QString& file) {
  const QString info = run(QStringLiteral("pdfinfo"), {file});
  for (const QString& line : info.split('\n'))
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace

class TestPrintJob : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  std::unique_ptr<TForm1> makeForm() {
    const std::filesystem::path log = dir_.filePath(QStringLiteral("题目.txt")).toStdString();
    auto form = std::make_unique<TForm1>(PaperSession::QuestionSource{},
                                         [log] { return std::make_unique<ExerciseLog>(log); });
    form->show();
    return form;
  }

  static void choosePaper(TForm1& form, int countIndex) {
    auto* counts = qobject_cast<QComboBox*>(findControl(&form, QStringLiteral("combobox2")));
    QVERIFY(counts != nullptr);
    counts->setCurrentIndex(countIndex);
    QTest::mouseClick(findControl(&form, QStringLiteral("button1")), Qt::LeftButton);
    QVERIFY(!qobject_cast<QLabel*>(findControl(&form, QStringLiteral("t1")))->text().isEmpty());
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    prepareApplication();
  }

  void pressPrint_data() {
    QTest::addColumn<int>("countIndex");
    QTest::addColumn<int>("pages");
    QTest::newRow("10 questions on one page") << 0 << 1;
    QTest::newRow("40 questions on two pages") << 6 << 2;
  }

  void pressPrint() {
    QFETCH(int, countIndex);
    QFETCH(int, pages);
    if (!run(QStringLiteral("lpstat"), {"-r"}).contains(QStringLiteral("is running")))
      QSKIP("cupsd is not running; scripts/printer setup starts it");
    if (QPrinterInfo::defaultPrinter().isNull())
      QSKIP("no default printer; scripts/printer setup makes one");
    const QString out =
        run(QDir(qEnvironmentVariable("SLB_SOURCE_DIR")).filePath("scripts/printer"), {"outdir"})
            .trimmed();
    QVERIFY(!out.isEmpty());

    auto form = makeForm();
    choosePaper(*form, countIndex);
    const QSet<QString> before = pdfsIn(out);
    ModalAnswerer answerer;
    QTest::mouseClick(findControl(form.get(), QStringLiteral("button3")), Qt::LeftButton);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    // Other tests print under job names of their own (slb-print-test-…); ours is the window's.
    QElapsedTimer timer;
    timer.start();
    QString found;
    while (found.isEmpty() && timer.elapsed() < 60000) {
      for (const QString& pdf : pdfsIn(out) - before)
        if (!QFileInfo(pdf).fileName().startsWith(QStringLiteral("slb-print-test"))) found = pdf;
      if (found.isEmpty()) QTest::qWait(100);
    }
    QVERIFY2(!found.isEmpty(), qPrintable("no new PDF in " + out));
    int got = pdfPages(found);
    while (got < 0 && timer.elapsed() < 60000) {
      QTest::qWait(100);
      got = pdfPages(found);
    }
    QCOMPARE(got, pages);
    QFile::remove(found);
  }

  // The default printer is taken away for this process only (LPDEST names no queue), so other
  // tests printing at the same time keep theirs.
  void noDefaultPrinterShowsTheErrorBox() {
    auto form = makeForm();
    choosePaper(*form, 0);
    auto* print = qobject_cast<QPushButton*>(findControl(form.get(), QStringLiteral("button3")));
    const QString first =
        qobject_cast<QLabel*>(findControl(form.get(), QStringLiteral("t1")))->text();

    const QByteArray old = qgetenv("LPDEST");
    qputenv("LPDEST", "SuanlingbaoNoSuchQueue");
    {
      ModalAnswerer answerer;
      QTest::mouseClick(print, Qt::LeftButton);
      QTRY_COMPARE(answerer.boxes().size(), 1);
      const SeenBox box = answerer.boxes().first();
      QCOMPARE(box.title, QStringLiteral("算灵宝"));
      QCOMPARE(box.icon, QMessageBox::Critical);
      QCOMPARE(box.text, QStringLiteral("There is no default printer currently selected"));
    }
    old.isNull() ? qunsetenv("LPDEST") : qputenv("LPDEST", old);

    // Nothing else changed, and the button can be pressed again.
    QVERIFY(print->isEnabled());
    QCOMPARE(qobject_cast<QLabel*>(findControl(form.get(), QStringLiteral("t1")))->text(), first);
  }
};

QTEST_MAIN(TestPrintJob)
#include "tst_print_job.moc"
