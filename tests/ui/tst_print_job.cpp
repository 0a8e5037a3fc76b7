// "打印试卷" pressed in the real window sends a real job to the system's default printer (the
// CUPS queue with the virtual PDF printer that scripts/printer sets up), and without a default
// printer the error box says so and the window stays as it was.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "cups_queue.h"
#include "exercise_log.h"
#include "find_control.h"
#include "form1.h"
#include "form_fixture.h"
#include "modal_box.h"
#include "printer_line_device.h"
#include "program_start.h"

class TestPrintJob : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  // The window prints under the given job name (or its own, when empty) on the default printer.
  FormFixture makeForm(const QString& job = QString()) {
    return FormFixture({.printers =
                            [job] {
                              auto device = std::make_unique<PrinterLineDevice>();
                              if (!job.isEmpty()) device->setJobName(job);
                              return device;
                            },
                        .folder = dir_.path()});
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
    keepTestSettings();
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
    const QString noQueue = cupsQueue::whyNoQueue();
    if (!noQueue.isEmpty()) QSKIP(qPrintable(noQueue));
    const QString out = cupsQueue::outputDir();
    QVERIFY(!out.isEmpty());

    // Other jobs may be on the queue: ours is found by its own name alone.
    const QString job = cupsQueue::uniqueJobName(QStringLiteral("slb-window-print"));
    auto form = makeForm(job);
    choosePaper(*form, countIndex);
    ModalAnswerer answerer;
    QTest::mouseClick(findControl(form.get(), QStringLiteral("button3")), Qt::LeftButton);
    QVERIFY2(answerer.boxes().isEmpty(), qPrintable(answerer.boxes().value(0).text));

    const cupsQueue::JobPdf found = cupsQueue::waitForPdfOf(job, out);
    QVERIFY2(!found.path.isEmpty(), qPrintable(found.missing));
    QCOMPARE(cupsQueue::waitForPages(found.path), pages);
    QFile::remove(found.path);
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
      // Says so in the window's language, and how to add one.
      QVERIFY2(box.text.startsWith(QStringLiteral("没有默认打印机")), qPrintable(box.text));
      QVERIFY2(box.text.contains(QStringLiteral("添加一台打印机")), qPrintable(box.text));
    }
    old.isNull() ? qunsetenv("LPDEST") : qputenv("LPDEST", old);

    // Nothing else changed, and the button can be pressed again.
    QVERIFY(print->isEnabled());
    QCOMPARE(qobject_cast<QLabel*>(findControl(form.get(), QStringLiteral("t1")))->text(), first);
  }
};

QTEST_MAIN(TestPrintJob)
#include "tst_print_job.moc"
