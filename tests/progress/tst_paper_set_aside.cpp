// 不算这张 in the progress book, offscreen, on a real log and store of three papers: the one the
// sibling drew in this child's window is set aside through the window and leaves the table, the
// chart, the export, the mistake book, the fact map, the review's mistakes and the 全家 figures;
// 题目.txt and the store stay byte for byte; the mark holds when the book is opened again; the
// paper shown greyed is counted again; a folder that may not be written keeps everything as it is.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "answer_store.h"
#include "fact_map_tab.h"
#include "family_figures.h"
#include "kept_paper.h"
#include "modal_box.h"
#include "paper_texts.h"
#include "progress_chart.h"
#include "progress_fixture.h"
#include "set_aside.h"
#include "stored_mistake_book.h"

namespace {

const auto kNow = [] { return noon(0) + std::chrono::hours(1); };

// With SLB_PROGRESS_SCREENSHOTS set to a folder, the window as the test left it, for a look.
void screenshot(QWidget& window, const QString& name) {
  const QString folder = qEnvironmentVariable("SLB_PROGRESS_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(300);
  window.grab().save(QDir(folder).filePath(name));
}

KeptPaper scored(KeptPaper paper, const char* score) {
  paper.score = score;
  return paper;
}

}  // namespace

class PaperSetAsideTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgressFixture> f_;

  // The child's two papers and, between them, the sibling's ×, handed in with a 0.
  void handInThree() {
    f_->handIn(
        {scored(keptPaper(noon(2), {{"2＋3＝", "5", "6", 2000}, {"4＋4＝", "8", "8", 3000}}), "50"),
         scored(keptPaper(noon(1), {{"7×8＝", "56", "54", 2000}, {"6×7＝", "42", "41", 3000}}),
                "0"),
         scored(keptPaper(noon(0), {{"9－4＝", "5", "5", 2000}}), "100")});
  }

  [[nodiscard]] bool open() { return f_->open({.now = kNow}); }

  QTableView* table() const { return f_->control<QTableView>("paperTable"); }

  QStringList dates() const {
    QStringList out;
    const QAbstractItemModel* m = table()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
  }

  QStringList scores() const {
    QStringList out;
    const QAbstractItemModel* m = table()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, kScoreColumn).data().toString();
    return out;
  }

  // A click on the row of the paper of that day, as the parent picks it.
  void clickPaperOf(int daysAgo) const {
    const QString date = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0))
                             .toString(QStringLiteral("yyyy年M月d日"));
    const QAbstractItemModel* m = table()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString().startsWith(date)) {
        const QRect cell = table()->visualRect(m->index(r, 1));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        return;
      }
    QFAIL(qPrintable("no paper of " + date));
  }

  // Presses 不算这张 / 算这张 and waits for the read that follows.
  [[nodiscard]] bool pressSetAside() const {
    QSignalSpy shown(&f_->window(), &ProgressWindow::logShown);
    f_->press(QStringLiteral("setAsideButton"));
    return shown.wait(10000);
  }

  QStringList mistakes() const {
    QStringList out;
    const QAbstractItemModel* m = f_->control<QTableView>("mistakeTable")->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
  }

  QStringList reviewMistakes() const {
    QStringList out;
    const StoredBook walked =
        readStoredMistakes(QFile::encodeName(f_->storePath()).toStdString(), kNow());
    for (const MistakeItem& item : walked.book.items) out << QString::fromStdString(item.question);
    return out;
  }

  QString multiplying() const {
    return f_->control<QLabel>(QStringLiteral("figures%1").arg(int(FactOperation::kMultiply)))
        ->text();
  }

  FamilyFigures family() const {
    return familyFigures(readChildRecords(Child{QStringLiteral("小明"), f_->folder()}), kNow());
  }

  // Everything the book counts, with the sibling's paper (three) or without it (two).
  void countsPapers(int papers) const {
    const bool sibling = papers == 3;
    QCOMPARE(f_->control<ProgressChart>("chartView")->scoreRows().size(), std::size_t(papers));
    QCOMPARE(f_->control<ProgressChart>("chartView")->scoreSeries()->count(), papers);
    QCOMPARE(mistakes(),
             sibling ? (QStringList{"2＋3＝", "6×7＝", "7×8＝"}) : (QStringList{"2＋3＝"}));
    QCOMPARE(reviewMistakes(), mistakes());
    QCOMPARE(multiplying() == FactMapTab::figuresText(FactOperation::kMultiply, {}), !sibling);
    const FamilyFigures figures = family();
    QCOMPARE(figures.papersThisWeek, papers);
    QCOMPARE(figures.meanScoreThisWeek, std::optional<double>(sibling ? 50.0 : 75.0));
    QCOMPARE(figures.mistakesDue, std::size_t(sibling ? 3 : 1));
    // The table's export, as the 导出 CSV button writes it: a heading and a line per paper.
    f_->saveAs = f_->path(QStringLiteral("成绩.csv"));
    f_->press(QStringLiteral("exportCsvButton"));
    QCOMPARE(QString::fromUtf8(fileBytes(f_->saveAs)).trimmed().split('\n').size(), 1 + papers);
    // The exports without a window read the folder the same way.
    QCOMPARE(exportedLines({"--csv", f_->path("papers.csv"), f_->logPath()}), 1 + papers);
    QCOMPARE(exportedLines({"--mistakes-csv", f_->path("mistakes.csv"), f_->folder()}),
             1 + int(mistakes().size()));
    QCOMPARE(exportedLines({"--answers-csv", f_->path("answers.csv"), f_->folder()}),
             1 + (sibling ? 5 : 3));
  }

  // The lines of what the program without a window writes, or -1 when it failed.
  int exportedLines(const QStringList& args) const {
    QFile::remove(args.at(1));
    QProcess p;
    p.start(QStringLiteral(SLB_PROGRESS_BINARY), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    return QString::fromUtf8(fileBytes(args.at(1))).trimmed().split('\n').size();
  }

 private slots:
  void init() { f_ = std::make_unique<ProgressFixture>(); }
  void cleanup() {
    chmod(QFile::encodeName(f_->folder()).constData(), 0700);
    f_.reset();
  }

  void setAsideAndBroughtBack() {
    handInThree();
    const QByteArray log = fileBytes(f_->logPath()), store = fileBytes(f_->storePath());
    QVERIFY(open());
    QCOMPARE(dates().size(), 3);
    countsPapers(3);
    if (QTest::currentTestFailed()) return;
    auto* button = f_->control<QPushButton>("setAsideButton");
    QVERIFY(!button->isEnabled());  // nothing selected
    QVERIFY(!f_->control<QCheckBox>("showSetAsideBox")->isVisible());

    clickPaperOf(1);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("不算这张"));
    QVERIFY(pressSetAside());
    QCOMPARE(dates().size(), 2);
    QVERIFY(!dates().join(' ').contains(QDateTime(QDate::currentDate().addDays(-1), QTime())
                                            .toString(QStringLiteral("yyyy年M月d日 "))));
    countsPapers(2);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(fileBytes(f_->logPath()), log);
    QCOMPARE(fileBytes(f_->storePath()), store);

    // Opened again, the book still leaves it out, and offers to show it.
    QVERIFY(open());
    QCOMPARE(dates().size(), 2);
    countsPapers(2);
    if (QTest::currentTestFailed()) return;
    auto* box = f_->control<QCheckBox>("showSetAsideBox");
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("显示不算的试卷（1 张）"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
    QCOMPARE(dates().size(), 3);
    // Shown greyed and named, and still counted nowhere.
    QCOMPARE(scores(), (QStringList{"100", "不算 · 0", "50"}));
    screenshot(f_->window(), QStringLiteral("set-aside-shown.png"));
    countsPapers(2);
    if (QTest::currentTestFailed()) return;

    clickPaperOf(1);
    button = f_->control<QPushButton>("setAsideButton");
    QCOMPARE(button->text(), QStringLiteral("算这张"));
    // The chart marks no point for it: it draws none.
    QVERIFY(f_->control<ProgressChart>("chartView")->selectedSeries()->points().isEmpty());
    screenshot(f_->window(), QStringLiteral("set-aside.png"));
    QVERIFY(pressSetAside());
    QCOMPARE(dates().size(), 3);
    QCOMPARE(scores(), (QStringList{"100", "0", "50"}));
    countsPapers(3);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(button->text(), QStringLiteral("不算这张"));  // still selected, counted again
    QCOMPARE(fileBytes(f_->logPath()), log);
    QCOMPARE(fileBytes(f_->storePath()), store);
  }

  // A mark kept by another book's window (or a line removed by hand) shows without a restart.
  void markedElsewhere() {
    handInThree();
    QVERIFY(open());
    const auto folder = std::filesystem::path(QFile::encodeName(f_->folder()).toStdString());
    const StoreContents kept =
        readAnswerStore(std::filesystem::path(QFile::encodeName(f_->storePath()).toStdString()));
    const std::string sibling = setAsideKey(kept.papers.at(1));
    markSetAside(folder, sibling, true);
    QTRY_COMPARE(dates().size(), 2);
    QCOMPARE(mistakes(), QStringList{"2＋3＝"});
    markSetAside(folder, sibling, false);
    QTRY_COMPARE(dates().size(), 3);
    QCOMPARE(mistakes().size(), 3);
  }

  // A folder that may not be written (by its mode, root too): said in Chinese, nothing changed.
  void folderReadOnly() {
    handInThree();
    QVERIFY(open());
    QVERIFY(chmod(QFile::encodeName(f_->folder()).constData(), 0555) == 0);
    clickPaperOf(1);
    ModalAnswerer answerer;
    f_->press(QStringLiteral("setAsideButton"));
    QTRY_COMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text,
             QStringLiteral("没能把这张试卷设为不算：文件夹 %1 是只读的。什么都没有改动。")
                 .arg(f_->folder()));
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(!QFile::exists(f_->path(QString::fromUtf8(kSetAsideFileName))));
    QCOMPARE(dates().size(), 3);
    QCOMPARE(f_->control<QPushButton>("setAsideButton")->text(), QStringLiteral("不算这张"));
  }
};

QTEST_MAIN(PaperSetAsideTest)
#include "tst_paper_set_aside.moc"
