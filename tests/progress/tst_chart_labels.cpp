// The chart's value axes under a Chinese desktop: this test runs with LANG=zh_CN.UTF-8, where
// fontconfig answers the default family with a CJK font. Every tick label must read as its
// number, never as the "…" the chart draws for a label it cannot fit.
#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "file_bytes.h"
#include "progress_chart.h"
#include "progress_fixture.h"

namespace {

// Eight handed-in papers, one a day, with scores and times that span both axes.
QString eightDays() {
  QString log;
  for (int day = 1; day <= 8; ++day) {
    log += QStringLiteral("2026年12月%1日 18:30:08\n").arg(day);
    for (int i = 0; i < 10; ++i) log += QStringLiteral("%1＋%2＝\n").arg(i + 3).arg(i + 5);
    log += QStringLiteral("\n成绩:%1\n用时:1分%2秒\n\n").arg(day % 2 ? 80 : 100).arg(day * 5);
  }
  return log;
}

}  // namespace

class ChartLabelsTest : public QObject {
  Q_OBJECT

 private slots:
  void valueAxesReadAsNumbers() {
    QVERIFY2(qEnvironmentVariable("LANG").startsWith(QStringLiteral("zh_CN")),
             "registered to run under LANG=zh_CN.UTF-8");
    ProgressFixture f;
    f.writeLog(eightDays());
    QVERIFY(f.open());
    auto* chart = f.control<ProgressChart>(QStringLiteral("chartView"));
    QCoreApplication::processEvents();

    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QStringList numbers, elided;
    for (QGraphicsItem* item : chart->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (!text || !text->isVisible()) continue;
      const QString label = text->toPlainText();
      if (number.match(label).hasMatch()) numbers << label;
      if (label.contains(QChar(0x2026))) elided << label;
    }
    QVERIFY2(elided.isEmpty(), qPrintable(elided.join(' ')));
    // The score axis: 0 to 100 in steps of 20; the time axis adds its own numbers.
    for (const char* tick : {"0", "20", "40", "60", "80", "100"})
      QVERIFY2(numbers.contains(QLatin1String(tick)), qPrintable(numbers.join(' ')));
    QVERIFY2(numbers.size() > 6, qPrintable(numbers.join(' ')));
  }
};

QTEST_MAIN(ChartLabelsTest)
#include "tst_chart_labels.moc"
