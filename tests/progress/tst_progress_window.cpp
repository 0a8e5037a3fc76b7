// The progress book window offscreen, driven as a parent would: rows and points from a real log,
// a click on a point selects its row and a click on a row marks its point, the range filter, a
// block appended by 算灵宝 showing up with the selection kept, and the two print commands.
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <utility>

#include "answer_password.h"
#include "answer_store.h"
#include "family_files.h"
#include "kept_paper.h"
#include "log_file.h"
#include "modal_box.h"
#include "paper_texts.h"
#include "progress_chart.h"
#include "progress_fixture.h"
#include "progress_window.h"

namespace {

const QString kEmptyText =
    QStringLiteral("还没有练习记录：在算灵宝里出题、交卷后，这里会显示成绩。");

QString dateLine(int daysAgo, int hour) {
  const QDateTime t(QDate::currentDate().addDays(-daysAgo), QTime(hour, 5, 9));
  return t.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss"));
}

// Five papers: 60, 20, 10, 3 and 1 days ago; the one of 10 days ago was never handed in.
QString fiveDays() {
  return dateLine(60, 9) + "\n37＋52＝\n80－15＝\n\n成绩:50\n用时:1分0秒\n\n" + dateLine(20, 9) +
         "\n6×7＝\n56÷8＝\n\n成绩:100\n用时:0分40秒\n\n" + dateLine(10, 9) + "\n9×12＝\n\n" +
         "这行是手改的\n" + dateLine(3, 9) +
         "\n2×3－1÷3＝\n12÷4＋7×3＝\n0÷5＝\n\n成绩:66.67\n用时:0分30秒\n\n" + dateLine(1, 9) +
         "\n18＋66＝\n93－40＝\n\n成绩:100\n用时:0分20秒\n\n";
}

// The contrast of two colours as the web's accessibility guidelines count it; 4.5 reads well.
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette desktopPalette(bool dark) {
  QPalette p(dark ? QColor(53, 53, 53) : QColor(239, 239, 239));
  const QColor text = dark ? QColor(238, 238, 236) : QColor(0, 0, 0);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(role, text);
  p.setColor(QPalette::Base, dark ? QColor(45, 45, 45) : QColor(255, 255, 255));
  return p;
}

// The labels the chart's date axis draws, as they stand in its scene.
QStringList dateLabels(ProgressChart* chart) {
  static const QRegularExpression date(QStringLiteral("^\\d+月\\d+日( \\d+:\\d+)?$"));
  QStringList labels;
  for (QGraphicsItem* item : chart->scene()->items()) {
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
      if (text->isVisible() && date.match(text->toPlainText()).hasMatch())
        labels << text->toPlainText();
    }
  }
  return labels;
}

// Clicks the drawn point i of a series, where the user sees it.
void clickPoint(ProgressChart* view, QXYSeries* series, int i) {
  const QPointF inChart = view->chart()->mapToPosition(series->points().at(i), series);
  const QPoint at = view->mapFromScene(view->chart()->mapToScene(inChart));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgressFixture> f_;

  // The window on the test's log, every print going to the fixture's recording device.
  ProgressWindow* openWindow() { return f_->open() ? &f_->window() : nullptr; }

 private slots:
  void init() { f_ = std::make_unique<ProgressFixture>(); }

  void noLogYet() {
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("算灵宝成绩册"));
    QCOMPARE(f_->control<QLabel>("messageLabel")->text(), kEmptyText);
    QVERIFY(f_->control<QLabel>("messageLabel")->isVisible());
    QCOMPARE(f_->control<QTableView>("paperTable")->model()->rowCount(), 0);
    QCOMPARE(f_->control<ProgressChart>("chartView")->scoreSeries()->count(), 0);

    // The first paper written by 算灵宝 shows up without a word from the user.
    QSignalSpy shown(w, &ProgressWindow::logShown);
    f_->writeLog(fiveDays());
    QVERIFY(shown.wait(10000));
    QCOMPARE(f_->control<QTableView>("paperTable")->model()->rowCount(), 5);
  }

  // The warning about the log reads on a light and on a dark desktop, also when the theme
  // changes while the window is open.
  void warningReadsOnAnyTheme_data() {
    QTest::addColumn<bool>("darkAtStart");
    QTest::addColumn<bool>("darkLater");
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << true;
    QTest::newRow("light, then dark") << false << true;
    QTest::newRow("dark, then light") << true << false;
  }

  void warningReadsOnAnyTheme() {
    QFETCH(bool, darkAtStart);
    QFETCH(bool, darkLater);
    const QPalette desktop = QApplication::palette();
    f_->writeLog(fiveDays());
    QApplication::setPalette(desktopPalette(darkAtStart));
    auto w = openWindow();
    QVERIFY(w);
    QApplication::setPalette(desktopPalette(darkLater));
    QCoreApplication::processEvents();  // the new palette reaches the widgets by posted events
    auto* message = f_->control<QLabel>("messageLabel");
    QVERIFY(message->isVisible());
    const double ratio = contrast(message->palette().color(QPalette::WindowText),
                                  w->palette().color(QPalette::Window));
    QApplication::setPalette(desktop);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
  }

  // However few days the chart spans, none is named twice on its date axis.
  void noDayNamedTwice_data() {
    QTest::addColumn<QList<int>>("daysAgo");  // one handed-in paper on each
    QTest::newRow("no paper yet") << QList<int>{};
    QTest::newRow("one paper") << QList<int>{0};
    QTest::newRow("two days") << QList<int>{2, 0};
    QTest::newRow("three days") << QList<int>{3, 1, 0};
    QTest::newRow("five days") << QList<int>{5, 2, 0};
    QTest::newRow("three weeks") << QList<int>{21, 10, 0};
  }
  void noDayNamedTwice() {
    QFETCH(QList<int>, daysAgo);
    QString log;
    for (const int days : daysAgo)
      log += dateLine(days, 9) + "\n2＋3＝\n\n成绩:100\n用时:0分10秒\n\n";
    if (!log.isEmpty()) f_->writeLog(log);
    auto w = openWindow();
    QVERIFY(w);
    auto* chart = f_->control<ProgressChart>("chartView");
    QTRY_VERIFY(dateLabels(chart).size() >= 2);
    const QStringList labels = dateLabels(chart);
    QVERIFY2(QSet<QString>(labels.begin(), labels.end()).size() == labels.size(),
             qPrintable(labels.join(" | ")));
  }

  void rowsPointsAndSelection() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    auto* table = f_->control<QTableView>("paperTable");
    auto* chart = f_->control<ProgressChart>("chartView");
    QCOMPARE(f_->control<QLabel>("messageLabel")->text(),
             QStringLiteral("有 1 行无法识别，已跳过"));

    // Newest first; the paper never handed in says so.
    QCOMPARE(table->model()->rowCount(), 5);
    QCOMPARE(table->model()->index(0, 0).data().toString(), dateLine(1, 9));
    QCOMPARE(table->model()->index(2, 4).data().toString(), QStringLiteral("未交卷"));
    QCOMPARE(table->model()->index(1, 1).data().toString(), QStringLiteral("3"));
    QCOMPARE(table->model()->index(1, 2).data().toString(), QStringLiteral("3"));
    QCOMPARE(table->model()->index(1, 3).data().toString(), QStringLiteral("＋－×÷"));
    QCOMPARE(table->model()->index(1, 6).data().toString(), QStringLiteral("10.0"));

    // Four papers handed in: four scores and four times per question, oldest first.
    QCOMPARE(chart->scoreSeries()->count(), 4);
    QCOMPARE(chart->timeSeries()->count(), 4);
    QCOMPARE(chart->scoreSeries()->at(0).y(), 50.0);
    QCOMPARE(chart->timeSeries()->at(0).y(), 30.0);
    QCOMPARE(chart->scoreSeries()->at(2).y(), 66.67);
    QCOMPARE(f_->control<QLabel>("summaryLabel")->text(),
             QStringLiteral(
                 "共 5 张试卷，交卷 4 张 · 平均成绩 79.17 · 最高 100 · 平均每题用时 16.7 秒 · "
                 "走势：交卷超过 10 张后显示"));

    // A click on the third point selects the paper of three days ago.
    QVERIFY(!f_->control<QPushButton>("reprintButton")->isEnabled());
    clickPoint(chart, chart->scoreSeries(), 2);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().data().toString(), dateLine(3, 9));
    QVERIFY(f_->control<QPushButton>("reprintButton")->isEnabled());
    QCOMPARE(chart->selectedSeries()->count(), 1);
    QCOMPARE(chart->selectedSeries()->at(0), chart->scoreSeries()->at(2));

    // A click on a row marks its point.
    const QRect row = table->visualRect(table->model()->index(3, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(table->selectionModel()->selectedRows().first().data().toString(), dateLine(20, 9));
    QCOMPARE(chart->selectedSeries()->count(), 1);
    QCOMPARE(chart->selectedSeries()->at(0), chart->scoreSeries()->at(1));

    // The paper never handed in has no point to mark.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(2, 0)).center());
    QCOMPARE(chart->selectedSeries()->count(), 0);

    // Hovering a point names its paper.
    const QPointF p =
        chart->chart()->mapToPosition(chart->scoreSeries()->at(3), chart->scoreSeries());
    QTest::mouseMove(chart->viewport(), chart->mapFromScene(chart->chart()->mapToScene(p)));
    QTRY_VERIFY(chart->hoverText().startsWith(dateLine(1, 9)));
    QVERIFY(chart->hoverText().contains(QStringLiteral("成绩 100")));
    QCOMPARE(chart->chart()->toolTip(), chart->hoverText());  // what the tooltip shows
  }

  // A paper of 100 is drawn whole at the chart's top, selected (its mark the largest) or not;
  // so is one of 0 at the bottom.
  void fullMarksDrawnWhole() {
    f_->writeLog(dateLine(20, 9) + "\n1＋1＝\n\n成绩:100\n用时:0分20秒\n\n" + dateLine(10, 9) +
                 "\n1＋1＝\n\n成绩:50\n用时:0分20秒\n\n" + dateLine(1, 9) +
                 "\n1＋1＝\n\n成绩:0\n用时:0分20秒\n\n");
    auto w = openWindow();
    QVERIFY(w);
    auto* chart = f_->control<ProgressChart>("chartView");
    auto* table = f_->control<QTableView>("paperTable");
    for (const int row : {2, 0}) {  // newest first: the 100, then the 0
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                        table->visualRect(table->model()->index(row, 0)).center());
      QCOMPARE(chart->selectedSeries()->count(), 1);
      const QPointF at =
          chart->chart()->mapToPosition(chart->selectedSeries()->at(0), chart->selectedSeries());
      const QPoint centre =
          chart->viewport()->mapTo(chart, chart->mapFromScene(chart->chart()->mapToScene(at)));
      const QImage drawn = chart->grab().toImage();
      // The selected mark's red is a whole round mark: as tall as it is wide.
      QRect red;
      for (int y = centre.y() - 12; y <= centre.y() + 12; ++y)
        for (int x = centre.x() - 12; x <= centre.x() + 12; ++x) {
          const QColor c = drawn.pixelColor(x, y);
          if (c.red() >= 150 && c.green() <= 110 && c.blue() <= 110) red |= QRect(x, y, 1, 1);
        }
      QVERIFY2(red.width() >= 8 && std::abs(red.width() - red.height()) <= 1,
               qPrintable(QStringLiteral("score %1: the mark %2 px wide, %3 px tall")
                              .arg(chart->selectedSeries()->at(0).y())
                              .arg(red.width())
                              .arg(red.height())));
    }
  }

  void sortAndRange() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    auto* table = f_->control<QTableView>("paperTable");
    auto* chart = f_->control<ProgressChart>("chartView");
    auto* range = f_->control<QComboBox>("rangeBox");
    QCOMPARE(range->currentText(), QStringLiteral("全部"));

    // Scores sort as numbers, a paper not handed in below them all.
    const int scoreX = table->horizontalHeader()->sectionViewportPosition(4) + 5;
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(scoreX, 5));
    QStringList scores;
    for (int r = 0; r < 5; ++r) scores << table->model()->index(r, 4).data().toString();
    const bool ascending = scores.first() == QStringLiteral("未交卷");
    if (!ascending) std::reverse(scores.begin(), scores.end());
    QCOMPARE(scores, (QStringList{"未交卷", "50", "66.67", "100", "100"}));

    range->setCurrentIndex(range->findText(QStringLiteral("最近 7 天")));
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(chart->scoreSeries()->count(), 2);
    QVERIFY(f_->control<QLabel>("summaryLabel")
                ->text()
                .startsWith(QStringLiteral("共 2 张试卷，交卷 2 张")));
    range->setCurrentIndex(range->findText(QStringLiteral("最近 30 天")));
    QCOMPARE(table->model()->rowCount(), 4);
    QCOMPARE(chart->scoreSeries()->count(), 3);
  }

  // 算灵宝 appends a hand-in and a new paper; the window reads them and keeps the row selected.
  void appendedBlocksKeepTheSelection() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    auto* table = f_->control<QTableView>("paperTable");
    w->selectPaper(2);  // ten days ago, not handed in
    QCOMPARE(table->selectionModel()->selectedRows().first().data().toString(), dateLine(10, 9));

    QSignalSpy shown(w, &ProgressWindow::logShown);
    f_->writeLog(dateLine(0, 8) + "\n1＋1＝\n\n成绩:100\n用时:0分3秒\n\n", QIODevice::Append);
    QVERIFY(shown.wait(10000));
    QCOMPARE(table->model()->rowCount(), 6);
    QCOMPARE(table->model()->index(0, 0).data().toString(), dateLine(0, 8));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().data().toString(), dateLine(10, 9));
  }

  void reprintAndAnswerKey() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    w->selectPaper(3);  // three days ago: 2×3－1÷3＝, 12÷4＋7×3＝, 0÷5＝
    QTest::mouseClick(f_->control<QPushButton>("reprintButton"), Qt::LeftButton);
    QTest::mouseClick(f_->control<QPushButton>("answerKeyButton"), Qt::LeftButton);
    QCOMPARE(f_->printed.size(), 2);
    // Both carry the paper's date line under the heading, so a key finds its paper.
    const QString date = dateLine(3, 9);
    QCOMPARE(f_->printed[0].lines, (QStringList{"", "", "", "题目", date, "", "2×3－1÷3＝", "",
                                                "12÷4＋7×3＝", "", "0÷5＝"}));
    QCOMPARE(f_->printed[1].lines, (QStringList{"", "", "", "答案", date, "", "2×3－1÷3＝5.667", "",
                                                "12÷4＋7×3＝24", "", "0÷5＝0"}));
    for (const Printout& job : f_->printed) {
      QCOMPARE(job.font.family(), QStringLiteral("宋体"));
      QCOMPARE(job.font.pointSize(), 10);
    }
  }

  // A paper of the question forms: the table counts its questions and signs, the reprint shows
  // them as the log holds them, and the key gives each the answer its row takes.
  void formPaperInTheTableAndTheKey() {
    f_->writeLog(dateLine(1, 9) +
                 "\n□＋5＝12\n3＋4○8\n9－2○3＋4\n17÷5＝\n（12－5）×3＝\n30－（4＋6）×2＝\n\n"
                 "成绩:50\n用时:2分0秒\n\n");
    auto w = openWindow();
    QVERIFY(w);
    auto* table = f_->control<QTableView>("paperTable");
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(table->model()->index(0, kCountColumn).data().toString(), QStringLiteral("6"));
    QCOMPARE(table->model()->index(0, kStepsColumn).data().toString(), QStringLiteral("3"));
    QCOMPARE(table->model()->index(0, kSignsColumn).data().toString(), QStringLiteral("＋－×÷"));
    QCOMPARE(table->model()->index(0, kScoreColumn).data().toString(), QStringLiteral("50"));
    w->selectPaper(0);
    QTest::mouseClick(f_->control<QPushButton>("reprintButton"), Qt::LeftButton);
    QTest::mouseClick(f_->control<QPushButton>("answerKeyButton"), Qt::LeftButton);
    QCOMPARE(f_->printed.size(), 2);
    const QString date = dateLine(1, 9);
    QCOMPARE(f_->printed[0].lines,
             (QStringList{"", "", "", "题目", date, "", "□＋5＝12", "", "3＋4○8", "", "9－2○3＋4",
                          "", "17÷5＝", "", "（12－5）×3＝", "", "30－（4＋6）×2＝"}));
    QCOMPARE(f_->printed[1].lines, (QStringList{"", "", "", "答案", date, "", "□＋5＝12　7", "",
                                                "3＋4○8　＜", "", "9－2○3＋4　＝", "", "17÷5＝3……2",
                                                "", "（12－5）×3＝21", "", "30－（4＋6）×2＝10"}));
  }

  void printerMissingShowsTheErrorBox() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    w->selectPaper(0);
    f_->printerMissing = true;
    ModalAnswerer answerer;
    QTest::mouseClick(f_->control<QPushButton>("answerKeyButton"), Qt::LeftButton);
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].title, QStringLiteral("算灵宝成绩册"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes()[0].text, QString::fromUtf8(PrinterLineDevice::kNoDefaultPrinter));
    QVERIFY(f_->printed.isEmpty());
  }

  // The CSV holds the rows as the table shows them: the range's papers in the table's order.
  void exportCsvAndChart() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    auto* range = f_->control<QComboBox>("rangeBox");
    range->setCurrentIndex(range->findText(QStringLiteral("最近 30 天")));
    f_->saveAs = f_->path(QStringLiteral("成绩册.csv"));
    QTest::mouseClick(f_->control<QPushButton>("exportCsvButton"), Qt::LeftButton);
    QFile csv(f_->saveAs);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.size(), 1 + 4 + 1);  // header, four papers, the end of the last line
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBF日期时间,题量"));
    QVERIFY(lines[1].contains(",2,1,＋－,100,0分20秒,20,10.0"));  // yesterday's, newest first
    QVERIFY(lines[4].contains(",2,1,×÷,100,0分40秒,40,20.0"));

    f_->saveAs = f_->path(QStringLiteral("图表.png"));
    QTest::mouseClick(f_->control<QPushButton>("saveChartButton"), Qt::LeftButton);
    QImage png;
    QVERIFY(png.load(f_->saveAs, "PNG"));
    QCOMPARE(png.size(), f_->control<ProgressChart>("chartView")->size() * w->devicePixelRatio());
  }

  // Idle after loading beside a window that keeps papers: what the reads themselves leave on the
  // store's side files (root's reader gives them their owner again each time) reads nothing
  // again. Before, the book read every 150 ms without end.
  void idleAfterLoading() {
    f_->writeLog(fiveDays());
    AnswerStore open(QFile::encodeName(f_->path(QStringLiteral("答题记录.sqlite"))).toStdString());
    open.keep(samplePaper(10, "1", 1));
    auto w = openWindow();
    QVERIFY(w);
    QSignalSpy shown(w, &ProgressWindow::logShown);
    QTest::qWait(3000);
    QVERIFY2(shown.count() <= 1, qPrintable(QString::number(shown.count())));
  }

  // Neither "导出 CSV" nor "保存图表" writes over a file that is no export of ours: the family's
  // files, however they are reached, or a picture from elsewhere. The error box says the one
  // sentence, and no byte of the family changes.
  void savingOverOthersRefused_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("child");  // whose file; -1: the family's list; -2: a picture
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("symlink");
    const std::pair<const char*, const char*> buttons[] = {{"导出 CSV", "exportCsvButton"},
                                                           {"保存图表", "saveChartButton"}};
    for (const auto& [text, button] : buttons) {
      QTest::addRow("%s over the log shown", text) << button << 0 << "题目.txt" << false;
      QTest::addRow("%s over 小红's -wal through a symlink", text)
          << button << 1 << "答题记录.sqlite-wal" << true;
      QTest::addRow("%s over 小明's 出题设置.ini", text) << button << 0 << "出题设置.ini" << false;
      QTest::addRow("%s over children.json through a symlink", text)
          << button << -1 << QString() << true;
      QTest::addRow("%s over a picture from elsewhere", text) << button << -2 << QString() << false;
    }
  }

  void savingOverOthersRefused() {
    QFETCH(QString, button);
    QFETCH(int, child);
    QFETCH(QString, name);
    QFETCH(bool, symlink);
    const FamilyFiles family(f_->folder());
    QString target = child >= 0 ? family.file(child, name) : FamilyFiles::listFile();
    if (child == -2) {
      target = f_->path(QStringLiteral("照片.png"));
      QImage photo(4, 4, QImage::Format_RGB32);
      photo.fill(Qt::blue);
      QVERIFY(photo.save(target, "PNG"));
    }
    f_->saveAs = target;
    if (symlink) {
      f_->saveAs = f_->path(QStringLiteral("成绩册.csv"));
      QVERIFY(QFile::link(target, f_->saveAs));
    }
    QVERIFY(f_->open({.log = family.file(0, QStringLiteral("题目.txt"))}));
    const QMap<QString, QByteArray> before = family.bytes();
    const QByteArray targetBefore = fileBytes(target);

    ModalAnswerer answerer;
    f_->press(button);
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(
        answerer.boxes()[0].text,
        QStringLiteral("不能写入 %1：这个文件不是算灵宝导出的 CSV、图表或报告（可能是练习记录、"
                       "答题记录、设置或孩子名单），请换一个文件名。")
            .arg(QDir::toNativeSeparators(f_->saveAs)));
    QCOMPARE(fileBytes(target), targetBefore);
    // The window reads 小明's store, which moves the readers' marks in its -shm.
    const QString readersMarks = family.file(0, QStringLiteral("答题记录.sqlite-shm"));
    for (const QString& file : family.files())
      if (file != readersMarks) QVERIFY2(fileBytes(file) == before.value(file), qPrintable(file));
  }

  // A chart the book saved is saved over again, and a CSV may take its place: both are ours.
  // Each time a new file is put there, with the old one's mode.
  void savedChartReplaced() {
    f_->writeLog(fiveDays());
    QVERIFY(f_->open());
    f_->saveAs = f_->path(QStringLiteral("成绩图表.png"));
    const QByteArray file = QFile::encodeName(f_->saveAs);
    ModalAnswerer answerer;
    f_->press(QStringLiteral("saveChartButton"));
    QVERIFY(!QImage(f_->saveAs, "PNG").isNull());
    QVERIFY(chmod(file.constData(), 0640) == 0);
    struct stat first {};
    QVERIFY(stat(file.constData(), &first) == 0);

    f_->press(QStringLiteral("saveChartButton"));
    struct stat second {};
    QVERIFY(stat(file.constData(), &second) == 0);
    QVERIFY(second.st_ino != first.st_ino);
    QCOMPARE(second.st_mode & 07777, 0640u);
    QVERIFY(!QImage(f_->saveAs, "PNG").isNull());

    f_->press(QStringLiteral("exportCsvButton"));
    QVERIFY(fileBytes(f_->saveAs).startsWith("\xEF\xBB\xBF日期时间,题量"));
    struct stat third {};
    QVERIFY(stat(file.constData(), &third) == 0);
    QCOMPARE(third.st_mode & 07777, 0640u);
    QCOMPARE(answerer.boxes().size(), 0);
  }

  // A folder named like the log is said to be a folder, not a place without records yet.
  void folderNamedLikeTheLog() {
    QVERIFY(QDir(f_->folder()).mkpath(QStringLiteral("sub/题目.txt")));
    QVERIFY(f_->open({.log = ::startFile(f_->path(QStringLiteral("sub/题目.txt")))}));
    const QString message = f_->control<QLabel>("messageLabel")->text();
    QVERIFY2(message.contains(QStringLiteral("这是一个文件夹")), qPrintable(message));
    QVERIFY(!message.contains(kEmptyText));
  }

  // "只看交了的试卷" leaves out the paper never handed in, from the table and the summary.
  void handedInOnly() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    auto* table = f_->control<QTableView>("paperTable");
    auto* summary = f_->control<QLabel>("summaryLabel");
    QCOMPARE(table->model()->rowCount(), 5);
    QVERIFY(summary->text().startsWith(QStringLiteral("共 5 张试卷")));
    auto* box = f_->control<QCheckBox>("handedInOnlyBox");
    QCOMPARE(box->text(), QStringLiteral("只看交了的试卷"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(table->model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
      QVERIFY(table->model()->index(r, 4).data().toString() != QStringLiteral("未交卷"));
    QVERIFY2(summary->text().startsWith(QStringLiteral("共 4 张试卷，交卷 4 张")),
             qPrintable(summary->text()));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(table->model()->rowCount(), 5);
  }

  // A screen reader hears what the table and the chart show.
  void screenReaderNames() {
    f_->writeLog(fiveDays());
    auto w = openWindow();
    QVERIFY(w);
    QAccessibleInterface* table =
        QAccessible::queryAccessibleInterface(f_->control<QTableView>("paperTable"));
    QAccessibleInterface* chart =
        QAccessible::queryAccessibleInterface(f_->control<ProgressChart>("chartView"));
    QVERIFY(table && chart);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("试卷列表"));
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("成绩和每题用时图"));
    QCOMPARE(chart->text(QAccessible::Description), f_->control<QLabel>("summaryLabel")->text());
    QVERIFY(chart->text(QAccessible::Description).startsWith(QStringLiteral("共 5 张试卷")));
  }

  // "修改密码…": the current password, the new one twice; the rule is suanlingbao-passwd's.
  void changePassword_data() {
    QTest::addColumn<QStringList>("typed");  // current, new, new again
    QTest::addColumn<QString>("said");       // in the dialog; empty: stored, the dialog closed
    QTest::addColumn<QString>("works");      // the password that shows the answers afterwards
    QTest::newRow("stored") << QStringList{"plumo", "geheim", "geheim"} << ""
                            << "geheim";
    QTest::newRow("wrong current password")
        << QStringList{"plum", "geheim", "geheim"} << "当前密码不对，密码没有改变。"
        << "plumo";
    QTest::newRow("empty new password")
        << QStringList{"plumo", "", ""} << "密码不能为空，密码没有改变。"
        << "plumo";
    QTest::newRow("typed differently")
        << QStringList{"plumo", "geheim", "geheimx"} << "两次输入的密码不一样，密码没有改变。"
        << "plumo";
  }
  void changePassword() {
    QFETCH(QStringList, typed);
    QFETCH(QString, said);
    QFETCH(QString, works);
    AnswerPassword::reset();
    auto w = openWindow();
    QVERIFY(w);
    QString shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog->objectName() != QStringLiteral("passwordDialog")) return;
      poll.stop();
      const char* fields[] = {"currentPassword", "newPassword", "newPasswordAgain"};
      for (int i = 0; i < 3; ++i)
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QString::fromLatin1(fields[i])), typed[i]);
      QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
      answered = true;
      if (dialog->isVisible()) {
        shown = dialog->findChild<QLabel*>(QStringLiteral("passwordMessage"))->text();
        dialog->reject();
      }
    });
    poll.start();
    ModalAnswerer boxes;  // the word that the password was stored
    QTest::mouseClick(f_->control<QPushButton>("passwordButton"), Qt::LeftButton);
    QVERIFY(answered);
    QCOMPARE(shown, said);
    QCOMPARE(boxes.boxes().size(), said.isEmpty() ? 1 : 0);
    QVERIFY(AnswerPassword().matches(works));
    for (const QString& t : typed)
      if (!t.isEmpty() && t != works) QVERIFY(!AnswerPassword().matches(t));
  }

  void startFile_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("logHere");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder named") << "named" << true << ""
                                  << "named/题目.txt";
    QTest::newRow("folder named like the log") << "named/题目.txt" << true << ""
                                               << "named/题目.txt";
    QTest::newRow("file named") << "named/other.txt" << true << ""
                                << "named/other.txt";
    QTest::newRow("log in the current folder") << "" << true << "named/other.txt"
                                               << "题目.txt";
    QTest::newRow("else the last file") << "" << false << "named/other.txt"
                                        << "named/other.txt";
    QTest::newRow("else the current folder") << "" << false << ""
                                             << "题目.txt";
  }

  void startFile() {
    QFETCH(QString, argument);
    QFETCH(bool, logHere);
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    QDir dir(f_->folder());
    QVERIFY(dir.mkpath(QStringLiteral("named/题目.txt")));
    QFile(dir.filePath("named/other.txt")).open(QIODevice::WriteOnly);
    if (logHere) f_->writeLog(fiveDays());
    if (!remembered.isEmpty()) QSettings().setValue("lastFile", dir.filePath(remembered));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f_->folder());
    const QString got = ::startFile(argument);
    QDir::setCurrent(cwd);
    QCOMPARE(got, dir.filePath(expected));
  }

  // With children in the family's list, started from the menu (no folder named, in a folder with
  // or without a log of its own): the child shown last, else the first child.
  void startFileWithChildren_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("logHere");
    QTest::addColumn<QString>("lastChild");  // the folder remembered; empty: none yet
    QTest::addColumn<QString>("expected");
    QTest::newRow("the child shown last") << "" << false << "hong"
                                          << "hong/题目.txt";
    QTest::newRow("over a log in the current folder") << "" << true << "hong"
                                                      << "hong/题目.txt";
    QTest::newRow("none shown yet: the first child") << "" << false << ""
                                                     << "ming/题目.txt";
    QTest::newRow("the one shown last is off the list") << "" << true << "gone"
                                                        << "ming/题目.txt";
    QTest::newRow("a folder named") << "named" << false << "hong"
                                    << "named/题目.txt";
  }

  void startFileWithChildren() {
    QFETCH(QString, argument);
    QFETCH(bool, logHere);
    QFETCH(QString, lastChild);
    QFETCH(QString, expected);
    const QDir dir(f_->folder());
    for (const char* folder : {"named", "ming", "hong", "gone"}) QVERIFY(dir.mkpath(folder));
    if (logHere) f_->writeLog(fiveDays());
    QSettings().setValue("lastFile", QString());
    QSettings().setValue("lastChildFolder",
                         lastChild.isEmpty() ? QString() : dir.filePath(lastChild));
    const std::vector<Child> children{{QStringLiteral("小明"), dir.filePath("ming")},
                                      {QStringLiteral("小红"), dir.filePath("hong")}};
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f_->folder());
    const QString got = ::startFile(argument, children);
    QDir::setCurrent(cwd);
    QCOMPARE(got, dir.filePath(expected));
  }
};

QTEST_MAIN(WindowTest)
#include "tst_progress_window.moc"
